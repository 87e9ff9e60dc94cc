#include "wincore/spans.h"

#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "engine/palette.h"
#include "engine/texture.h"
#include "wincore/rendererBinding.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

namespace {

constexpr SpanFactorTable makeSpanFactorTable() {
    SpanFactorTable table{};
    for (int32_t i = 0; i < kSpanFactorEntries; ++i) {
        const uint16_t f = static_cast<uint16_t>(std::min(i, 255));
        table[static_cast<size_t>(i)] = {f, f, f, 0};
    }
    return table;
}

}  // namespace

constinit const SpanFactorTable spanFactorTable = makeSpanFactorTable();

namespace {

// The per-pixel helpers must fold into the span loops.
#if defined(__GNUC__)
#define VYX_SPAN_INLINE [[gnu::always_inline]] inline
#else
#define VYX_SPAN_INLINE inline
#endif

constexpr int32_t kFlagTextured = kRenderTextured;
constexpr int32_t kFlagAlphaBits = 0x002;
constexpr int32_t kFlagRedLight = 0x004;
constexpr int32_t kFlagFog = kRenderFog;
constexpr int32_t kFlagBlended = kRenderBlended;
constexpr int32_t kFlagDepthTest = kRenderDepthTest;
constexpr int32_t kFlagDepthWrite = kRenderDepthWrite;
constexpr int32_t kFlagFogAlpha = 0x100;
constexpr int32_t kFlagVertexColour = kRenderVertexColour;
constexpr int32_t kDepthOnlyFlags = kRenderDepthWrite;
constexpr int32_t kPerspectiveFlags2 = 5;
constexpr uint32_t kWhite = 0x00FFFFFF;
// The constant light of the perspective spans: 255 x 128 in each halved lane.
constexpr uint16_t kConstantLight = 255 * 128;
constexpr uint16_t kRedLightLimit = 4095;
constexpr int32_t kOpaqueAlphaRow = 65000;

// A colour in four lanes; the alpha lane ends up as the stored top byte at 32 bits.
struct SColour {
    int32_t b;
    int32_t g;
    int32_t r;
    int32_t a;
};

VYX_SPAN_INLINE SColour unpack(const uint32_t c) {
    return SColour{static_cast<int32_t>(c & 255), static_cast<int32_t>((c >> 8) & 255),
                   static_cast<int32_t>((c >> 16) & 255), static_cast<int32_t>(c >> 24)};
}

VYX_SPAN_INLINE uint32_t pack(const SColour& c) {
    return static_cast<uint32_t>(c.a) << 24 | static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 |
           static_cast<uint32_t>(c.b);
}

VYX_SPAN_INLINE int32_t clampByte(const int32_t value) {
    return std::clamp(value, 0, 255);
}

VYX_SPAN_INLINE uint32_t shiftedLeft(const uint32_t value, const uint64_t shift) {
    return shift < 32 ? value << shift : 0;
}

VYX_SPAN_INLINE uint32_t shiftedRight(const uint32_t value, const uint64_t shift) {
    return shift < 32 ? value >> shift : 0;
}

// A 16-bit pixel as 0x00RRGGBB, low bits zero.
VYX_SPAN_INLINE uint32_t expand16(const uint32_t p) {
    const SPixel16Constants& k = gPixel16Constants;
    return shiftedLeft(p & static_cast<uint32_t>(k.blueField), k.blueLoss) |
           shiftedLeft(p & static_cast<uint32_t>(k.greenField), k.greenAndBlueLoss) |
           shiftedLeft(p & static_cast<uint32_t>(k.redField), k.totalLoss);
}

VYX_SPAN_INLINE uint16_t pack16(const uint32_t c) {
    const SPixel16Constants& k = gPixel16Constants;
    return static_cast<uint16_t>(shiftedRight(c & static_cast<uint32_t>(k.blueKeptBits), k.blueLoss) |
                                 shiftedRight(c & static_cast<uint32_t>(k.greenKeptBits), k.greenAndBlueLoss) |
                                 shiftedRight(c & static_cast<uint32_t>(k.redKeptBits), k.totalLoss));
}

// factor(index) of a colour lane; indices past the table act as its ends.
VYX_SPAN_INLINE int32_t factor(const int32_t index) {
    return spanFactorTable[static_cast<size_t>(std::clamp(index, 0, kSpanFactorEntries - 1))][0];
}

// The upper 16 bits of (16 c) x (L >> 3), saturated to a byte: c x L / 32768 with four bits of
// sub-byte precision.
VYX_SPAN_INLINE int32_t lightLane(const int32_t c, const uint16_t light) {
    const int32_t scaled = static_cast<int16_t>(static_cast<uint16_t>(c << 4));
    const int32_t l = static_cast<int16_t>(light) >> 3;
    return clampByte((scaled * l) >> 16);
}

// Light lanes wrap as 16-bit values; one that turns negative restarts at zero.
VYX_SPAN_INLINE uint16_t advanceLight(const uint16_t light, const uint16_t step) {
    const uint16_t next = static_cast<uint16_t>(light + step);
    return static_cast<int16_t>(next) < 0 ? 0 : next;
}

// Halved light lanes.
struct SLight {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
};

VYX_SPAN_INLINE SLight advanceLights(const SLight light, const SLight step) {
    return SLight{advanceLight(light.red, step.red), advanceLight(light.green, step.green),
                  advanceLight(light.blue, step.blue)};
}

VYX_SPAN_INLINE SColour lit(const SColour& c, const SLight light) {
    return SColour{lightLane(c.b, light.blue), lightLane(c.g, light.green), lightLane(c.r, light.red), 0};
}

VYX_SPAN_INLINE SColour fogged(const SColour& c, const int32_t fogValue) {
    const int32_t f = factor(fogValue >> 8);
    const SColour fog = unpack(spanFogColor);
    return SColour{(c.b * (255 - f) + fog.b * f) >> 8, (c.g * (255 - f) + fog.g * f) >> 8,
                   (c.r * (255 - f) + fog.r * f) >> 8, 0};
}

// Unsigned 16-bit lane sums saturate before the final shift.
VYX_SPAN_INLINE int32_t saturatedShift(const int32_t sum) {
    return std::min(sum, 65535) >> 8;
}

// One colour lane of c combined with the frame's d by the destination blend, with opacity f.
VYX_SPAN_INLINE int32_t blendLane(const int32_t c, const int32_t d, const int32_t f, const int32_t destBlend,
                                  const bool is16) {
    int32_t sum = 0;
    if (destBlend == 1) {
        sum = c * f + d * 256;
    } else if (destBlend == 2) {
        sum = is16 ? d * c + c * f : d * c;
    } else if (destBlend == 3) {
        sum = c * f + d * (255 - c);
    } else {
        sum = c * f + d * (255 - f);
    }
    return clampByte(saturatedShift(sum));
}

VYX_SPAN_INLINE SColour blended(const SColour& c, const SColour& d, const int32_t a, const int32_t destBlend,
                                const bool is16) {
    const int32_t f = factor(a);
    return SColour{blendLane(c.b, d.b, f, destBlend, is16), blendLane(c.g, d.g, f, destBlend, is16),
                   blendLane(c.r, d.r, f, destBlend, is16), 0};
}

uint32_t reciprocal(const int32_t k) {
    if (k < recipTableSize) {
        return recipTable[k];
    }
    return 0xFFFFFFFFu / static_cast<uint32_t>(k);
}

// The upper 32 bits of (to - from) x recip: close to (to - from) / k.
int32_t spanStep(const int32_t from, const int32_t to, const uint32_t recip) {
    const int32_t difference = static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
    return static_cast<int32_t>((static_cast<int64_t>(difference) * static_cast<int64_t>(recip)) >> 32);
}

uint32_t advanced(const int32_t start, const int32_t step, const int32_t times) {
    return static_cast<uint32_t>(start) + static_cast<uint32_t>(step) * static_cast<uint32_t>(times);
}

// One span's values at its first drawn pixel and their steps.
struct SSpan {
    uint8_t* row;
    int32_t* depthRow;
    int32_t first;
    int32_t count;
    uint32_t u;
    uint32_t du;
    uint32_t v;
    uint32_t dv;
    uint32_t depth;
    uint32_t dDepth;
    uint32_t fog;
    uint32_t dFog;
    uint32_t alpha;
    uint32_t dAlpha;
    SLight light;
    SLight dLight;
};

// Orders the edges, computes the steps and clips the span to the frame; false when nothing is drawn.
bool setUpSpan(const int32_t y, const SRasterEdge* e1, const SRasterEdge* e2, const int32_t flags,
               const bool perspective, SSpan& s) {
    const SRasterEdge& a = e2->x < e1->x ? *e2 : *e1;
    const SRasterEdge& b = e2->x < e1->x ? *e1 : *e2;
    const int32_t xa = a.x >> 16;
    const int32_t xb = b.x >> 16;
    const int32_t n = xb - xa;
    if (n <= 0) {
        return false;
    }
    if (y < 0 || y >= screenHeight || y >= frameRowCapacity || frameRows[y] == nullptr) {
        return false;
    }
    const bool needsDepth = (flags & (kFlagDepthTest | kFlagDepthWrite)) != 0;
    if (needsDepth && depthRows[y] == nullptr) {
        return false;
    }
    s.first = std::max(xa, 0);
    const int32_t end = std::min(xb, screenWidth);
    if (end <= s.first) {
        return false;
    }
    s.count = end - s.first;
    s.row = frameRows[y];
    s.depthRow = needsDepth ? reinterpret_cast<int32_t*>(depthRows[y]) : nullptr;
    const int32_t skip = s.first - xa;
    const uint32_t recip = reciprocal(n + 1);

    int32_t ua = a.u;
    int32_t ub = b.u;
    int32_t va = a.v;
    int32_t vb = b.v;
    if (perspective && spanFlags2 == kPerspectiveFlags2) {
        const auto divided = [](const int32_t value, const int32_t depth) {
            if (depth == 0) {
                return 0;
            }
            return static_cast<int32_t>(
                static_cast<uint32_t>((static_cast<int64_t>(value) * (int64_t{1} << 24)) / depth));
        };
        ua = divided(a.u, a.depth);
        ub = divided(b.u, b.depth);
        va = divided(a.v, a.depth);
        vb = divided(b.v, b.depth);
    }
    const int32_t du = spanStep(ua, ub, recip);
    const int32_t dv = spanStep(va, vb, recip);
    const int32_t dDepth = spanStep(a.depth, b.depth, recip);
    s.u = advanced(ua, du, skip);
    s.du = static_cast<uint32_t>(du);
    s.v = advanced(va, dv, skip);
    s.dv = static_cast<uint32_t>(dv);
    s.depth = advanced(a.depth, dDepth, skip);
    s.dDepth = static_cast<uint32_t>(dDepth);
    s.fog = 0;
    s.dFog = 0;
    if ((flags & kFlagFog) != 0) {
        const int32_t dFog = spanStep(a.fog, b.fog, recip);
        s.fog = advanced(a.fog, dFog, skip);
        s.dFog = static_cast<uint32_t>(dFog);
    }
    s.alpha = 0;
    s.dAlpha = 0;
    if ((flags & kFlagBlended) != 0) {
        const int32_t dAlpha = spanStep(a.alpha, b.alpha, recip);
        s.alpha = advanced(a.alpha, dAlpha, skip);
        s.dAlpha = static_cast<uint32_t>(dAlpha);
    }
    const auto halved = [](const int32_t value) { return static_cast<uint16_t>((value >> 1) & 0xFFFF); };
    s.light = SLight{halved(a.red), halved(a.green), halved(a.blue)};
    s.dLight = SLight{halved(spanStep(a.red, b.red, recip)), halved(spanStep(a.green, b.green, recip)),
                      halved(spanStep(a.blue, b.blue, recip))};
    for (int32_t i = 0; i < skip; ++i) {
        s.light = advanceLights(s.light, s.dLight);
    }
    return true;
}

VYX_SPAN_INLINE void advance(SSpan& s) {
    s.u += s.du;
    s.v += s.dv;
    s.depth += s.dDepth;
    s.fog += s.dFog;
    s.alpha += s.dAlpha;
    s.light = advanceLights(s.light, s.dLight);
}

enum class ETexels { none, paletted, trueColour };

// The texture state a span reads, copied once so that pixel writes cannot make it stale.
struct STexels {
    const uint8_t* texels;
    const uint8_t* opacity;
    const uint32_t* palette32;
    const uint16_t* palette16;
    int32_t uShift;
    int32_t vShift;
    uint32_t uMask;
    uint32_t vMask;

