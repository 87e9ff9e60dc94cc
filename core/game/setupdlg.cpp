// The set-up options: renderer, resolution and the other start-up choices.
#include "core/game/setupdlg.h"

#include "core/actors/mission.h"
#include "core/characters/character.h"
#include "core/game/frontEnd.h"
#include "core/game/game.h"
#include "core/game/menu.h"
#include "core/game/saveGames.h"
#include "core/game/sound.h"
#include "core/world/set.h"
#include "engine/CMini3D.h"
#include "engine/drawSettings.h"
#include "platform/ui.h"
#include "platform/video.h"
#include "shape/CEditorTools.h"
#include "shape/CPickList.h"
#include "support/fatal.h"
#include "support/newmsg.h"
#include "wincore/CWindow.h"
#include "wincore/rendererBinding.h"
#include "wincore/spans.h"
#include "wincore/winrun.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

namespace {

// On this system both libraries are the OpenGL back end; the names stay those the settings file
// holds.
const char* const kDisplayNames[kRendererEntries] = {"Software", "Direct3D 8.1 T&L", "OpenGL 1.2"};
// Indexed like kDisplayNames, so both tables must keep the same order. Entry 0 stands for no
// library.
const char* const kLibraryNames[kRendererEntries] = {"none", "vyxdx8tl.dll", "vyxgl.dll"};

// Each row constant is the position at which runSetupOptions adds that row to the pick list. pick
// answers with this position, so the constants and the order of the add calls must change
// together.
constexpr int32_t kRowResolution = 0;
constexpr int32_t kRowDepth = 1;
constexpr int32_t kRowRenderer = 2;
constexpr int32_t kRowCard = 3;
constexpr int32_t kRowTexture = 4;
constexpr int32_t kRowBump = 5;
constexpr int32_t kRowShadows = 6;
constexpr int32_t kRowReflections = 7;
constexpr int32_t kRowDefaults = 8;
constexpr int32_t kRowPlay = 9;

constexpr int32_t kMaxCards = 16;
// 16 cards of 64 bytes each make 1024 bytes for all the names.
constexpr int32_t kCardNameBytes = kMaxCards * 64;
constexpr int32_t kCardTableBytes = 64;

// play calls the front end through this pointer, so setFrontEndLoop can put another loop in its
// place.
FrontEndLoop gFrontEndLoop = frontEndLoop;

// The back end's cards, as buildRendererCardList fills them.
struct SCardList {
    int32_t count = 0;
    char names[kCardNameBytes] = {};
    const char* pointers[kMaxCards] = {};
    uint8_t table3[kCardTableBytes] = {};
    uint8_t table4[kCardTableBytes] = {};

    void build() {
        count = 0;
        if (buildRendererCardList(&count, names, sizeof(names), pointers, kMaxCards, table3, sizeof(table3), table4,
                                  sizeof(table4)) == 0) {
            count = 0;
        }
        // The count is held to 0 to 16 because name and the card row use it as the limit for
        // indexing pointers.
        count = count < 0 ? 0 : (count > kMaxCards ? kMaxCards : count);
    }
    const char* name(const int32_t card) const {
        // An index outside the list or an entry without a name gives an empty string, so the
        // result can always be printed.
        return card >= 0 && card < count && pointers[card] != nullptr ? pointers[card] : "";
    }
};

// A row from a translated format with one value; the translation is used only when its
// conversions match the English key's.
template <typename... Args>
void addRow(CPickList& list, const char* const key, Args... args) {
    char text[256];
    // The key is a constant of this file; translateFormat keeps only translations that match it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(text, sizeof(text), translateFormat(key), args...);
#pragma GCC diagnostic pop
    list.add(text);
}

const char* onOff(const int32_t flag) {
    return translateMessage(flag != 0 ? "On (Slower)" : "Off (Faster)");
}

// Unbinds and binds the back end again on card 0, then lists its cards.
void rebindRenderer(SCardList& cards) {
    unbindRenderer();
    currentBoard = 0;
    if (bindRenderer(nullptr) == 0) {
        // With no back end bound the list is emptied, which makes the card row show as not
        // detected.
        cards.count = 0;
        gGame->gameBPP = 32;
    } else {
        cards.build();
    }
}

// The settings file may hold any size: one below 480 rows, or one the frame cannot take, starts the
// cycle again. Full screen scales the frame to the desktop, so every size the frame holds is shown.
bool isUsableMode(const int32_t width, const int32_t height) {
    // 800x600 passes if the frame can take it; 800x400 fails on height alone.
    return height >= 480 && isOpenableFrameSize(width, height);
}

void play() {
    selectRendererCard(currentBoard);
    // Done before setDisplayMode so that the mode is set with windowed play already turned off.
    if (useDirect3D != 0) {
        windowModeFlag = 0;
    }
    setDisplayMode(gGame->gamePIXX, gGame->gamePIXY, gGame->gameBPP);
    CMini3D::setVideoMode();
    // Without a display nobody can answer the menus: the front end opens the title once and
    // leaves as if the window were closed.
    const bool headless = plat::ui::isNonInteractive();
    // The forced quit is meant for this one run only, so the earlier value is kept and put back
    // after the loop.
    const int32_t savedQuit = quitRequested;
    if (headless) {
        quitRequested = 1;
    }
    gFrontEndLoop();
    if (headless) {
        quitRequested = savedQuit;
    }
    CMini3D::restoreVideoMode();
}

}  // namespace

