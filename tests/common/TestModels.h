#pragma once
#include <cstdint>
#include <string>

// Puts a square 32-bit texture of one colour (0xAARRGGBB) into the texture cache under a name, so
// that models naming it find it without an image file.
void addColourTexture(const std::string& name, uint32_t colour, int32_t size = 4);
