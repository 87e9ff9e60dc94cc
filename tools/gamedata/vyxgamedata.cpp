// vyxgamedata: writes the game's own pictures, sounds, music, texts and archives into a game folder.
//   vyxgamedata GAMEFOLDER [--small] [--no-encoder] [--list]
// A file there that the generator did not make is kept.
#include "tools/gamedata/gameDataWriter.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int usage() {
    std::fprintf(stderr, "usage: vyxgamedata GAMEFOLDER [--small] [--no-encoder] [--list]\n");
    return 2;
}

void listTable() {
    for (const SFixedName& row : fixedNames()) {
        std::string where = row.archive.empty() ? (row.folder.empty() ? "." : row.folder) : row.archive;
        std::printf("%-40s %-12s %s\n", row.name.c_str(), where.c_str(), row.loader.c_str());
    }
}

}  // namespace

int main(const int argc, char** const argv) {
    std::string folder;
    SGenOptions options;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--small") == 0) {
            options.small = true;
        } else if (std::strcmp(argv[i], "--no-encoder") == 0) {
            options.encoder = false;
        } else if (std::strcmp(argv[i], "--list") == 0) {
            list = true;
        } else if (argv[i][0] == '-' || !folder.empty()) {
            return usage();
        } else {
            folder = argv[i];
        }
    }
    if (list) {
        listTable();
        return 0;
    }
    if (folder.empty()) {
        return usage();
    }
#ifndef VYX_HAVE_MP3LAME
    options.encoder = false;
#endif
    if (!options.encoder) {
        std::printf("vyxgamedata: no MPEG audio encoder: music is written as WAV\n");
    }
    SGameDataReport report;
    std::string error;
    const bool ok = writeGameData(folder, options, report, error);
    for (const std::string& kept : report.kept) {
        std::printf("vyxgamedata: keeping %s (not made by this generator)\n", kept.c_str());
    }
    if (!ok) {
        std::fprintf(stderr, "vyxgamedata: %s\n", error.c_str());
        return 1;
    }
    std::printf("vyxgamedata: %d files written, %d unchanged, %d kept", report.written, report.unchanged,
                static_cast<int>(report.kept.size()));
    if (report.removed > 0) {
        std::printf(", %d removed", report.removed);
    }
    std::printf("\n");
    return 0;
}