void setFrontEndLoop(const FrontEndLoop loop) {
    // Null brings back the standard loop, so the pointer is never null when play calls it.
    gFrontEndLoop = loop != nullptr ? loop : frontEndLoop;
}

const char* rendererDisplayName(const int32_t index) {
    return index >= 0 && index < kRendererEntries ? kDisplayNames[index] : "";
}

const char* rendererLibraryName(const int32_t index) {
    return index >= 0 && index < kRendererEntries ? kLibraryNames[index] : "";
}

int32_t rendererIndexOfPath(const char* const path) {
    // The search starts at 1, so 0 means "not found" and also covers a null path and the name
    // "none". Case is ignored: "VYXGL.DLL" gives 2.
    for (int32_t index = 1; index < kRendererEntries; ++index) {
        if (path != nullptr && ::strcasecmp(path, kLibraryNames[index]) == 0) {
            return index;
        }
    }
    return 0;
}

void nextSetupResolution(const int32_t height, int32_t* const width, int32_t* const newHeight) {
    // Only the height decides. 768 leads to 1152x864, while 1200 and any height not listed go back
    // to 640x480. The height is passed by value, so newHeight may point to the variable it came
    // from.
    switch (height) {
    case 480: *width = 800; *newHeight = 600; break;
    case 600: *width = 1024; *newHeight = 768; break;
    case 768: *width = 1152; *newHeight = 864; break;
    case 864: *width = 1280; *newHeight = 960; break;
    case 960: *width = 1600; *newHeight = 1200; break;
    default: *width = 640; *newHeight = 480; break;
    }
}

