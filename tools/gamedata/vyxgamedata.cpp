// vyxgamedata: writes the game's own pictures, sounds, music, texts and archives into a game folder.
//   vyxgamedata GAMEFOLDER [--small] [--no-encoder] [--list] [--depfile FILE TARGET]
// A file there that the generator did not make is kept. --depfile writes a make rule for TARGET
// on every file of the table in the folder and the list of own files, so that a build runs the
// generator again when one of them is deleted or changed.
#include "tools/gamedata/gameDataWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

int usage() {
    std::fprintf(stderr, "usage: vyxgamedata GAMEFOLDER [--small] [--no-encoder] [--list] [--depfile FILE TARGET]\n");
    return 2;
}

void listTable() {
    for (const SFixedName& row : fixedNames()) {
        std::string where = row.archive.empty() ? (row.folder.empty() ? "." : row.folder) : row.archive;
        std::printf("%-40s %-12s %s\n", row.name.c_str(), where.c_str(), row.loader.c_str());
    }
}

// A path as a make rule spells it.
std::string rulePath(const std::string& path) {
    std::string spelled;
    for (const char c : path) {
        if (c == ' ' || c == '#') {
            spelled += '\\';
        } else if (c == '$') {
            spelled += '$';
        }
        spelled += c;
    }
    return spelled;
}

bool writeDepfile(const std::string& depfile, const std::string& target, const std::string& folder,
                  const SGameDataReport& report, std::string& error) {
    std::string text = rulePath(target) + ":";
    std::error_code code;
    const std::string manifest = folder + "/" + kGameDataManifest;
    if (std::filesystem::is_regular_file(manifest, code)) {
        text += " \\\n  " + rulePath(manifest);
    }
    for (const std::string& file : report.files) {
        text += " \\\n  " + rulePath(folder + "/" + file);
    }
    text += "\n";
    std::FILE* const out = std::fopen(depfile.c_str(), "wb");
    if (out == nullptr) {
        error = "cannot write " + depfile + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
    int writeError = errno;
    if (std::fclose(out) != 0 && ok) {
        ok = false;
        writeError = errno;
    }
    if (!ok) {
        error = "cannot write " + depfile + ": " + std::strerror(writeError != 0 ? writeError : EIO);
    }
    return ok;
}

}  // namespace

int main(const int argc, char** const argv) {
    std::string folder;
    SGenOptions options;
    std::string depfile;
    std::string depTarget;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--depfile") == 0) {
            if (i + 2 >= argc || argv[i + 1][0] == '\0' || argv[i + 2][0] == '\0') {
                return usage();
            }
            depfile = argv[++i];
            depTarget = argv[++i];
        } else if (std::strcmp(argv[i], "--small") == 0) {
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
    if (!depfile.empty() && !writeDepfile(depfile, depTarget, folder, report, error)) {
        std::fprintf(stderr, "vyxgamedata: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
