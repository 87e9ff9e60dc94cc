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
// Package chunk handler for textures.
int packageHandler_tex(uint32_t tag, const char* name, CInStream* stream);
