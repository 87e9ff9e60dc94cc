// The faces of the heads-up display: the heroine's face sheet and the characters' faces.
#include "tools/gamedata/hudArtFaces.h"

#include "tools/gamedata/hudArtShapes.h"

#include <algorithm>
#include <cmath>

namespace {

// The face's design space: the bar's face quad.
constexpr float kDesignWidth = 130.0f;
// The height also ends the shoulders, which reach y 159, so a change here means moving the points
// in paintFace, which are plain design units and not derived from these constants.
constexpr float kDesignHeight = 159.0f;
// The face's middle, right of the part the bar covers.
constexpr float kCentreX = 74.0f;

// Selects up to three things in paintFace: what goes behind the head, whether the ordinary face is
// drawn at all, and what goes on top. A new value needs a case in the second switch, which has no
// default.
enum class EHead { hair, longHair, hood, visor, crown, peakedCap, steelHelmet, horns, blob, twin, bald };

// A plain aggregate filled by position, so reordering or inserting fields silently shifts the
// values in kLooks and in heroineFaceSheet. Fields with defaults may be left off the end of an
// entry.
struct SFaceLook {
    // Lookup key, compared exactly and with case by findLook.
    const char* who;
    const char* label;
    uint32_t backdrop;
    uint32_t skin;
    // Also tints the shoulders and brows, both through darker, so changing a headwear colour
    // changes those too.
    uint32_t hair;  // hair, hood, helmet or headwear
    // Colours the irises, and for a visor the whole lit band.
    uint32_t eyes;
    EHead head;
    bool beard = false;
    bool fangs = false;
    bool scar = false;
    bool monocle = false;
    bool tusks = false;
    // Horns depend on this value alone and not on EHead::horns, which is how the heroine can grow
    // them through her long hair.
    float hornSize = 0.0f;  // 0 none, 1 full
};

// The unnamed values after the head are beard, fangs, scar, monocle, tusks and hornSize, in that
// order. To reach a late one, the earlier ones must be spelled out: BELIAR gives five flags before
// its 1.0f.
const SFaceLook kLooks[] = {
    {"mentor", "MENTOR", 0xFF283040u, 0xFFD8B8A0u, 0xFF5A4A70u, 0xFF6080C0u, EHead::hood, true},
    {"butcheress", "BUTCHERESS", 0xFF401818u, 0xFFE0B8A0u, 0xFFB02818u, 0xFF40A040u, EHead::longHair, false, false,
     true},
    {"kessa_mech", "KESSA MECH", 0xFF203040u, 0xFFD0B0A0u, 0xFF8090A0u, 0xFF40E0FFu, EHead::visor},
    {"gosler", "GOSLER", 0xFF302820u, 0xFFC8A890u, 0xFFA07830u, 0xFFFFA020u, EHead::visor},
    {"queen", "QUEEN", 0xFF301840u, 0xFFE8D0C8u, 0xFFE0B830u, 0xFFA020C0u, EHead::crown},
    {"priest", "PRIEST", 0xFF181818u, 0xFFE8E0D8u, 0xFF202020u, 0xFFC0C0C0u, EHead::hood},
    {"mauler", "MAULER", 0xFF2A2010u, 0xFF908060u, 0xFF403020u, 0xFFE0C020u, EHead::bald, false, false, true,
     false, true},
    {"heinrich", "HEINRICH", 0xFF202820u, 0xFFE0C0A8u, 0xFF404838u, 0xFF6090A0u, EHead::peakedCap, false, false,
     false, true},
    {"twin", "TWIN", 0xFF102830u, 0xFFC8D8E0u, 0xFF302040u, 0xFFE03070u, EHead::twin},
    {"nest", "NEST", 0xFF182010u, 0xFF70804Au, 0xFF405028u, 0xFFE0E040u, EHead::blob},
    {"hedrox", "HEDROX", 0xFF200810u, 0xFFE8E8F0u, 0xFF101018u, 0xFFD01010u, EHead::hair, false, true},
    {"beliar", "BELIAR", 0xFF300800u, 0xFFB04030u, 0xFF301010u, 0xFFFFD020u, EHead::horns, false, true, false,
     false, false, 1.0f},
    {"daem_war", "DAEM WAR", 0xFF202020u, 0xFF806860u, 0xFF505860u, 0xFFFF4010u, EHead::steelHelmet, false, true},
    {"daemite", "DAEMITE", 0xFF102010u, 0xFF60A050u, 0xFF204018u, 0xFFFF6020u, EHead::horns, false, true, false,
     false, false, 0.5f},
    {"kommando", "KOMMANDO", 0xFF1C2418u, 0xFFD0B098u, 0xFF3C4A30u, 0xFF806040u, EHead::steelHelmet},
    {"officer", "OFFICER", 0xFF241C18u, 0xFFD8B8A0u, 0xFF2A2A3Au, 0xFF405070u, EHead::peakedCap},
};

// Mixes towards black while keeping the colour's own alpha: 0xFFC8A890 heads for 0xFF000000, not
// for transparent zero.
uint32_t darker(const uint32_t colour, const float amount) {
    return mixColour(colour, colour & 0xFF000000u, amount);
}

// Setting the low three bytes gives white with the same alpha, the counterpart of darker.
uint32_t lighter(const uint32_t colour, const float amount) {
    return mixColour(colour, colour | 0x00FFFFFFu, amount);
}

// Layers go from large to small, so the order matters: eyeball, iris, pupil. The position is in
// design units and marks the eye's centre.
void drawEye(CCanvas& canvas, const SDesignView& v, const float x, const float y, const uint32_t iris,
             const float glow) {
    // Glow draws the eyeball from near white towards the iris colour; at 1 the two merge and only
    // the pupil stands out.
    designEllipse(canvas, v, x, y, 8.0f, 4.5f, mixColour(0xFFF0F0F0u, iris, glow));
    designEllipse(canvas, v, x, y, 3.5f, 3.5f, iris);
    // The pupil switches rather than fades: dark up to and including 0.5, pale yellow above it.
    designEllipse(canvas, v, x, y, 1.5f, 1.8f, glow > 0.5f ? 0xFFFFFFC0u : 0xFF101010u);
}

// Paints back to front, each shape covering earlier ones, so the order of the blocks is part of
// the picture. Glow runs from 0, calm, to 1, fully changed, and affects only the eyes and brows;
// fangs and horns come from the look.
void paintFace(CCanvas& canvas, const SDesignView& v, const SFaceLook& look, const float glow) {
    const float cx = kCentreX;
    designRect(canvas, v, 0.0f, 0.0f, kDesignWidth, kDesignHeight, look.backdrop);
    designEllipse(canvas, v, cx, 70.0f, 62.0f, 70.0f, lighter(look.backdrop, 0.12f));

    // Behind the head.
    switch (look.head) {
        case EHead::longHair:
            // Falls to y 150, below the shoulder line at 128, and is drawn first so that the
            // shoulders and neck cover its middle.
            designPolygon(canvas, v, {cx - 42.0f, 60.0f, cx + 42.0f, 60.0f, cx + 50.0f, 150.0f, cx - 50.0f, 150.0f},
                          look.hair);
            break;
        case EHead::hood:
            designEllipse(canvas, v, cx, 78.0f, 50.0f, 62.0f, look.hair);
            break;
        default:
            break;
    }

    // Shoulders.
    designPolygon(canvas, v, {cx - 56.0f, 159.0f, cx - 30.0f, 128.0f, cx + 30.0f, 128.0f, cx + 56.0f, 159.0f},
                  darker(look.hair, 0.35f));
    // The neck runs from y 112 to 134, overlapping both the chin, which ends at 124, and the
    // shoulders, so no gap shows between them.
    designRect(canvas, v, cx - 12.0f, 112.0f, cx + 12.0f, 134.0f, darker(look.skin, 0.2f));

    if (look.head == EHead::blob) {
        // A living mass with eyes all over it.
        designEllipse(canvas, v, cx, 82.0f, 48.0f, 56.0f, look.skin);
        designEllipse(canvas, v, cx - 18.0f, 60.0f, 18.0f, 14.0f, lighter(look.skin, 0.2f));
        designEllipse(canvas, v, cx + 20.0f, 104.0f, 20.0f, 16.0f, darker(look.skin, 0.2f));
        const float eyes[5][2] = {{-20, 62}, {14, 56}, {-4, 86}, {24, 92}, {-22, 108}};
        for (const auto& e : eyes) {
            // A fixed glow, so the caller's value has no effect on this head.
            drawEye(canvas, v, cx + e[0], e[1], look.eyes, 0.3f);
        }
        // Leaves before the mouth, the optional features, the headwear and the horns, so those
        // flags do nothing for a blob.
        return;
    }

    // The face.
    designEllipse(canvas, v, cx, 80.0f, 34.0f, 44.0f, look.skin);
    if (look.head == EHead::twin) {
        // Shades the right half: the ellipse spans cx to cx + 34, ending at the same edge as the
        // face. It comes before the features so that the eyes and mouth stay unshaded.
        designEllipse(canvas, v, cx + 17.0f, 80.0f, 17.0f, 44.0f, darker(look.skin, 0.45f));
    }
    drawEye(canvas, v, cx - 15.0f, 76.0f, look.eyes, glow);
    drawEye(canvas, v, cx + 15.0f, 76.0f, look.eyes, glow);
    // Lowers the inner ends and raises the outer ones for an angrier frown. At glow 0 the tilt is
    // 4, giving outer y 64 and inner y 69; at glow 1 it is 9, giving 61.5 and 71.5.
    const float browTilt = 4.0f + glow * 5.0f;
    designLine(canvas, v, cx - 24.0f, 66.0f - browTilt * 0.5f, cx - 7.0f, 67.0f + browTilt * 0.5f, 3.0f,
               darker(look.hair, 0.3f));
    designLine(canvas, v, cx + 7.0f, 67.0f + browTilt * 0.5f, cx + 24.0f, 66.0f - browTilt * 0.5f, 3.0f,
               darker(look.hair, 0.3f));
    designLine(canvas, v, cx + 1.0f, 80.0f, cx - 3.0f, 95.0f, 2.0f, darker(look.skin, 0.35f));
    designLine(canvas, v, cx - 3.0f, 95.0f, cx + 4.0f, 96.0f, 2.0f, darker(look.skin, 0.35f));
    designLine(canvas, v, cx - 11.0f, 108.0f, cx + 11.0f, 108.0f, 2.5f, 0xFF501818u);
    if (look.fangs) {
        for (const float x : {-7.0f, 5.0f}) {
            designPolygon(canvas, v, {cx + x, 109.0f, cx + x + 3.0f, 109.0f, cx + x + 1.5f, 116.0f}, 0xFFFFFFFFu);
        }
    }
    if (look.tusks) {
        // The side factor mirrors the tusk about cx; the tip at y 94 lies above the base at 110,
        // so it points upwards.
        for (const float side : {-1.0f, 1.0f}) {
            designPolygon(canvas, v, {cx + side * 13.0f, 110.0f, cx + side * 19.0f, 110.0f, cx + side * 20.0f, 94.0f},
                          0xFFF0E8D0u);
        }
    }
    if (look.beard) {
        designPolygon(canvas, v,
                      {cx - 32.0f, 92.0f, cx - 18.0f, 104.0f, cx + 18.0f, 104.0f, cx + 32.0f, 92.0f, cx + 22.0f,
                       136.0f, cx, 146.0f, cx - 22.0f, 136.0f},
                      0xFFE8E8E8u);
        // The beard starts at y 104 and has just covered the mouth at 108, so a mouth line is
        // drawn again on top.
        designLine(canvas, v, cx - 10.0f, 110.0f, cx + 10.0f, 110.0f, 2.0f, 0xFF606060u);
    }
    if (look.scar) {
        // Crosses the right eye: halfway along, at cx + 15, the line is at y 79, inside the eye
        // centred on 76.
        designLine(canvas, v, cx + 8.0f, 62.0f, cx + 22.0f, 96.0f, 2.0f, 0xFF901010u);
    }
    if (look.monocle) {
        // Shares its centre with the right eye and, at radius 10, clears the eye's half width of
        // 8. Move both together.
        designEllipseRing(canvas, v, cx + 15.0f, 76.0f, 10.0f, 10.0f, 2.0f, 0xFFE0C040u);
        designLine(canvas, v, cx + 25.0f, 78.0f, cx + 30.0f, 120.0f, 1.0f, 0xFFE0C040u);
    }

    // On top of the head.
    switch (look.head) {
        case EHead::hair:
        case EHead::twin:
            // The lower edge of this outline is the hairline, at y 48 in the middle and 52 at the
            // sides, which leaves the brows near 66 visible.
            designPolygon(canvas, v,
                          {cx - 36.0f, 74.0f, cx - 34.0f, 44.0f, cx - 14.0f, 32.0f, cx + 14.0f, 32.0f, cx + 34.0f,
                           44.0f, cx + 36.0f, 74.0f, cx + 26.0f, 52.0f, cx, 48.0f, cx - 26.0f, 52.0f},
                          look.hair);
            break;
        case EHead::longHair:
            designPolygon(canvas, v,
                          {cx - 40.0f, 90.0f, cx - 36.0f, 42.0f, cx - 12.0f, 28.0f, cx + 16.0f, 30.0f, cx + 38.0f,
                           46.0f, cx + 40.0f, 90.0f, cx + 30.0f, 56.0f, cx + 4.0f, 50.0f, cx - 22.0f, 60.0f},
                          look.hair);
            break;
        case EHead::hood:
            // Only the front rim; together with the ellipse painted behind the head it makes the
            // face look set inside the hood.
            designPolygon(canvas, v,
                          {cx - 38.0f, 100.0f, cx - 36.0f, 46.0f, cx, 24.0f, cx + 36.0f, 46.0f, cx + 38.0f, 100.0f,
                           cx + 28.0f, 60.0f, cx, 44.0f, cx - 28.0f, 60.0f},
                          look.hair);
            break;
        case EHead::visor:
            designEllipse(canvas, v, cx, 60.0f, 40.0f, 34.0f, look.hair);
            designRect(canvas, v, cx - 36.0f, 68.0f, cx + 36.0f, 86.0f, 0xFF101418u);
            // The dark slot and this band cover the eyes already drawn at y 76, so the band takes
            // over the eye colour.
            designRect(canvas, v, cx - 30.0f, 72.0f, cx + 30.0f, 82.0f, look.eyes);
            designRect(canvas, v, cx - 40.0f, 60.0f, cx - 32.0f, 110.0f, darker(look.hair, 0.3f));
            designRect(canvas, v, cx + 32.0f, 60.0f, cx + 40.0f, 110.0f, darker(look.hair, 0.3f));
            break;
        case EHead::crown:
            designPolygon(canvas, v, {cx - 30.0f, 44.0f, cx - 30.0f, 18.0f, cx - 18.0f, 32.0f, cx - 6.0f, 12.0f, cx,
                                      30.0f, cx + 6.0f, 12.0f, cx + 18.0f, 32.0f, cx + 30.0f, 18.0f, cx + 30.0f,
                                      44.0f},
                          look.hair);
            designEllipse(canvas, v, cx, 38.0f, 4.0f, 4.0f, 0xFFC01040u);
            // The queen's hair needs a fixed colour because look.hair already holds the gold of
            // the crown.
            designPolygon(canvas, v, {cx - 36.0f, 100.0f, cx - 34.0f, 50.0f, cx - 24.0f, 44.0f, cx - 28.0f, 70.0f},
                          0xFF402010u);
            designPolygon(canvas, v, {cx + 36.0f, 100.0f, cx + 34.0f, 50.0f, cx + 24.0f, 44.0f, cx + 28.0f, 70.0f},
                          0xFF402010u);
            break;
        case EHead::peakedCap:
            designEllipse(canvas, v, cx, 42.0f, 40.0f, 18.0f, look.hair);
            designRect(canvas, v, cx - 32.0f, 42.0f, cx + 32.0f, 58.0f, darker(look.hair, 0.3f));
            designPolygon(canvas, v, {cx - 34.0f, 56.0f, cx + 34.0f, 56.0f, cx + 26.0f, 66.0f, cx - 26.0f, 66.0f},
                          0xFF101010u);
            designEllipse(canvas, v, cx, 48.0f, 5.0f, 4.0f, 0xFFD0B040u);
            break;
        case EHead::steelHelmet:
            designEllipse(canvas, v, cx, 54.0f, 42.0f, 30.0f, look.hair);
            designRect(canvas, v, cx - 44.0f, 54.0f, cx + 44.0f, 62.0f, darker(look.hair, 0.3f));
            designRect(canvas, v, cx - 30.0f, 38.0f, cx + 30.0f, 46.0f, 0xFF181818u);
            designEllipse(canvas, v, cx - 14.0f, 42.0f, 9.0f, 6.0f, 0xFF80A0A0u);
            designEllipse(canvas, v, cx + 14.0f, 42.0f, 9.0f, 6.0f, 0xFF80A0A0u);
            break;
        case EHead::horns:
        case EHead::bald:
            designEllipse(canvas, v, cx, 46.0f, 30.0f, 12.0f, darker(look.skin, 0.12f));
            break;
        // Not reached, since a blob has returned earlier; it keeps the switch listing every head.
        case EHead::blob:
            break;
    }
    if (look.hornSize > 0.0f) {
        // Size moves the tip outwards and upwards from a fixed base: at 1 the tip is at cx ± 44, y
        // 14, and at 0.5 at cx ± 39, y 29.
        const float h = look.hornSize;
        for (const float side : {-1.0f, 1.0f}) {
            designPolygon(canvas, v,
                          {cx + side * 18.0f, 50.0f, cx + side * 30.0f, 44.0f, cx + side * (34.0f + 10.0f * h),
                           44.0f - 30.0f * h, cx + side * (26.0f + 4.0f * h), 40.0f - 10.0f * h},
                          0xFFE8DCC0u);
        }
    }
}

// Returns a pointer into the static table, valid for the whole run and not to be freed, or null
// for an unknown name. The heroine's "kessa" is not in the table; "kessa_mech" is a separate
// entry.
const SFaceLook* findLook(const std::string& who) {
    for (const SFaceLook& look : kLooks) {
        if (who == look.who) {
            return &look;
        }
    }
    return nullptr;
}

// The name under the face, in the part the bar leaves free.
void drawLabel(CCanvas& canvas, const char* const label) {
    const int32_t height = canvas.height();
    // A sixth of the height, but at least 9 pixels so that small canvases still get a strip.
    const int32_t band = std::max(9, height / 6);
    canvas.fillRect(0, height - band, canvas.width(), height, 0xC0000000u, true);
    // Skips the left 16 percent, which the bar covers. For a canvas 130 wide that is 20 pixels,
    // leaving 108 for text after a 2 pixel margin and centring the name at 75, close to the face's
    // middle.
    const int32_t visibleLeft = canvas.width() * 16 / 100;
    const int32_t room = canvas.width() - visibleLeft - 2;
    int32_t size = band;
    // Starts at the full band height and shrinks until the name fits. It stops at 6 even if the
    // text is still too wide, so very long labels can overrun.
    while (size > 6 && CCanvas::textWidth(label, size, CCanvas::EFace::bold) > room) {
        --size;
    }
    canvas.drawTextCentred(label, (visibleLeft + canvas.width()) / 2, height - band + (band - size) / 2 - 1, size,
                           0xFFFFFFFFu, CCanvas::EFace::bold);
}

}  // namespace

