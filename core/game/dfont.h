#pragma once
// The editor toolkit's font gEdFont, which the font set points at the debug font.
#include "shape/CEditorTools.h"

class CBitFont;
class CWinFont;

// The game's font set: the bitmap fonts, and the system fonts that draw double-byte text.
extern CBitFont* gMediumFont;
extern CBitFont* gTitleFont;
// The font of running text; the medium font.
extern CBitFont* gTextFont;
extern CBitFont* gDebugFont;
extern CWinFont* gMediumOSFont;
extern CWinFont* gTinyOSFont;
extern CWinFont* gDebugOSFont;

// Loads the bitmap fonts and, for double-byte text, makes the system fonts.
void initFonts();
// Destroys them; each system font is deleted once.
void killFonts();
