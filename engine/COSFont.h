#pragma once
#include <cstddef>
#include <cstdint>

constexpr int32_t kOSFontQueueSize = 100;
constexpr int32_t kOSFontTextSize = 256;

// Copies the first length bytes of a text for display, cut to fit the destination (size bytes
// with the terminator) without splitting a double-byte character; answers the bytes copied.
size_t copyScreenText(char* dest, size_t size, const char* text, size_t length);

// A font the operating system draws. Texts are queued at screen positions during the frame and
// drawn in one go by the derived class.
class COSFont {
public:
    COSFont();
    virtual ~COSFont() = default;
    COSFont(const COSFont&) = delete;
    COSFont& operator=(const COSFont&) = delete;

    virtual int32_t drawText(const char* text, int32_t x, int32_t y, uint32_t packedColour, int32_t value) = 0;
    virtual int32_t getTextWidth(const char* text) = 0;
    virtual int32_t getTextHeight(const char* text) = 0;
    virtual int32_t spareQuery(int32_t character);

    // Queues one text; a full queue drops it. colourIndex: 0..255 a palette entry, negative the
    // bitmap fonts' true text colour. Answers 0.
    int32_t add(const char* text, int32_t x, int32_t y, int32_t colourIndex, int32_t value);
    // Draws every queued text in queue order and empties the queue.
    void flush();

    int32_t count;
    int32_t x[kOSFontQueueSize];
    int32_t y[kOSFontQueueSize];
    char texts[kOSFontQueueSize][kOSFontTextSize];
    uint32_t colours[kOSFontQueueSize];
    int32_t values[kOSFontQueueSize];
};