// Eight stages of one change, laid out four across and two down in cells of 32 by 64. Frame 0 is
// the human face and frame 7 the fully changed one.
CCanvas heroineFaceSheet() {
    CCanvas canvas(128, 128, 0xFF000000u);
    for (int32_t frame = 0; frame < 8; ++frame) {
        // Dividing by 7 rather than 8 makes the last frame reach exactly 1.
        const float t = static_cast<float>(frame) / 7.0f;
        SFaceLook look{"kessa",
                       "",
                       mixColour(0xFF283038u, 0xFF500808u, t),
                       mixColour(0xFFE4BCA4u, 0xFF9C4848u, t),
                       mixColour(0xFF2A1A18u, 0xFF100404u, t),
                       mixColour(0xFF40A060u, 0xFFFF2010u, t),
                       EHead::longHair};
        // First true at frame 4, where t is about 0.57; frame 3 has about 0.43. The pupils turn
        // pale in that same frame.
        look.fangs = t > 0.45f;
        // Rescales the rest of the range to 0 to 1: frame 2, at about 0.29, gets horns of roughly
        // 0.05, and frame 7 gets 1.
        look.hornSize = t > 0.25f ? (t - 0.25f) / 0.75f : 0.0f;
        const int32_t column = frame % 4;
        const int32_t row = frame / 4;
        // Each picture starts one pixel inside its cell and is 31 by 63, so the last column ends
        // at 97 + 31 = 128, the sheet's edge.
        const SDesignView view = SDesignView::fit(kDesignWidth, kDesignHeight, 1.0f + 32.0f * column,
                                                  1.0f + 64.0f * row, 31.0f, 63.0f);
        paintFace(canvas, view, look, t);
    }
    return canvas;
}

bool drawCharacterFace(CCanvas& canvas, const std::string& who) {
    const SFaceLook* const look = findLook(who);
    if (look == nullptr) {
        // Returns before any drawing, so the canvas is unchanged and the caller can tell that the
        // name is unknown.
        return false;
    }
    const SDesignView view = SDesignView::fit(kDesignWidth, kDesignHeight, 0.0f, 0.0f,
                                              static_cast<float>(canvas.width()), static_cast<float>(canvas.height()));
    // Horned heads get 0.6, above the pupil threshold of 0.5, so they have pale pupils and steeper
    // brows; the others stay calm.
    paintFace(canvas, view, *look, look->head == EHead::horns ? 0.6f : 0.0f);
    // Comes after the face because the strip lies across the shoulders.
    drawLabel(canvas, look->label);
    return true;
}
