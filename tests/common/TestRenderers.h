#pragma once
#include "wincore/rendererApi.h"

#include <string>
#include <vector>

// Back ends for tests, answering under a name of the renderer table ("vyxdx8tl.dll", "vyxgl.dll")
// as if the program had loaded them from its folder.

// The display-less back end (vyxnull), without the named exports.
void registerNullRenderer(const char* tableName, const std::vector<std::string>& missingExports = {});
// A back end the build put into the game folder, e.g. "libvyxgl.so"; false when it does not load.
bool registerGameFolderRenderer(const char* tableName, const char* fileName);
// Neither table name answers any more.
void unregisterTestRenderers();

// The null back end, freshly reset, bound under the default name with useDirect3D set; the
// binding's result.
int bindNullRenderer(const std::vector<std::string>& missingExports = {});
// The main window in window mode, made once per program, with the display mode of the size at 32
// bits set for the back end bound next; false when the window cannot be made.
bool openMainWindowAt(int32_t width, int32_t height);
// The OpenGL back end of the game folder, registered as "vyxgl.dll" and bound to the main window
// with useDirect3D set; false when it does not load or bind.
bool bindOpenGLRenderer();
// The same, then the display mode of the size at 32 bits applied and the window's messages
// pumped; false when any step fails (hardware not active after the mode).
bool bindOpenGLRendererAt(int32_t width, int32_t height);
// Unbinds, forgets the registrations and puts the binding's settings back to their defaults.
void resetRendererBinding();

// A 4 x 2 texture entry with one level below the top, over the caller's buffers.
STextureEntry smallTextureEntry(int32_t type, uint32_t flags, std::vector<uint8_t>& pixels,
                                std::vector<uint8_t>& palette, std::vector<uint8_t>& opacity);
