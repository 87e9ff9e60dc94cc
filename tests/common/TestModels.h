#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Puts a square 32-bit texture of one colour (0xAARRGGBB) into the texture cache under a name, so
// that models naming it find it without an image file.
void addColourTexture(const std::string& name, uint32_t colour, int32_t size = 4);
// The same with texels of a square texture (0xAARRGGBB, top row first; size x size of them).
void addTexelTexture(const std::string& name, const std::vector<uint32_t>& texels, int32_t size);
