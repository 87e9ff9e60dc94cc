// The software clears of the frame and depth buffers and the span routines that fill a row.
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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
constexpr uint32_t kWhiteRgb = 0x00FFFFFF;
// The constant light of the perspective spans: 255 x 128 in each halved lane.
constexpr uint16_t kConstantLight = 255 * 128;
constexpr uint16_t kRedLightLimit = 4095;
constexpr int32_t kOpaqueAlphaRow = 65000;

#if defined(__SSE2__)

// A colour in the four 16-bit lanes blue, green, red and alpha of a vector, as the packed
// arithmetic the spans are made for; the alpha lane ends up as the stored top byte at 32 bits.
struct SColour {
    __m128i lanes;
};

// Halved light lanes where the colour lanes sit (blue, green, red), the alpha lane 0.
struct SLight {
    __m128i lanes;
};

VYX_SPAN_INLINE SColour unpack(const uint32_t c) {
    return SColour{_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int32_t>(c)), _mm_setzero_si128())};
}

// Every lane is within 0..255 here.
VYX_SPAN_INLINE uint32_t pack(const SColour& c) {
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(c.lanes, c.lanes)));
}

VYX_SPAN_INLINE SLight makeLight(const uint16_t red, const uint16_t green, const uint16_t blue) {
    return SLight{_mm_setr_epi16(static_cast<int16_t>(blue), static_cast<int16_t>(green), static_cast<int16_t>(red), 0,
                                 0, 0, 0, 0)};
}

VYX_SPAN_INLINE uint16_t redLight(const SLight light) {
    return static_cast<uint16_t>(_mm_extract_epi16(light.lanes, 2));
}

// True when stepping leaves the light as it is: no step and no lane negative.
bool steadyLight(const SLight light, const SLight step) {
    const __m128i zero = _mm_setzero_si128();
    return _mm_movemask_epi8(_mm_cmpeq_epi16(step.lanes, zero)) == 0xFFFF &&
           _mm_movemask_epi8(_mm_cmplt_epi16(light.lanes, zero)) == 0;
}

// Light lanes wrap as 16-bit values; one that turns negative restarts at zero.
VYX_SPAN_INLINE SLight advanceLights(const SLight light, const SLight step) {
    return SLight{_mm_max_epi16(_mm_add_epi16(light.lanes, step.lanes), _mm_setzero_si128())};
}

// The upper 16 bits of (16 c) x (L >> 3), saturated to a byte: c x L / 32768 with four bits of
// sub-byte precision. The alpha lane becomes 0.
VYX_SPAN_INLINE SColour lit(const SColour& c, const SLight light) {
    const __m128i product = _mm_mulhi_epi16(_mm_slli_epi16(c.lanes, 4), _mm_srai_epi16(light.lanes, 3));
    return SColour{_mm_min_epi16(_mm_max_epi16(product, _mm_setzero_si128()), _mm_set1_epi16(255))};
}

// The factor table's entry as lanes: factor(index) in the colour lanes, 0 in the alpha lane.
VYX_SPAN_INLINE __m128i factorLanes(const int32_t index) {
    const size_t entry = static_cast<size_t>(std::clamp(index, 0, kSpanFactorEntries - 1));
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(spanFactorTable[entry].data()));
}

// 255 - factor in the colour lanes, 0 in the alpha lane.
VYX_SPAN_INLINE __m128i inverseFactorLanes(const __m128i f) {
    return _mm_sub_epi16(_mm_setr_epi16(255, 255, 255, 0, 0, 0, 0, 0), f);
}

// The fog colour's lanes, read once per span.
using SFogColour = SColour;

VYX_SPAN_INLINE SColour fogged(const SColour& c, const int32_t fogValue, const SFogColour& fog) {
    const __m128i f = factorLanes(fogValue >> 8);
    const __m128i sum =
        _mm_add_epi16(_mm_mullo_epi16(c.lanes, inverseFactorLanes(f)), _mm_mullo_epi16(fog.lanes, f));
    return SColour{_mm_srli_epi16(sum, 8)};
}

