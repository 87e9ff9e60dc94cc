#pragma once

// The font set.
void initFonts();
void killFonts();
