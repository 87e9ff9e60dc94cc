// vyxlevel: writes a generated grid level.
//   vyxlevel <out.bst> [rooms] [--split] [--big N] [--bsp-text out.txt]
#include "tools/level/levelwriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vyxlevel <out.bst> [rooms] [--split] [--big N] [--bsp-text file]\n");
        return 2;
    }
    levelwriter::SGridOptions options;
    std::string bspTextFile;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--split") == 0) {
            options.splitFirstRoom = true;
        } else if (std::strcmp(argv[i], "--big") == 0 && i + 1 < argc) {
            options.bigPartTriangles = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--bsp-text") == 0 && i + 1 < argc) {
            bspTextFile = argv[++i];
        } else {
            options.rooms = std::atoi(argv[i]);
        }
    }
    if (options.rooms < 1 || options.rooms > 300) {
        std::fprintf(stderr, "vyxlevel: rooms must be 1 to 300\n");
        return 2;
    }
    const levelwriter::SLevelDesc level = levelwriter::generateGridLevel(options);
    if (!modelwriter::writeFile(argv[1], levelwriter::levelBinary(level))) {
        std::fprintf(stderr, "vyxlevel: cannot write %s\n", argv[1]);
        return 1;
    }
    if (!bspTextFile.empty() && !modelwriter::writeFile(bspTextFile, levelwriter::bspText(level, 7))) {
        std::fprintf(stderr, "vyxlevel: cannot write %s\n", bspTextFile.c_str());
        return 1;
    }
    return 0;
}