    STexels()
        : texels(softwareTexture.texels),
          opacity(softwareTexture.opacity),
          palette32(softwareTexture.palette32),
          palette16(softwareTexture.palette16),
          uShift(softwareTexture.uShift),
          vShift(softwareTexture.vShift),
          uMask(softwareTexture.uMask),
          vMask(softwareTexture.vMask) {}

    VYX_SPAN_INLINE uint32_t address(const uint32_t u, const uint32_t v) const {
        return (static_cast<uint32_t>(static_cast<int32_t>(u) >> uShift) & uMask) +
               (static_cast<uint32_t>(static_cast<int32_t>(v) >> vShift) & vMask);
    }
};

// The texel's colour and alpha; a texture without texels reads as opaque white.
template <ETexels kTexels>
VYX_SPAN_INLINE SColour fetchTexel(const STexels& t, const uint32_t u, const uint32_t v, int32_t& texelAlpha) {
    if constexpr (kTexels == ETexels::paletted) {
        const uint32_t address = t.address(u, v);
        texelAlpha = t.opacity != nullptr ? t.opacity[address] : 255;
        return unpack(t.palette32[t.texels[address]]);
    } else if constexpr (kTexels == ETexels::trueColour) {
        uint32_t texel = 0;
        std::memcpy(&texel, t.texels + static_cast<size_t>(t.address(u, v)) * 4, sizeof(texel));
        texelAlpha = static_cast<int32_t>(texel >> 24);
        return unpack(texel);
    } else {
        texelAlpha = 255;
        return unpack(kWhite);
    }
}

template <int32_t kBits>
using Pixel = std::conditional_t<kBits == 32, uint32_t, uint16_t>;

template <int32_t kBits>
VYX_SPAN_INLINE uint32_t readPixel(const Pixel<kBits>* row, const int32_t x) {
    if constexpr (kBits == 32) {
        return row[x] & kWhite;
    } else {
        return expand16(row[x]);
    }
}

template <int32_t kBits>
VYX_SPAN_INLINE void writePixel(Pixel<kBits>* row, const int32_t x, const SColour& c) {
    if constexpr (kBits == 32) {
        row[x] = pack(c);
    } else {
        row[x] = pack16(pack(c) & kWhite);
    }
}

// The pixels of one span. Opaque untextured spans draw `plain`, lit when plainLit.
template <int32_t kBits, bool kBlended, ETexels kTexels>
void fillSpan(SSpan s, const int32_t flags, const SColour plain, const bool plainLit) {
    const bool depthTest = (flags & kFlagDepthTest) != 0;
    const bool depthWrite = (flags & kFlagDepthWrite) != 0;
    const bool fog = (flags & kFlagFog) != 0;
    const bool textured = kBlended || (flags & kFlagTextured) != 0;
    const int32_t destBlend = spanDestBlend;
    const STexels t;
    Pixel<kBits>* const row = reinterpret_cast<Pixel<kBits>*>(s.row);
    int32_t* const depthRow = s.depthRow;
    const int32_t end = s.first + s.count;
    for (int32_t x = s.first; x < end; ++x, advance(s)) {
        const int32_t depth = static_cast<int32_t>(s.depth);
        if (depthTest && depth < depthRow[x]) {
            continue;
        }
        SColour c = plain;
        if (kBlended) {
            int32_t texelAlpha = 255;
            c = fetchTexel<kTexels>(t, s.u, s.v, texelAlpha);
            if (texelAlpha == 0) {
                continue;
            }
            c = lit(c, s.light);
            const int32_t a =
                static_cast<int32_t>((static_cast<int64_t>(texelAlpha) * static_cast<int32_t>(s.alpha)) >> 16);
            if (fog) {
                c = fogged(c, static_cast<int32_t>(s.fog));
            }
            c = blended(c, unpack(readPixel<kBits>(row, x)), a, destBlend, kBits == 16);
        } else {
            if (textured) {
                int32_t texelAlpha = 255;
                c = lit(fetchTexel<kTexels>(t, s.u, s.v, texelAlpha), s.light);
            } else if (plainLit) {
                c = lit(plain, s.light);
            }
            if (fog) {
                c = fogged(c, static_cast<int32_t>(s.fog));
            }
        }
        writePixel<kBits>(row, x, c);
        if (depthWrite) {
            depthRow[x] = depth;
        }
    }
}

template <int32_t kBits, bool kBlended>
void fillWithTexels(const SSpan& s, const int32_t flags, const SColour plain, const bool plainLit) {
    const SSoftwareTexture& t = softwareTexture;
    const bool textured = kBlended || (flags & kFlagTextured) != 0;
    if (!textured || t.texels == nullptr) {
        fillSpan<kBits, kBlended, ETexels::none>(s, flags, plain, plainLit);
    } else if (t.trueColour != 0) {
        fillSpan<kBits, kBlended, ETexels::trueColour>(s, flags, plain, plainLit);
    } else {
        fillSpan<kBits, kBlended, ETexels::paletted>(s, flags, plain, plainLit);
    }
}

template <int32_t kBits>
void scanEdge(const int32_t y, const SRasterEdge* e1, const SRasterEdge* e2) {
    const int32_t flags = spanFlags;
    SSpan s{};
    if (!setUpSpan(y, e1, e2, flags, false, s)) {
        return;
    }
    if (flags == kDepthOnlyFlags) {
        for (int32_t i = 0; i < s.count; ++i) {
            s.depthRow[s.first + i] = static_cast<int32_t>(s.depth);
            s.depth += s.dDepth;
        }
        return;
    }
    // Untextured opaque pixels: white lit by the vertex colour, or the current colour, which only
    // the 16-bit spans light.
    const bool white = (flags & kFlagVertexColour) != 0;
    const SColour plain = unpack(white ? kWhite : static_cast<uint32_t>(currentColorIndex));
    const bool plainLit = white || kBits == 16;
    if ((flags & kFlagBlended) != 0) {
        fillWithTexels<kBits, true>(s, flags, plain, plainLit);
    } else {
        fillWithTexels<kBits, false>(s, flags, plain, plainLit);
    }
}

// The light of a perspective span: the three lanes, the red lane in all three, or a constant.
SLight perspectiveLight(const SSpan& s, const int32_t flags) {
    if ((flags & kFlagVertexColour) != 0) {
        return s.light;
    }
    if ((flags & kFlagRedLight) != 0) {
        const uint16_t red = std::min(static_cast<uint16_t>(s.light.red - 256), kRedLightLimit);
        const uint16_t light = static_cast<uint16_t>(red * 8);
        return SLight{light, light, light};
    }
    return SLight{kConstantLight, kConstantLight, kConstantLight};
}

template <int32_t kBits>
void scanEdgePersp(const int32_t y, const SRasterEdge* e1, const SRasterEdge* e2) {
    const int32_t flags = spanFlags;
    const SSoftwareTexture& t = softwareTexture;
    SSpan s{};
    if (t.texels == nullptr || t.trueColour != 0 || !setUpSpan(y, e1, e2, flags, true, s)) {
        return;
    }
    const bool depthTest = (flags & kFlagDepthTest) != 0;
    const bool depthWrite = (flags & kFlagDepthWrite) != 0;
    const bool blend = t.opacity != nullptr || (flags & kFlagAlphaBits) != 0;
    const bool withFrame = (flags & kFlagBlended) != 0;
    const STexels texels;
    Pixel<kBits>* const row = reinterpret_cast<Pixel<kBits>*>(s.row);
    for (int32_t i = 0; i < s.count; ++i, advance(s)) {
        const int32_t x = s.first + i;
        const int32_t depth = static_cast<int32_t>(s.depth);
        if (depthTest && depth < s.depthRow[x]) {
            continue;
        }
        const uint32_t address = texels.address(s.u, s.v);
        const uint32_t colour = t.palette32[t.texels[address]];
        SColour c = lit(unpack(colour), perspectiveLight(s, flags));
        if ((flags & kFlagFog) != 0) {
            c = fogged(c, static_cast<int32_t>(s.fog));
        }
        if (blend) {
            const int32_t value = (flags & kFlagFogAlpha) != 0 ? static_cast<int32_t>(s.fog) >> 8 : spanAlpha;
            int32_t a = value;
            if (t.opacity != nullptr) {
                if (t.opacity[address] == 0) {
                    continue;
                }
                a = static_cast<int32_t>((static_cast<int64_t>(t.opacity[address]) * value * 256) >> 16);
            } else if ((colour & kWhite) == 0) {
                continue;
            }
            const SColour d = withFrame ? unpack(readPixel<kBits>(row, x)) : SColour{0, 0, 0, 0};
            c = blended(c, d, a, spanDestBlend == 0 ? 0 : 1, kBits == 16);
        }
        writePixel<kBits>(row, x, c);
        if (depthWrite) {
            s.depthRow[x] = depth;
        }
    }
}

template <int32_t kBits>
void scanEdgePlain(const int32_t y, const SRasterEdge* e1, const SRasterEdge* e2) {
    const int32_t flags = spanFlags;
    const SSoftwareTexture& t = softwareTexture;
    const bool textured = (flags & kFlagTextured) != 0 && t.texels != nullptr && t.trueColour == 0;
    if ((textured && t.opacity != nullptr) || (flags & kFlagAlphaBits) != 0) {
        return;
    }
    SSpan s{};
    if (!setUpSpan(y, e1, e2, flags, false, s)) {
        return;
    }
    const bool depthTest = (flags & kFlagDepthTest) != 0;
    const bool depthWrite = (flags & kFlagDepthWrite) != 0;
    const STexels texels;
    for (int32_t i = 0; i < s.count; ++i, advance(s)) {
        const int32_t x = s.first + i;
        const int32_t depth = static_cast<int32_t>(s.depth);
        if (depthTest && depth < s.depthRow[x]) {
            continue;
        }
        if constexpr (kBits == 32) {
            const uint32_t p =
                textured ? t.palette32[t.texels[texels.address(s.u, s.v)]] : static_cast<uint32_t>(currentColorIndex);
            std::memcpy(s.row + static_cast<size_t>(x) * 4, &p, sizeof(p));
        } else {
            const uint16_t p =
                textured ? t.palette16[t.texels[texels.address(s.u, s.v)]] : static_cast<uint16_t>(currentColorIndex);
            std::memcpy(s.row + static_cast<size_t>(x) * 2, &p, sizeof(p));
        }
        if (depthWrite) {
            s.depthRow[x] = depth;
        }
    }
}

// The blend of one palette colour over a pixel (both 0x00RRGGBB) by an alpha row value; false
// leaves the pixel as it is.
bool blendAlphaPixel(const uint32_t colour, const uint32_t pixel, const int32_t alpha, const int32_t scale,
                     uint32_t& out) {
    const int64_t product = static_cast<int64_t>(alpha) * (scale >> 8);
    const int32_t k = static_cast<int32_t>(std::clamp<int64_t>(product, INT32_MIN, INT32_MAX));
    if (spanDestBlend == 1) {
        out = pack(blended(unpack(colour), unpack(pixel), k >> 8, 1, false));
        return true;
    }
    if (k >= kOpaqueAlphaRow) {
        out = colour;
        return true;
    }
    if (k <= 255) {
        return false;
    }
    out = pack(blended(unpack(colour), unpack(pixel), k >> 8, 0, false));
    return true;
}

uint32_t paletteColour(const uint8_t index) {
    return static_cast<uint32_t>(vgaPalette[index * 3]) << 16 | static_cast<uint32_t>(vgaPalette[index * 3 + 1]) << 8 |
           vgaPalette[index * 3 + 2];
}

}  // namespace

