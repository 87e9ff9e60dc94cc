// The sample option parser over any text: messages stay in their buffer.
#include "tests/fuzz/fuzzfatal.h"

#include "sound/sndmain.h"
#include "support/CInStreamMemory.h"

#include <cstring>

// The message buffer is 48 bytes of 'x' but the parser is told 40, so stray writes show up as
// changed fill.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    runGuarded([&] {
        SampleInfo info;
        CInStreamMemory in(data, static_cast<int32_t>(size));
        char message[48];
        std::memset(message, 'x', sizeof(message));
        message[40] = '\0';
        // Zero means the text was refused; a terminator must then lie in bytes 0 to 39.
        if (parseSfxOptions(info, in, message, 40) == 0 && std::memchr(message, 0, 40) == nullptr) {
            fuzzCheckFailed("a message left its buffer");
        }
        if (message[41] != 'x') {
            fuzzCheckFailed("a message was written past its size");
        }
    });
    return 0;
}
