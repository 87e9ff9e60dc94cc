#pragma once
#include "tools/gamedata/gameData.h"

#include <string>

// Writes the game's own data into a game folder: every row of the table through its maker, the
// sample tables and the archives, keeping any file that the writer did not make itself.
struct SGameDataReport {
    int32_t written = 0;    // files made or changed
    int32_t unchanged = 0;  // already as they would be written
    std::vector<std::string> kept;  // files of someone else's left in place
};

// False with the reason in error; the report says what was done.
bool writeGameData(const std::string& gameFolder, const SGenOptions& options, SGameDataReport& report,
                   std::string& error);
