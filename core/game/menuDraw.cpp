// Drawing the menu pages: titles, rows, choices, sliders, lists and objectives.
#include "core/actors/iconText.h"
#include "core/actors/mission.h"
#include "core/actors/script.h"
#include "core/game/dfont.h"
#include "core/game/filmEffects.h"
#include "core/game/game.h"
#include "core/game/menu.h"
#include "engine/2d.h"
#include "engine/CBitFont.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "engine/vertexFormats.h"
#include "support/newmsg.h"
#include "support/storedtexts.h"
#include "wincore/winstick.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

constexpr uint32_t kTitleColour = 0xC8AAAA;      // (200, 170, 170)
constexpr uint32_t kTextColour = 0xF0E6E6;       // (240, 230, 230)
constexpr uint32_t kChoiceDim = 0x645050;        // (100, 80, 80)
constexpr uint32_t kChoiceGrey = 0x646464;       // (100, 100, 100)
constexpr uint32_t kBarFrame = 0x460A0A;         // (70, 10, 10)
constexpr uint32_t kBarFill = 0x782828;          // (120, 40, 40)
constexpr uint32_t kBarPulse = 0xE65050;         // (230, 80, 80)
// The most rows layoutPage tries to fit; it counts down from here.
constexpr int32_t kMaxVisibleRows = 99;
constexpr int32_t kWrapBufferSize = 2048;

// Geometry of the list shared by the steps of the draw.
struct SMenuLayout {
    int32_t w = 0;
    int32_t h = 0;
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;
    int32_t lineH = 1;
    // Slot lists use two lines for each row: name and date above, play time below.
    int32_t linesPerRow = 1;
    int32_t gap = 0;
    // The list lies between listTop and listBottom; top and bottom are the wider page margins
    // outside it.
    int32_t listTop = 0;
    int32_t listBottom = 0;
    int32_t visible = 1;
    // Right edge of the values. It equals right until a scroll bar takes 30 pixels from it.
    int32_t valueEdge = 0;
};

// Two triangles that share the corner pair 0 and 2 of the quad.
uint16_t gQuadIndices[6] = {0, 1, 2, 0, 2, 3};

// The colour stays in force for later kFontTrueColour text, so each drawing step sets its own
// before printing.
void setTextColour(const uint32_t rgb) {
    CBitFont::setTrueColor(rgb);
}

// The right and bottom edges are exclusive while fillRect takes inclusive corners: x from 10 to 20
// fills columns 10 to 19. An empty or reversed box draws nothing, which lets callers pass a bar of
// zero length. The colour is made fully opaque.
void fillBox(const int32_t x0, const int32_t y0, const int32_t x1, const int32_t y1, const uint32_t rgb) {
    if (x1 <= x0 || y1 <= y0) {
        return;
    }
    CMini3D::setARGB(0xFF000000u | rgb);
    CMini3D::fillRect(x0, y0, x1 - 1, y1 - 1);
}

// The corners run clockwise from the top left, as gQuadIndices expects. Positions are screen
// pixels, and the caller has to select the picture first.
void drawTexturedQuad(const float x0, const float y0, const float x1, const float y1, const float u0, const float v0,
                      const float u1, const float v1, const uint32_t argb) {
    SVertexD3DTL* const v = CMini3D::getVertexBuffer();
    v[0] = SVertexD3DTL{x0, y0, 1.0f, 1.0f, argb, 0, u0, v0};
    v[1] = SVertexD3DTL{x1, y0, 1.0f, 1.0f, argb, 0, u1, v0};
    v[2] = SVertexD3DTL{x1, y1, 1.0f, 1.0f, argb, 0, u1, v1};
    v[3] = SVertexD3DTL{x0, y1, 1.0f, 1.0f, argb, 0, u0, v1};
    CMini3D::polyList(v, 4, gQuadIndices, 2);
}

// Lines the text takes wrapped to the width (at least one).
int32_t wrappedLines(CBitFont& font, const char* const text, const int32_t width, char* const buffer,
                     const int32_t size) {
    // Empty text still counts as one line and leaves an empty buffer, so callers can use both
    // without a test.
    if (text == nullptr || text[0] == '\0') {
        buffer[0] = '\0';
        return 1;
    }
    // The width is raised to at least 1, since a narrow screen can leave a caller with none or
    // less.
    return std::max(font.wrapTextToBuffer(text, buffer, size, std::max(width, 1)), 1);
}