// c combined with the frame's d by the destination blend, with opacity factor(a). Lanes are
// bytes, so every product fits an unsigned 16-bit lane and the sums saturate there.
VYX_SPAN_INLINE SColour blended(const SColour& c, const SColour& d, const int32_t a, const int32_t destBlend,
                                const bool is16) {
    const __m128i f = factorLanes(a);
    const __m128i source = _mm_mullo_epi16(c.lanes, f);
    __m128i sum;
    if (destBlend == 1) {
        sum = _mm_adds_epu16(source, _mm_slli_epi16(d.lanes, 8));
    } else if (destBlend == 2) {
        const __m128i product = _mm_mullo_epi16(d.lanes, c.lanes);
        sum = is16 ? _mm_adds_epu16(product, source) : product;
    } else if (destBlend == 3) {
        sum = _mm_adds_epu16(source, _mm_mullo_epi16(d.lanes, _mm_sub_epi16(_mm_set1_epi16(255), c.lanes)));
    } else {
        sum = _mm_adds_epu16(source, _mm_mullo_epi16(d.lanes, inverseFactorLanes(f)));
    }
    // The alpha lane ends 0: c's is 0 after lighting or fog, and so is d's as read.
    return SColour{_mm_srli_epi16(sum, 8)};
}

#else

// Unsigned 16-bit lane sums saturate before the final shift.
VYX_SPAN_INLINE int32_t saturatedShift(const int32_t sum) {
    return std::min(sum, 65535) >> 8;
}

VYX_SPAN_INLINE int32_t clampByte(const int32_t value) {
    return std::clamp(value, 0, 255);
}

// factor(index) of a colour lane; indices past the table act as its ends.
VYX_SPAN_INLINE int32_t factor(const int32_t index) {
    return spanFactorTable[static_cast<size_t>(std::clamp(index, 0, kSpanFactorEntries - 1))][0];
}

// A colour in four lanes; the alpha lane ends up as the stored top byte at 32 bits.
struct SColour {
    int32_t b;
    int32_t g;
    int32_t r;
    int32_t a;
};

// Halved light lanes.
struct SLight {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
};

VYX_SPAN_INLINE SColour unpack(const uint32_t c) {
    return SColour{static_cast<int32_t>(c & 255), static_cast<int32_t>((c >> 8) & 255),
                   static_cast<int32_t>((c >> 16) & 255), static_cast<int32_t>(c >> 24)};
}

VYX_SPAN_INLINE uint32_t pack(const SColour& c) {
    return static_cast<uint32_t>(c.a) << 24 | static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 |
           static_cast<uint32_t>(c.b);
}

VYX_SPAN_INLINE SLight makeLight(const uint16_t red, const uint16_t green, const uint16_t blue) {
    return SLight{red, green, blue};
}

VYX_SPAN_INLINE uint16_t redLight(const SLight light) {
    return light.red;
}

// True when stepping leaves the light as it is: no step and no lane negative.
bool steadyLight(const SLight light, const SLight step) {
    return step.red == 0 && step.green == 0 && step.blue == 0 && static_cast<int16_t>(light.red) >= 0 &&
           static_cast<int16_t>(light.green) >= 0 && static_cast<int16_t>(light.blue) >= 0;
}

// Light lanes wrap as 16-bit values; one that turns negative restarts at zero.
VYX_SPAN_INLINE uint16_t advanceLight(const uint16_t light, const uint16_t step) {
    const uint16_t next = static_cast<uint16_t>(light + step);
    return static_cast<int16_t>(next) < 0 ? 0 : next;
}

VYX_SPAN_INLINE SLight advanceLights(const SLight light, const SLight step) {
    return SLight{advanceLight(light.red, step.red), advanceLight(light.green, step.green),
                  advanceLight(light.blue, step.blue)};
}

// The upper 16 bits of (16 c) x (L >> 3), saturated to a byte: c x L / 32768 with four bits of
// sub-byte precision.
VYX_SPAN_INLINE int32_t lightLane(const int32_t c, const uint16_t light) {
    const int32_t scaled = static_cast<int16_t>(static_cast<uint16_t>(c << 4));
    const int32_t l = static_cast<int16_t>(light) >> 3;
    return clampByte((scaled * l) >> 16);
}

VYX_SPAN_INLINE SColour lit(const SColour& c, const SLight light) {
    return SColour{lightLane(c.b, light.blue), lightLane(c.g, light.green), lightLane(c.r, light.red), 0};
}

// The fog colour's lanes, read once per span.
using SFogColour = SColour;

