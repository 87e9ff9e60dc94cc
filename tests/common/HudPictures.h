#pragma once
#include "tools/hud/hudart.h"

// The heads-up display's placeholder pictures (tools/hud) for tests.
// Written by the image writer into "art" below the current folder, with "BBWHITE.RAW".
void writeHudPictures();
// Put straight into the texture cache.
void addHudTextures();