// Draws wrapped lines (joined by line feeds) from (x, y) down; the lines drawn.
int32_t drawWrapped(CBitFont& font, const char* const text, const int32_t x, const int32_t y, const int32_t width,
                    const int32_t lineH) {
    // Shared by all calls and cut up in place below; nothing may keep a pointer into it.
    static char buffer[kWrapBufferSize];
    const int32_t lines = wrappedLines(font, text, width, buffer, sizeof buffer);
    int32_t row = 0;
    // Each line feed is overwritten with a terminator so that one line at a time can be printed.
    // The loop ends at the last line or at the wrapped count, whichever comes first.
    for (char* line = buffer; line != nullptr && row < lines; ++row) {
        char* const next = std::strchr(line, '\n');
        if (next != nullptr) {
            *next = '\0';
        }
        font.printLeft(x, y + row * lineH, kFontTrueColour, 0, line);
        line = next != nullptr ? next + 1 : nullptr;
    }
    return lines;
}

// Works everything out anew from the screen size, the page and the body text, so drawMenu,
// drawListPage and menuRowText get the same geometry. At 640 by 480 the margins are left 51, right
// 589, top 38 and bottom 442.
SMenuLayout layoutPage(CBitFont& font) {
    SMenuLayout l;
    l.w = screenWidth;
    l.h = screenHeight;
    l.left = (l.w - l.w * 84 / 100) / 2;
    l.right = l.w - l.left;
    l.top = l.h * 8 / 100;
    l.bottom = l.h - l.top;
    l.lineH = std::max(font.getCharHeight('j'), 1);
    const bool slotList = menuPage == kPageLoadList || menuPage == kPageSaveList;
    l.linesPerRow = slotList ? 2 : 1;
    l.gap = slotList ? l.lineH / 2 : 0;
    // At least a line and a half below the title, but not above 80/512 of the screen height. At
    // 480 lines with a line height of 24 that is the larger of 74 and 75.
    l.listTop = std::max(l.top + l.lineH * 3 / 2, l.h * 80 / 512);
    // The body text pushes the list down by its wrapped height and half a line. The width has to
    // match the one drawListPage draws it with, or the two would overlap.
    if (menuBody[0] != '\0') {
        static char buffer[kWrapBufferSize];
        l.listTop += l.lineH / 2 + l.lineH * wrappedLines(font, menuBody, l.right - l.left, buffer, sizeof buffer);
    }
    l.listBottom = std::min(l.bottom - l.lineH * 3 / 2, l.h * 432 / 512);
    l.visible = 1;
    // Takes the largest count that fits, with gaps only between rows. For a slot list from 75 to
    // 405 with line height 24 and gap 12, six rows need 348 of 330 pixels and five need 288, so 5
    // are visible. When not even one fits, the count stays at 1.
    for (int32_t count = kMaxVisibleRows; count >= 1; --count) {
        if (l.listTop + count * l.linesPerRow * l.lineH + (count - 1) * l.gap <= l.listBottom) {
            l.visible = count;
            break;
        }
    }
    l.valueEdge = l.right;
    return l;
}

void drawTitlePage(CBitFont& font, const SMenuLayout& l) {
    selectMenuPicture(gMenuPictures.backgroundTitle);
    drawBackgroundQuad(255, 160, true);
    selectMenuPicture(gMenuPictures.overlayTitle);
    drawFilmEffects(true);
    const int32_t n = menuItemCount;
    const int32_t y = l.h * 418 / 512;
    // The rows stand side by side, spread evenly between 109/512 and 406/512 of the width. Four
    // rows on a screen 512 wide are centred at 109, 208, 307 and 406.
    for (int32_t i = 0; i < n; ++i) {
        // A single row stands where the first of several would.
        const int32_t x = n > 1 ? l.w * (297 * i / (n - 1) + 109) / 512 : l.w * 109 / 512;
        setTextColour(i == menuSelection ? pulseColour(kPulseDark, kPulseLight) : kTextColour);
        font.printCentered(x, y, kFontTrueColour, 0, menuItems[i].label);
    }
    if (gGame->debugEnabled != 0) {
        const CDecipheredText leftText(kStoredTextTitleDebugLeft);
        const CDecipheredText rightText(kStoredTextTitleDebugRight);
        // Each keeps to its half of the line.
        const int32_t half = std::max((l.w - 2 * l.left - l.w / 64) / 2, 1);
        char text[kMenuTextSize];
        font.truncateWithEllipsis(leftText.text(), text, sizeof text, half);
        font.printLeft(l.left, l.top, 255, 0, text);
        font.truncateWithEllipsis(rightText.text(), text, sizeof text, half);
        font.printRight(l.w - l.left, l.top, 255, 0, text);
    }
}

