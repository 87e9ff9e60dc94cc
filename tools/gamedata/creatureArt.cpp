// The creatures' game looks as files for the game folder, with their skin pictures.
#include "tools/gamedata/creatureArt.h"

#include "tools/creatures/batrig.h"
#include "tools/creatures/beliarrig.h"
#include "tools/creatures/daemwarrig.h"
#include "tools/creatures/thulerig.h"
#include "tools/creatures/twinrig.h"
#include "tools/gamedata/creatureArtDemons.h"
#include "tools/creatures/daemiterig.h"
#include "tools/creatures/maulerrig.h"
#include "tools/creatures/creaturelook.h"
#include "tools/creatures/mechrig.h"
#include "tools/creatures/mutaterig.h"
#include "tools/creatures/queenrig.h"
#include "tools/creatures/nestrig.h"
#include "tools/creatures/soldierrig.h"
#include "tools/creatures/vampirerig.h"
#include "tools/creatures/maraisreqrig.h"
#include "tools/creatures/heinrichrig.h"
#include "tools/creatures/tvbatrig.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace {

using creaturerig::ELookCell;
// The drawings below use fixed coordinates that take 32 as the middle of the cell and mirror side
// features around it, such as 6 and 58. They suit a cell 64 pixels wide; with another
// kLookCellSize the backgrounds would still fill the cell, but faces, pockets and rivets would sit
// off centre.
constexpr int32_t kCell = creaturerig::kLookCellSize;
constexpr float kSize = static_cast<float>(kCell);

// A look's colours.
struct SPalette {
    // Each field starts with a usable colour, so a look sets just what differs from it. The
    // colours carry alpha FF, and the code below counts on that: hide(), for one, gets a
    // translucent tint by masking the alpha down, which works only from a full one.
    uint32_t skin = 0xFFD2A484u;
    uint32_t hair = 0xFF4A3222u;
    uint32_t eyes = 0xFF4A6A8Au;
    uint32_t lips = 0xFFA0645Au;
    uint32_t tunic = 0xFF5A5E3Au;
    uint32_t trousers = 0xFF4E5234u;
    uint32_t boots = 0xFF2A221Cu;
    uint32_t helmet = 0xFF4A5030u;
    uint32_t cap = 0xFF555A38u;
    uint32_t trim = 0xFF8A7A4Au;       // buttons, badges of rank, piping
    uint32_t leather = 0xFF5A3A22u;
    uint32_t canvas = 0xFF7A6E4Au;
    uint32_t shirt = 0xFFB8AC90u;
    uint32_t metal = 0xFF3A3C40u;
    // Set for one look, and it replaces the whole face: humanFace() then draws neither hair, eyes
    // nor mouth, so the hair, eyes and lips colours have no effect there.
    bool hood = false;                // the face under a rubber hood with a visor
    bool stubble = true;
    // Vampires and beasts.
    uint32_t pale = 0xFFD8D4DEu;
    uint32_t wing = 0xFF4A2226u;
    uint32_t fur = 0xFF3A2A22u;
    uint32_t flesh = 0xFF8A3A44u;
    uint32_t glow = 0xFFE02020u;       // a creature's eyes
    // The machine's plates and the queen's shell.
    uint32_t armour = 0xFF5E6248u;
    uint32_t shell = 0xFF2E2A22u;
    // Demons and the priest.
    uint32_t demonHide = 0xFF5A1E18u;
    uint32_t demonEmber = 0xFFFF7A18u;
    uint32_t demonPlate = 0xFF26221Eu;
    uint32_t priestRobe = 0xFF2A1E2Eu;
    uint32_t priestTrim = 0xFFC8A040u;
};