void clearFrame() {
    if (hardwareActive != 0 || screenWidth <= 0) {
        return;
    }
    // Exactly the row's pixels: a window may have any width.
    const size_t rowBytes = static_cast<size_t>(screenWidth) * static_cast<size_t>((bitsPerPixel + 7) / 8);
    const int32_t rows = std::min(screenHeight, frameRowCapacity);
    for (int32_t y = 0; y < rows; ++y) {
        if (frameRows[y] != nullptr) {
            std::memset(frameRows[y], 0, rowBytes);
        }
    }
}

void clearDepth() {
    if (screenWidth <= 0) {
        return;
    }
    const size_t rowBytes = static_cast<size_t>(screenWidth) * sizeof(uint32_t);
    const int32_t first = std::max(clipTop, 0);
    const int32_t last = std::min({clipBottom, screenHeight - 1, frameRowCapacity - 1});
    for (int32_t y = first; y <= last; ++y) {
        if (depthRows[y] != nullptr) {
            std::memset(depthRows[y], 0, rowBytes);
        }
    }
}

void swScanEdge32(const int32_t y, const SRasterEdge* const e1, const SRasterEdge* const e2) {
    scanEdge<32>(y, e1, e2);
}

void swScanEdge16(const int32_t y, const SRasterEdge* const e1, const SRasterEdge* const e2) {
    scanEdge<16>(y, e1, e2);
}

