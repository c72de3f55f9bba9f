#pragma once
// Making room ahead: lists that steady frames fill (dispatch lists, moved bodies, routine entries)
// grow when the objects that will fill them are made, so the frames themselves allocate nothing.
#include <algorithm>
#include <cstddef>

namespace engine {

/// Grows v's room to hold n, doubling as push_back would (never to exactly n, which would
/// reallocate on every call).
template <class V>
void GrowFor(V& v, std::size_t n) {
    if (v.capacity() < n) v.reserve(std::max(n, 2 * v.capacity()));
}

} // namespace engine
