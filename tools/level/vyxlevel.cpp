// vyxlevel: writes a generated grid level.
//   vyxlevel <out.bst> [rooms] [--split] [--big N] [--bsp-text out.txt] [--path N]
//            [--path-text out.txt version] [--path-section out.bin] [--light-texts folder]
// --path puts an N x N lattice of path cells into each room (in k-d order); the path graph can
// also be written alone, as text or as the binary section. --light-texts writes the first room's
// light in its text form for every version family into the folder ("light<version>.txt", and
// "light<version>n.txt" without a room list).
#include "tools/level/levelwriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vyxlevel <out.bst> [rooms] [--split] [--big N] [--bsp-text file] [--path N] "
                             "[--path-text file version] [--path-section file] [--light-texts folder]\n");
        return 2;
    }
    levelwriter::SGridOptions options;
    std::string bspTextFile;
    int32_t cellsPerSide = 0;
    std::string pathTextFile;
    int32_t pathTextVersion = 18;
    std::string pathSectionFile;
    std::string lightTextFolder;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--split") == 0) {
            options.splitFirstRoom = true;
        } else if (std::strcmp(argv[i], "--big") == 0 && i + 1 < argc) {
            options.bigPartTriangles = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--bsp-text") == 0 && i + 1 < argc) {
            bspTextFile = argv[++i];
        } else if (std::strcmp(argv[i], "--path") == 0 && i + 1 < argc) {
            cellsPerSide = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--path-text") == 0 && i + 2 < argc) {
            pathTextFile = argv[++i];
            pathTextVersion = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--path-section") == 0 && i + 1 < argc) {
            pathSectionFile = argv[++i];
        } else if (std::strcmp(argv[i], "--light-texts") == 0 && i + 1 < argc) {
            lightTextFolder = argv[++i];
        } else {
            options.rooms = std::atoi(argv[i]);
        }
    }
    if (options.rooms < 1 || options.rooms > 300) {
        std::fprintf(stderr, "vyxlevel: rooms must be 1 to 300\n");
        return 2;
    }
    levelwriter::SLevelDesc level;
    if (cellsPerSide > 0) {
        levelwriter::SPathLevelOptions pathOptions;
        pathOptions.grid = options;
        pathOptions.cellsPerSide = cellsPerSide;
        for (int32_t r = 0; r < options.rooms; r += 3) {
            pathOptions.wallRooms.push_back(r);
        }
        level = levelwriter::generatePathLevel(pathOptions);
        if (level.cells.size() > 2000) {
            std::fprintf(stderr, "vyxlevel: more than 2000 path cells\n");
            return 2;
        }
    } else {
        level = levelwriter::generateGridLevel(options);
    }
    if (!modelwriter::writeFile(argv[1], levelwriter::levelBinary(level))) {
        std::fprintf(stderr, "vyxlevel: cannot write %s\n", argv[1]);
        return 1;
    }
    if (!bspTextFile.empty() && !modelwriter::writeFile(bspTextFile, levelwriter::bspText(level, 7))) {
        std::fprintf(stderr, "vyxlevel: cannot write %s\n", bspTextFile.c_str());
        return 1;
    }
    if (!pathTextFile.empty() &&
        !modelwriter::writeFile(pathTextFile, levelwriter::pathGraphText(level.cells, pathTextVersion))) {
        std::fprintf(stderr, "vyxlevel: cannot write %s\n", pathTextFile.c_str());
        return 1;
    }
    if (!pathSectionFile.empty() &&
        !modelwriter::writeFile(pathSectionFile, levelwriter::pathGraphBinary(level.cells))) {
        std::fprintf(stderr, "vyxlevel: cannot write %s\n", pathSectionFile.c_str());
        return 1;
    }
    if (!lightTextFolder.empty() && !level.lights.empty()) {
        levelwriter::SLightDesc light = level.lights[0];
        light.colour = 0x00C08040u;
        light.intensity = 0.5f;
        // One version of each family the reader tells apart.
        for (const int32_t version : {1, 3, 4, 6, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}) {
            for (const bool noRoomList : {false, true}) {
                if (noRoomList && (version < 12 || version > 19)) {
                    continue;
                }
                const std::string file = lightTextFolder + "/light" + std::to_string(version) + (noRoomList ? "n" : "") + ".txt";
                if (!modelwriter::writeFile(file, levelwriter::lightText(light, version, noRoomList))) {
                    std::fprintf(stderr, "vyxlevel: cannot write %s\n", file.c_str());
                    return 1;
                }
            }
        }
    }
    return 0;
}