void swScanEdgePersp32(const int32_t y, const SRasterEdge* const e1, const SRasterEdge* const e2) {
    scanEdgePersp<32>(y, e1, e2);
}

void swScanEdgePersp16(const int32_t y, const SRasterEdge* const e1, const SRasterEdge* const e2) {
    scanEdgePersp<16>(y, e1, e2);
}

void swScanEdgePlain32(const int32_t y, const SRasterEdge* const e1, const SRasterEdge* const e2) {
    scanEdgePlain<32>(y, e1, e2);
}

void swScanEdgePlain16(const int32_t y, const SRasterEdge* const e1, const SRasterEdge* const e2) {
    scanEdgePlain<16>(y, e1, e2);
}

void blendAlphaRow32(uint32_t* const destination, const uint8_t* const indices, const uint8_t* const alphas,
                     const int32_t scale, const int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        uint32_t out = 0;
        if (blendAlphaPixel(paletteColour(indices[i]), destination[i] & kWhite, alphas[i], scale, out)) {
            destination[i] = out;
        }
    }
}

void blendAlphaRow16(uint16_t* const destination, const uint8_t* const indices, const uint8_t* const alphas,
                     const int32_t scale, const int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        uint32_t out = 0;
        if (blendAlphaPixel(paletteColour(indices[i]), expand16(destination[i]), alphas[i], scale, out)) {
            destination[i] = pack16(out);
        }
    }
}

