#pragma once
#include "tools/gamedata/gameData.h"

#include <map>
#include <string>
#include <vector>

class TestFolder;

// Rows of the game data made once and written into a test folder.
struct SMadeRows {
    std::map<std::string, std::vector<SGeneratedFile>> files;  // by row name
    std::map<std::string, std::string> errors;                 // by row name; empty when made
};

// Makes every row through its family's maker and writes its files into the folder.
SMadeRows makeRowsInto(const TestFolder& folder, const std::vector<SFixedName>& rows, const SGenOptions& options);
