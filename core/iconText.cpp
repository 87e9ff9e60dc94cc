/*
 * Provides the icon text interface with an empty result: layout reports zero runs, heights are
 * zero and drawing does nothing.
 */
#include "core/iconText.h"

// Stand-ins until the layout is built: no runs, nothing drawn.

SIconTextRun gIconTextRuns[kIconTextStaticRuns];

SIconTextLayout::SIconTextLayout() : font(nullptr), shadowColour(0), colour(0xFFFFFFFFu) {
}

int32_t SIconTextLayout::layout(const char*, int32_t, SIconTextRun*, int32_t, char* error, const size_t errorSize) {
    // The message is emptied so that a caller who prints it finds no stale text; a null or
    // zero-sized buffer is left alone.
    if (error != nullptr && errorSize > 0) {
        error[0] = '\0';
    }
    return 0;
}

void SIconTextRun::draw() {
}

void alignIconTextRuns(const SIconTextLayout&, SIconTextRun*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                       int32_t) {
}

int32_t iconTextHeight(const SIconTextRun*, int32_t) {
    return 0;
}

void drawIconText(int32_t, int32_t, CBitFont*, const char*) {
}

void cacheControllerIcons() {
}
