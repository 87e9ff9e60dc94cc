// Settings files read and written one key at a time.
#include "engine/cIni.h"

#include "platform/fs.h"
#include "support/CInStreamFile.h"
#include "support/fatal.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

// Every call reads the whole file again, splits it into lines and searches them, so no setting is
// held in memory between calls. Reads, comparisons and writes share readIniText and lookUp. A
// write goes on to build a complete copy under a temporary name, rename it over the old file and
// flush the folder, in that order, so an interruption leaves either the old or the new file whole.
// The free functions work on gIni, so its changed flag is shared by all their callers.
cIni gIni;

namespace {

constexpr const char* kLineEnd = "\r\n";

// A settings file as lines, each with the line end it was read with.
struct SIniText {
    std::vector<std::string> lines;
};

// Where a key lies: its section's header and its own line, -1 when absent.
struct SIniLookup {
    int32_t headerLine = -1;
    int32_t keyLine = -1;
    std::string value;
};

// Gives false both when the file cannot be opened and when a read error cuts it short; in the
// second case the lines read so far stay in text. The read paths ignore the result, the write path
// depends on it.
bool readIniText(const char* const fileName, SIniText& text) {
    std::string hostPath;
    if (fileName == nullptr || !plat::fs::toHostPath(fileName, hostPath)) {
        return false;
    }
    FILE* const file = plat::fs::open(hostPath, "rb");
    if (file == nullptr) {
        return false;
    }
    std::string contents;
    char block[4096];
    for (size_t got = std::fread(block, 1, sizeof(block), file); got > 0; got = std::fread(block, 1, sizeof(block), file)) {
        contents.append(block, got);
    }
    // The loop above ends the same way at the end of the file and on an error, so the stream has
    // to be asked before it is closed.
    const bool readWhole = std::ferror(file) == 0;
    std::fclose(file);
    for (size_t start = 0; start < contents.size();) {
        const size_t end = contents.find('\n', start);
        // The line feed stays with its line: "a\r\nb" is stored as "a\r\n" and "b". A rewrite can
        // then put back untouched lines byte for byte.
        const size_t next = end == std::string::npos ? contents.size() : end + 1;
        text.lines.push_back(contents.substr(start, next - start));
        start = next;
    }
    return readWhole;
}

// A line without its line end (a carriage return before the line feed included).
std::string lineText(const std::string& line) {
    size_t end = line.size();
    if (end > 0 && line[end - 1] == '\n') {
        --end;
        if (end > 0 && line[end - 1] == '\r') {
            --end;
        }
    }
    return line.substr(0, end);
}

bool isSectionHeader(const std::string& text, const char* const section) {
    const size_t length = std::strlen(section);
    // The 2 is for the brackets. The size test comes first, so front and back are never called on
    // an empty line. A header with a trailing space does not match.
    return text.size() == length + 2 && text.front() == '[' && text.back() == ']' &&
           ::strncasecmp(text.c_str() + 1, section, length) == 0;
}

// Without a header the second loop never runs, so keyLine stays -1 even if the key stands
// somewhere in the file.
SIniLookup lookUp(const SIniText& text, const char* const section, const char* const key) {
    SIniLookup found;
    const int32_t lineCount = static_cast<int32_t>(text.lines.size());
    for (int32_t i = 0; i < lineCount && found.headerLine < 0; ++i) {
        if (isSectionHeader(lineText(text.lines[static_cast<size_t>(i)]), section)) {
            found.headerLine = i;
        }
    }
    // Later sections are no boundary: the first such key after the header counts.
    for (int32_t i = found.headerLine + 1; found.headerLine >= 0 && i < lineCount; ++i) {
        const std::string line = lineText(text.lines[static_cast<size_t>(i)]);
        const size_t equals = line.find('=');
        // The first '=' has to stand right where the key ends. For key "Width", the line
        // "Width=a=b" has it at 5 and gives "a=b", while "Width =5" has it at 6 and is passed
        // over.
        if (equals != std::string::npos && equals == std::strlen(key) &&
            ::strncasecmp(line.c_str(), key, equals) == 0) {
            found.keyLine = i;
            found.value = line.substr(equals + 1);
            break;
        }
    }
    return found;
}

// Keys and sections that would add lines, or keys that could not be found again, are refused.
bool isWritableName(const char* const name, const bool isKey) {
    if (name == nullptr || std::strpbrk(name, "\r\n") != nullptr) {
        return false;
    }
    // Key "[a" with value "x]" would write "[a=x]", a line that reads as a section header.
    return !isKey || (name[0] != '[' && std::strchr(name, '=') == nullptr);
}

// The temporary copy's name: the last character becomes "x" (an "_" when it already is one).
std::string temporaryName(const char* const fileName) {
    std::string name = fileName;
    // The name must not be empty, which writeProfileString checks beforehand. "game.ini" becomes
    // "game.inx" and "game.inx" becomes "game.in_", so the copy never has the original's name and
    // lies in the same folder.
    const char last = name.back();
    name.back() = last == 'x' || last == 'X' ? '_' : 'x';
    return name;
}

// Writes the new file into the temporary copy; false when any write or the close failed.
bool writeCopy(FILE* const out, const SIniText& text, const SIniLookup& found, const char* const section,
               const char* const key, const std::string& value) {
    bool ok = true;
    bool atLineStart = true;
    const auto put = [&](const std::string& line) {
        // After one failed write ok stays false and the later writes are skipped.
        ok = ok && std::fwrite(line.data(), 1, line.size(), out) == line.size();
        atLineStart = !line.empty() && line.back() == '\n';
    };
    const auto putNewLine = [&](const std::string& line) {
        // The last line of a file may lack its line end; without this the new line would be glued
        // to it.
        if (!atLineStart) {
            put(kLineEnd);
        }
        put(line + kLineEnd);
    };
    const std::string keyLine = std::string(key) + "=" + value;
    bool headerMet = false;
    for (size_t i = 0; i < text.lines.size(); ++i) {
        const std::string& line = text.lines[i];
        // With the key found, only its own line is replaced. Otherwise all lines are kept and the
        // key goes in directly below the header.
        if (found.keyLine >= 0) {
            if (static_cast<int32_t>(i) == found.keyLine) {
                putNewLine(keyLine);
            } else {
                put(line);
            }
            continue;
        }
        put(line);
        if (isSectionHeader(lineText(line), section)) {
            putNewLine(keyLine);
            headerMet = true;
        }
    }
    // No such section yet, so it is added at the end. An empty file becomes
    // "[Section]\r\nkey=value\r\n".
    if (found.keyLine < 0 && !headerMet) {
        putNewLine(std::string("[") + section + "]");
        putNewLine(keyLine);
    }
    // The close stands before ok so that it runs, and releases the file, even after a failed
    // write.
    return plat::fs::closeDurably(out) && ok;
}

}  // namespace

