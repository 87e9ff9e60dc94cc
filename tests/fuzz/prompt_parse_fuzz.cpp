// The value prompts' reading of typed text, over arbitrary bytes.
#include "shape/promptParse.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input has no terminator, so the copy supplies one; the parsers take a C string and see
    // the text only up to its first zero byte.
    const std::string text(reinterpret_cast<const char*>(data), size);
    int32_t i = 0;
    float f = 0.0f;
    double d = 0.0;
    float triple[3] = {};
    int32_t colour[3] = {};
    parsePromptInt(text.c_str(), &i);
    parsePromptFloat(text.c_str(), &f);
    parsePromptDouble(text.c_str(), &d);
    parsePromptTriple(text.c_str(), triple);
    // Components are checked only when the colour is accepted.
    if (parsePromptColor(text.c_str(), colour)) {
        for (const int32_t c : colour) {
            if (c < 0 || c > 255) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