// The background has to come before any text of the page. The notice page asks for it without
// flicker.
void drawPlainBackground(const bool flicker) {
    selectMenuPicture(gMenuPictures.backgroundInGame);
    drawBackgroundQuad(255, 250, flicker);
    selectMenuPicture(gMenuPictures.overlayInGame);
    drawFilmEffects(false);
}

// Leaves the title colour set, so callers choose their own before printing more.
void drawTitleText(CBitFont& font, const SMenuLayout& l) {
    setTextColour(kTitleColour);
    font.printLeft(l.left, l.top, kFontTrueColour, 0, menuTitle);
}

void drawNoticePage(CBitFont& font, const SMenuLayout& l) {
    drawPlainBackground(false);
    drawTitleText(font, l);
    setTextColour(kTextColour);
    drawIconText(l.left, l.bottom - l.lineH, &font, translateMessage("@@okButtonName@@ Continue"));
}

void drawCodeEntryPage(CBitFont& font, const SMenuLayout& l) {
    drawPlainBackground(true);
    drawTitleText(font, l);
    const int32_t y = l.h / 2;
    fillBox(l.left, y + l.lineH, l.left + l.w * 84 / 100, y + l.lineH + l.h / 480, kTextColour);
    setTextColour(kTitleColour);
    font.printLeft(l.left, y, kFontTrueColour, 0, menuTypedText);
    // The caret follows the measured width of the typed text, with two pixels between them; with
    // nothing typed it stands at the margin.
    const int32_t caretX = l.left + font.getStringWidth(menuTypedText) + (menuTypedText[0] != '\0' ? 2 : 0);
    fillBox(caretX, y, caretX + 2, y + l.lineH - 2, pulseColour(kPulseDark, kPulseLight));
}

void drawPicturePage(const SMenuLayout&) {
    // drawMenu sends only the pages from kPageTownMap to kPageTargetFile here. The default case
    // shows the officer that rangedCommand stored in menuChosenOfficer.
    switch (menuPage) {
    case kPageTownMap:
        gMenuServices.drawTownMap();
        break;
    case kPageTargets2:
        gMenuServices.drawTargetList(2);
        break;
    case kPageTargets3:
        gMenuServices.drawTargetList(3);
        break;
    default:
        selectMenuPicture(gMenuPictures.targetPicture);
        drawBackgroundQuad(255, 250, false);
        gMenuServices.drawOfficerCaption(menuChosenOfficer);
        break;
    }
}

// Moves menuScrollTop only as far as needed to show the selection: with 5 visible rows and top 0,
// selecting row 7 makes the top 3. The last clamp also corrects a position left over from a longer
// list. It changes the global, so it has to run before any row is placed.
void keepSelectionInView(const SMenuLayout& l) {
    if (menuItemCount <= l.visible) {
        menuScrollTop = 0;
        return;
    }
    if (menuSelection < menuScrollTop) {
        menuScrollTop = menuSelection;
    }
    if (menuSelection > menuScrollTop + l.visible - 1) {
        menuScrollTop = menuSelection - l.visible + 1;
    }
    menuScrollTop = std::max(std::min(menuScrollTop, menuItemCount - l.visible), 0);
}