void runSetupOptions() {
    if (!isMessageListEnciphered()) {
        FATAL_ERROR("%s", translateMessage("This build not ready for distribution.  Encrypt the messages first."));
    }
    CGame& game = *gGame;
    SCardList cards;
    useDirect3D = 1;
    game.gameBPP = 32;
    unbindRenderer();
    currentBoard = 0;
    bindRenderer(nullptr);
    cards.build();
    // Play is preselected, so confirming the first list starts the game with the current settings.
    int32_t selected = kRowPlay;

    // Each pass first brings the settings into a valid state, then builds the list afresh from
    // them and acts on one choice. Choices go straight into the game's globals, so nothing needs
    // to be copied back on leaving.
    for (;;) {
        if (useDirect3D == 0) {
            useDirect3D = 1;
        }
        int32_t renderer = rendererIndexOfPath(rendererDLLPath);
        // A path that matches neither library is replaced by the first one, so the row shows a
        // real renderer.
        if (renderer == 0) {
            std::snprintf(rendererDLLPath, sizeof(rendererDLLPath), "%s", kLibraryNames[1]);
            renderer = 1;
        }
        if (useDirect3D == 1) {
            cards.build();
        } else {
            cards.count = 0;
        }
        // A card the settings name that the back end does not list is the first one.
        if (currentBoard < 0 || currentBoard >= cards.count) {
            currentBoard = 0;
        }
        clearFrame();
        if (!isUsableMode(game.gamePIXX, game.gamePIXY)) {
            game.gamePIXX = 640;
            game.gamePIXY = 480;
        }
        const int32_t desktopBits = plat::video::desktop().bitsPerPixel;
        // A desktop depth of 16 or 32 replaces gameBPP on every pass. The depth row's 32 therefore
        // lasts only when the desktop reports some other depth.
        if (desktopBits == 32 || desktopBits == 16) {
            game.gameBPP = desktopBits;
        }

        CPickList list;
        addRow(list, "Resolution\t%dx%d", game.gamePIXX, game.gamePIXY);
        addRow(list, "Color Depth\t%d", game.gameBPP);
        addRow(list, "Renderer\t%s", translateMessage(kDisplayNames[renderer]));
        if (renderer == 0) {
            list.add(translateMessage("3D Card\t(Software)"));
            list.enableItem(kRowCard, 0);
        } else if (cards.count == 0) {
            list.add(translateMessage("3D Card\tDirectX 8.1 Not Detected"));
            // The row is disabled rather than left out, because removing it would shift every row
            // below it away from its constant.
            list.enableItem(kRowCard, 0);
        } else {
            addRow(list, "3D Card\t%s", cards.name(currentBoard));
        }
        addRow(list, "Texture detail\t%s", translateMessage(textureDetail != 0 ? "High (Slower)" : "Normal (Faster)"));
        addRow(list, "Bump mapping\t%s", onOff(bumpMapFlag));
        addRow(list, "Dynamic shadows\t%s", onOff(gameRenderShadows));
        list.add(translateMessage(reflectionFlag == 1   ? "Water reflections\tSimple (Slower)"
                                  : reflectionFlag == 2 ? "Water reflections\tComplex (Slowest)"
                                                        : "Water reflections\tOff (Fastest)"));
        list.add(translateMessage("Restore defaults"));
        list.add(translateMessage("Play"));

        const int32_t chosen = list.pick(translateMessage("Veltmoor(TM) Setup Options"), selected, 0);
        // A negative answer leaves without starting the game; changes made up to then remain.
        if (chosen < 0) {
            return;
        }
        // The next list opens on the row just used, so it can be chosen again to step further.
        selected = chosen;
        switch (chosen) {
        case kRowResolution:
            nextSetupResolution(game.gamePIXY, &game.gamePIXX, &game.gamePIXY);
            break;
        case kRowDepth:
            game.gameBPP = 32;
            break;
        case kRowRenderer:
            renderer = (renderer + 1) % kRendererEntries;
            useDirect3D = 1;
            // Entry 0 is replaced by entry 1, so the row switches between the two libraries: from
            // 1 to 2, then from 2 through 0 back to 1.
            std::snprintf(rendererDLLPath, sizeof(rendererDLLPath), "%s", kLibraryNames[renderer == 0 ? 1 : renderer]);
            rebindRenderer(cards);
            break;
        case kRowCard:
            // Steps to the next card and returns to 0 after the last one; an empty list also gives
            // 0.
            currentBoard = cards.count == 0 || currentBoard + 1 >= cards.count ? 0 : currentBoard + 1;
            break;
        case kRowTexture:
            textureDetail = textureDetail != 0 ? 0 : 1;
            break;
        case kRowBump:
            bumpMapFlag = bumpMapFlag != 0 ? 0 : 1;
            break;
        case kRowShadows:
            gameRenderShadows = gameRenderShadows != 0 ? 0 : 1;
            break;
        case kRowReflections:
            // Off goes to 2 and anything else to off, so this row does not select the simple
            // setting, 1, though the list can show it.
            reflectionFlag = reflectionFlag == 0 ? 2 : 0;
            break;
        case kRowDefaults:
            game.gamePIXX = 640;
            game.gamePIXY = 480;
            game.gameBPP = 32;
            std::snprintf(rendererDLLPath, sizeof(rendererDLLPath), "%s", kLibraryNames[1]);
            useDirect3D = 1;
            useAGPFlag = 2;
            // Comes after the library path is reset and also returns to card 0.
            rebindRenderer(cards);
            textureDetail = 0;
            gameRenderShadows = 0;
            reflectionFlag = 0;
            bumpMapFlag = 0;
            break;
        default:
            break;
        }
        if (chosen == kRowPlay) {
            // The list is released before the game runs.
            list.clear();
            play();
            return;
        }
        // With the second library selected, shadows and bump mapping go back to off after every
        // choice that stays in the list, so their rows keep showing off.
        if (rendererIndexOfPath(rendererDLLPath) == 2) {
            gameRenderShadows = 0;
            bumpMapFlag = 0;
        }
    }
}
