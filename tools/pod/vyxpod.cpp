// Makes, lists, stamps and checks pod archives.
//   vyxpod create <archive> [--layout v1|pod2|pod3|epd] [--comment text] <name=file>...
//   vyxpod list <archive>
//   vyxpod stamp <archive>
//   vyxpod verify <archive>
#include "engine/CPodFile.h"
#include "engine/podwriter.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Command-line front end for pod archives: main picks the command, and each one works on the
// archive named by the second argument. Creating gathers options and member files in memory,
// builds the whole archive, then writes it out; the other commands go through CPodFile. Exit codes
// are 2 for wrong usage, 1 for a failed operation and 0 otherwise.
int usage() {
    std::cerr << "usage: vyxpod create <archive> [--layout v1|pod2|pod3|epd] [--comment text] <name=file>...\n"
                 "       vyxpod list|stamp|verify <archive>   (archive relative to the current folder)\n";
    return 2;
}

// Matches the exact lower-case names; on an unknown one it returns false and leaves layout as it
// was.
bool parseLayout(const std::string& text, EPodLayout& layout) {
    if (text == "v1") {
        layout = EPodLayout::Version1;
    } else if (text == "pod2") {
        layout = EPodLayout::Pod2;
    } else if (text == "pod3") {
        layout = EPodLayout::Pod3;
    } else if (text == "epd") {
        layout = EPodLayout::Epd;
    } else {
        return false;
    }
    return true;
}

int create(const int argc, char** const argv) {
    SPodWriterOptions options;
    std::vector<SPodWriterMember> members;
    // Members start after the program, command and archive names. Options may stand between them
    // and still apply to the whole archive; a repeated option's last value wins.
    for (int i = 3; i < argc; ++i) {
        const std::string argument = argv[i];
        // An option without a value after it falls through to the name=file test, which finds no
        // '=' and shows the usage.
        if (argument == "--layout" && i + 1 < argc) {
            if (!parseLayout(argv[++i], options.layout)) {
                return usage();
            }
            continue;
        }
        if (argument == "--comment" && i + 1 < argc) {
            options.comment = argv[++i];
            continue;
        }
        const size_t equals = argument.find('=');
        // The first '=' splits the argument, so a path may hold more of them: "a=b=c" stores file
        // "b=c" as "a". An empty member name is refused.
        if (equals == std::string::npos || equals == 0) {
            return usage();
        }
        std::ifstream in(argument.substr(equals + 1), std::ios::binary);
        if (!in) {
            std::cerr << "vyxpod: cannot read " << argument.substr(equals + 1) << "\n";
            return 1;
        }
        SPodWriterMember member;
        member.name = argument.substr(0, equals);
        member.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        members.push_back(member);
    }
    const std::string bytes = buildPodArchive(options, members);
    // Writing beside the target first means a failed write does not touch an archive already
    // there.
    const std::string temporary = std::string(argv[2]) + ".part";
    {
        std::ofstream out(temporary, std::ios::binary);
        // The flush pushes buffered bytes out here, so a full disk is noticed before the rename.
        if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush()) {
            std::cerr << "vyxpod: cannot write " << temporary << "\n";
            std::remove(temporary.c_str());
            return 1;
        }
    }
    // The block above has ended, so the stream is closed before the file is renamed. On POSIX
    // systems this replaces an existing archive in one step.
    if (std::rename(temporary.c_str(), argv[2]) != 0) {
        std::cerr << "vyxpod: cannot write " << argv[2] << "\n";
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}

int list(const char* const name) {
    CPodFile archive;
    // Zeroed so that the message below prints as an empty string if mount writes nothing.
    char error[512] = {};
    // Zero from mount means failure.
    if (archive.mount(name, error, sizeof(error)) == 0) {
        std::cerr << "vyxpod: " << name << ": " << error << "\n";
        return 1;
    }
    std::printf("version %d, %d files, comment \"%s\"\n", archive.version, archive.count, archive.comment);
    for (int32_t i = 0; i < archive.count; ++i) {
        const SPodEntry& entry = archive.entries[i];
        std::printf("%10d %10d %08X %s\n", entry.offset, entry.size, entry.crc, entry.name);
    }
    return 0;
}

}  // namespace

int main(const int argc, char** const argv) {
    // Every command reads argv[2], so this check must come first.
    if (argc < 3) {
        return usage();
    }
    const std::string command = argv[1];
    // Handled before the exact count check because it alone takes further arguments.
    if (command == "create") {
        return create(argc, argv);
    }
    if (argc != 3) {
        return usage();
    }
    if (command == "list") {
        return list(argv[2]);
    }
    if (command == "stamp") {
        CPodFile::stampCRC(argv[2]);
        return 0;
    }
    if (command == "verify") {
        const int32_t valid = CPodFile::verifyFile(argv[2]);
        std::printf("%s: %s\n", argv[2], valid != 0 ? "OK" : "FAILED");
        // Turns the nonzero-means-valid result into a shell exit code, where 0 is success.
        return valid != 0 ? 0 : 1;
    }
    return usage();
}