VYX_SPAN_INLINE SColour fogged(const SColour& c, const int32_t fogValue, const SFogColour& fog) {
    const int32_t f = factor(fogValue >> 8);
    return SColour{(c.b * (255 - f) + fog.b * f) >> 8, (c.g * (255 - f) + fog.g * f) >> 8,
                   (c.r * (255 - f) + fog.r * f) >> 8, 0};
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

#endif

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

uint32_t reciprocal(const int32_t k) {
    if (k < gRecipTableSize) {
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
    s.light = makeLight(halved(a.red), halved(a.green), halved(a.blue));
    s.dLight = makeLight(halved(spanStep(a.red, b.red, recip)), halved(spanStep(a.green, b.green, recip)),
                         halved(spanStep(a.blue, b.blue, recip)));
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
        : texels(gSoftwareTexture.texels),
          opacity(gSoftwareTexture.opacity),
          palette32(gSoftwareTexture.palette32),
          palette16(gSoftwareTexture.palette16),
          uShift(gSoftwareTexture.uShift),
          vShift(gSoftwareTexture.vShift),
          uMask(gSoftwareTexture.uMask),
          vMask(gSoftwareTexture.vMask) {}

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
        return unpack(kWhiteRgb);
    }
}

template <int32_t kBits>
using Pixel = std::conditional_t<kBits == 32, uint32_t, uint16_t>;

template <int32_t kBits>
VYX_SPAN_INLINE uint32_t readPixel(const Pixel<kBits>* row, const int32_t x) {
    if constexpr (kBits == 32) {
        return row[x] & kWhiteRgb;
    } else {
        return expand16(row[x]);
    }
}

template <int32_t kBits>
VYX_SPAN_INLINE void writePixel(Pixel<kBits>* row, const int32_t x, const SColour& c) {
    if constexpr (kBits == 32) {
        row[x] = pack(c);
    } else {
        row[x] = pack16(pack(c) & kWhiteRgb);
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
    const SFogColour fogColour = unpack(spanFogColor);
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
                c = fogged(c, static_cast<int32_t>(s.fog), fogColour);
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
                c = fogged(c, static_cast<int32_t>(s.fog), fogColour);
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
    const SSoftwareTexture& t = gSoftwareTexture;
    const bool textured = kBlended || (flags & kFlagTextured) != 0;
    if (!textured || t.texels == nullptr) {
        fillSpan<kBits, kBlended, ETexels::none>(s, flags, plain, plainLit);
    } else if (t.trueColour != 0) {
        fillSpan<kBits, kBlended, ETexels::trueColour>(s, flags, plain, plainLit);
    } else {
        fillSpan<kBits, kBlended, ETexels::paletted>(s, flags, plain, plainLit);
    }
}

// Each colour byte of a 32-bit pixel plus the amount's, saturating; the top byte becomes 0.
uint32_t addBytes(const uint32_t pixel, const uint32_t amount) {
    uint32_t out = 0;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        out |= std::min((pixel >> shift & 255) + (amount >> shift & 255), 255u) << shift;
    }
    return out;
}

// A blended 32-bit span of one colour added to the frame: destination blend 1 with no texels or
// texels all opaque white (which draw as none), no fog, and light and alpha that do not change
// along the span. Its colour c and factor A are
// then the same at every pixel, and the blend's (c x A + D x 256) >> 8, saturated, is D plus
// (c x A) >> 8 in each byte, saturated. Depth is tested and written as by the pixel loop.
bool isConstantAdd(const SSpan& s, const int32_t flags) {
    return (flags & kFlagFog) == 0 && spanDestBlend == 1 &&
           (gSoftwareTexture.texels == nullptr || gSoftwareTexture.opaqueWhite != 0) && s.dAlpha == 0 &&
           steadyLight(s.light, s.dLight);
}

void addConstantSpan(const SSpan& s, const int32_t flags) {
    const int32_t a = static_cast<int32_t>((int64_t{255} * static_cast<int32_t>(s.alpha)) >> 16);
    const uint32_t amount = pack(blended(lit(unpack(kWhiteRgb), s.light), unpack(0), a, 1, false));
    const bool depthTest = (flags & kFlagDepthTest) != 0;
    const bool depthWrite = (flags & kFlagDepthWrite) != 0;
    uint32_t* const row = reinterpret_cast<uint32_t*>(s.row);
    int32_t* const depthRow = s.depthRow;
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i add = _mm_set1_epi32(static_cast<int32_t>(amount));
    const __m128i colourBytes = _mm_set1_epi32(static_cast<int32_t>(kWhiteRgb));
    __m128i depths = _mm_setr_epi32(static_cast<int32_t>(s.depth), static_cast<int32_t>(s.depth + s.dDepth),
                                    static_cast<int32_t>(s.depth + s.dDepth * 2),
                                    static_cast<int32_t>(s.depth + s.dDepth * 3));
    const __m128i depthStep = _mm_set1_epi32(static_cast<int32_t>(s.dDepth * 4));
    for (; i + 4 <= s.count; i += 4) {
        const int32_t x = s.first + i;
        __m128i* const pixelsAt = reinterpret_cast<__m128i*>(row + x);
        // No depth rows without a depth buffer: no pointer is made into them.
        __m128i* const depthsAt = depthRow != nullptr ? reinterpret_cast<__m128i*>(depthRow + x) : nullptr;
        const __m128i pixels = _mm_loadu_si128(pixelsAt);
        __m128i stored = _mm_setzero_si128();
        __m128i refused = _mm_setzero_si128();
        if (depthTest) {
            stored = _mm_loadu_si128(depthsAt);
            refused = _mm_cmplt_epi32(depths, stored);
        }
        const __m128i added = _mm_adds_epu8(_mm_and_si128(pixels, colourBytes), add);
        _mm_storeu_si128(pixelsAt, _mm_or_si128(_mm_andnot_si128(refused, added), _mm_and_si128(refused, pixels)));
        if (depthWrite) {
            _mm_storeu_si128(depthsAt, _mm_or_si128(_mm_andnot_si128(refused, depths), _mm_and_si128(refused, stored)));
        }
        depths = _mm_add_epi32(depths, depthStep);
    }
#endif
    uint32_t depth = s.depth + s.dDepth * static_cast<uint32_t>(i);
    for (; i < s.count; ++i, depth += s.dDepth) {
        const int32_t x = s.first + i;
        if (depthTest && static_cast<int32_t>(depth) < depthRow[x]) {
            continue;
        }
        row[x] = addBytes(row[x] & kWhiteRgb, amount);
        if (depthWrite) {
            depthRow[x] = static_cast<int32_t>(depth);
        }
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
    const SColour plain = unpack(white ? kWhiteRgb : static_cast<uint32_t>(currentColorIndex));
    const bool plainLit = white || kBits == 16;
    if ((flags & kFlagBlended) != 0) {
        if (kBits == 32 && isConstantAdd(s, flags)) {
            addConstantSpan(s, flags);
            return;
        }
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
        const uint16_t red = std::min(static_cast<uint16_t>(redLight(s.light) - 256), kRedLightLimit);
        const uint16_t light = static_cast<uint16_t>(red * 8);
        return makeLight(light, light, light);
    }
    return makeLight(kConstantLight, kConstantLight, kConstantLight);
}

template <int32_t kBits>
void scanEdgePersp(const int32_t y, const SRasterEdge* e1, const SRasterEdge* e2) {
    const int32_t flags = spanFlags;
    const SSoftwareTexture& t = gSoftwareTexture;
    SSpan s{};
    if (t.texels == nullptr || t.trueColour != 0 || !setUpSpan(y, e1, e2, flags, true, s)) {
        return;
    }
    const bool depthTest = (flags & kFlagDepthTest) != 0;
    const bool depthWrite = (flags & kFlagDepthWrite) != 0;
    const bool blend = t.opacity != nullptr || (flags & kFlagAlphaBits) != 0;
    const bool withFrame = (flags & kFlagBlended) != 0;
    const STexels texels;
    const SFogColour fogColour = unpack(spanFogColor);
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
            c = fogged(c, static_cast<int32_t>(s.fog), fogColour);
        }
        if (blend) {
            const int32_t value = (flags & kFlagFogAlpha) != 0 ? static_cast<int32_t>(s.fog) >> 8 : spanAlpha;
            int32_t a = value;
            if (t.opacity != nullptr) {
                if (t.opacity[address] == 0) {
                    continue;
                }
                a = static_cast<int32_t>((static_cast<int64_t>(t.opacity[address]) * value * 256) >> 16);
            } else if ((colour & kWhiteRgb) == 0) {
                continue;
            }
            const SColour d = unpack(withFrame ? readPixel<kBits>(row, x) : 0);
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
    const SSoftwareTexture& t = gSoftwareTexture;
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
        if (blendAlphaPixel(paletteColour(indices[i]), destination[i] & kWhiteRgb, alphas[i], scale, out)) {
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
