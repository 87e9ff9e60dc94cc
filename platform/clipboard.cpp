// The clipboard.
#include "platform/clipboard.h"

#include "platform/events.h"
#include "platform/video.h"

#include <SDL.h>

#include <atomic>

namespace plat::clipboard {

namespace {

// Moves plain text between SDL's clipboard and the program, converting UTF-8 to Windows-1252 on
// reading and back on writing; both directions first ask reachable(), which needs SDL video
// running.
std::atomic<bool> gCutOff{false};

bool reachable() {
    return !gCutOff.load() && SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

}  // namespace

bool getText(std::string& text) {
    if (!reachable() || SDL_HasClipboardText() != SDL_TRUE) {
        return false;
    }
    char* const utf8 = SDL_GetClipboardText();
    if (utf8 == nullptr) {
        return false;
    }
    text = events::toWindows1252(utf8);
    // SDL allocated this text, so it goes back through SDL_free once converted.
    SDL_free(utf8);
    return true;
}

bool setText(const char* const text) {
    if (!reachable()) {
        return false;
    }
    return SDL_SetClipboardText(events::fromWindows1252(text).c_str()) == 0;
}

void setCutOff(const bool cutOff) {
    gCutOff.store(cutOff);
}

}  // namespace plat::clipboard