// Called only when there are more rows than fit, so menuItemCount is not zero in the divisions.
// With 20 rows, 5 visible, top 5 and a span of 330, the thumb covers 82 to 165 below listTop. It
// also moves valueEdge in the caller's layout, so it has to run before drawRows.
void drawScrollBar(SMenuLayout& l) {
    const int32_t span = l.listBottom - l.listTop;
    fillBox(l.right - 21, l.listTop - 1, l.right + 1, l.listBottom + 1, kBarFrame);
    const int32_t thumbTop = l.listTop + menuScrollTop * span / menuItemCount;
    const int32_t thumbBottom = std::min(l.listTop + (menuScrollTop + l.visible) * span / menuItemCount, l.listBottom);
    fillBox(l.right - 20, thumbTop, l.right, thumbBottom, kBarFill);
    l.valueEdge = l.right - 30;
}

void formatPlayTime(char* const out, const size_t size, const int64_t total) {
    // A negative time counts as zero and the hours are capped to fit the format; 3725 seconds give
    // 1:02:05.
    const int64_t seconds = std::max<int64_t>(total, 0);
    std::snprintf(out, size, "%d:%02d:%02d", static_cast<int32_t>(std::min<int64_t>(seconds / 3600, INT32_MAX)),
                  static_cast<int32_t>(seconds / 60 % 60), static_cast<int32_t>(seconds % 60));
}

// A choice row's value: its choices with " / " between them; the pieces and which choice each is
// (-1 for a separator).
struct SChoicePieces {
    // Five pieces are enough for three choices and the two separators between them.
    const char* text[5] = {};
    int32_t choice[5] = {};
    int32_t count = 0;
};

SChoicePieces choicePieces(const SMenuItem& item) {
    SChoicePieces p;
    // A row has two choices unless its third label is filled.
    const int32_t choices = item.choiceLabel[2][0] != '\0' ? 3 : 2;
    for (int32_t c = 0; c < choices; ++c) {
        if (c > 0) {
            p.text[p.count] = " / ";
            p.choice[p.count++] = -1;
        }
        p.text[p.count] = item.choiceLabel[c];
        p.choice[p.count++] = c;
    }
    return p;
}

// Measures the same pieces that drawChoices prints, so the room kept free matches what is drawn.
int32_t choicesWidth(CBitFont& font, const SMenuItem& item) {
    const SChoicePieces p = choicePieces(item);
    int32_t width = 0;
    for (int32_t i = 0; i < p.count; ++i) {
        width += font.getStringWidth(p.text[i]);
    }
    return width;
}

void drawChoices(CBitFont& font, const SMenuItem& item, const SMenuLayout& l, const int32_t y, const bool selected) {
    const SChoicePieces p = choicePieces(item);
    // The pieces are printed from the last to the first, each ending where the one after it
    // begins, so the value as a whole ends at the value edge.
    int32_t x = l.valueEdge;
    for (int32_t i = p.count - 1; i >= 0; --i) {
        // Separators carry -1 and so do not match a row's choice, which starts at 0; they keep the
        // dim colour.
        const bool current = p.choice[i] == item.choice;
        uint32_t colour = selected ? kChoiceDim : kChoiceGrey;
        if (current) {
            colour = selected ? pulseColour(kChoiceDim, kPulseLight) : kTextColour;
        }
        setTextColour(colour);
        font.printRight(x, y, kFontTrueColour, 0, p.text[i]);
        x -= font.getStringWidth(p.text[i]);
    }
}

void drawSlider(const SMenuItem& item, const SMenuLayout& l, const int32_t y, const bool selected) {
    const int32_t width = l.w / 4;
    const int32_t edge = l.valueEdge;
    fillBox(edge - width - 1, y + 2, edge + 1, y + l.lineH - 2, kBarFrame);
    // Clamped so that the fill cannot leave its frame. On a screen 640 wide the bar is 160 pixels,
    // and a position of 0.5 fills 80 of them.
    const float position = std::min(std::max(item.position, 0.0f), 1.0f);
    fillBox(edge - width, y + 3, edge - width + static_cast<int32_t>(position * static_cast<float>(width)),
            y + l.lineH - 3, selected ? pulseColour(kBarFill, kBarPulse) : kBarFill);
}

// A slot's save date as the list shows it; empty when it has none.
void formatSaveDate(char* const out, const size_t size, const int32_t saveTime) {
    // Emptied first, so a missing time and a failed conversion both give an empty string, which
    // valueRoom takes to mean no date.
    out[0] = '\0';
    if (saveTime == 0) {
        return;
    }
    const time_t when = static_cast<time_t>(saveTime);
    struct tm local = {};
    if (localtime_r(&when, &local) != nullptr) {
        std::strftime(out, size, "%d/%m %H:%M", &local);
    }
}

