// Picking a mission by name and starting it.
#include "core/game/dfont.h"
#include "core/game/game.h"
#include "core/game/menu.h"
#include "core/game/saveGames.h"
#include "shape/CEditorTools.h"
#include "support/fatal.h"
#include "support/newmsg.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

namespace {

// The longest mission name the mission layer takes, without ".msn" and the terminator.
constexpr int32_t kLongestMissionStem = kMissionFileSize - 5;

// The length test is needed because callers pass the stem length while name runs on into its
// extension; it keeps a prefix from matching characters beyond the stem.
bool hasPrefixNoCase(const char* const name, const size_t length, const char* const prefix) {
    const size_t prefixLength = std::strlen(prefix);
    return length >= prefixLength && ::strncasecmp(name, prefix, prefixLength) == 0;
}

}  // namespace

// Gives 1, 2 or 3 for stems starting "la_", "ar_" or "de_" in either case, and 0 for null,
// training or other names. A folder path is accepted, with either slash.
int32_t getMissionAct(const char* const missionFile) {
    if (missionFile == nullptr) {
        return 0;
    }
    const char* name = missionFile;
    for (const char* p = missionFile; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\') {
            name = p + 1;
        }
    }
    const char* const dot = std::strrchr(name, '.');
    const size_t length = dot != nullptr ? static_cast<size_t>(dot - name) : std::strlen(name);
    static constexpr char kTraining[] = "la_training";
    // Must come before the "la_" test, which training would also pass. The exact length means
    // "la_training.msn" gives 0 but "la_training2.msn" gives 1.
    if (length == sizeof kTraining - 1 && hasPrefixNoCase(name, length, kTraining)) {
        return 0;
    }
    if (hasPrefixNoCase(name, length, "la_")) {
        return 1;
    }
    if (hasPrefixNoCase(name, length, "ar_")) {
        return 2;
    }
    if (hasPrefixNoCase(name, length, "de_")) {
        return 3;
    }
    return 0;
}

void pickAndStartMission() {
    setMenuPage(0);
    CBitFont* const toolkitFont = gEdFont;
    if (gTextFont != nullptr) {
        // The file dialog and the error box both run with the text font; the toolkit's own font
        // goes back before either way out.
        gEdFont = gTextFont;
    }
    char picked[kEdPathSize] = {};
    const int32_t chosen = gEditorTools->chooseFile(translateMessage("Select mission to play"), "world", "*.msn",
                                                    picked, sizeof picked, 0);
    // The mission layer takes only a bare file name of "world" that fits its name fields.
    const bool playable = chosen != 0 && isPlainMissionFile(picked);
    if (chosen != 0 && !playable) {
        char text[kEdFormatSize];
        std::snprintf(text, sizeof text,
                      translateFormat("%s can't be played: only mission files of the folder \"world\" named with at "
                                      "most %d letters, digits, '_' or '-' can be started."),
                      picked, kLongestMissionStem);
        debugPrintf("GAME: %s\n", text);
        // Passed through "%s" so that a percent sign in the chosen name is not read as a format.
        gEditorTools->error("%s", text);
    }
    gEdFont = toolkitFont;
    if (!playable) {
        return;
    }
    // startMission gets the global copy, since picked ends with this function.
    copyMenuText(newGameMission, sizeof newGameMission, picked);
    lastSaveName[0] = '\0';
    gGame->startMission(newGameMission);
}
