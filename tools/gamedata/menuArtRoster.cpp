// The roster's pages: the town map, the target lists, the stamp and each officer's file.
#include "core/game/game.h"
#include "core/game/officerRoster.h"
#include "tools/gamedata/menuArt.h"
#include "tools/gamedata/menuArtDrawing.h"

#include <algorithm>
#include <cmath>
#include <string>

// The roster's pages: the town map of the first act, the target lists of the second and third,
// the "eliminated" stamp and each officer's own file.

const STownMapPlace kTownMapPlaceList[kTownMapPlaces] = {
    {234, 425, -1, 0, false},   // Ghetto
    {252, 314, -1, -1, false},  // Town Hall
    {90, 137, 0, -1, true},     // The Hill
    {291, 139, -1, 0, false},   // The Beauregard House
    {404, 274, 1, -1, false},   // Colonial Power
};

namespace {

constexpr uint32_t kMapPaper = 0xFFDCCBA2u;
constexpr uint32_t kMapRoad = 0xFF9C8760u;
constexpr uint32_t kMapWater = 0xFF6E8A8Cu;
constexpr uint32_t kMapBuilding = 0xFF5E2A20u;
constexpr uint32_t kFolderPaper = 0xFFCDB27Au;
constexpr uint32_t kFileInk = 0xFF2A2018u;
constexpr uint32_t kStampRed = 0xFFB41C1Cu;

// Converts a position on a 512-unit grid to picture pixels. The division is done in floating
// point, so halves survive: on a 256-pixel picture 425 becomes 212.5.
float texel(const int32_t fiveTwelfths) {
    return static_cast<float>(fiveTwelfths * kMenuPictureSize) / 512.0f;
}

// Any act other than 2 is taken for Germany, so this doesn't report an act without a target list.
const char* actCountry(const int32_t act) {
    return act == 2 ? "ARGENTINA" : "GERMANY";
}

// The river that splits the Hill from the town, as a list of points.
constexpr float kRiver[] = {0.0f, 96.0f, 22.0f, 118.0f, 40.0f, 150.0f, 50.0f, 190.0f, 58.0f, 226.0f, 70.0f, 256.0f};
// kRiver holds x and y in turn, so two floats make a point: 12 values are 6 points, joined by 5
// segments. An added point needs both its values.
constexpr int32_t kRiverPoints = static_cast<int32_t>(sizeof kRiver / sizeof kRiver[0] / 2);

// A road is two strokes: the dark one at full width, then a pale one over its middle. A width of 3
// leaves about 0.8 pixels of dark edge on each side.
void drawRoad(CCanvas& canvas, const float x0, const float y0, const float x1, const float y1, const float width) {
    canvas.line(x0, y0, x1, y1, width, kMapRoad);
    canvas.line(x0, y0, x1, y1, width * 0.45f, argb(255, 232, 220, 188));
}

void drawCompassRose(CCanvas& canvas, const float cx, const float cy) {
    canvas.ring(cx, cy, 13.0f, 1.2f, kFileInk);
    canvas.polygon({cx, cy - 18.0f, cx + 4.0f, cy, cx, cy + 18.0f, cx - 4.0f, cy}, kFileInk);
    // The east-west needle is thinner than the north-south one and uses the ink colour at a lower
    // alpha, so north stands out.
    canvas.polygon({cx - 18.0f, cy, cx, cy - 3.0f, cx + 18.0f, cy, cx, cy + 3.0f}, argb(200, 42, 32, 24));
    canvas.drawTextCentred("N", static_cast<int32_t>(cx), static_cast<int32_t>(cy) - 31, 10, kFileInk,
                           CCanvas::EFace::bold);
}

}  // namespace

EHeadwear officerHeadwear(const int32_t index) {
    // The roster must be filled before it is read. Calling this here means that a caller needn't
    // have done so first.
    initOfficerRoster();
    const std::string key = gOfficerRoster[std::clamp(index, 0, kOfficerRosterSize - 1)].pictureKey;
    // These two picture keys decide the headwear before the uniform rotation is reached.
    if (key == "priest") {
        return EHeadwear::hood;
    }
    if (key == "butcheress") {
        return EHeadwear::longHair;
    }
    // Taken in turn by roster index, so officers next to each other in the roster differ: index 7
    // gives entry 2, the side cap.
    constexpr EHeadwear kUniform[] = {EHeadwear::peakedCap, EHeadwear::helmet, EHeadwear::sideCap,
                                      EHeadwear::peakedCap, EHeadwear::none};
    return kUniform[index % 5];
}