// Width the row's value takes at the value edge, with the gap before it; 0 for none.
int32_t valueRoom(CBitFont& font, const SMenuItem& item, const SMenuLayout& l, const bool slotList) {
    const int32_t gap = l.w / 64;
    // Choices are measured in the font passed in, which lets rowText ask again with a smaller one.
    // A valueText uses the width stored in the item whatever the font.
    if (item.kind == kMenuItemKindChoice) {
        return gap + choicesWidth(font, item);
    }
    if (item.kind == kMenuItemKindSlider) {
        return gap + l.w / 4 + 1;
    }
    if (slotList) {
        char date[32];
        formatSaveDate(date, sizeof date, item.saveTime);
        return date[0] != '\0' ? gap + font.getStringWidth(date) : 0;
    }
    return item.valueText[0] != '\0' ? gap + item.valueWidth : 0;
}

// Where a row's label starts and where it has to end: the pause page's first column ends before the
// second begins.
struct SRowPlace {
    int32_t x = 0;
    int32_t columnEdge = 0;
};

SRowPlace rowPlace(const SMenuLayout& l, const int32_t r) {
    // The pause page splits into two columns only when more than four rows are shown. The row
    // number r counts from the first visible row, not from the first item.
    const bool twoColumns = menuPage == kPagePause && std::min(l.visible, menuItemCount - menuScrollTop) > 4;
    SRowPlace place;
    place.x = menuPage == kPagePause && r >= 4 ? l.w / 2 : l.left;
    // On a screen 640 wide the first column's labels end at 310, ten pixels before the second
    // column at 320. Otherwise a label may run up to the value edge.
    place.columnEdge = twoColumns && place.x < l.w / 2 ? l.w / 2 - l.w / 64 : l.valueEdge;
    return place;
}

// The row's label and value in the title font while the label has room there; else the label in the
// medium font, and where that still has no room beside the value, the value in it too. Only what
// fits no font is cut with "...".
SMenuRowText rowText(CBitFont& titleFont, const SMenuLayout& l, const int32_t index, const int32_t r) {
    const bool slotList = menuPage == kPageLoadList || menuPage == kPageSaveList;
    const SMenuItem& item = menuItems[index];
    const SRowPlace place = rowPlace(l, r);
    // False for the first of two columns, whose labels end well before the value edge; no room is
    // then kept free for a value.
    const bool valueBeside = place.columnEdge == l.valueEdge;
    CBitFont* const medium = gMediumFont != nullptr ? gMediumFont : &titleFont;
    // At least 64 pixels are granted, so a wide value cannot shrink the label to nothing.
    const auto labelRoom = [&](CBitFont& valueFont) {
        const int32_t room = valueBeside ? valueRoom(valueFont, item, l, slotList) : 0;
        return std::max(place.columnEdge - place.x - room, 64);
    };
    SMenuRowText text;
    text.font = &titleFont;
    text.valueFont = &titleFont;
    int32_t width = labelRoom(titleFont);
    // The label is tried in the title font, then in the medium one. Only a choice row still too
    // wide also gets its value in the medium font, and the room is then measured again because the
    // narrower value leaves more. Without a medium font the title font stands in and the label is
    // simply cut.
    if (titleFont.getStringWidth(item.label) > width) {
        text.font = medium;
        if (medium->getStringWidth(item.label) > width && valueBeside && item.kind == kMenuItemKindChoice) {
            text.valueFont = medium;
            width = labelRoom(*medium);
        }
    }
    text.labelWidth = width;
    text.font->truncateWithEllipsis(item.label, text.label, sizeof text.label, width);
    return text;
}