// Picks colours by the exact, case-sensitive look name ("Queen" has its capital). A name without a
// branch gets the defaults unchanged, as happens for "nest" and "bigbat", which lookRig() accepts
// too. A new look therefore needs a branch here only where the defaults don't suit it.
SPalette paletteOf(const std::string& look) {
    SPalette p;
    if (look == "nazi_barrock") {
        p.tunic = 0xFF5E645Au;
        p.trousers = 0xFF4A5048u;
        p.cap = 0xFF5A6056u;
        p.boots = 0xFF18181Au;
        p.trim = 0xFFB0B0A8u;
    } else if (look == "argslave" || look == "argslaveshirt") {
        p.skin = 0xFFA8784Eu;
        p.hair = 0xFF1A1410u;
        p.eyes = 0xFF3A2414u;
        p.trousers = 0xFF6A5A44u;
        p.shirt = 0xFFB4A686u;
    } else if (look == "ggg_hazmat") {
        p.tunic = 0xFFC8A828u;
        p.trousers = 0xFFB89820u;
        p.boots = 0xFF1A1A1Au;
        p.trim = 0xFF202020u;
        p.hood = true;
    } else if (look == "ggg_elite" || look == "ggg_officer") {
        p.tunic = 0xFF2A2A2Eu;
        p.trousers = 0xFF232326u;
        p.boots = 0xFF141414u;
        p.helmet = 0xFF26282Au;
        p.cap = 0xFF202022u;
        p.trim = 0xFFB02020u;
        p.leather = 0xFF1E1A18u;
    } else if (look == "ggg_jetpack") {
        p.tunic = 0xFF3A4450u;
        p.trousers = 0xFF323A44u;
        p.helmet = 0xFF2E3640u;
        p.trim = 0xFFB02020u;
        p.metal = 0xFF5A5E64u;
    } else if (look == "ss_soldier" || look == "ss_officer") {
        // The two looks share this branch and differ in tunic and trousers alone: the officer's
        // are near black, the soldier's grey. Boots, cap, helmet and trim below are common to
        // both, so a change to them shows on both.
        p.tunic = look == "ss_officer" ? 0xFF2C2C30u : 0xFF50545Au;
        p.trousers = look == "ss_officer" ? 0xFF26262Au : 0xFF46494Eu;
        p.boots = 0xFF121212u;
        p.cap = 0xFF2E2E32u;
        p.helmet = 0xFF3E4246u;
        p.trim = 0xFFC8C8CCu;
        p.stubble = false;
    } else if (look == "stalker") {
        p.tunic = 0xFF3A2A20u;
        p.trousers = 0xFF2E241Cu;
        p.boots = 0xFF1A1410u;
        p.hair = 0xFF161210u;
        p.trim = 0xFF6A5A40u;
    } else if (look == "diseased" || look == "mutatelitev2") {
        p.skin = 0xFF9AA07Cu;
        p.hair = 0xFF3A3A2Eu;
        p.eyes = 0xFFC8C060u;
        p.lips = 0xFF5A4A44u;
        p.shirt = 0xFF8A8266u;
        p.trousers = 0xFF4E4A3Cu;
        p.stubble = false;
    } else if (look == "mauler") {
        p.skin = 0xFF7E8474u;
        p.flesh = 0xFF6A6458u;
    } else if (look == "daemite" || look == "pure_cluster") {
        p.flesh = 0xFF7A4A3Eu;
    } else if (look == "mutate" || look == "mutate_2") {
        // One branch for two models. Skin, flesh and trousers depend on which of them it is, while
        // the lips and the glowing eye are the same. The lips colour also paints the scar in
        // mutantFace().
        p.skin = look == "mutate" ? 0xFF8E8A70u : 0xFFA08478u;
        p.flesh = look == "mutate" ? 0xFF8A3A3Au : 0xFF9A4444u;
        p.trousers = look == "mutate" ? 0xFF3E3A30u : 0xFF4A3A2Au;
        p.lips = 0xFF4A2A26u;
        p.glow = 0xFFE0D040u;
    } else if (look == "mech") {
        p.armour = 0xFF5E6248u;
        p.metal = 0xFF3A3C40u;
    } else if (look == "Queen") {
        p.flesh = 0xFF7A3A40u;
        p.shell = 0xFF2E2A22u;
        p.glow = 0xFFE0C020u;
    } else if (look == "beliar") {
        p.hair = 0xFF0E0A0Au;
        p.tunic = 0xFF3A0C12u;
        p.leather = 0xFF2A1A14u;
        p.flesh = 0xFF8A2A1Eu;
    } else if (look == "twin") {
        p.skin = 0xFFC8A890u;
        p.hair = 0xFFC8B070u;
        p.eyes = 0xFF6A8AA8u;
        p.tunic = 0xFF4E5258u;
        p.trousers = 0xFF44484Eu;
        p.boots = 0xFF121212u;
        p.cap = 0xFF3A3E44u;
        p.trim = 0xFFC8C8CCu;
        // The field names don't bind the colours: this look makes the canvas cell a dark red, and
        // the demon hide and plate cells greyish. The cells keep their places in the sheet, and
        // only the colour poured into them changes.
        p.canvas = 0xFF6A0E16u;
        p.leather = 0xFF1A1614u;
        p.metal = 0xFF2A2C30u;
        p.demonHide = 0xFF6E6A5Au;
        p.demonPlate = 0xFF3A3C40u;
        p.stubble = false;
    } else if (look == "daem_war") {
        p.flesh = 0xFF6E3A34u;
        p.demonPlate = 0xFF2E2420u;
        p.glow = 0xFFE0C020u;
        p.demonEmber = 0xFFE0C020u;
    } else if (look == "thule") {
        p.skin = 0xFFD8BCA8u;
        p.hair = 0xFF9A9894u;
        p.eyes = 0xFF5A4A3Au;
        p.lips = 0xFF8A5A54u;
        p.cap = 0xFF2A1E2Eu;
        p.trim = 0xFFC8A040u;
    } else if (look == "marai3") {
        p.skin = 0xFF4E5E3Au;
        p.flesh = 0xFF8A6A4Au;
        p.glow = 0xFFE8D040u;
    } else if (look == "heinrich") {
        p.skin = 0xFFE0C4B0u;
        p.hair = 0xFF8A8A88u;
        p.eyes = 0xFF6A8AA0u;
        p.lips = 0xFF9A6A64u;
        p.tunic = 0xFF3C3E44u;
        p.trousers = 0xFF33353Au;
        p.boots = 0xFF0E0E10u;
        p.cap = 0xFF1E1E22u;
        p.trim = 0xFFB8B8BCu;
        p.leather = 0xFF141416u;
        p.metal = 0xFF44484Cu;
        p.glow = 0xFFE02010u;
        p.stubble = false;
    } else if (look == "bat") {
        p.fur = 0xFF32261Eu;
        p.wing = 0xFF3A2420u;
        p.glow = 0xFFD04020u;
    } else if (look == "vampette" || look == "vamp" || look == "hedrox") {
        // Three vampires share the branch, each comparison picking out one of them. "hedrox" alone
        // has the greyer skin, the darker wing and amber eyes; "vampette" alone has red leather
        // and lips. "vamp" takes the second value of every choice.
        p.pale = look == "hedrox" ? 0xFFB8A8ACu : 0xFFDCD8E4u;
        p.hair = 0xFF121016u;
        p.leather = look == "vampette" ? 0xFF3A0E16u : 0xFF1E1618u;
        p.lips = look == "vampette" ? 0xFF6A0A1Eu : 0xFF5A3A48u;
        p.wing = look == "hedrox" ? 0xFF3A1A1Au : 0xFF4A2430u;
        p.glow = look == "hedrox" ? 0xFFF0A020u : 0xFFE02030u;
    }
    return p;
}

// The base coat of most cells: one flat colour with noise over it. The grain is the feature size
// in pixels, so 2 gives a fine speckle and 8 broad patches. Callers pass a fixed seed, which ties
// the pattern to the cell and not to the look.
CCanvas plain(const uint32_t colour, const uint32_t seed, const float grain, const float amount) {
    CCanvas c(kCell, kCell, colour);
    c.addNoise(seed, grain, amount);
    return c;
}

// The share of black to mix in, from 0 (unchanged) to 1 (black). Black is given with full alpha so
// that an opaque colour stays opaque; lighter() does the same towards white.
uint32_t darker(const uint32_t colour, const float by) {
    return mixColour(colour, 0xFF000000u, by);
}

uint32_t lighter(const uint32_t colour, const float by) {
    return mixColour(colour, 0xFFFFFFFFu, by);
}

