// The reverb test screen.
#include "core/game/soundTest.h"

#include "core/game/dfont.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "sound/SfxOptions.h"
#include "sound/sndmain.h"
#include "wincore/winstick.h"

#include <algorithm>
#include <cstdio>

namespace {

// The cache control's letter: normal, fixed (static) or streamed.
char cacheKindLetter(const int32_t cacheControl) {
    switch (cacheControl) {
    case 0:
        return 'N';
    case 1:
        return 'F';
    case 2:
        return 'S';
    default:
        return '?';
    }
}

// What buttons 1 to 7 play, ten units along the listener's forward axis.
constexpr const char* kTestSoundNames[CSoundTestScreen::kTestSounds] = {
    "grease-end.wav", "45.wav", "mp34-end.wav", "sg44-end.wav", "shotgun-x3.wav", "rocket?.wav", "explode?.wav",
};

}  // namespace

void CSound::drawDebugList() {
    CBitFont* const font = gMediumFont;
    if (font == nullptr) {
        return;
    }
    const int32_t top = gGame->getSafeAreaMargin();
    int32_t x = gGame->getLeftMargin();
    int32_t y = top;
    for (uint32_t handle = firstActiveSfx(); handle != 0; handle = nextActiveSfx(handle)) {
        SampleInfo info;
        float position = 0.0f;
        {
            // The name and the position of one sound are read together.
            CSoundLock held;
            // The sound may have ended since the walk reached its handle, in which case it is
            // skipped and takes up no line.
            if (getSfxSampleInfo(handle, &info) == 0) {
                continue;
            }
            position = getSfxPlaybackPos(handle, SFX_POS_FRACTION);
        }
        char line[96];
        // A name too long for the 96 bytes is cut off, not written past the end.
        std::snprintf(line, sizeof line, "%c %.2f %s", cacheKindLetter(info.cacheControl),
                      static_cast<double>(position), info.name);
        font->printLeft(x, y, 255, 0, line);
        y += font->lineHeight;
        // The bottom margin equals the top one. A full column continues half a screen to the
        // right, starting again at the top.
        if (y > screenHeight - top) {
            y = top;
            x += screenWidth / 2;
        }
    }
}

void CSound::soundTest() {
    // Left only by ending the program, so the screen and its font are never freed.
    CSoundTestScreen* const screen = new CSoundTestScreen();
    // Must come before the first frame, which needs the loaded font, the row height and the
    // started sound output.
    screen->begin();
    for (;;) {
        screen->frame();
    }
}

int32_t moveSoundTestSelection(int32_t selection, const int32_t dx, const int32_t dy) {
    const int32_t last = CSoundTestScreen::kRows - 1;
    // The vertical move is made first, and the horizontal one works on its result. With 27 rows,
    // up from 0 gives 26 and down from 26 gives 0; left from 7 gives 0, not -3, and right from 20
    // gives 26, not 30.
    if (dy < 0) {
        selection = selection <= 0 ? last : selection - 1;
    } else if (dy > 0) {
        selection = selection >= last ? 0 : selection + 1;
    }
    if (dx < 0) {
        selection = std::max(selection - CSoundTestScreen::kRowsPerColumn, 0);
    } else if (dx > 0) {
        selection = std::min(selection + CSoundTestScreen::kRowsPerColumn, last);
    }
    return selection;
}

void CSoundTestScreen::begin() {
    font.load("fnte_pfd.fnt");
    font.setSpaceWidth(13);
    font.setCharOffsets(3, 32, 126);
    font.shadowDx = 2;
    font.shadowDy = 1;
    // Measured once the font is loaded; drawRows uses it as the distance between rows.
    rowHeight = font.getCharHeight('j');
    startSoundOutput();
    // The listener stays at the origin facing along z, which puts the test sounds, played at z =
    // 10, straight ahead.
    setSfxListenerPos(0.0f, 0.0f, 0.0f);
    setSfxListenerOrient(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    CMini3D::setViewport(0.0f, 0.0f, static_cast<float>(screenWidth), static_cast<float>(screenHeight));
    selection = 0;
    // No row has index -1, so the first frame applies row 0 without any input.
    applied = -1;
}

void CSoundTestScreen::frame() {
    CMini3D::beginScene();
    CMini3D::clear(kClearColour | kClearDepth);
    // Drawing comes before input, so a d-pad move shows on the next frame. Its reverb is applied
    // in this frame, ahead of the buttons, so a sound started now already plays in the new
    // environment.
    drawRows();
    CBitFont::flushAll();
    CMini3D::endScene();
    CMini3D::present();
    takeDpadEvents();
    applySelection();
    takeButtonEvents();
}

void CSoundTestScreen::drawRows() {
    for (int32_t i = 0; i < kRows; ++i) {
        // The rows fill columns of 10, 10 and 7. Row 13 is in column 1 at place 3, so x is 250 and
        // y is 50 plus three row heights.
        const int32_t x = 50 + 200 * (i / kRowsPerColumn);
        const int32_t y = 50 + rowHeight * (i % kRowsPerColumn);
        font.printLeft(x, y, i == selection ? kSelectedColour : kRowColour, kFontNoShadow,
                       getReverbEnvironmentName(i));
    }
}

void CSoundTestScreen::takeDpadEvents() {
    SControllerState& pad = gControllers[0];
    selection = moveSoundTestSelection(selection, pad.dpadXChange, pad.dpadYChange);
    // Cleared once read, so that one event moves the selection by one step and not again on every
    // frame.
    pad.dpadXChange = 0;
    pad.dpadYChange = 0;
}

void CSoundTestScreen::applySelection() {
    // Without this test the environment would be set again on every frame.
    if (selection == applied) {
        return;
    }
    setReverbEnvironment(selection, 1.0f, 0);
    applied = selection;
}

void CSoundTestScreen::takeButtonEvents() {
    SControllerState& pad = gControllers[0];
    for (int32_t button = 0; button < kTestSounds; ++button) {
        // The button's index is also the index of its sound, so the name table must keep the order
        // of the buttons.
        if (pad.buttonChanges[button] == 0) {
            continue;
        }
        pad.buttonChanges[button] = 0;
        gSound.playString(nullptr, kTestSoundNames[button], 0.0f, 0.0f, 10.0f, nullptr, 0);
    }
}
