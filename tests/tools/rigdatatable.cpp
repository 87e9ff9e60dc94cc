// Prints the shipped rigs' table of faults against their classes' rules: of the rigs the tools
// make, or of the files in the game folder given.
#include "tests/tools/RigDataTable.h"

#include <cstdio>
#include <string>
#include <vector>

int main(const int argc, char** const argv) {
    if (argc > 2) {
        std::fprintf(stderr, "usage: %s [game folder]\n", argv[0]);
        return 2;
    }
    std::vector<rigdata::SRigRow> rows;
    std::string error;
    if (!rigdata::shippedRows(argc == 2 ? argv[1] : "", rows, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::fputs(rigdata::tableText(rows).c_str(), stdout);
    return std::ferror(stdout) != 0 || std::fflush(stdout) != 0 ? 1 : 0;
}
