// The light text reader on any input: no fault, and a light it accepts keeps its room table and
// name inside their fields.
#include "tests/fuzz/fuzzfatal.h"

#include "core/world/portal.h"
#include "support/CInStreamMemory.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    runGuarded([&] {
        CInStreamMemory in(data, static_cast<int32_t>(size));
        CPortalLight light;
        light.load(&in);
        if (light.roomCount < 0 || light.roomCount > kMaxLightRooms) {
            fuzzCheckFailed("room count outside the table");
        }
        if (std::memchr(light.name, 0, sizeof(light.name)) == nullptr) {
            fuzzCheckFailed("unterminated light name");
        }
    });
    return 0;
}
