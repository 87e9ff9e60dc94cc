#pragma once
#include <cstdint>

class CInStream;

// The texture cache.
void initTextureCache(int32_t entryCount);
void killTextureCache();
// Releases every cached texture and its card copy.
void resetTextureCache();
// Uploads every cached texture to the card again after a display-mode change.
void reloadTexturesToCard();
// The current multi-texture blend mode, handed to the back end.
extern int32_t multiTextureBlendMode;
// Remembers the mode, then hands it to the back end when it has the export.
void setMultiTextureBlend(int32_t mode);
// Package chunk handler for textures.
int packageHandler_tex(uint32_t tag, const char* name, CInStream* stream);