int32_t cIni::getProfileString(const char* const section, const char* const key, const char* const defaultValue,
                               char* const output, const size_t size, const char* const fileName) {
    if (output == nullptr || size == 0) {
        return 0;
    }
    SIniText text;
    readIniText(fileName, text);
    const SIniLookup found = lookUp(text, section, key);
    if (found.keyLine >= 0) {
        // One byte is kept for the terminating zero: with size 4, "hello" is stored as "hel".
        const size_t length = std::min(found.value.size(), size - 1);
        std::memcpy(output, found.value.data(), length);
        std::memset(output + length, 0, size - length);
        return 1;
    }
    const char* const fallback = defaultValue != nullptr ? defaultValue : "";
    const size_t length = std::strlen(fallback);
    // Unlike a stored value, a default is never cut: with size 4, "1234" has no room for its zero,
    // so the output is left untouched.
    if (length >= size) {
        return 0;
    }
    // The default may be the output buffer itself, as in getProfileInt, so the copy must allow
    // overlap.
    std::memmove(output, fallback, length + 1);
    return 1;
}

int32_t cIni::compareProfileString(const char* const section, const char* const key, const char* const value,
                                   const char* const fileName) {
    changed = 1;
    SIniText text;
    readIniText(fileName, text);
    const SIniLookup found = lookUp(text, section, key);
    if (found.keyLine < 0) {
        // A key line comes after a header, so its index is at least 1 and 0 is free to mean
        // absent.
        return 0;
    }
    // A change of letter case is a change.
    if (found.value == value) {
        changed = 0;
    }
    return found.keyLine;
}