// A human face over the front half of the head (the cell's edges are its sides), the crown at the
// top and the chin at the bottom.
CCanvas humanFace(const SPalette& p, const uint32_t skin, const uint32_t seed) {
    CCanvas c = plain(skin, seed, 6.0f, 0.06f);
    // The hood covers the skin completely, so the fill throws away the base coat made above and
    // the picture starts again. The yellow is fixed here and equals the tunic colour of the one
    // look that sets the hood, so changing that tunic means changing this as well.
    if (p.hood) {
        c.fill(0xFFC8A828u);
        c.addNoise(seed, 5.0f, 0.12f);
        c.fillRect(6, 22, 58, 40, 0xFF1A2228u);
        // The gleam on the visor needs blend set to true. Without it the translucent white would
        // replace the dark visor pixels instead of tinting them.
        c.fillRect(8, 24, 56, 27, 0x60FFFFFFu, true);
        c.frameRect(5, 21, 59, 41, 2, 0xFF202020u);
        c.fillCircle(32.0f, 50.0f, 7.0f, 0xFF2A2A2Au);
        c.ring(32.0f, 50.0f, 7.0f, 1.5f, 0xFF505050u);
        return c;
    }
    // Hair over the crown and down the sides to the ears.
    c.fillRect(0, 0, kCell, 16, p.hair);
    // Joins the hair to the sides of the face: at the cell's left and right edges it runs down to
    // row 34 and is 6 pixels wide at the bottom, leaving the middle free for the face.
    c.polygon({0.0f, 14.0f, 16.0f, 14.0f, 20.0f, 19.0f, 44.0f, 19.0f, 48.0f, 14.0f, kSize, 14.0f, kSize, 34.0f,
               58.0f, 34.0f, 55.0f, 20.0f, 9.0f, 20.0f, 6.0f, 34.0f, 0.0f, 34.0f},
              p.hair);
    // The fine grain goes over hair and skin together, and before the eyes, nose and mouth, so
    // that these small shapes keep clean edges.
    c.addNoise(seed + 1, 2.0f, 0.1f);
    // Brows, eyes with their whites, irises and pupils, and lids.
    for (const float x : {25.0f, 39.0f}) {
        c.line(x - 5.0f, 27.0f, x + 5.0f, 26.5f, 1.8f, darker(p.hair, 0.2f));
        // The parts of an eye are stacked from back to front: socket shadow, white, iris of radius
        // 1.9, pupil of 0.9, then the lid line across the top. Changing the order would hide the
        // smaller parts under the larger. The centres 25 and 39 lie 7 pixels either side of the
        // middle.
        c.softSpot(x, 31.5f, 6.0f, 0x40402010u);
        c.polygon({x - 4.5f, 31.5f, x, 29.0f, x + 4.5f, 31.5f, x, 33.5f}, 0xFFF0ECE6u);
        c.fillCircle(x, 31.5f, 1.9f, p.eyes);
        c.fillCircle(x, 31.5f, 0.9f, 0xFF080808u);
        c.line(x - 4.5f, 31.0f, x + 4.5f, 31.0f, 0.8f, 0x80301810u);
    }
    // Nose: the bridge's shadow, the tip's light and the nostrils.
    c.line(31.0f, 32.0f, 30.0f, 39.0f, 1.2f, 0x50603020u);
    c.softSpot(32.0f, 38.0f, 3.0f, 0x30FFFFFFu);
    c.fillCircle(30.0f, 41.0f, 0.9f, 0x80402010u);
    c.fillCircle(34.0f, 41.0f, 0.9f, 0x80402010u);
    // Cheeks and the mouth.
    for (const float x : {20.0f, 44.0f}) {
        c.softSpot(x, 40.0f, 6.0f, 0x30C06050u);
    }
    c.polygon({26.0f, 49.0f, 32.0f, 47.5f, 38.0f, 49.0f, 32.0f, 50.5f}, p.lips);
    c.line(26.0f, 49.0f, 38.0f, 49.0f, 0.8f, darker(p.lips, 0.5f));
    if (p.stubble) {
        // Drawn after the mouth, but with alpha 0x30, about a fifth, so it darkens the lower face
        // from row 44 down and lets the lips show through.
        c.polygon({14.0f, 44.0f, 50.0f, 44.0f, 46.0f, kSize, 18.0f, kSize}, 0x30201810u);
    }
    // The jaw line and the chin's shadow.
    c.line(14.0f, 55.0f, 24.0f, 61.0f, 1.5f, 0x40301810u);
    c.line(50.0f, 55.0f, 40.0f, 61.0f, 1.5f, 0x40301810u);
    c.softSpot(32.0f, 63.0f, 12.0f, 0x50301810u);
    return c;
}

// Built in the same order as humanFace(), with a pointed hairline: the polygon dips to row 20 at
// column 32. The hood and stubble settings are not looked at here.
CCanvas vampireFace(const SPalette& p) {
    CCanvas c = plain(p.pale, 31, 6.0f, 0.05f);
    c.fillRect(0, 0, kCell, 14, p.hair);
    c.polygon({0.0f, 12.0f, 24.0f, 12.0f, 32.0f, 20.0f, 40.0f, 12.0f, kSize, 12.0f, kSize, 36.0f, 56.0f, 36.0f,
               52.0f, 18.0f, 12.0f, 18.0f, 8.0f, 36.0f, 0.0f, 36.0f},
              p.hair);
    c.addNoise(32, 2.0f, 0.08f);
    // Sunken eyes that glow, sharp brows, a thin nose and dark lips over the fangs.
    for (const float x : {25.0f, 39.0f}) {
        c.softSpot(x, 30.0f, 7.0f, 0x70402040u);
        // Mirrors the brow so that its inner end is the higher one on both sides. For the left
        // eye, x = 25 and dir = -1, giving a line from (30, 25) to (20, 27.5); for the right eye,
        // x = 39, it runs from (34, 25) to (44, 27.5).
        const float dir = x < 32.0f ? -1.0f : 1.0f;
        c.line(x - 5.0f * dir, 25.0f, x + 5.0f * dir, 27.5f, 1.8f, 0xFF101010u);
        c.polygon({x - 4.5f, 30.5f, x, 28.5f, x + 4.5f, 30.5f, x, 32.0f}, p.glow);
        c.fillCircle(x, 30.5f, 0.8f, 0xFF000000u);
        // Swaps the alpha of the glow colour for a quarter and keeps its red, green and blue:
        // 0xFFE02030 becomes 0x40E02030. Drawn last, this halo also tints the pupil and the skin
        // around the eye.
        c.softSpot(x, 30.5f, 5.0f, (p.glow & 0x00FFFFFFu) | 0x40000000u);
    }
    c.line(32.0f, 31.0f, 31.0f, 40.0f, 1.0f, 0x60404050u);
    c.polygon({25.0f, 47.0f, 32.0f, 46.0f, 39.0f, 47.0f, 32.0f, 50.0f}, p.lips);
    c.line(25.0f, 47.0f, 39.0f, 47.0f, 0.8f, 0xFF200810u);
    // The fangs come after the lips and the mouth line because they start on that line at row 47
    // and end at row 51, one row below the lowest point of the lips.
    for (const float x : {28.0f, 36.0f}) {
        c.polygon({x - 1.2f, 47.0f, x + 1.2f, 47.0f, x, 51.0f}, 0xFFF4F0E8u);
    }
    c.softSpot(32.0f, 40.0f, 22.0f, 0x18604060u);
    return c;
}

