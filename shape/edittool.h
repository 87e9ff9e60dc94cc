#pragma once
#include <cstdint>

// The toolkit's interface colours: 32 packed ARGB words.
struct SEdColorScheme {
    uint32_t colors[32];
};

// The editor toolkit.
class CEditorTools {
public:
    // Formats like printf and shows the text in a modal box titled "Warning".
    void warning(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

extern CEditorTools* gEditorTools;
extern SEdColorScheme gEdColors;
