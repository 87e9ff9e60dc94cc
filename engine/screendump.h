#pragma once
#include <cstddef>
#include <cstdint>

class CImageFile;

// Screen dumps: the frame buffer written as a headerless file of 8-bit red, green and blue values,
// rows top first; and the frame reduced into an image for screenshots and movie frames.

// The name's first "." and everything after it become ".RAW"; a name without a "." is fatal.
void saveScreenRaw16(const char* name);
void saveScreenRaw32(const char* name);
// saveScreenRaw16 at 16 bits per pixel, saveScreenRaw32 at 32, nothing at other depths.
void saveScreenRaw(const char* name);

// The frame as 0x00RRGGBB at a pixel, whatever its depth.
uint32_t readScreenPixel(int32_t x, int32_t y);
// Reduces the frame into the image's size: each image pixel is the average colour of the frame
// pixels it covers, alpha 255. The image is 32-bit and allocated.
void captureScreen(CImageFile& image);
// A width x height capture of the frame written to the path in the format of its extension; 1, or
// 0 with the reason in the message (also when memory is refused).
int32_t saveScreenCapture(const char* path, int32_t width, int32_t height, char* message, size_t messageSize);