CCanvas batFace(const SPalette& p) {
    CCanvas c = plain(p.fur, 41, 3.0f, 0.2f);
    // Bare wrinkled skin round the eyes and snout, eyes that glow, and the nose leaf.
    c.softSpot(32.0f, 40.0f, 24.0f, (p.wing & 0x00FFFFFFu) | 0xC0000000u);
    for (const float x : {22.0f, 42.0f}) {
        c.fillCircle(x, 28.0f, 4.5f, 0xFF100808u);
        c.fillCircle(x, 28.0f, 3.0f, p.glow);
        c.fillCircle(x + 0.8f, 27.0f, 0.9f, 0xFFFFE0A0u);
    }
    c.polygon({26.0f, 40.0f, 32.0f, 34.0f, 38.0f, 40.0f, 32.0f, 46.0f}, darker(p.wing, 0.3f));
    c.fillCircle(29.0f, 44.0f, 1.3f, 0xFF000000u);
    c.fillCircle(35.0f, 44.0f, 1.3f, 0xFF000000u);
    c.line(20.0f, 54.0f, 44.0f, 54.0f, 2.0f, 0xFF200808u);
    // Six teeth, at columns 22, 26, 30, 34, 38 and 42, evenly placed about the middle. They hang
    // from the mouth line at row 54, so they have to be drawn after it.
    for (float x = 22.0f; x <= 42.0f; x += 4.0f) {
        c.polygon({x - 1.0f, 54.0f, x + 1.0f, 54.0f, x, 57.0f}, 0xFFE8E0C8u);
    }
    return c;
}

CCanvas tunicFront(const SPalette& p) {
    CCanvas c = plain(p.tunic, 51, 5.0f, 0.12f);
    // Around the body: the back at the edges, the buttoned front in the middle, a pocket each side
    // of the chest and the collar at the top.
    c.fillRect(30, 0, 34, kCell, darker(p.tunic, 0.25f));
    // Six buttons at rows 8, 17, 26, 35, 44 and 53, on the darker strip laid down just before. The
    // next would be at 62, which the limit of 56 keeps off the hem.
    for (float y = 8.0f; y < 56.0f; y += 9.0f) {
        c.fillCircle(32.0f, y, 1.6f, p.trim);
    }
    for (const float x : {22.0f, 42.0f}) {
        // The pockets span columns 16 to 27 and 36 to 47. The flap is filled after the frame and
        // covers its top three rows, and the button then sits on the flap.
        c.frameRect(static_cast<int32_t>(x) - 6, 12, static_cast<int32_t>(x) + 6, 24, 1, darker(p.tunic, 0.35f));
        c.fillRect(static_cast<int32_t>(x) - 6, 12, static_cast<int32_t>(x) + 6, 15, darker(p.tunic, 0.15f));
        c.fillCircle(x, 14.0f, 1.0f, p.trim);
    }
    c.fillRect(0, 0, kCell, 4, darker(p.tunic, 0.2f));
    // Lies over the dark collar band drawn just before and leaves that band's fourth row showing
    // below it. The trim colour is opaque, so blending covers the band fully here.
    c.fillRect(20, 0, 44, 3, p.trim, true);
    // Seams at the sides.
    for (const float x : {10.0f, 54.0f}) {
        c.line(x, 0.0f, x, kSize, 0.8f, darker(p.tunic, 0.3f));
    }
    return c;
}

// Shared by tunic, trousers, canvas and shirt. The two seams are half a cell apart, at columns 1
// and 33. The second noise has features of one pixel for the weave and comes last, so it roughens
// the seams as well; its seed is shifted by 7 to differ from the broad pattern.
CCanvas cloth(const uint32_t colour, const uint32_t seed) {
    CCanvas c = plain(colour, seed, 4.0f, 0.12f);
    for (const float x : {0.0f, 32.0f}) {
        c.line(x + 1.0f, 0.0f, x + 1.0f, kSize, 0.8f, darker(colour, 0.3f));
    }
    c.addNoise(seed + 7, 1.0f, 0.05f);
    return c;
}

CCanvas boots(const SPalette& p) {
    CCanvas c = plain(p.boots, 61, 6.0f, 0.12f);
    c.fillRect(0, 54, kCell, kCell, darker(p.boots, 0.4f));
    // Six crossed laces, starting at rows 6, 13, 20, 27, 34 and 41. The last ends at row 45, well
    // above the sole, which begins at row 54.
    for (float y = 6.0f; y < 44.0f; y += 7.0f) {
        c.line(26.0f, y, 38.0f, y + 4.0f, 0.8f, lighter(p.boots, 0.3f));
        c.line(38.0f, y, 26.0f, y + 4.0f, 0.8f, lighter(p.boots, 0.3f));
    }
    c.softSpot(32.0f, 20.0f, 18.0f, 0x20FFFFFFu);
    return c;
}

CCanvas helmet(const uint32_t colour) {
    CCanvas c(kCell, kCell);
    // The gradient replaces every pixel, so the canvas's default fill never shows. The rim is
    // painted after the noise and stays one even colour.
    c.linearGradient(0.0f, 0.0f, lighter(colour, 0.2f), 0.0f, kSize, darker(colour, 0.2f));
    c.addNoise(71, 3.0f, 0.1f);
    c.fillRect(0, 56, kCell, kCell, darker(colour, 0.35f));
    return c;
}

CCanvas cap(const SPalette& p) {
    CCanvas c = plain(p.cap, 81, 4.0f, 0.12f);
    // The band takes rows 40 to 49 and the trim the two rows in its middle, leaving four dark rows
    // above and below. Both replace what is there, so the cloth grain doesn't show in them.
    c.fillRect(0, 40, kCell, 50, darker(p.cap, 0.3f));
    c.fillRect(0, 44, kCell, 46, p.trim);
    return c;
}

CCanvas metal(const uint32_t colour) {
    CCanvas c(kCell, kCell);
    c.linearGradient(0.0f, 0.0f, lighter(colour, 0.25f), kSize, kSize, darker(colour, 0.25f));
    c.addNoise(91, 8.0f, 0.08f);
    // A column of five rivets near each side, at rows 6, 19, 32, 45 and 58. They take their colour
    // from the metal, so they stay visible on light and dark looks alike.
    for (const float x : {6.0f, 58.0f}) {
        for (float y = 6.0f; y < kSize; y += 13.0f) {
            c.fillCircle(x, y, 1.3f, lighter(colour, 0.45f));
        }
    }
    return c;
}

