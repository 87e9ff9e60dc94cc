#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A picture drawn by code: 32-bit pixels 0xAARRGGBB, row 0 at the top, written through the
// engine's image writers. Shapes are smoothed at their edges and blended over what is there.
class CCanvas {
public:
    enum class EFace { regular, bold, mono };

    CCanvas(int32_t width, int32_t height, uint32_t fill = 0xFF000000u);

    int32_t width() const { return mWidth; }
    int32_t height() const { return mHeight; }
    // 0 outside the canvas.
    uint32_t pixel(int32_t x, int32_t y) const;
    // Nothing outside the canvas.
    void setPixel(int32_t x, int32_t y, uint32_t argb);
    // Lays the colour over the pixel with its alpha times the coverage (0..1).
    void blendPixel(int32_t x, int32_t y, uint32_t argb, float coverage = 1.0f);

    void fill(uint32_t argb);
    // Right and bottom exclusive; the colour replaces (blend false) or goes over (blend true).
    void fillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t argb, bool blend = false);
    void frameRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t thickness, uint32_t argb);
    // From the first colour at (x0, y0) to the second at (x1, y1), replacing the pixels.
    void linearGradient(float x0, float y0, uint32_t from, float x1, float y1, uint32_t to);
    // Inner colour at the centre to the outer one at the radius and beyond, replacing the pixels.
    void radialGradient(float cx, float cy, float radius, uint32_t inner, uint32_t outer);
    void fillCircle(float cx, float cy, float radius, uint32_t argb);
    void ring(float cx, float cy, float radius, float thickness, uint32_t argb);
    // A soft round spot: full colour at the centre fading to nothing at the radius.
    void softSpot(float cx, float cy, float radius, uint32_t argb);
    void line(float x0, float y0, float x1, float y1, float thickness, uint32_t argb);
    // A filled polygon (any winding; even-odd), four samples a pixel.
    void polygon(const std::vector<float>& xy, uint32_t argb);
    // Brightens and darkens the colour channels by smooth noise of the given feature size in
    // pixels; amount 0..1. Alpha is kept.
    void addNoise(uint32_t seed, float featureSize, float amount);
    // Multiplies every pixel's alpha by the value (0..1).
    void scaleAlpha(float factor);

    // Text set in the DejaVu faces at the pixel height, its cell's top-left at (x, y).
    void drawText(const std::string& text, int32_t x, int32_t y, int32_t pixelHeight, uint32_t argb,
                  EFace face = EFace::regular);
    // Centred on x.
    void drawTextCentred(const std::string& text, int32_t x, int32_t y, int32_t pixelHeight, uint32_t argb,
                         EFace face = EFace::regular);
    static int32_t textWidth(const std::string& text, int32_t pixelHeight, EFace face = EFace::regular);

    // The file's bytes in the format of the name's extension (".tif", ".tga"), or 32-bit B, G, R,
    // A pixels for ".raw"; empty with the writer's message in error.
    std::string encode(const std::string& name, std::string& error) const;
    // As encode, 8-bit: the nearest colours of the 256-colour palette, with the opacity plane
    // when withOpacity ("raw" gives the indices only; see palette/opacity below).
    std::string encodePalettised(const std::string& name, const std::vector<uint32_t>& palette, bool withOpacity,
                                 std::string& error) const;
    // The 768 bytes (r, g, b) of a palette for a ".act" file.
    static std::string paletteFile(const std::vector<uint32_t>& palette);
    // One byte a pixel: the alpha, for a ".opa" file.
    std::string opacityFile() const;

private:
    int32_t mWidth;
    int32_t mHeight;
    std::vector<uint32_t> mPixels;
};

// Smooth value noise in 0..1 at a point, repeating every period cells (0: no repeat).
float valueNoise(float x, float y, uint32_t seed, int32_t period = 0);
// Four octaves of value noise in 0..1.
float fractalNoise(float x, float y, uint32_t seed, int32_t period = 0);
// 0xAARRGGBB from parts; mixing two colours.
uint32_t argb(int32_t a, int32_t r, int32_t g, int32_t b);
uint32_t mixColour(uint32_t from, uint32_t to, float t);
