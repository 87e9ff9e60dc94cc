// scriptc SOURCE OUTPUT: compiles a script source file into a ".scb" file.
#include "tools/script/scriptwriter.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

// Reads the whole source into memory, compiles it and writes the bytes to the output path. Wrong
// usage returns 2, a file error 1.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: scriptc SOURCE OUTPUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "scriptc: cannot read %s\n", argv[1]);
        return 1;
    }
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string bytes = scriptwriter::compile(source);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the check below also catches late write errors.
    out.close();
    if (!out) {
        std::fprintf(stderr, "scriptc: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
