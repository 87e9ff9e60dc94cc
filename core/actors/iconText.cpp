// Text with controller icons: splitting it into runs, laying it out and drawing it.
#include "core/actors/iconText.h"

#include "core/game/dfont.h"
#include "core/game/game.h"
#include "engine/2d.h"
#include "engine/CBitFont.h"
#include "engine/CMini3D.h"
#include "support/newmsg.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

// Shared storage for drawIconText: each call lays its text out here from slot 0, so the runs of
// one call last only until the next.
SIconTextRun gIconTextRuns[kIconTextStaticRuns];

namespace {

// These two values go into SIconTextRun::kind. Alignment and drawing branch on it, and draw() does
// nothing for a kind that is neither.
constexpr int32_t kRunText = 0;
constexpr int32_t kRunIcon = 1;
// Longest tag between the at-sign pairs; a longer one is a syntax error.
constexpr int32_t kMaxTagLength = 63;
// Icon rectangles are given in texels of the 256 x 256 icon texture.
constexpr float kIconTexels = 256.0f;
constexpr float kIconScale = 0.65f;

// makeEmptyIcon copies this reference into the run by value, so a later change here does not reach
// runs that were already laid out.
STextureRef gControllerIconTexture = {kTextureRefTag, 0, "controller_icons.tif"};

enum class ETagSource { kBinding, kPadButton, kMessage, kAxis };

// The meaning of index depends on source: a slot in the binding arrays, a pad button number or an
// axis slot. For kMessage it is not read, and message supplies the text instead.
struct STagRow {
    const char* tag;
    ETagSource source;
    int32_t index;
    const char* message;
};

// resolveTag searches this table from the top and ignores letter case, so the first matching row
// wins. A new row needs a tag of at most kMaxTagLength characters, or scanToken rejects the token
// before the lookup.
constexpr STagRow kTags[] = {
    {"action1ButtonName", ETagSource::kBinding, 0, nullptr},
    {"action2ButtonName", ETagSource::kBinding, 1, nullptr},
    {"jumpButtonName", ETagSource::kBinding, 3, nullptr},
    {"harpoonBiteButtonName", ETagSource::kBinding, 4, nullptr},
    {"quickTurnButtonName", ETagSource::kBinding, 5, nullptr},
    {"bloodRageButtonName", ETagSource::kBinding, 6, nullptr},
    {"visionNormalButtonName", ETagSource::kBinding, 7, nullptr},
    {"visionAuraButtonName", ETagSource::kBinding, 8, nullptr},
    {"visionExtrudedButtonName", ETagSource::kBinding, 9, nullptr},
    {"visionDilatedButtonName", ETagSource::kBinding, 10, nullptr},
    {"weaponModeForwardButtonName", ETagSource::kBinding, 11, nullptr},
    {"weaponModeReverseButtonName", ETagSource::kBinding, 12, nullptr},
    {"centerViewButtonName", ETagSource::kBinding, 15, nullptr},
    {"okButtonName", ETagSource::kPadButton, 0, nullptr},
    {"cancelButtonName", ETagSource::kPadButton, 1, nullptr},
    {"startButtonName", ETagSource::kMessage, 0, "ESC"},
    {"moveAxis", ETagSource::kAxis, 0, nullptr},
    {"turnAxis", ETagSource::kAxis, 2, nullptr},
    {"pointAxis", ETagSource::kAxis, 3, nullptr},
};

// The cast is needed because std::isspace is undefined for negative values other than EOF, which
// plain char can give for bytes above 127. Tabs and newlines count as blanks too, so a newline in
// the text is a place to wrap, not a forced new line.
bool isBlank(const char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Without a font all text measures 0, so layout still runs through and draw() later skips the
// text.
int32_t measure(const CBitFont* const font, const char* const text) {
    return font != nullptr ? font->getStringWidth(text) : 0;
}

int32_t glyphHeight(const CBitFont* const font) {
    return font != nullptr ? font->getCharHeight('X') : 0;
}

// Sets what depends on the layout's font; layout() itself fills in line, colour and y. The slot
// may hold an older run, so the text is emptied here.
void startTextRun(SIconTextRun& run, const SIconTextLayout& layout) {
    run.kind = kRunText;
    run.font = layout.font;
    run.shadowColour = layout.shadowColour;
    run.width = 0;
    run.height = glyphHeight(layout.font);
    run.text[0] = '\0';
}

// Every icon rectangle is empty: icons stand only for names that are empty.
void makeEmptyIcon(SIconTextRun& run) {
    // Font, shadow colour and text are left as they were in the slot, since draw() does not read
    // them for an icon.
    const float left = 0.0f;
    const float top = 0.0f;
    const float right = 0.0f;
    const float bottom = 0.0f;
    run.kind = kRunIcon;
    run.texture = gControllerIconTexture;
    run.texLeft = left / kIconTexels;
    run.texTop = top / kIconTexels;
    run.texRight = right / kIconTexels;
    run.texBottom = bottom / kIconTexels;
    run.width = static_cast<int32_t>((right - left) * kIconScale);
    run.height = static_cast<int32_t>((bottom - top) * kIconScale);
}

// Turns a name into a text run, or into an icon if there is no name. The name is copied into the
// run, so the caller's buffer may be reused afterwards. A name longer than the run's buffer is
// cut, and the width is measured on what was kept.
void fillNamedRun(SIconTextRun& run, const SIconTextLayout& layout, const char* const name) {
    if (name == nullptr || name[0] == '\0') {
        makeEmptyIcon(run);
        return;
    }
    startTextRun(run, layout);
    std::snprintf(run.text, sizeof run.text, "%s", name);
    run.width = measure(layout.font, run.text);
}

// The name a tag row stands for under the current control scheme (null: no binding).
const char* tagName(const STagRow& row, char* const joined, const size_t joinedSize) {
    // A nonzero gameControl selects pad names for bindings and axes; the kPadButton and kMessage
    // rows give the same lookup in either mode.
    const bool pad = gGame->gameControl != 0;
    switch (row.source) {
        case ETagSource::kBinding:
            if (row.index < 0 || row.index >= kGameButtons) {
                return nullptr;
            }
            return pad ? gGame->getPadButtonName(gGame->gamepadButton[row.index])
                       : getKeyBindingName(gGame->keyButton[row.index]);
        case ETagSource::kPadButton:
            return gGame->getPadButtonName(row.index);
        case ETagSource::kMessage:
            return translateMessage(row.message);
        case ETagSource::kAxis:
            if (pad) {
                if (row.index < 0 || row.index >= kGamepadAxes) {
                    return nullptr;
                }
                return gGame->getPadAxisName(gGame->gamepadAxis[row.index]);
            }
            if (row.index == 0 || row.index == 1) {
                // The key names share one buffer: copy the first before asking for the second.
                const int32_t first = row.index == 0 ? 16 : 18;
                char firstName[128];
                std::snprintf(firstName, sizeof firstName, "%s", getKeyBindingName(gGame->keyButton[first]));
                std::snprintf(joined, joinedSize, "%s/%s", firstName, getKeyBindingName(gGame->keyButton[first + 1]));
                return joined;
            }
            return translateMessage("Mouse");
    }
    return nullptr;
}

// Fills the run for the tag; false with the error text for a tag not in the table.
bool resolveTag(const char* const tag, SIconTextRun& run, const SIconTextLayout& layout, char* const error,
                const size_t errorSize) {
    for (const STagRow& row : kTags) {
        if (strcasecmp(row.tag, tag) == 0) {
            // The returned name may point into this buffer, so it has to be used before the loop
            // body ends; fillNamedRun copies it in time.
            char joined[kIconTextRunText];
            fillNamedRun(run, layout, tagName(row, joined, sizeof joined));
            return true;
        }
    }
    std::snprintf(error, errorSize, "Unknown tag '%s'", tag);
    return false;
}

// The tag of the "@@tag@@" token at text, trimmed, and the token's length; 0 when the token is
// not closed within the longest tag.
size_t scanToken(const char* const text, char (&tag)[kMaxTagLength + 1]) {
    // Scanning starts behind the opening pair. A single at-sign also stops it, so a tag cannot
    // contain one.
    size_t end = 2;
    while (text[end] != '\0' && text[end] != '@' && end - 2 < static_cast<size_t>(kMaxTagLength)) {
        ++end;
    }
    // Reading text[end + 1] stays inside the string because text[end] is known to be an at-sign by
    // then. "@@@@" has nothing between the pairs and fails here, while "@@ @@" passes, is trimmed
    // to an empty tag and fails later in resolveTag.
    if (end == 2 || text[end] != '@' || text[end + 1] != '@') {
        return 0;
    }
    size_t first = 2;
    size_t last = end;
    while (first < last && isBlank(text[first])) {
        ++first;
    }
    while (last > first && isBlank(text[last - 1])) {
        --last;
    }
    std::memcpy(tag, text + first, last - first);
    tag[last - first] = '\0';
    return end + 2;
}

// Cuts a text run to n characters without trailing blanks and measures it again.
void cutTextRun(SIconTextRun& run, int32_t n) {
    // Trimming matters when several blanks precede the break: for "ab  cd" the break keeps 3
    // characters, and this reduces them to "ab", so the width used for alignment has no trailing
    // blank in it.
    while (n > 0 && isBlank(run.text[n - 1])) {
        --n;
    }
    run.text[n] = '\0';
    run.width = n > 0 ? measure(run.font, run.text) : 0;
}

}  // namespace

SIconTextLayout::SIconTextLayout() : font(gTitleFont), shadowColour(0), colour(0xFFFFFFFFu) {
}

// Returns the number of runs filled, or -1 with a message in error for a malformed or unknown tag.
// Null text or runs give 0. A run's y is only the top of its line and x is not set, so
// alignIconTextRuns has to follow before the runs are drawn.
int32_t SIconTextLayout::layout(const char* const text, const int32_t maximumWidth, SIconTextRun* const runs,
                                const int32_t maximumRuns, char* const error, const size_t errorSize) {
    // Stands in when the caller wants no message, so the code below can write errors without
    // testing for null; snprintf with size 1 stores just the terminator.
    char unused[1];
    char* const errorText = error != nullptr && errorSize > 0 ? error : unused;
    const size_t errorTextSize = error != nullptr && errorSize > 0 ? errorSize : sizeof unused;
    errorText[0] = '\0';
    if (text == nullptr || runs == nullptr) {
        return 0;
    }
    const size_t length = std::strlen(text);
    size_t p = 0;
    int32_t count = 0;
    int32_t line = 0;
    int32_t lineTop = 0;
    int32_t lineWidth = 0;
    int32_t lineHeight = 0;
    bool atLineStart = true;
    // Where the line began, and the last break: a position, the run count then, and how many
    // characters run (breakCount - 1), the text run holding the break, keeps.
    size_t lineStart = 0;
    int32_t lineStartCount = 0;
    size_t breakPosition = 0;
    int32_t breakCount = 0;
    int32_t breakChars = 0;

    // Back to the last break. False when the line has none, as going back would not move on.
    const auto wrapToBreak = [&]() {
        if (breakPosition == lineStart) {
            return false;
        }
        count = breakCount;
        p = breakPosition;
        cutTextRun(runs[count - 1], breakChars);
        if (runs[count - 1].text[0] == '\0') {
            --count;
        }
        return true;
    };
    // The line ends after a wrap: its height is that of the runs it kept.
    const auto endWrappedLine = [&]() {
        // The height is computed afresh because a taller run may just have moved to the next line.
        lineHeight = 0;
        for (int32_t i = lineStartCount; i < count; ++i) {
            lineHeight = std::max(lineHeight, runs[i].height);
        }
        ++line;
    };

    for (;;) {
        // Starts a line: the height of the finished one moves the top down, and the break is reset
        // to the line start, which is how wrapToBreak recognises a line without a break.
        lineTop += lineHeight;
        lineHeight = 0;
        lineWidth = 0;
        atLineStart = true;
        lineStart = p;
        lineStartCount = count;
        breakPosition = p;
        breakCount = count;
        breakChars = 0;
        if (p >= length) {
            return count;
        }
        bool lineEnded = false;
        while (!lineEnded) {
            // When the slots run out, the rest of the text is dropped and the runs so far are
            // returned without an error.
            if (count >= maximumRuns) {
                return count;
            }
            // Leaving the inner loop restarts the same line one character further on. No height
            // has been collected and line is not advanced, so leading blanks take up no space.
            if (atLineStart && isBlank(text[p])) {
                ++p;
                break;
            }
            SIconTextRun& run = runs[count];
            run.line = line;
            run.colour = colour;
            run.y = lineTop;

            if (text[p] == '@' && text[p + 1] == '@') {
                char tag[kMaxTagLength + 1];
                const size_t tokenLength = scanToken(text + p, tag);
                if (tokenLength == 0) {
                    std::snprintf(errorText, errorTextSize, "Syntax error starting at '%20s'", text + p);
                    return -1;
                }
                if (!resolveTag(tag, run, *this, errorText, errorTextSize)) {
                    return -1;
                }
                // Kept so that the token can be read again from its first at-sign if it has to
                // move to the next line.
                const size_t tokenStart = p;
                p += tokenLength;
                lineWidth += run.width;
                ++count;
                // A token is not a break itself. In "go press@@okButtonName@@" an overflowing
                // token takes "press" down with it, because the last blank is the one after "go".
                if (lineWidth > maximumWidth && !atLineStart) {
                    if (!wrapToBreak()) {
                        // Nothing before the token can move down: the token starts the next line.
                        --count;
                        p = tokenStart;
                    }
                    endWrappedLine();
                    lineEnded = true;
                    continue;
                }
                // Reached only when the token stays on this line, so a token that moved down does
                // not add to the height here.
                lineHeight = std::max(lineHeight, run.height);
                atLineStart = false;
                if (lineWidth > maximumWidth) {
                    // An over-wide token at a line start keeps that line to itself.
                    ++line;
                    lineEnded = true;
                } else if (p >= length) {
                    return count;
                }
                continue;
            }

            startTextRun(run, *this);
            ++count;
            int32_t n = 0;
            bool wrapped = false;
            // A single at-sign is ordinary text; only a pair ends the run. Looking at text[p + 1]
            // is fine at the last character, where it reads the terminator.
            while (p < length && !(text[p] == '@' && text[p + 1] == '@')) {
                const char c = text[p];
                ++p;
                if (isBlank(c)) {
                    // p has already passed the blank, so the next line begins after it, while n
                    // does not yet count it, so the blank is left off the kept part.
                    breakPosition = p;
                    breakChars = n;
                    breakCount = count;
                }
                // A full run buffer is treated like a line that is too wide: the text wraps at the
                // last break even if there is width left.
                if (n < kIconTextRunText - 1) {
                    run.text[n] = c;
                    run.text[n + 1] = '\0';
                    // The whole run is measured again with the new character added, and lineWidth
                    // holds the width of the runs before it on this line.
                    if (measure(run.font, run.text) + lineWidth <= maximumWidth) {
                        ++n;
                        continue;
                    }
                    run.text[n] = '\0';
                }
                wrapped = true;
                if (wrapToBreak()) {
                    break;
                }
                // A word that fits no line is cut where it stops fitting; a first character that
                // fits nowhere is taken anyway, so that every line moves on.
                if (n == 0 && atLineStart) {
                    run.text[0] = c;
                    n = 1;
                } else {
                    // The character was not kept, so it is given back and becomes the first one of
                    // the next line. This cannot loop, because the line already holds earlier
                    // characters or runs.
                    --p;
                }
                cutTextRun(run, n);
                if (run.text[0] == '\0') {
                    --count;
                }
                break;
            }
            if (wrapped) {
                endWrappedLine();
                lineEnded = true;
                continue;
            }
            if (n > 0) {
                run.width = measure(run.font, run.text);
                lineWidth += run.width;
                lineHeight = std::max(lineHeight, run.height);
            } else {
                --count;
            }
            atLineStart = false;
            if (p >= length) {
                return count;
            }
        }
    }
}

// Places runs in the rectangle in two passes: first x, and y relative to the line, then the line's
// own top. It overwrites the y from layout(), so it may be called again with other modes. A
// negative mode means left or top, 0 centred, a positive one right or bottom. Runs of one line
// must be adjacent, as layout() leaves them.
void alignIconTextRuns(const SIconTextLayout&, SIconTextRun* const runs, const int32_t count, const int32_t left,
                       const int32_t top, const int32_t right, const int32_t bottom, const int32_t horizontalMode,
                       const int32_t verticalMode) {
    int32_t totalHeight = 0;
    for (int32_t first = 0; first < count;) {
        int32_t end = first;
        int32_t width = 0;
        int32_t height = 0;
        while (end < count && runs[end].line == runs[first].line) {
            width += runs[end].width;
            height = std::max(height, runs[end].height);
            ++end;
        }
        int32_t x = horizontalMode < 0 ? left : horizontalMode == 0 ? (left + right - width) / 2 : right - width;
        for (int32_t i = first; i < end; ++i) {
            runs[i].x = x;
            x += runs[i].width;
            runs[i].y = runs[i].kind == kRunIcon ? (height - runs[i].height) / 2 : height - runs[i].height;
        }
        totalHeight += height;
        first = end;
    }
    int32_t y0 = verticalMode < 0 ? top : verticalMode == 0 ? (top + bottom - totalHeight) / 2 : bottom - totalHeight;
    int32_t previousHeight = 0;
    for (int32_t i = 0; i < count; ++i) {
        // A change of line number moves y0 down by the tallest run of the line just finished, the
        // same height the first pass used for the offsets.
        if (i > 0 && runs[i].line != runs[i - 1].line) {
            y0 += previousHeight;
            previousHeight = 0;
        }
        previousHeight = std::max(previousHeight, runs[i].height);
        runs[i].y += y0;
    }
}

// Measures from the highest top edge to the lowest bottom edge, so it depends on the y values
// currently in the runs. Runs at y 10 and y 30, both 20 high, give 50 - 10 = 40.
int32_t iconTextHeight(const SIconTextRun* const runs, const int32_t count) {
    if (runs == nullptr || count <= 0) {
        return 0;
    }
    int32_t lowest = runs[0].y;
    int32_t highest = runs[0].y + runs[0].height;
    for (int32_t i = 1; i < count; ++i) {
        lowest = std::min(lowest, runs[i].y);
        highest = std::max(highest, runs[i].y + runs[i].height);
    }
    return std::max(highest - lowest, 0);
}

void SIconTextRun::draw() {
    if (kind == kRunText) {
        if (font == nullptr) {
            return;
        }
        // The global alpha is changed for this run only and put back after printing. It comes from
        // the top byte of the colour, so 0x80 gives 128 / 255, about 0.5.
        const float savedAlpha = CMini3D::alpha;
        CMini3D::setAlpha(static_cast<float>(colour >> 24) / 255.0f);
        // printLeft receives kFontTrueColour rather than the colour itself, so the run's colour
        // has to be set beforehand.
        CBitFont::setTrueColor(colour);
        font->printLeft(x, y, kFontTrueColour, shadowColour, text);
        CMini3D::setAlpha(savedAlpha);
        return;
    }
    if (kind != kRunIcon) {
        return;
    }
    SVertexD3DTL* const v = CMini3D::getVertexBuffer();
    if (v == nullptr) {
        return;
    }
    const float depth = CMini3D::next2DDepth();
    const float left = static_cast<float>(x);
    const float top = static_cast<float>(y);
    const float right = static_cast<float>(x + width);
    const float bottom = static_cast<float>(y + height);
    // The corners go clockwise from the top left, and the index list below splits the quad along
    // the diagonal from corner 0 to corner 2. The fourth value is the reciprocal of the depth.
    v[0] = {left, top, depth, 1.0f / depth, colour, 0u, texLeft, texTop};
    v[1] = {right, top, depth, 1.0f / depth, colour, 0u, texRight, texTop};
    v[2] = {right, bottom, depth, 1.0f / depth, colour, 0u, texRight, texBottom};
    v[3] = {left, bottom, depth, 1.0f / depth, colour, 0u, texLeft, texBottom};
    uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    // The blend mode is saved and restored, but the render flags are not: they end as
    // kDefaultRenderFlags whatever they were before.
    const int32_t savedBlend = CMini3D::getAlphaBlend();
    CMini3D::enableAlphaBlend();
    selectTexture(&texture, 0);
    CMini3D::setRenderFlags(0);
    CMini3D::polyList(v, 4, indices, 2);
    CMini3D::setAlphaBlend(savedBlend);
    CMini3D::setRenderFlags(kDefaultRenderFlags);
}

void drawIconText(const int32_t x, const int32_t y, CBitFont* const font, const char* const text) {
    SIconTextLayout layout;
    layout.setFont(font);
    char error[256];
    // The text may extend to the right screen edge, so the wrap width shrinks as x grows: x 100 on
    // a 640-wide screen leaves 540.
    const int32_t count = layout.layout(text, screenWidth - x, gIconTextRuns, kIconTextStaticRuns, error, sizeof error);
    if (count < 0) {
        // A tag error is shown in place of the text, at the same position and in the same font;
        // without a font nothing appears.
        if (font != nullptr) {
            font->printLeft(x, y, 255, kFontNoShadow, error);
        }
        return;
    }
    alignIconTextRuns(layout, gIconTextRuns, count, x, y, screenWidth, screenHeight, -1, -1);
    for (int32_t i = 0; i < count; ++i) {
        gIconTextRuns[i].draw();
    }
}

void cacheControllerIcons() {
    // The name is written before selectTexture is called, since that call is given this reference
    // to work from.
    std::snprintf(gControllerIconTexture.name, sizeof gControllerIconTexture.name, "%s", "controller_icons.tif");
    selectTexture(&gControllerIconTexture, 0);
}