// The shown rows; the y below the last.
int32_t drawRows(CBitFont& font, const SMenuLayout& l) {
    const bool slotList = menuPage == kPageLoadList || menuPage == kPageSaveList;
    int32_t y = l.listTop;
    for (int32_t r = 0; r < l.visible && menuScrollTop + r < menuItemCount; ++r) {
        const int32_t index = menuScrollTop + r;
        const SMenuItem& item = menuItems[index];
        const bool selected = index == menuSelection;
        // The fifth pause row starts again at the top, as the second column that rowPlace puts at
        // half the width.
        if (menuPage == kPagePause && r == 4) {
            y = l.listTop;
        }
        const int32_t x = rowPlace(l, r).x;
        const SMenuRowText text = rowText(font, l, index, r);
        static char wrapped[kWrapBufferSize];
        // Only the line count is needed here, to move y down below; the text printed is the label
        // itself.
        const int32_t lines = wrappedLines(*text.font, text.label, text.labelWidth, wrapped, sizeof wrapped);
        // A smaller font sits on the middle of the row's line.
        const int32_t labelY = y + (l.lineH - std::max(text.font->getCharHeight('j'), 1)) / 2;
        setTextColour(selected ? pulseColour(kPulseDark, kPulseLight) : kTextColour);
        text.font->printLeft(x, labelY, kFontTrueColour, 0, text.label);
        if (item.kind == kMenuItemKindAction || item.kind == kMenuItemKindStepper) {
            setTextColour(kTextColour);
            if (slotList) {
                // An empty slot shows neither date nor play time but still takes its full height.
                if (item.saveTime != 0) {
                    char date[32];
                    formatSaveDate(date, sizeof date, item.saveTime);
                    font.printRight(l.valueEdge, y, kFontTrueColour, 0, date);
                    char played[48];
                    formatPlayTime(played, sizeof played, item.playSeconds);
                    font.printLeft(x, y + l.lineH, kFontTrueColour, 0, played);
                }
                // Together with the label's line added at the end of the loop, this makes two
                // lines and the gap, the row height layoutPage counted with: 36 + 24 = 60 for line
                // height 24.
                y += l.lineH + l.gap;
            } else if (item.valueText[0] != '\0') {
                font.printRight(l.valueEdge, y, kFontTrueColour, 0, item.valueText);
            }
        } else if (item.kind == kMenuItemKindChoice) {
            const int32_t valueY = y + (l.lineH - std::max(text.valueFont->getCharHeight('j'), 1)) / 2;
            drawChoices(*text.valueFont, item, l, valueY, selected);
        } else if (item.kind == kMenuItemKindSlider) {
            drawSlider(item, l, y, selected);
        }
        y += lines * l.lineH;
    }
    return y;
}

// The game's play-time counter as the pause and save pages show it.
void formatGamePlayTime(char* const out, const size_t size) {
    const float played = gGame->gameplayTime;
    // Checked before the conversion, because a float beyond the integer's range must not be cast.
    // Negative and undefined values give 0, and from 2.0e9 up the result is INT32_MAX.
    const int64_t seconds = played > 0.0f ? (played < 2.0e9f ? static_cast<int64_t>(played) : INT32_MAX) : 0;
    formatPlayTime(out, size, seconds);
}

// The objectives leave the play time's column free at the right, and stop above the bottom margin.
void drawObjectives(CBitFont& font, const SMenuLayout& l) {
    if (gScript == nullptr || gScript->objectiveCount <= 0) {
        return;
    }
    // Five and a half lines below the list top, which clears the four rows of each pause column;
    // the rule is drawn half a line above the text.
    const int32_t y0 = l.listTop + l.lineH * 11 / 2;
    const int32_t width = l.w * 84 / 100;
    fillBox(l.left, y0 - l.lineH / 2, l.left + width, y0 - l.lineH / 2 + l.h * 2 / 480, kTextColour);
    setTextColour(kTextColour);
    char played[48];
    formatGamePlayTime(played, sizeof played);
    // Narrowed by the real width of the play time and a small gap, since drawMissionAndPlayTime
    // prints that time at the right edge further down the page.
    const int32_t textWidth = std::min(width, l.valueEdge - l.left) - l.w / 64 - font.getStringWidth(played);
    int32_t y = y0;
    const int32_t count = std::min(gScript->objectiveCount, kScriptMaxObjectives);
    static char wrapped[kWrapBufferSize];
    for (int32_t i = 0; i < count; ++i) {
        char text[512];
        gScript->getDbText(gScript->objectives[i], text, sizeof text);
        // The height is measured before drawing, so an objective is shown whole or not at all. The
        // first that does not fit ends the list, even if a shorter one follows.
        if (y + wrappedLines(font, text, textWidth, wrapped, sizeof wrapped) * l.lineH > l.bottom) {
            break;
        }
        const int32_t lines = drawWrapped(font, text, l.left, y, textWidth, l.lineH);
        // Adds half a line between objectives: two lines of height 24 move y by 5 * 24 / 2 = 60.
        y += (2 * lines + 1) * l.lineH / 2;
    }
}