CCanvas leather(const uint32_t colour) {
    CCanvas c = plain(colour, 101, 5.0f, 0.2f);
    // Right and bottom are exclusive, so the frame keeps one pixel free on all four sides. The
    // stitches that follow run along the top and bottom only, twelve in each row.
    c.frameRect(1, 1, kCell - 1, kCell - 1, 1, lighter(colour, 0.25f));
    for (float x = 4.0f; x < kSize; x += 5.0f) {
        c.fillCircle(x, 3.5f, 0.6f, lighter(colour, 0.4f));
        c.fillCircle(x, kSize - 3.5f, 0.6f, lighter(colour, 0.4f));
    }
    return c;
}

// Takes no palette: the colours are fixed, so the cell is the same in every look. The last noise
// goes over everything to break up the hard edges of the disc and of the lower fill.
CCanvas stump() {
    CCanvas c = plain(0xFF8A1A14u, 111, 4.0f, 0.2f);
    c.fillCircle(32.0f, 20.0f, 12.0f, 0xFFE8DEC8u);
    c.ring(32.0f, 20.0f, 12.0f, 2.0f, 0xFFC8B898u);
    c.fillCircle(32.0f, 20.0f, 5.0f, 0xFF6A1010u);
    c.fillRect(0, 40, kCell, kCell, 0xFFA02A20u);
    c.addNoise(112, 2.0f, 0.15f);
    return c;
}

CCanvas lens() {
    CCanvas c(kCell, kCell);
    // The centre is up and to the left, which makes the glass look lit from there. The far corner
    // is about 57 pixels away, beyond the radius of 44, so it gets the flat outer colour.
    c.radialGradient(24.0f, 24.0f, 44.0f, 0xFF8AA0B0u, 0xFF101820u);
    c.softSpot(22.0f, 20.0f, 8.0f, 0xA0FFFFFFu);
    return c;
}

CCanvas paper() {
    CCanvas c = plain(0xFFF0ECE2u, 121, 3.0f, 0.04f);
    c.fillRect(0, 0, 10, kCell, 0xFFC87A3Au);
    // Must follow the wider strip, since it overwrites its first three columns: the cell ends up
    // with 3 columns of orange, 7 of tan and the rest paper.
    c.fillRect(0, 0, 3, kCell, 0xFFFF6020u);
    return c;
}

CCanvas strands(const uint32_t colour, const uint32_t seed) {
    CCanvas c = plain(colour, seed, 2.0f, 0.15f);
    // The count and the spacing belong together: the last strand starts at 1 + 27 * 2.3 = 63.1,
    // just inside the cell. The sine shifts each lower end by up to 2 pixels so that the strands
    // don't run parallel, and every third one is light.
    for (int32_t i = 0; i < 28; ++i) {
        const float x = 1.0f + static_cast<float>(i) * 2.3f;
        c.line(x, 0.0f, x + 2.0f * std::sin(static_cast<float>(i)), kSize, 0.7f,
               (i % 3) == 0 ? lighter(colour, 0.2f) : darker(colour, 0.25f));
    }
    return c;
}

CCanvas gold() {
    CCanvas c(kCell, kCell);
    c.linearGradient(0.0f, 0.0f, 0xFFF8E090u, kSize, kSize, 0xFF8A6418u);
    c.softSpot(20.0f, 20.0f, 12.0f, 0x80FFFFFFu);
    return c;
}

CCanvas rubber() {
    return plain(0xFF222426u, 131, 3.0f, 0.1f);
}

CCanvas steel() {
    CCanvas c(kCell, kCell);
    c.linearGradient(0.0f, 0.0f, 0xFFE8ECF2u, 0.0f, kSize, 0xFF7A808Cu);
    c.fillRect(0, kCell - 6, kCell, kCell, 0xFFF8FAFFu);
    return c;
}

CCanvas wing(const SPalette& p) {
    // The bony edge along the top, the membrane's veins fanning below it.
    CCanvas c = plain(p.wing, 141, 6.0f, 0.15f);
    c.fillRect(0, 0, kCell, 10, darker(p.wing, 0.35f));
    // Seven veins from column 4 to column 58, starting where the dark edge ends at row 10. The
    // sine spreads their lower ends by up to 6 pixels either way, unevenly but the same on every
    // run.
    for (int32_t i = 0; i < 7; ++i) {
        const float x = 4.0f + 9.0f * static_cast<float>(i);
        c.line(x, 10.0f, x + 6.0f * std::sin(static_cast<float>(i) * 1.7f), kSize, 0.8f, darker(p.wing, 0.3f));
    }
    c.softSpot(32.0f, 40.0f, 30.0f, 0x20FF8080u);
    return c;
}

CCanvas claw() {
    CCanvas c(kCell, kCell);
    c.linearGradient(0.0f, 0.0f, 0xFFE8E0C8u, 0.0f, kSize, 0xFF4A3A2Au);
    c.addNoise(151, 3.0f, 0.08f);
    return c;
}

CCanvas flesh(const SPalette& p) {
    CCanvas c = plain(p.flesh, 161, 8.0f, 0.25f);
    // Multiplying by an odd number and taking the remainder scatters the marks without a random
    // generator. For i = 3 the place is 69 % 64 = 5 and 111 % 64 = 47. The same trick serves the
    // sores, dirt, wear, eggs and warts below. A vein that leaves the cell is simply cut off, not
    // carried round.
    for (int32_t i = 0; i < 10; ++i) {
        const float x = static_cast<float>((i * 23) % kCell);
        const float y = static_cast<float>((i * 37) % kCell);
        c.line(x, y, x + 14.0f, y + 9.0f, 1.0f, 0xA0401428u);
        c.softSpot(x + 7.0f, y + 4.0f, 5.0f, 0x40FFC0C0u);
    }
    return c;
}

CCanvas tentacle(const SPalette& p) {
    CCanvas c = plain(darker(p.flesh, 0.2f), 171, 4.0f, 0.2f);
    for (float y = 4.0f; y < kSize; y += 8.0f) {
        c.line(0.0f, y, kSize, y + 2.0f, 1.5f, darker(p.flesh, 0.45f));
    }
    // Sixteen suckers in a grid of four by four, at 8, 24, 40 and 56 each way. They are drawn over
    // the bands so that their rings stay whole.
    for (float x = 8.0f; x < kSize; x += 16.0f) {
        for (float y = 8.0f; y < kSize; y += 16.0f) {
            c.ring(x, y, 2.5f, 1.0f, lighter(p.flesh, 0.3f));
        }
    }
    return c;
}

CCanvas orifice() {
    CCanvas c(kCell, kCell);
    c.radialGradient(32.0f, 32.0f, 32.0f, 0xFF200408u, 0xFFB03848u);
    c.addNoise(181, 3.0f, 0.2f);
    return c;
}