// Finds the centre of a place's building from the anchor of its label. Town Hall at 252, 314 with
// both alignments -1 scales to 126, 157 on a 256-pixel picture and ends at 119, 152. The picture
// then has to agree with where the label is written, so change the table and these offsets
// together.
void townMapBuilding(const STownMapPlace& place, float& x, float& y) {
    x = texel(place.x);
    y = texel(place.y);
    // Beside the anchor on the side the label leaves free.
    if (place.hAlign < 0) {
        x -= 7.0f;
    } else if (place.hAlign > 0) {
        x += 7.0f;
    }
    if (place.vAlign < 0) {
        // The step up is shorter when the building has also moved sideways, which keeps a diagonal
        // shift from taking it too far from its label.
        y -= place.hAlign == 0 ? 7.0f : 5.0f;
    }
}

// Gives a cell of the 4 by 4 grid, 110 by 93 units on the 512 grid. Row 1, column 2 runs from 257,
// 138 to 367, 231, which is 128, 69 to 183, 115 on a 256-pixel picture. One cell's right edge and
// the next one's left edge come from the same number, so rounding can't open a gap or overlap
// between them.
SMenuRect targetCellTexels(const int32_t row, const int32_t column) {
    const auto at = [](const int32_t fiveTwelfths) { return fiveTwelfths * kMenuPictureSize / 512; };
    return SMenuRect{at(110 * column + 37), at(93 * row + 45), at(110 * column + 147), at(93 * row + 138)};
}

// Painted from the ground up: paper, houses, river, streets, places, then lettering. Each layer
// covers the one before it, so the order of the blocks matters.
CCanvas paintTownMap(const bool laterVisit) {
    CCanvas canvas(kMenuPictureSize, kMenuPictureSize);
    fillPaper(canvas, kMapPaper, laterVisit ? 71u : 70u);
    // Blocks of houses between the streets, east of the river.
    for (int32_t by = 0; by < 8; ++by) {
        for (int32_t bx = 0; bx < 8; ++bx) {
            const float x = 92.0f + static_cast<float>(bx) * 20.0f;
            const float y = 84.0f + static_cast<float>(by) * 20.0f;
            // The seed is fixed and doesn't depend on laterVisit, so both versions of the map
            // leave out the same houses and the town doesn't change between visits.
            if (valueNoise(static_cast<float>(bx) * 1.7f, static_cast<float>(by) * 1.3f, 5u) < 0.35f) {
                continue;
            }
            // A 12-pixel square in a 20-pixel cell leaves 4 pixels free on each side.
            canvas.fillRect(static_cast<int32_t>(x) + 4, static_cast<int32_t>(y) + 4, static_cast<int32_t>(x) + 16,
                            static_cast<int32_t>(y) + 16, argb(60, 120, 90, 60), true);
        }
    }
    // The river and its bank.
    for (int32_t i = 0; i + 1 < kRiverPoints; ++i) {
        canvas.line(kRiver[i * 2], kRiver[i * 2 + 1], kRiver[i * 2 + 2], kRiver[i * 2 + 3], 15.0f,
                    argb(255, 150, 160, 140));
    }
    // The water needs a pass of its own after the whole bank. In a shared loop each new bank
    // segment would paint over the water of the one before at the joint. Widths of 15 and 10 leave
    // 2.5 pixels of bank on either side.
    for (int32_t i = 0; i + 1 < kRiverPoints; ++i) {
        canvas.line(kRiver[i * 2], kRiver[i * 2 + 1], kRiver[i * 2 + 2], kRiver[i * 2 + 3], 10.0f, kMapWater);
    }
    // The town's streets.
    for (const float y : {82.0f, 122.0f, 182.0f, 242.0f}) {
        drawRoad(canvas, 88.0f, y, 252.0f, y, 3.0f);
    }
    for (const float x : {92.0f, 152.0f, 192.0f, 248.0f}) {
        drawRoad(canvas, x, 80.0f, x, 250.0f, 3.0f);
    }
    drawRoad(canvas, 96.0f, 244.0f, 246.0f, 86.0f, 4.0f);  // the avenue
    drawRoad(canvas, 88.0f, 122.0f, 58.0f, 156.0f, 3.0f);   // to the western bank
    if (laterVisit) {
        // The road over the bridge to the Hill, and the Hill itself.
        drawRoad(canvas, 92.0f, 100.0f, 20.0f, 112.0f, 3.0f);
        drawRoad(canvas, 28.0f, 110.0f, 44.0f, 60.0f, 3.0f);
        // Drawn after the roads so that the bridge lies on top of them.
        canvas.fillRect(30, 102, 44, 118, argb(255, 110, 90, 60));  // the bridge
        // The rings have radii of 12, 20 and 28 pixels, like contour lines around the Hill.
        for (int32_t ring = 0; ring < 3; ++ring) {
            canvas.ring(45.0f, 58.0f, 12.0f + static_cast<float>(ring) * 8.0f, 1.0f, argb(150, 110, 90, 60));
        }
    } else {
        // Across the river nothing is charted yet.
        for (int32_t k = 0; k < 9; ++k) {
            // Nine slanting strokes, 9 pixels apart, hatch the corner where the later map shows
            // the Hill.
            const float x = 6.0f + static_cast<float>(k) * 9.0f;
            canvas.line(x, 20.0f, x + 30.0f, 90.0f, 1.0f, argb(70, 120, 100, 70));
        }
    }
    // The places, each a building beside where its name is written.
    for (const STownMapPlace& place : kTownMapPlaceList) {
        // In the table only the Hill is marked this way, so the first visit shows four places.
        if (place.laterVisitOnly && !laterVisit) {
            continue;
        }
        float x = 0.0f;
        float y = 0.0f;
        townMapBuilding(place, x, y);
        // The pale disc clears the streets from under the marker, and the ring of the same radius
        // outlines it. The square is 7 pixels wide, from 3 left of the centre pixel to 3 right.
        canvas.fillCircle(x, y, 5.5f, argb(255, 240, 228, 200));
        canvas.fillRect(static_cast<int32_t>(x) - 3, static_cast<int32_t>(y) - 3, static_cast<int32_t>(x) + 4,
                        static_cast<int32_t>(y) + 4, kMapBuilding);
        canvas.ring(x, y, 5.5f, 1.2f, kMapBuilding);
    }
    drawCompassRose(canvas, 28.0f, 226.0f);
    canvas.frameRect(182, 228, 252, 252, 1, kFileInk);
    canvas.drawTextCentred("NEWTOWN", 217, 231, 11, kFileInk, CCanvas::EFace::bold);
    canvas.drawTextCentred("Louisiana", 217, 242, 8, kFileInk);
    canvas.frameRect(2, 2, kMenuPictureSize - 2, kMenuPictureSize - 2, 2, argb(200, 90, 60, 40));
    addVignette(canvas, 0.35f);
    return canvas;
}

