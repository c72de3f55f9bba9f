#include "platform/engine/Object.h"

namespace engine {

std::vector<ObjectTable::Slot> ObjectTable::slots_(1);
std::vector<uint32_t> ObjectTable::free_;

ObjectId ObjectTable::Add(Object* object) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
        // Every slot may come back free at once: room for that now, not while objects die.
        if (free_.capacity() < slots_.capacity()) free_.reserve(slots_.capacity());
    }
    slots_[index].object = object;
    return {index, slots_[index].generation};
}

void ObjectTable::Remove(ObjectId id) {
    if (id.index == 0 || id.index >= slots_.size()) return;
    Slot& s = slots_[id.index];
    if (s.generation != id.generation) return;
    s.object = nullptr;
    ++s.generation;
    if (s.generation == 0) s.generation = 1;
    free_.push_back(id.index);
}

} // namespace engine