// The mission's name as its script describes it (its file's name when the script gives none), cut
// to the room the title leaves on its line.
void drawMissionAndPlayTime(CBitFont& font, const SMenuLayout& l) {
    setTextColour(kTextColour);
    char name[kMissionNameSize];
    const int32_t room = l.valueEdge - l.left - font.getStringWidth(menuTitle) - l.w / 64;
    const char* const shown = gMission.rootNameCopy[0] != '\0' ? gMission.rootNameCopy : gMission.rootName;
    font.truncateWithEllipsis(shown, name, sizeof name, std::max(room, 1));
    font.printRight(l.valueEdge, l.top, kFontTrueColour, 0, name);
    char text[48];
    formatGamePlayTime(text, sizeof text);
    // Stands two lines above the bottom margin, in the strip drawObjectives leaves free.
    font.printRight(l.valueEdge, l.bottom - 2 * l.lineH, kFontTrueColour, 0, text);
}

void drawCalibrationBars(CBitFont& font, const SMenuLayout& l, int32_t y) {
    const SControllerState& pad = gControllers[0];
    y += 2 * l.lineH;
    for (int32_t axis = 0; axis < kControllerAxes; ++axis) {
        // An axis the pad does not have is skipped without leaving an empty row.
        if (pad.axisPresent[axis] == 0) {
            continue;
        }
        fillBox(l.left - 1, y + 2, l.valueEdge + 1, y + l.lineH - 2, kBarFrame);
        // The range -1 to 1 is mapped onto the bar's length: a centred axis fills half of it and
        // 0.5 fills three quarters. The clamp keeps readings beyond the range inside the frame.
        const float value = std::min(std::max(pad.axes[axis], -1.0f), 1.0f);
        fillBox(l.left, y + 2,
                l.left + static_cast<int32_t>((0.5f + 0.5f * value) * static_cast<float>(l.valueEdge - l.left)),
                y + l.lineH - 2, kBarFill);
        setTextColour(kTextColour);
        font.printCentered(l.w / 2, y, kFontTrueColour, 0, gGame->getPadAxisName(axis));
        y += l.lineH;
    }
}

void drawLogo(const SMenuLayout& l) {
    // A third of the screen's width, with the height following from a fixed ratio: 213 by about 60
    // at 640. It is placed three pixels from the bottom right corner.
    const float width = static_cast<float>(l.w / 3);
    const float height = width * 0.2826087f;
    const float x1 = static_cast<float>(l.w - 3);
    const float y1 = static_cast<float>(l.h - 3);
    // The white picture fills the same rectangle first, as a ground for the logo drawn over it.
    selectMenuPicture(gMenuPictures.white);
    drawTexturedQuad(x1 - width, y1 - height, x1, y1, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu);
    selectMenuPicture(gMenuPictures.logo);
    drawTexturedQuad(x1 - width, y1 - height, x1, y1, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu);
}

void drawListPage(CBitFont& font) {
    // Not const, because drawScrollBar moves its valueEdge. The order below depends on that:
    // scroll position, then scroll bar, then rows, then the parts that use the final edge.
    SMenuLayout l = layoutPage(font);
    drawPlainBackground(true);
    drawTitleText(font, l);
    if (menuBody[0] != '\0') {
        setTextColour(kTextColour);
        drawWrapped(font, menuBody, l.left, l.top + l.lineH * 3 / 2, l.right - l.left, l.lineH);
    }
    keepSelectionInView(l);
    if (menuItemCount > l.visible) {
        drawScrollBar(l);
    }
    const int32_t y = drawRows(font, l);
    if (menuPage == kPagePause) {
        drawObjectives(font, l);
    }
    if (menuPage == kPagePause || menuPage == kPageSavePrompt) {
        drawMissionAndPlayTime(font, l);
    }
    if (menuPage == kPageCalibrate1 || menuPage == kPageCalibrate2) {
        // The bars go below the rows, so they need the y that drawRows returned.
        drawCalibrationBars(font, l, y);
    }
    if (menuPage == kPageSound) {
        drawLogo(l);
    }
}