// Used as a cell of its own and also as the ground for mutantFace(), so a change to the sores
// shows on that face too.
CCanvas sore(const SPalette& p) {
    CCanvas c = plain(p.skin, 191, 6.0f, 0.15f);
    for (int32_t i = 0; i < 9; ++i) {
        const float x = static_cast<float>((i * 29 + 7) % kCell);
        const float y = static_cast<float>((i * 41 + 11) % kCell);
        c.softSpot(x, y, 6.0f, 0xA06A2A1Au);
        c.fillCircle(x, y, 1.5f, 0xFF3A1A0Au);
    }
    return c;
}

CCanvas shirt(const SPalette& p) {
    CCanvas c = cloth(p.shirt, 201);
    // Dirt and tears.
    for (int32_t i = 0; i < 6; ++i) {
        c.softSpot(static_cast<float>((i * 19) % kCell), static_cast<float>((i * 31) % kCell), 8.0f, 0x40403020u);
    }
    c.polygon({40.0f, 50.0f, 48.0f, 56.0f, 44.0f, 60.0f}, darker(p.shirt, 0.5f));
    return c;
}

CCanvas armour(const SPalette& p) {
    // Plates with their seams and rivets and the paint worn off the edges above; hazard stripes
    // along the bottom.
    CCanvas c(kCell, kCell);
    c.linearGradient(0.0f, 0.0f, lighter(p.armour, 0.15f), kSize, kSize, darker(p.armour, 0.2f));
    c.addNoise(211, 6.0f, 0.1f);
    for (const int32_t x : {1, 31}) {
        c.fillRect(x, 0, x + 1, 48, darker(p.armour, 0.45f));
    }
    c.fillRect(0, 23, kCell, 24, darker(p.armour, 0.45f));
    for (float x = 5.0f; x < kSize; x += 9.0f) {
        for (const float y : {4.0f, 19.0f, 28.0f, 44.0f}) {
            c.fillCircle(x, y, 1.1f, lighter(p.armour, 0.35f));
        }
    }
    for (int32_t i = 0; i < 7; ++i) {
        // The remainder by 46 keeps the centres of the worn spots on the plates. Whatever a spot
        // spreads below row 48 is covered by the dark bar and the yellow band, which are painted
        // afterwards.
        c.softSpot(static_cast<float>((i * 23 + 5) % kCell), static_cast<float>((i * 13 + 7) % 46), 3.0f,
                   0x90A0A098u);
    }
    c.fillRect(0, 48, kCell, 51, darker(p.armour, 0.6f));
    c.fillRect(0, 51, kCell, kCell, 0xFFD8B020u);
    // Each stripe is 6 pixels wide in a step of 12, so black and yellow are equally broad, and it
    // leans 13 pixels to the right over its 13 rows. Starting at -16 fills the upper left corner:
    // that stripe's top edge runs from -3 to 3.
    for (float x = -16.0f; x < kSize; x += 12.0f) {
        c.polygon({x, kSize, x + 6.0f, kSize, x + 19.0f, 51.0f, x + 13.0f, 51.0f}, 0xFF181818u);
    }
    return c;
}

CCanvas mutantFace(const SPalette& p) {
    // A bald, blotched head: one swollen glowing eye and one milky, slits for a nose, a lipless
    // mouth of broken teeth and a stitched scar over the brow.
    CCanvas c = sore(p);
    // Darkens the crown with the skin's own darker tone, its alpha swapped for 0x90 so that the
    // blotches below stay visible.
    c.softSpot(32.0f, 4.0f, 20.0f, (darker(p.skin, 0.35f) & 0x00FFFFFFu) | 0x90000000u);
    c.fillCircle(24.0f, 28.0f, 5.5f, 0xFF180C08u);
    c.fillCircle(24.0f, 28.0f, 4.0f, p.glow);
    c.fillCircle(24.0f, 28.0f, 1.5f, 0xFF100800u);
    c.fillCircle(41.0f, 30.0f, 3.5f, 0xFF281810u);
    c.fillCircle(41.0f, 30.0f, 2.5f, 0xFFC8C8B8u);
    c.line(29.0f, 36.0f, 30.0f, 40.0f, 1.2f, 0xFF200C08u);
    c.line(35.0f, 36.0f, 34.0f, 40.0f, 1.2f, 0xFF200C08u);
    c.polygon({16.0f, 45.0f, 48.0f, 44.0f, 44.0f, 51.0f, 20.0f, 52.0f}, 0xFF1A0806u);
    // The remainder by 2 makes the teeth uneven: at x = 19 the tip is at row 49, at 22.5 it is at
    // 48.5, at 26 at 48 and at 29.5 at 49.5. The dark mouth has to be there first.
    for (float x = 19.0f; x < 46.0f; x += 3.5f) {
        c.polygon({x, 45.0f, x + 2.5f, 45.0f, x + 1.2f, 48.0f + std::fmod(x, 2.0f)}, 0xFFD8CCA0u);
    }
    c.line(14.0f, 18.0f, 44.0f, 14.0f, 1.2f, p.lips);
    for (float x = 16.0f; x < 44.0f; x += 4.0f) {
        c.line(x, 14.5f, x + 1.0f, 19.5f, 0.8f, 0xFF1A100Au);
    }
    return c;
}

CCanvas carapace(const SPalette& p) {
    // Overlapping horny bands, glossy at their edges.
    CCanvas c = plain(p.shell, 221, 5.0f, 0.15f);
    // Each band is 10 rows: two bright, two less bright, then plain shell with a dark groove at
    // the ninth. The last band starts at row 60 and is cut short, its groove at row 69 falling
    // outside the canvas.
    for (int32_t y = 0; y < kCell; y += 10) {
        c.fillRect(0, y, kCell, y + 2, lighter(p.shell, 0.22f));
        c.fillRect(0, y + 2, kCell, y + 4, lighter(p.shell, 0.1f));
        c.line(0.0f, static_cast<float>(y) + 9.0f, kSize, static_cast<float>(y) + 9.0f, 1.0f, darker(p.shell, 0.35f));
    }
    c.addNoise(222, 3.0f, 0.12f);
    c.softSpot(20.0f, 18.0f, 14.0f, 0x30FFFFFFu);
    return c;
}

