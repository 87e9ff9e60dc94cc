#pragma once
#include "tools/gamedata/gameData.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Writes the game's own data into a game folder: every row of the table through its maker, the
// sample tables and the archives, keeping any file that the writer did not make itself.
struct SGameDataReport {
    int32_t written = 0;    // files made or changed
    int32_t unchanged = 0;  // already as they would be written
    int32_t removed = 0;    // own files no row makes any more
    std::vector<std::string> kept;  // files of someone else's left in place
    std::vector<std::string> files; // every path of the table in the folder: written, unchanged or kept
};

// The list of the files the writer made, kept in the game folder: path, size and CRC-32 of each.
constexpr const char* kGameDataManifest = ".vyxgamedata";

// False with the reason in error; the report says what was done.
bool writeGameData(const std::string& gameFolder, const SGenOptions& options, SGameDataReport& report,
                   std::string& error);

// The same over a given table and maker (rows of the derived family are made by the writer).
using FFixedNameMaker =
    std::function<std::vector<SGeneratedFile>(const SFixedName& row, const SGenOptions& options, std::string& error)>;
bool writeGameData(const std::string& gameFolder, const std::vector<SFixedName>& rows, const FFixedNameMaker& maker,
                   const SGenOptions& options, SGameDataReport& report, std::string& error);

// The rows of the table a mission's start needs, written small and without the music encoder, as
// tests and benchmarks start the mission; false with the reason in error.
bool writeStartRows(const std::string& gameFolder, const std::function<bool(const SFixedName& row)>& needs,
                    std::string& error);
