// Input bindings (input.json): parsed into buttons, axes and back keys, each bad entry reported.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/backend/InputMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> errors;
    backend::InputMap map = backend::ParseInputMap(fuzz::Text(data, size), "input.json", errors);
    (void)map;
    return 0;
}
