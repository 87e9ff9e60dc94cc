#include "tools/gamedata/gameDataWriter.h"

#include <cstdio>

int main(const int argc, char** const argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vyxgamedata GAMEFOLDER\n");
        return 2;
    }
    SGameDataReport report;
    std::string error;
    if (!writeGameData(argv[1], SGenOptions{}, report, error)) {
        std::fprintf(stderr, "vyxgamedata: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
