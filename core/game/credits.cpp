// The rolling credits and the save offer after them.
#include "core/game/credits.h"

#include "core/game/dfont.h"
#include "core/game/filmEffects.h"
#include "core/game/game.h"
#include "core/game/menu.h"
#include "core/game/sound.h"
#include "engine/2d.h"
#include "engine/CBitFont.h"
#include "engine/CMini3D.h"
#include "sound/sndmain.h"
#include "support/CInStreamFile.h"
#include "support/fatal.h"
#include "wincore/CKeySource.h"
#include "wincore/inputidle.h"
#include "wincore/keyboard.h"
#include "wincore/winrun.h"

#include <new>

namespace {

// Row of the first line at the start. At 32 pixels per second it takes 15 seconds to reach row 0.
constexpr float kCreditsStartRow = 480.0f;
constexpr float kCreditsScrollSpeed = 32.0f;  // pixels per second
constexpr int32_t kCreditsFrameLimit = 1024;

bool creditsEndKeyDown() {
    return gKeySource->isKeyDown(kKeyEnter) != 0 || gKeySource->isKeyDown(kKeyMouseMiddle) != 0 ||
           gKeySource->isKeyDown(kKeyEscape) != 0;
}

}  // namespace

// Appends to the vector, so lines already in it count towards the limit. The count is tested
// before the read, so no line beyond the limit is taken from the stream.
void readCreditsLines(CInStream& in, std::vector<std::string>& lines) {
    char buffer[kCreditsLineBuffer];
    while (static_cast<int32_t>(lines.size()) < kCreditsMaxLines && in.readLine(buffer, sizeof buffer) != kStreamEnd) {
        try {
            lines.emplace_back(buffer);
        } catch (const std::bad_alloc&) {
            FATAL_ERROR("CGame::rollCredits - Out of memory");
        }
    }
}

// The returned text points into the caller's line, which must outlive it. "/bTEAM" gives "TEAM" in
// the heading colour, "/xTEAM" gives "TEAM" in the text colour.
SCreditsRow creditsRowStyle(const char* const line) {
    if (line[0] != '/') {
        return {line, kCreditsTextColour};
    }
    // The style character may be missing: then there is nothing after it to show.
    if (line[1] == '\0') {
        // Points at the terminator, an empty string; line + 2 would lie past the end of the text.
        return {line + 1, kCreditsTextColour};
    }
    return {line + 2, line[1] == 'b' ? kCreditsHeadingColour : kCreditsTextColour};
}

// Loads the text, then runs its own frame loop until the last line has left the top, an end key is
// down or a quit is requested. If the file cannot be opened it returns before the music or the
// menu input mode is touched.
void CGame::rollCredits() {
    float scroll = kCreditsStartRow;
    flushKeyboard();

    CInStreamFile in;
    if (in.open("data", "credits.txt", 0) == 0) {
        in.close();
        return;
    }
    std::vector<std::string> lines;
    readCreditsLines(in, lines);
    in.close();

    gSound.playMenuMusic("music_butcheress-boss.wav");
    flushKeyboard();
    // Without a title font the step is 0: nothing is printed, and the roll ends as soon as the
    // scroll itself has passed the top.
    const int32_t lineStep = gTitleFont != nullptr ? gTitleFont->getCharHeight('X') : 0;
    setMenuInputMode(1);
    resetFrameTiming();

    for (;;) {
        CMini3D::beginScene();
        CMini3D::clear(kClearColour);
        CMini3D::setViewport(0.0f, 0.0f, static_cast<float>(screenWidth), static_cast<float>(screenHeight));
        CMini3D::setCameraPosition(CVector{0.0f, 0.0f, 0.0f});
        CMini3D::setCameraAngles(CVector{0.0f, 0.0f, 0.0f});
        CMini3D::setProjectionScale(1.0f);

        int32_t row = static_cast<int32_t>(scroll);
        for (const std::string& line : lines) {
            // One line of margin above and below keeps partly visible lines drawn. The row still
            // advances for skipped lines, so the spacing holds.
            if (gTitleFont != nullptr && row >= -lineStep && row < screenHeight + lineStep) {
                const SCreditsRow shown = creditsRowStyle(line.c_str());
                gTitleFont->printCenteredBetween(0, screenWidth, row, shown.colour, 0, shown.text);
            }
            row += lineStep;
        }
        // Here row is the position just below the last line. With 10 lines of 20 pixels it is
        // scroll + 200, so the roll ends at a scroll of -201. The scene already begun is closed
        // before leaving.
        if (row < 0) {
            CBitFont::flushAll();
            CMini3D::endScene();
            break;
        }

        // The text goes out before the film effects, so specks, logo and scratches are drawn after
        // it.
        CBitFont::flushAll();
        selectMenuPicture(gMenuPictures.overlayTitle);
        drawFilmEffects(true);
        drawFilmScratches(gMenuPictures.overlayTitle);
        CMini3D::endScene();
        CMini3D::present();
        pollSound();

        // A closed window ends the roll as it ends every menu.
        if (creditsEndKeyDown() || quitRequested != 0) {
            break;
        }
        updateFilmEffects(frameStep);
        updateFrameTime(kCreditsFrameLimit);
        // Scrolls by elapsed time rather than by frame: a step of 1/32 second moves the text one
        // pixel.
        scroll -= frameStep * kCreditsScrollSpeed;
    }

    // Every way out of the loop comes through here, which undoes the input mode set before it.
    setMenuInputMode(0);
    stopSoundOutput();
    flushKeyboard();
}

void offerSaveGame() {
    // Written as a negated comparison so that a play time that is not a number is refused along
    // with zero and negative ones.
    if (gGame == nullptr || !(gGame->saveRecord.gameplayTime > 0.0f)) {
        return;
    }
    // Set before the page is called, so it already holds when the prompt is built.
    missionEndSave = 1;
    callMenu(kPageSavePrompt);
}