void drawScratches(STextureRef& picture) {
    // Blending is switched on for the scratches only and the default flags are put back
    // afterwards, so that later drawing is not affected.
    CMini3D::setRenderFlags(0);
    CMini3D::enableAlphaBlend();
    selectMenuPicture(picture);
    const float h = static_cast<float>(screenHeight);
    for (const SFilmScratch& s : gFilmScratches) {
        // Entries whose life has run out are skipped. Live ones run the full height of the screen
        // at an alpha of 180 out of 255.
        if (s.life > 0.0f) {
            drawTexturedQuad(s.centreX - s.halfWidth, 0.0f, s.centreX + s.halfWidth, h, s.texLeft, s.texTop,
                             s.texRight, s.texBottom, 0xB4FAFAFAu);
        }
    }
    CMini3D::disableAlphaBlend();
    CMini3D::setRenderFlags(kDefaultRenderFlags);
}

void drawPageFlash() {
    if (menuPageFade > 0.0f) {
        CMini3D::enableAlphaBlend();
        // The opacity follows menuPageFade, up to 0.8, and handleMenuFrame lets it run down, so
        // the tint fades out after it is set.
        CMini3D::setColor(menuPageFade * 0.8f, 0.8f, 0.4f, 0.4f);
        CMini3D::fillRect(0, 0, screenWidth - 1, screenHeight - 1);
        // Alpha is put back to full so that later fills are opaque again.
        CMini3D::setAlpha(1.0f);
    }
    CMini3D::setRenderFlags(kDefaultRenderFlags);
    CMini3D::disableAlphaBlend();
}

}  // namespace

void drawFilmScratches(STextureRef& picture) {
    drawScratches(picture);
}

// Gives a row's text and fonts as drawListPage would show them, without drawing. It runs the same
// layout and scrolling steps and so may also move menuScrollTop. Without a title font, or for a
// row that does not exist or is scrolled out of view, it returns an untouched SMenuRowText.
SMenuRowText menuRowText(const int32_t index) {
    SMenuRowText text;
    if (gTitleFont == nullptr || index < 0 || index >= menuItemCount) {
        return text;
    }
    SMenuLayout l = layoutPage(*gTitleFont);
    keepSelectionInView(l);
    if (menuItemCount > l.visible) {
        // Has to be the same 30 pixels that drawScrollBar takes, or the cut of the label would
        // differ from the one on screen.
        l.valueEdge = l.right - 30;
    }
    const int32_t r = index - menuScrollTop;
    if (r < 0 || r >= l.visible) {
        return text;
    }
    return rowText(*gTitleFont, l, index, r);
}

// Draws the current page, then the effects that lie over it. Nothing is drawn on page 0 or before
// the title font exists.
void drawMenu() {
    if (menuPage == 0) {
        return;
    }
    // These two pages are rebuilt for every draw, so their rows follow values that change without
    // a menu command.
    if (menuPage == 40 || menuPage == kPageCheats) {
        buildMenuPage(false);
    }
    if (gTitleFont == nullptr) {
        return;
    }
    CBitFont& font = *gTitleFont;
    const SMenuLayout layout = layoutPage(font);
    // The test is a range, so the picture pages have to keep consecutive numbers.
    const bool picturePage = menuPage >= kPageTownMap && menuPage <= kPageTargetFile;
    if (menuPage == kPageTitle) {
        drawTitlePage(font, layout);
    } else if (picturePage) {
        drawPicturePage(layout);
    } else if (menuPage == kPageStorageNotice) {
        drawNoticePage(font, layout);
    } else if (menuPage == kPageCodeEntry) {
        drawCodeEntryPage(font, layout);
    } else {
        drawListPage(font);
    }
    // Text still waiting in the fonts is put out before the scratches and the flash, which are
    // meant to lie over it.
    CBitFont::flushAll();
    // The map and target pages go without scratches but still get the page flash.
    if (!picturePage) {
        drawScratches(gMenuPictures.overlayInGame);
    }
    drawPageFlash();
}