CCanvas sac(const SPalette& p) {
    // Pale, stretched skin with veins over the dark shapes of the eggs inside.
    CCanvas c = plain(mixColour(p.flesh, 0xFFE8D0B8u, 0.55f), 231, 7.0f, 0.15f);
    for (int32_t i = 0; i < 6; ++i) {
        c.softSpot(static_cast<float>((i * 27 + 9) % kCell), static_cast<float>((i * 17 + 12) % kCell), 9.0f,
                   0x605A2A2Au);
    }
    for (int32_t i = 0; i < 8; ++i) {
        const float x = static_cast<float>((i * 19 + 3) % kCell);
        const float y = static_cast<float>((i * 29 + 5) % kCell);
        // Each vein is a thicker stem that forks at (x + 10, y + 14) into two thinner branches.
        // The three lines share that point, so they must be moved together.
        c.line(x, y, x + 10.0f, y + 14.0f, 1.0f, 0xC07A1A3Au);
        c.line(x + 10.0f, y + 14.0f, x + 4.0f, y + 24.0f, 0.7f, 0xC07A1A3Au);
        c.line(x + 10.0f, y + 14.0f, x + 18.0f, y + 20.0f, 0.7f, 0xC07A1A3Au);
    }
    return c;
}

// A swamp creature's hide: mottled dark above, a paler belly down the cell's middle, warts.
CCanvas hide(const SPalette& p) {
    CCanvas c = plain(p.skin, 211, 7.0f, 0.2f);
    // The belly is blended at half strength so the mottling shows through. Were it to replace the
    // pixels, it would leave a flat stripe in columns 22 to 41.
    c.fillRect(22, 0, 42, kCell, (lighter(p.skin, 0.25f) & 0x00FFFFFFu) | 0x80000000u, true);
    for (int32_t i = 0; i < 14; ++i) {
        const float x = static_cast<float>((i * 37 + 5) % kCell);
        const float y = static_cast<float>((i * 23 + 9) % kCell);
        // Masking with 0x90FFFFFF lowers a full alpha to 0x90 and leaves the colour alone. The
        // radius goes 5, 6, 7 in turn, so neighbouring warts differ in size.
        c.softSpot(x, y, 5.0f + static_cast<float>(i % 3), darker(p.skin, 0.4f) & 0x90FFFFFFu);
        c.fillCircle(x + 2.0f, y + 1.0f, 1.0f, lighter(p.skin, 0.3f));
    }
    c.addNoise(212, 2.0f, 0.1f);
    return c;
}

// A glowing eye with a slit pupil.
CCanvas beastEye(const SPalette& p) {
    CCanvas c(kCell, kCell);
    c.radialGradient(32.0f, 32.0f, 34.0f, lighter(p.glow, 0.4f), darker(p.glow, 0.5f));
    c.polygon({32.0f, 8.0f, 36.0f, 32.0f, 32.0f, 56.0f, 28.0f, 32.0f}, 0xFF080404u);
    c.softSpot(24.0f, 22.0f, 6.0f, 0xA0FFFFFFu);
    return c;
}

// Ties each sheet cell to its painter. The pictures depend on the cell and the palette alone, and
// a cell gets drawn whether or not the look's model uses it. The pictures are each kCell square,
// which creatureLookSkin() relies on when it copies them; the demon painters have to keep to that
// size as well.
CCanvas cellPicture(const ELookCell cell, const SPalette& p) {
    switch (cell) {
    case ELookCell::skin:
        return plain(p.skin, 1, 8.0f, 0.06f);
    case ELookCell::face:
        return humanFace(p, p.skin, 2);
    case ELookCell::hair:
        return strands(p.hair, 3);
    case ELookCell::tunic:
        return cloth(p.tunic, 4);
    case ELookCell::tunicFront:
        return tunicFront(p);
    case ELookCell::trousers:
        return cloth(p.trousers, 5);
    case ELookCell::boots:
        return boots(p);
    case ELookCell::gloves:
        return leather(darker(p.leather, 0.3f));
    case ELookCell::helmet:
        return helmet(p.helmet);
    case ELookCell::cap:
        return cap(p);
    case ELookCell::metal:
        return metal(p.metal);
    case ELookCell::leather:
        return leather(p.leather);
    case ELookCell::canvas:
        return cloth(p.canvas, 6);
    case ELookCell::stump:
        return stump();
    case ELookCell::lens:
        return lens();
    case ELookCell::paper:
        return paper();
    case ELookCell::beard:
        return strands(darker(p.hair, 0.1f), 7);
    case ELookCell::gold:
        return gold();
    case ELookCell::rubber:
        return rubber();
    case ELookCell::steel:
        return steel();
    case ELookCell::paleSkin:
        return plain(p.pale, 8, 8.0f, 0.05f);
    case ELookCell::vampFace:
        return vampireFace(p);
    case ELookCell::wing:
        return wing(p);
    case ELookCell::fur:
        return strands(p.fur, 9);
    case ELookCell::batFace:
        return batFace(p);
    case ELookCell::claw:
        return claw();
    case ELookCell::flesh:
        return flesh(p);
    case ELookCell::tentacle:
        return tentacle(p);
    case ELookCell::orifice:
        return orifice();
    case ELookCell::sore:
        return sore(p);
    case ELookCell::sick: {
        SPalette sick = p;
        CCanvas c = humanFace(sick, p.skin, 10);
        for (int32_t i = 0; i < 5; ++i) {
            // Five blotches over the finished face, at columns 10, 21, 32, 43 and 54. The
            // remainder by 36 keeps their rows within 20 to 55: they come out at 20, 37, 54, 35
            // and 52.
            c.softSpot(static_cast<float>(10 + i * 11), static_cast<float>(20 + (i * 17) % 36), 5.0f, 0x906A2A1Au);
        }
        return c;
    }
    case ELookCell::shirt:
        return shirt(p);
    case ELookCell::armour:
        return armour(p);
    case ELookCell::mutantFace:
        return mutantFace(p);
    case ELookCell::carapace:
        return carapace(p);
    case ELookCell::sac:
        return sac(p);
    case ELookCell::demonHide:
        return demonart::hide(p.demonHide, 251);
    case ELookCell::demonFace:
        return demonart::demonFace(p.demonHide, p.demonEmber);
    case ELookCell::demonEmber:
        return demonart::ember(p.demonEmber);
    case ELookCell::demonPlate:
        return demonart::plate(p.demonPlate);
    case ELookCell::priestRobe:
        return demonart::robe(p.priestRobe, p.priestTrim);
    case ELookCell::hide:
        return hide(p);
    case ELookCell::beastEye:
        return beastEye(p);
    case ELookCell::count:
        break;
    }
    // Plain grey, reached by the count marker and by any cell value without a case above. A new
    // cell added to the list shows up in the skin as a grey square until it gets a painter.
    return CCanvas(kCell, kCell, 0xFF808080u);
}