CCanvas paintTargetList(const int32_t act) {
    CCanvas canvas(kMenuPictureSize, kMenuPictureSize);
    // As in actCountry, act 2 is the special case and any other value gets the look of act 3.
    fillPaper(canvas, act == 2 ? kFolderPaper : argb(255, 184, 176, 150), act == 2 ? 80u : 81u);
    // The folder's tab and its title over the grid.
    canvas.fillRect(8, 0, 120, 18, argb(255, 172, 146, 92));
    // The top lies at -2, outside the picture, so the tab shows no line along its upper side and
    // seems to run off the page.
    canvas.frameRect(8, -2, 120, 18, 1, argb(255, 110, 86, 50));
    const std::string title = std::string(actCountry(act)) + " - TARGETS";
    canvas.drawText(title, 12, 3, fitTextHeight(title, 104, 11, 6, CCanvas::EFace::bold), kFileInk,
                    CCanvas::EFace::bold);
    canvas.drawText(act == 2 ? "Act 2" : "Act 3", 200, 5, 9, kFileInk);
    initOfficerRoster();
    for (int32_t row = 0; row < 4; ++row) {
        for (int32_t column = 0; column < 4; ++column) {
            const SMenuRect cell = targetCellTexels(row, column);
            int32_t officer = -1;
            // The roster is searched in full for each cell. There is no early exit, so if two
            // officers shared a cell the later one would be shown.
            for (int32_t i = 0; i < kOfficerRosterSize; ++i) {
                const SOfficer& o = gOfficerRoster[i];
                if (o.act == act && o.row == row && o.column == column) {
                    officer = i;
                }
            }
            if (officer < 0) {
                // No officer in this cell: an empty slot.
                for (int32_t x = cell.left + 4; x < cell.right - 4; x += 6) {
                    canvas.line(static_cast<float>(x), static_cast<float>(cell.top + 4), static_cast<float>(x + 3),
                                static_cast<float>(cell.top + 4), 1.0f, argb(160, 90, 70, 40));
                    canvas.line(static_cast<float>(x), static_cast<float>(cell.bottom - 4), static_cast<float>(x + 3),
                                static_cast<float>(cell.bottom - 4), 1.0f, argb(160, 90, 70, 40));
                }
                continue;
            }
            // Neighbouring cells share an edge, so the inset of 4 pixels on each side leaves 8
            // between two photos in a row.
            drawPortrait(canvas, cell.left + 4, cell.top + 3, cell.right - 4, cell.bottom - 3, officer,
                         officerHeadwear(officer));
            // A paper clip over the photo's top edge.
            canvas.frameRect(cell.right - 14, cell.top, cell.right - 9, cell.top + 10, 1, argb(255, 150, 150, 156));
        }
    }
    addVignette(canvas, 0.3f);
    return canvas;
}

