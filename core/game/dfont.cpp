// The game's fonts: creating them at start-up and freeing them.
#include "core/game/dfont.h"

#include "engine/CBitFont.h"
#include "support/fatal.h"
#include "support/newmsg.h"
#include "wincore/CWinFont.h"

#include <new>

// gTextFont shares this object and gEdFont shares the debug font, so there are three bitmap fonts
// to free, not five.
CBitFont* gMediumFont = nullptr;
CBitFont* gTitleFont = nullptr;
CBitFont* gTextFont = nullptr;
CBitFont* gDebugFont = nullptr;
CWinFont* gMediumOSFont = nullptr;
CWinFont* gTinyOSFont = nullptr;
CWinFont* gDebugOSFont = nullptr;

namespace {

// The non-throwing new turns exhaustion into a null that is reported under the caller's message.
// That message is passed as an argument, so a percent sign in it is not read as a format.
CBitFont* newBitFont(const char* const failure) {
    CBitFont* const font = new (std::nothrow) CBitFont();
    if (font == nullptr) {
        FATAL_ERROR("%s", failure);
    }
    return font;
}

CWinFont* newWinFont(const int32_t pixelHeight, const int32_t rowOffset, const int32_t extraHeight,
                     const char* const failure) {
    CWinFont* const font = new (std::nothrow) CWinFont(gOSFontFaceName, pixelHeight, rowOffset, extraHeight);
    if (font == nullptr) {
        FATAL_ERROR("%s", failure);
    }
    return font;
}

// Hands the system font over to the bitmap font, which deletes it. One system font must therefore
// not be attached to two bitmap fonts or deleted separately.
void attachOsFont(CBitFont* const font, CWinFont* const osFont) {
    font->osFont = osFont;
    font->osFontMode = 1;
}

}  // namespace

// Each font is loaded before its metrics and glyphs are read or adjusted.
void initFonts() {
    gMediumFont = newBitFont("Medium font object not allocated!");
    gMediumFont->load("zdfont.fnt");
    gMediumFont->setSpaceWidth(10);
    gMediumFont->spacing = 1;
    gMediumFont->shadowDx = 2;
    gMediumFont->shadowDy = 2;
    gMediumFont->lineHeight = gMediumFont->maxHeight;

    gTitleFont = newBitFont("Title font object not allocated!");
    gTitleFont->load("ZDBIGFont.fnt");
    gTitleFont->shadowDx = 2;
    gTitleFont->shadowDy = 2;
    gTitleFont->setSpaceWidth(10);
    gTitleFont->lineHeight = gTitleFont->maxHeight;
    // Character 127 of the title font shows the glyph of 240; the copy has to follow the load.
    gTitleFont->glyphs[127] = gTitleFont->glyphs[240];

    gTextFont = gMediumFont;

    gDebugFont = newBitFont("Debug font object not allocated!");
    gDebugFont->load("fnte_pfd.fnt");
    gEdFont = gDebugFont;

    // Otherwise the three system font pointers stay null. The title font gets no system font in
    // either case.
    if (gMessagesDoubleByte != 0) {
        gMediumOSFont = newWinFont(14, 2, 2, "initFonts - Can't allocate gMediumOSFont");
        attachOsFont(gMediumFont, gMediumOSFont);
        // Left unattached, so killFonts has to delete it directly.
        gTinyOSFont = newWinFont(12, 0, 0, "initFonts - Can't allocate gTinyOSFont");
        gDebugOSFont = newWinFont(10, 0, 0, "initFonts - Can't allocate gDebugOSFont");
        attachOsFont(gDebugFont, gDebugOSFont);
    }
}

void killFonts() {
    // The medium and debug fonts delete the system fonts attached to them.
    delete gMediumFont;
    delete gTitleFont;
    delete gDebugFont;
    gMediumFont = nullptr;
    gTitleFont = nullptr;
    // Cleared without a delete, since it is just another name for the medium font.
    gTextFont = nullptr;
    gDebugFont = nullptr;
    gEdFont = nullptr;
    // The tiny system font belongs to no bitmap font (null unless the texts are double-byte).
    delete gTinyOSFont;
    gTinyOSFont = nullptr;
    // Already deleted along with the medium font; clearing all the pointers also makes a second
    // killFonts harmless.
    gMediumOSFont = nullptr;
    gDebugOSFont = nullptr;
}