// The rig of a looked model and the kind of vampire (0 none).
bool lookRig(const std::string& base, creaturerig::SCreatureRigDesc& rig, int32_t& vampireKind) {
    // Reset first, so it is 0 for everything but the vampires, even when the function returns
    // false. In that case the rig is left as the caller passed it.
    vampireKind = 0;
    const auto& soldiers = creaturerig::soldierModelBases();
    // The soldier list is asked before the single names, so a name in it would win over a branch
    // below.
    if (std::find(soldiers.begin(), soldiers.end(), base) != soldiers.end()) {
        rig = creaturerig::soldierRig(base);
    } else if (base == "vampette" || base == "vamp" || base == "hedrox") {
        // The number both selects the rig and goes back to the caller: 1 for "vampette", 2 for
        // "vamp", 3 for "hedrox". creatureLookFiles() tests for 2, so the numbering has to stay in
        // step with it.
        vampireKind = base == "vampette" ? 1 : (base == "vamp" ? 2 : 3);
        rig = creaturerig::vampireRig(vampireKind);
    } else if (base == "bigbat") {
        rig = creaturerig::batRig();
    } else if (base == "nest") {
        rig = creaturerig::nestRig();
    } else if (base == "mauler") {
        rig = creaturerig::maulerRig();
    } else if (base == "daemite") {
        rig = creaturerig::daemiteRig();
    } else if (base == "pure_cluster") {
        rig = creaturerig::daemiteClusterRig();
    } else if (base == "mech") {
        rig = creaturerig::mechRig();
    } else if (base == "mutate" || base == "mutate_2") {
        rig = creaturerig::mutateRig(base);
    } else if (base == "Queen") {
        rig = creaturerig::queenRig();
    } else if (base == "beliar") {
        rig = creaturerig::beliarRig();
    } else if (base == "twin") {
        rig = creaturerig::twinRig();
    } else if (base == "daem_war") {
        rig = creaturerig::daemWarRig();
    } else if (base == "thule") {
        rig = creaturerig::thuleRig();
    } else if (base == "marai3") {
        rig = creaturerig::maraisreqRig();
    } else if (base == "heinrich") {
        rig = creaturerig::heinrichRig();
    } else if (base == "bat") {
        rig = creaturerig::tvBatRig();
    } else {
        return false;
    }
    // Applied to whichever rig was chosen above, so a new branch only has to fill in the rig.
    rig = creaturerig::withGameLook(rig, base);
    return true;
}

}  // namespace

// Paints the whole skin sheet of a look, one cell after another. For a name without a game look
// the sheet comes back in its default opaque black, with no error; creatureLookFiles() catches
// unknown models earlier through lookRig().
CCanvas creatureLookSkin(const std::string& look) {
    CCanvas skin(creaturerig::kLookSkinSize, creaturerig::kLookSkinSize);
    if (!creaturerig::hasGameLook(look)) {
        return skin;
    }
    const SPalette palette = paletteOf(look);
    // Runs through the cell values from 0 up to the count marker, so that marker must stay last in
    // the list and the values must have no gaps.
    for (int32_t i = 0; i < static_cast<int32_t>(ELookCell::count); ++i) {
        const ELookCell cell = static_cast<ELookCell>(i);
        const CCanvas picture = cellPicture(cell, palette);
        const std::array<int32_t, 2> origin = creaturerig::lookCellOrigin(cell);
        for (int32_t y = 0; y < kCell; ++y) {
            for (int32_t x = 0; x < kCell; ++x) {
                // Each cell is painted on a canvas of its own and then copied, so strokes that
                // overrun its edge can't reach a neighbouring cell. Setting the alpha to FF makes
                // the sheet opaque whatever the painters left there.
                skin.setPixel(origin[0] + x, origin[1] + y, picture.pixel(x, y) | 0xFF000000u);
            }
        }
    }
    return skin;
}

// Gives all files of one model as pairs of path and bytes: the model files, any extra model, and
// the skin picture last. On failure the list is empty and error holds the reason, so callers test
// for an empty list.
std::vector<std::pair<std::string, std::string>> creatureLookFiles(const std::string& base, std::string& error) {
    creaturerig::SCreatureRigDesc rig;
    int32_t vampireKind = 0;
    if (!lookRig(base, rig, vampireKind)) {
        error = "no game look for the model " + base;
        return {};
    }
    std::vector<std::pair<std::string, std::string>> files = creaturerig::creatureFiles(base, rig);
    // The twins' flying disc and the priest's pulpit go with their models, in the look's skin: the
    // game folder has no other picture for them.
    if (base == "twin") {
        files.emplace_back("models/twin_blade.smb",
                           modelwriter::smbBinary(creaturerig::twinBladeModel(creaturerig::lookSkinName(base))));
    } else if (base == "thule") {
        files.push_back(creaturerig::thulePulpitFile(creaturerig::lookSkinName(base)));
    }
    // The vampire loads its bone simulation by the kind's name.
    for (auto& [path, bytes] : files) {
        if (vampireKind == 2 && path == "models/vamp.jug") {
            path = "models/vampire.jug";
        }
    }
    const std::string picture = creaturerig::lookSkinName(base);
    std::string bytes = creatureLookSkin(base).encode(picture, error);
    // Empty bytes mean the writer failed and has put its message in error. The model files already
    // made are dropped too, so a model never comes out without its skin.
    if (bytes.empty()) {
        return {};
    }
    // The picture's name is used bare to choose the format by its extension, and gets the folder
    // only here, in the path.
    files.emplace_back("art/" + picture, std::move(bytes));
    return files;
}

std::vector<SGeneratedFile> makeCreatureLook(const SFixedName& row, const SGenOptions&, std::string& error) {
    // A row asks for a single file, but a look is made as a whole, so the set is kept by recipe
    // and later rows for the same look are served from it. The options are not used, so the kept
    // result can't depend on them. The map has no lock: calls must not overlap.
    static std::map<std::string, std::vector<std::pair<std::string, std::string>>> made;
    auto found = made.find(row.recipe);
    if (found == made.end()) {
        std::vector<std::pair<std::string, std::string>> files = creatureLookFiles(row.recipe, error);
        // A failed look is not stored, so the next row with that recipe tries again and gets its
        // own error message.
        if (files.empty()) {
            return {};
        }
        found = made.emplace(row.recipe, std::move(files)).first;
    }
    for (const auto& [path, bytes] : found->second) {
        // The path must match exactly, with any rename already made: the row for the bone file of
        // "vamp" has to ask for models/vampire.jug. The bytes are copied, not moved, so the kept
        // set stays whole for later calls.
        if (path == rowPath(row)) {
            return {SGeneratedFile{path, row.archive, bytes, std::nullopt}};
        }
    }
    // Reached when the look was made but holds no file of that path. The message names both the
    // path and the recipe, since either may be what is wrong in the row.
    error = "no file " + rowPath(row) + " among the look's files of " + row.recipe;
    return {};
}