int32_t cIni::writeProfileString(const char* const section, const char* const key, const char* const value,
                                 const char* const fileName) {
    if (fileName == nullptr || fileName[0] == '\0' || !isWritableName(section, false) || !isWritableName(key, true)) {
        debugPrintf("cIni::writeProfileString - refusing to write [%s] %s\n", section != nullptr ? section : "",
                    key != nullptr ? key : "");
        return 0;
    }
    // A value stays on its own line.
    std::string cleanValue = value != nullptr ? value : "";
    // Line ends are dropped, not refused: "a\r\nb" is stored as "ab", and the comparison below
    // uses that cleaned text.
    std::erase_if(cleanValue, [](const char c) { return c == '\r' || c == '\n'; });

    // Set ahead of the work and cleared only when the value is already in place, so it is also 1
    // after a write that fails further down.
    changed = 1;
    SIniText text;
    const bool readable = readIniText(fileName, text);
    const SIniLookup found = lookUp(text, section, key);
    if (found.keyLine >= 0 && found.value == cleanValue) {
        changed = 0;
        return 1;
    }
    std::string hostPath;
    // readable is false for an absent file as well as for a damaged read; this tells the two
    // apart.
    const bool onDisk = plat::fs::toHostPath(fileName, hostPath);
    if (onDisk && !readable) {
        // Never overwrite a file that could not be read whole.
        return 0;
    }
    if (!onDisk) {
        // An absent file is first created empty, so that its path resolves to the host path the
        // rename needs.
        FILE* const created = plat::fs::openWindowsPath(fileName, "wb");
        if (created == nullptr || !plat::fs::closeDurably(created) || !plat::fs::toHostPath(fileName, hostPath)) {
            return 0;
        }
    }

    const std::string temporary = temporaryName(fileName);
    dropCachedFileHandles(temporary.c_str());
    std::string temporaryHost;
    plat::fs::toHostPath(temporary, temporaryHost, true);
    FILE* const out = plat::fs::open(temporaryHost, "wb");
    if (out == nullptr) {
        FATAL_ERROR("cIni::writeProfileString: Unable to open output");
    }
    // The new file replaces the old one whole: it keeps the old one's permissions.
    if (!plat::fs::copyPermissions(hostPath, out)) {
        debugPrintf("cIni::writeProfileString - unable to keep the permissions of %s\n", fileName);
    }
    // writeCopy has closed the file in either case, so only the removal is left to do.
    if (!writeCopy(out, text, found, section, key, cleanValue)) {
        debugPrintf("cIni::writeProfileString - unable to write %s\n", temporary.c_str());
        plat::fs::remove(temporaryHost);
        return 0;
    }
    // One rename over the old file: there is always a whole settings file on disk.
    dropCachedFileHandles(fileName);
    if (!plat::fs::rename(temporaryHost, hostPath)) {
        debugPrintf("cIni::writeProfileString - unable to replace %s\n", fileName);
        plat::fs::remove(temporaryHost);
        return 0;
    }
    // The rename lives in the folder: without this a crash could bring the old file back.
    if (!plat::fs::syncFolderOf(hostPath)) {
        debugPrintf("cIni::writeProfileString - unable to flush the folder of %s\n", fileName);
        // The new file is already in place here; 0 tells only that the replacement might not
        // outlast a crash.
        return 0;
    }
    return 1;
}

int32_t getProfileString(const char* const section, const char* const key, const char* const defaultValue,
                         char* const output, const size_t size, const char* const fileName) {
    return gIni.getProfileString(section, key, defaultValue, output, size, fileName);
}

int32_t writeProfileString(const char* const section, const char* const key, const char* const value,
                           const char* const fileName) {
    return gIni.writeProfileString(section, key, value, fileName);
}

int32_t getProfileInt(const char* const section, const char* const key, const int32_t defaultValue,
                      const char* const fileName) {
    char text[100];
    // The default travels as text through the same buffer that receives the value, so both are
    // parsed by one path.
    std::snprintf(text, sizeof(text), "%d", defaultValue);
    if (gIni.getProfileString(section, key, text, text, sizeof(text), fileName) == 0) {
        FATAL_ERROR("Bad ini read!");
    }
    // A value that starts with no integer, such as "on", gives 0 and not the default.
    int32_t value = 0;
    parseIniInteger(text, &value);
    return value;
}

bool parseIniInteger(const char* const text, int32_t* const value) {
    char* end = nullptr;
    // Leading blanks are skipped and reading stops at the first other character, so "12abc" gives
    // 12. Values beyond 64 bits come back as the nearest limit, which the clamp then narrows:
    // 3000000000 becomes 2147483647.
    const long long parsed = std::strtoll(text, &end, 10);
    if (end == text) {
        return false;
    }
    *value = static_cast<int32_t>(std::clamp<long long>(parsed, INT32_MIN, INT32_MAX));
    return true;
}