CCanvas paintEliminatedStamp() {
    const int32_t size = kMenuPictureSize;
    // The canvas starts fully transparent, so outside the red shapes the stamp lets whatever it is
    // laid over show through.
    CCanvas canvas(size, size, 0x00000000u);
    const float centre = static_cast<float>(size) * 0.5f;
    canvas.ring(centre, centre, 112.0f, 12.0f, kStampRed);
    canvas.ring(centre, centre, 94.0f, 4.0f, kStampRed);
    const std::string word = "ELIMINATED";
    const int32_t height = fitTextHeight(word, 168, 40, 12, CCanvas::EFace::bold);
    // The two bars lie evenly about the middle row, 128, and frame the word between them.
    canvas.fillRect(30, 100, 226, 104, kStampRed);
    canvas.fillRect(30, 152, 226, 156, kStampRed);
    canvas.drawTextCentred(word, size / 2, 128 - height / 2 - height / 8, height, kStampRed, CCanvas::EFace::bold);
    // Small triangles to the left and right, 66 pixels from the middle: the upper pair points up
    // and the lower pair is its mirror image.
    for (const float x : {62.0f, 194.0f}) {
        canvas.polygon({x, 66.0f, x + 5.0f, 80.0f, x - 5.0f, 80.0f}, kStampRed);
        canvas.polygon({x, 190.0f, x + 5.0f, 176.0f, x - 5.0f, 176.0f}, kStampRed);
    }
    // The wear comes after all the shapes so that rings, bars and letters are worn as one print.
    wearAlpha(canvas, 5u, 7.0f, 0.35f);
    return canvas;
}

CCanvas paintOfficerFile(const int32_t index) {
    initOfficerRoster();
    const SOfficer& officer = gOfficerRoster[std::clamp(index, 0, kOfficerRosterSize - 1)];
    CCanvas canvas(kMenuPictureSize, kMenuPictureSize);
    // Adding the index gives each officer's sheet a different seed for its paper.
    fillPaper(canvas, officer.act == 2 ? kFolderPaper : argb(255, 190, 182, 156), 90u + static_cast<uint32_t>(index));
    canvas.fillRect(0, 0, kMenuPictureSize, 14, argb(255, 150, 120, 74));
    canvas.drawText(std::string("TARGET FILE - ") + actCountry(officer.act), 8, 2, 9, argb(255, 250, 240, 220),
                    CCanvas::EFace::bold);
    drawPortrait(canvas, 16, 26, 112, 150, index, officerHeadwear(index));
    // The photo starts at row 26 and the clip runs from 20 to 36, so it straddles the edge. It is
    // drawn after the portrait to lie on top.
    canvas.frameRect(96, 20, 104, 36, 1, argb(255, 150, 150, 156));  // the clip
    // The file's own text, clear of the caption the page writes at the bottom left.
    const int32_t x = 122;
    // The text column starts 10 pixels right of the photo and keeps 8 free at the page's edge: 126
    // pixels on a 256-pixel picture.
    const int32_t width = kMenuPictureSize - x - 8;
    int32_t y = 28;
    const int32_t nameHeight = fitTextHeight(officer.name, width, 14, 8, CCanvas::EFace::bold);
    // The y that comes back is where the column goes on, so a name that wraps pushes the rule, the
    // ranks and the tag down with it.
    y = drawWrappedText(canvas, officer.name, x, y, width, nameHeight, kFileInk, CCanvas::EFace::bold);
    canvas.line(static_cast<float>(x), static_cast<float>(y + 1), static_cast<float>(x + width),
                static_cast<float>(y + 1), 1.0f, kFileInk);
    y += 5;
    y = drawWrappedText(canvas, officer.germanRank, x, y, width, 10, kFileInk, CCanvas::EFace::regular);
    y = drawWrappedText(canvas, officer.rankTitle, x, y + 2, width, 10, argb(255, 120, 30, 24),
                        CCanvas::EFace::bold);
    drawWrappedText(canvas, std::string("Tag: ") + officer.pictureKey, x, y + 6, width, 9, kFileInk,
                    CCanvas::EFace::mono);
    // A typed line or two under the photo.
    for (int32_t line = 0; line < 3; ++line) {
        const int32_t lineY = 160 + line * 8;
        // The shift is done before the mask, so each line takes six bits of the key's seed,
        // starting five bits further on: bits 0 to 5, 5 to 10, then 10 to 15. The bars are
        // therefore 60 to 123 pixels long, and the same officer gets the same ones each time.
        const int32_t length = 60 + static_cast<int32_t>(textSeed(officer.pictureKey) >> (line * 5) & 63u);
        canvas.fillRect(16, lineY, 16 + length, lineY + 2, argb(110, 42, 32, 24), true);
    }
    addVignette(canvas, 0.3f);
    return canvas;
}