void clearViewportToZero(const uint32_t /*colour*/) {
    const int32_t bytes = (bitsPerPixel + 7) / 8;
    const int32_t left = std::max(clipLeft, 0);
    const int32_t right = std::min(clipRight, screenWidth - 1);
    const int32_t top = std::max(clipTop, 0);
    const int32_t bottom = std::min({clipBottom, screenHeight - 1, frameRowCapacity - 1});
    if (right < left || (bytes != 1 && bytes != 2 && bytes != 4)) {
        return;
    }
    for (int32_t y = top; y <= bottom; ++y) {
        if (frameRows[y] != nullptr) {
            std::memset(frameRows[y] + static_cast<size_t>(left) * bytes, 0,
                        static_cast<size_t>(right - left + 1) * bytes);
        }
    }
}

void clearDepthRect(const int32_t x0, const int32_t x1, const int32_t y0, const int32_t y1) {
    // Pairs from the even pixel at or before x0; the run stays inside the row.
    const int32_t first = std::max(x0 & ~1, 0);
    const int32_t end = std::min((x0 & ~1) + ((x1 - x0 + 1) / 2 + 1) * 2, screenWidth);
    if (end <= first) {
        return;
    }
    const int32_t top = std::max(y0, 0);
    const int32_t bottom = std::min({y1, screenHeight - 1, frameRowCapacity - 1});
    for (int32_t y = top; y <= bottom; ++y) {
        if (depthRows[y] != nullptr) {
            std::memset(depthRows[y] + static_cast<size_t>(first) * 4, 0, static_cast<size_t>(end - first) * 4);
        }
    }
}
