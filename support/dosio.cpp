// The lowest file layer: file look-ups and hooks, path names, file operations and path lists.
#include "support/dosio.h"

#include "platform/fs.h"
#include "support/CFileFinder.h"
#include "support/CInStreamFile.h"
#include "support/fatal.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <strings.h>

// Turns names in the program's backslash spelling into host files, and holds the path and list
// helpers that build those names. A look-up starts with a name in an SFileInfo; getFileInfo passes
// it through the hook table, or straight to the disk when the table is empty, and the filled
// record gives the container, offset and size that copyFileFromInfo and dopen then open. Calls
// that change a file by name drop its cached handles before they touch the disk. The hook table
// and the combine callback are shared globals, so a change to either affects later look-ups and
// joins throughout the program.
uint8_t warnSyncDiskAccess = 0;

namespace {

constexpr int32_t kMaxHooks = 5;
constexpr size_t kCopyBlock = 131072;

GetFileInfoHook gHooks[kMaxHooks] = {};
int32_t gHookCount = 0;
// Never null: setCombinePathCallback puts the default back when it is given null, which is why
// combinePath calls it without a check.
CombinePathCallback gCombinePath = defaultCombinePath;

bool isSeparator(const char c) {
    return c == '\\' || c == '/';
}

bool isBlank(const char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// path[1] is read only after path[0] proved to be a letter, so an empty string is not read past
// its terminator. The path itself must not be null.
bool hasDrive(const char* const path) {
    return std::isalpha(static_cast<unsigned char>(path[0])) != 0 && path[1] == ':';
}

// Copies a built name into its buffer; a name that does not fit stops the program.
void storeName(char* const output, const size_t outputSize, const std::string& text, const char* const who) {
    // A missing or zero-sized output is skipped before the length test, so it never raises the
    // fatal error.
    if (output == nullptr || outputSize == 0) {
        return;
    }
    // The terminator needs a byte too: with a 256-byte buffer 255 characters fit and 256 stop the
    // program.
    if (text.size() >= outputSize) {
        FATAL_ERROR("%s - name too long: %s", who, text.c_str());
    }
    std::memcpy(output, text.c_str(), text.size() + 1);
}

// Where the file part of a path starts (after the last separator or the drive).
const char* filePart(const char* const path) {
    // "C:a.txt" has no separator, so the search must begin behind the drive for the result to be
    // "a.txt".
    const char* part = hasDrive(path) ? path + 2 : path;
    for (const char* c = part; *c != '\0'; ++c) {
        if (isSeparator(*c)) {
            part = c + 1;
        }
    }
    return part;
}

// The last dot of the file part, or null.
char* extensionOf(char* const path) {
    // Searching from the file part keeps a dot in a folder name out of it: "save.old\\game" has no
    // extension.
    return std::strrchr(const_cast<char*>(filePart(path)), '.');
}

// Names from data must stay below the program's folder: no "..", no drive, no root.
bool staysInProgramFolder(const char* const path) {
    if (hasDrive(path) || isSeparator(path[0])) {
        return false;
    }
    const char* start = path;
    for (const char* c = path;; ++c) {
        // The end of the string closes a component just as a separator does, so a trailing ".." as
        // in "data\\.." is caught as well.
        if (*c == '\0' || isSeparator(*c)) {
            // Only a component of exactly two dots is refused; "a..b" and "..." pass.
            if (c - start == 2 && start[0] == '.' && start[1] == '.') {
                return false;
            }
            if (*c == '\0') {
                return true;
            }
            start = c + 1;
        }
    }
}

// Null and empty names fail here, before any conversion. Callers pass forCreate as true for a path
// they are about to create, such as a copy's destination or the new name in a rename.
bool resolveHostPath(const char* const path, std::string& hostPath, const bool forCreate) {
    return path != nullptr && path[0] != '\0' && plat::fs::toHostPath(path, hostPath, forCreate);
}

// Hands the code back so that a caller can report and return in one expression. The format must
// take exactly one string; a text longer than the buffer is cut.
int32_t reportCopyError(const int32_t code, char* const errorText, const size_t errorSize, const char* const format,
                        const char* const name) {
    if (errorText != nullptr && errorSize > 0) {
        std::snprintf(errorText, errorSize, format, name);
    }
    return code;
}

// One directory of a tree: 1 when it exists afterwards.
int32_t makeOneDirectory(const std::string& path) {
    std::string hostPath;
    if (!plat::fs::toHostPath(path, hostPath, true)) {
        return 0;
    }
    // Checked first so that a directory that already exists counts as success without asking
    // makeDir.
    if (plat::fs::stat(hostPath).isDirectory) {
        return 1;
    }
    return plat::fs::makeDir(hostPath) ? 1 : 0;
}

}  // namespace

void addGetFileInfoHook(const GetFileInfoHook hook) {
    if (gHookCount >= kMaxHooks) {
        FATAL_ERROR("addGetFileInfoHook - too many!");
    }
    gHooks[gHookCount++] = hook;
}

void removeGetFileInfoHook(const GetFileInfoHook hook) {
    for (int32_t i = 0; i < gHookCount; ++i) {
        // Only the first match is taken out, so a hook registered twice must be removed twice.
        if (gHooks[i] == hook) {
            // Later hooks move down one place, which keeps the order in which they are asked:
            // removing A from A, B, C leaves B, C and a null third slot.
            std::copy(gHooks + i + 1, gHooks + gHookCount, gHooks + i);
            gHooks[--gHookCount] = nullptr;
            return;
        }
    }
}

int32_t getFileInfo(SFileInfo* const info) {
    // The disk is the fallback only for an empty table. Once any hook is registered, loose files
    // are found only if one of the hooks looks for them, for example getDiskFileInfo registered as
    // a hook itself.
    if (gHookCount == 0) {
        return getDiskFileInfo(info);
    }
    for (int32_t i = 0; i < gHookCount; ++i) {
        // The first hook that finds the file wins and the later ones are not asked, so
        // registration order is priority.
        if (gHooks[i](info) != 0) {
            return 1;
        }
    }
    return 0;
}

int32_t getDiskFileInfo(SFileInfo* const info) {
    if (info == nullptr || info->path[0] == '\0') {
        return 0;
    }
    if (warnSyncDiskAccess != 0) {
        debugPrint("**WARNING** You are hitting the disk syncronously\n");
        debugPrintf("**WARNING** Querying for file info for %s\n", info->path);
    }
    // The test works on the program's spelling of the name, so it has to come before the
    // conversion to a host path.
    if (!staysInProgramFolder(info->path)) {
        debugPrintf("**WARNING** Refusing a path outside the program folder: %s\n", info->path);
        return 0;
    }
    std::string hostPath;
    if (!plat::fs::toHostPath(info->path, hostPath)) {
        return 0;
    }
    return getHostFileInfo(hostPath.c_str(), info);
}

// Takes a host path as it is, without the program-folder test of getDiskFileInfo, so absolute
// paths are accepted here.
int32_t getHostFileInfo(const char* const hostPath, SFileInfo* const info) {
    const plat::fs::FileStatus status = plat::fs::stat(hostPath);
    if (!status.isRegularFile) {
        return 0;
    }
    // A folder too deep for the record is still reachable through the relative path.
    const std::string absolutePath = plat::fs::absolute(hostPath);
    const std::string container = absolutePath.size() < sizeof(info->containerPath) ? absolutePath : hostPath;
    // Tested again because the fallback path may be too long as well; the record is then left
    // unchanged.
    if (container.size() >= sizeof(info->containerPath)) {
        return 0;
    }
    std::memcpy(info->containerPath, container.c_str(), container.size() + 1);
    // A loose file is its own container: its data begins at 0 and both times are the same.
    info->offset = 0;
    info->size = static_cast<int64_t>(status.size);
    info->inArchive = 0;
    info->time = status.modifiedTime;
    info->containerTime = status.modifiedTime;
    return 1;
}

int64_t getFileSize(const char* const directory, const char* const name) {
    SFileInfo info;
    combinePath(info.path, directory, name);
    // -1 keeps a missing file apart from an empty one, whose size is 0.
    return getFileInfo(&info) != 0 ? info.size : -1;
}

int64_t getFileTime(const char* const directory, const char* const name) {
    SFileInfo info;
    combinePath(info.path, directory, name);
    return getFileInfo(&info) != 0 ? info.time : 0;
}

void setCombinePathCallback(const CombinePathCallback callback) {
    gCombinePath = callback != nullptr ? callback : defaultCombinePath;
}

void combinePath(char* const output, const size_t outputSize, const char* const directory, const char* const name) {
    gCombinePath(output, outputSize, directory, name);
}

void defaultCombinePath(char* const output, const size_t outputSize, const char* const directory,
                        const char* const name) {
    // A null name counts as empty, so the directory "data" with no name gives "data\\".
    const std::string file = name != nullptr ? name : "";
    if (directory == nullptr || directory[0] == '\0') {
        storeName(output, outputSize, file, "combinePath");
        return;
    }
    storeName(output, outputSize, std::string(directory) + "\\" + file, "combinePath");
}

// For "data\\fonts\\zdfont.fnt" the directory is "data\\fonts\\", the name "zdfont" and the
// extension ".fnt"; joined again they give the path without its drive. The outputs come as bare
// pointers, so each must really have the size the header states.
void splitPath(const char* const path, char* const drive, char* const directory, char* const name,
               char* const extension) {
    const char* const start = hasDrive(path) ? path + 2 : path;
    const char* const file = filePart(path);
    // The last dot decides: "a.b.c" splits into "a.b" and ".c", and ".cfg" into an empty name and
    // ".cfg".
    const char* const dot = std::strrchr(file, '.');
    const char* const fileEnd = dot != nullptr ? dot : file + std::strlen(file);
    if (drive != nullptr) {
        drive[0] = '\0';
    }
    if (directory != nullptr) {
        storeName(directory, kMaxPath, std::string(start, file), "splitPath");
    }
    if (name != nullptr) {
        storeName(name, kMaxPath, std::string(file, fileEnd), "splitPath");
    }
    if (extension != nullptr) {
        storeName(extension, kMaxPath, dot != nullptr ? dot : "", "splitPath");
    }
}

void makePath(char* const output, const size_t outputSize, const char* const drive, const char* const directory,
              const char* const name, const char* const extension) {
    (void)drive;
    std::string path;
    if (directory != nullptr && directory[0] != '\0') {
        path = directory;
        // Looks at the last character so that "data\\" does not get a second separator; back() is
        // valid because the directory is not empty here.
        if (!isSeparator(path.back())) {
            path += '\\';
        }
    }
    if (name != nullptr) {
        path += name;
    }
    if (extension != nullptr && extension[0] != '\0') {
        if (extension[0] != '.') {
            path += '.';
        }
        path += extension;
    }
    storeName(output, outputSize, path, "makePath");
}

void splitDrive(const char* const path, char* const drive, char* const output, const size_t outputSize) {
    if (drive != nullptr) {
        drive[0] = '\0';
    }
    std::string rest = hasDrive(path) ? path + 2 : path;
    // A bare "C:" leaves nothing, and it stays empty because a lone separator would mean the root.
    // "C:data" becomes "data\\".
    if (!rest.empty() && !isSeparator(rest.back())) {
        rest += '\\';
    }
    storeName(output, outputSize, rest, "splitDrive");
}

void removeExtension(char* const path) {
    if (char* const dot = extensionOf(path)) {
        *dot = '\0';
    }
}

void changeExtension(char* const path, const size_t pathSize, const char* const extension) {
    // The old extension goes first, so a null or empty new one needs no further work.
    removeExtension(path);
    if (extension == nullptr || extension[0] == '\0') {
        return;
    }
    // Built in a separate string because path is both the source and the destination.
    std::string changed = path;
    if (extension[0] != '.') {
        changed += '.';
    }
    changed += extension;
    storeName(path, pathSize, changed, "changeExtension");
}

int32_t compareExtensions(const char* a, const char* b) {
    // One dot is dropped from each side separately, so ".FNT" and "fnt" compare equal.
    if (a[0] == '.') {
        ++a;
    }
    if (b[0] == '.') {
        ++b;
    }
    return ::strcasecmp(a, b);
}

int32_t getFullPath(char* const output, const size_t outputSize, const char* const path) {
    std::string hostPath;
    plat::fs::toHostPath(path, hostPath, true);
    const std::string full = plat::fs::absolute(hostPath);
    // A result that does not fit is no fatal error here, unlike in the functions that use
    // storeName; the caller gets 0 and the path as it was given, cut to the buffer if need be.
    if (full.size() < outputSize) {
        std::memcpy(output, full.c_str(), full.size() + 1);
        return 1;
    }
    std::snprintf(output, outputSize, "%s", path);
    return 0;
}

void resolvePath(const char* const base, const char* const path, char* const output, const size_t outputSize) {
    // The second character is read only when the first is a separator, so an empty path is not
    // read past its end.
    if (hasDrive(path) || (isSeparator(path[0]) && isSeparator(path[1]))) {
        storeName(output, outputSize, path, "resolvePath");
        return;
    }
    std::string resolved;
    // A path with one leading separator skips the base altogether. Otherwise "data\\maps" and
    // "a.map" give "data\\maps\\a.map"; a drive on the base is dropped.
    if (!isSeparator(path[0])) {
        resolved = hasDrive(base) ? base + 2 : base;
        // An empty base is the current directory, not the root.
        if (!resolved.empty() && !isSeparator(resolved.back())) {
            resolved += '\\';
        }
    }
    resolved += path;
    storeName(output, outputSize, resolved, "resolvePath");
}

int32_t makeDirectoryTree(const char* const path) {
    if (path == nullptr || path[0] == '\0') {
        return 0;
    }
    const std::string tree = path;
    // Starts at 1 so that a leading separator does not ask for a directory with an empty name.
    for (size_t i = 1; i < tree.size(); ++i) {
        // For "a\\b\\c" this makes "a" and then "a\\b", parents before children; the call after
        // the loop makes the whole path. Repeated separators and the one behind a drive's colon
        // are passed over. Results inside the loop are ignored because only the last directory
        // decides the answer.
        if (isSeparator(tree[i]) && !isSeparator(tree[i - 1]) && tree[i - 1] != ':') {
            makeOneDirectory(tree.substr(0, i));
        }
    }
    return makeOneDirectory(tree);
}

int32_t getCurrentDirectory(char* const buffer, const size_t size) {
    const std::string current = plat::fs::currentDirectory();
    // On failure a usable buffer is left as an empty string, never with part of a path.
    if (buffer == nullptr || current.size() >= size) {
        if (buffer != nullptr && size > 0) {
            buffer[0] = '\0';
        }
        return 0;
    }
    std::memcpy(buffer, current.c_str(), current.size() + 1);
    return 1;
}

int32_t setCurrentDirectory(const char* const path) {
    std::string hostPath;
    return resolveHostPath(path, hostPath, false) && plat::fs::setCurrentDirectory(hostPath) ? 1 : 0;
}

const char* nextPathListElement(const char* const list, char* const element, const size_t elementSize,
                                char* const separator) {
    const char* end = list;
    while (*end != '\0' && *end != ';' && *end != ',') {
        ++end;
    }
    const char* first = list;
    const char* last = end;
    // Both trims stop where first meets last, so an element of blanks alone comes out empty.
    while (first < last && isBlank(*first)) {
        ++first;
    }
    while (last > first && isBlank(last[-1])) {
        --last;
    }
    storeName(element, elementSize, std::string(first, last), "nextPathListElement");
    if (separator != nullptr) {
        *separator = *end;
    }
    // A separator at the very end still returns a position: "a;" gives "a", then an empty element,
    // then null. Callers that loop must therefore expect empty elements.
    return *end != '\0' ? end + 1 : nullptr;
}

int32_t countPathListElements(const char* const list) {
    int32_t count = 0;
    // As large as a whole list, so an element longer than kMaxPath can still be counted.
    char element[kMaxPathList];
    for (const char* position = list; position != nullptr;) {
        position = nextPathListElement(position, element, sizeof(element), nullptr);
        // Empty elements are left out, as in getPathListElement, so the count matches its indexes:
        // "a;;b" has 2 elements, numbered 0 and 1.
        if (element[0] != '\0') {
            ++count;
        }
    }
    return count;
}

// Walks the list from the start on each call, since an element after a comma depends on what came
// before it. In "data\\a.txt,b.txt;maps\\c" element 0 is "data\\a.txt" and sets the base to
// "data\\", element 1 becomes "data\\b.txt", and element 2 is "maps\\c" with "maps\\" as the new
// base.
int32_t getPathListElement(const char* const list, const int32_t n, char* const output, const size_t outputSize) {
    char base[kMaxPath] = "";
    // Starts as ";" so that the first element is taken as it stands and sets the base.
    char before = ';';
    int32_t index = 0;
    for (const char* position = list; position != nullptr;) {
        char element[kMaxPath];
        char separator = 0;
        position = nextPathListElement(position, element, sizeof(element), &separator);
        if (element[0] != '\0') {
            char resolved[kMaxPath];
            if (before == ',') {
                resolvePath(base, element, resolved);
            } else {
                std::memcpy(resolved, element, sizeof(resolved));
                // The base changes only on this branch, so in "x\\a,b,c" both b and c are resolved
                // against "x\\".
                splitPath(element, nullptr, base, nullptr, nullptr);
            }
            if (index == n) {
                storeName(output, outputSize, resolved, "getPathListElement");
                return 1;
            }
            ++index;
        }
        // The separator is remembered even after an empty element: in "x;,y" the y follows a comma
        // and is resolved against the directory of x.
        if (separator != 0) {
            before = separator;
        }
    }
    if (output != nullptr && outputSize > 0) {
        output[0] = '\0';
    }
    return 0;
}

int32_t deleteFile(const char* const path) {
    dropCachedFileHandles(path);
    std::string hostPath;
    return resolveHostPath(path, hostPath, false) && plat::fs::remove(hostPath) ? 1 : 0;
}

int32_t renameFile(const char* const from, const char* const to) {
    dropCachedFileHandles(from);
    // The target's handles are dropped too, since a file may already exist under that name.
    dropCachedFileHandles(to);
    std::string fromHost;
    std::string toHost;
    if (!resolveHostPath(from, fromHost, false) || !resolveHostPath(to, toHost, true)) {
        return 0;
    }
    return plat::fs::rename(fromHost, toHost) ? 1 : 0;
}

int32_t setFileAttributes(const char* const path, const uint32_t flags) {
    dropCachedFileHandles(path);
    std::string hostPath;
    if (!resolveHostPath(path, hostPath, false)) {
        return 0;
    }
    // Only the read-only flag is looked at; other flags have no effect.
    return plat::fs::setWritable(hostPath, (flags & plat::fs::kAttrReadOnly) == 0) ? 1 : 0;
}

int32_t setFileTime(const char* const path, const int64_t time) {
    dropCachedFileHandles(path);
    std::string hostPath;
    return resolveHostPath(path, hostPath, false) && plat::fs::setMTime(hostPath, time) ? 1 : 0;
}

int32_t setFileSize(FILE* const file, const int64_t size) {
    return plat::fs::truncate(file, size) ? 1 : 0;
}

int32_t getDiskFreeKB(const char* const directory) {
    // A null or empty directory asks about the current one.
    std::string hostPath = ".";
    if (directory != nullptr && directory[0] != '\0' && !plat::fs::toHostPath(directory, hostPath)) {
        return -1;
    }
    const int64_t kilobytes = plat::fs::freeKB(hostPath);
    if (kilobytes < 0) {
        return -1;
    }
    // Limited before narrowing: 3 TB is 3,221,225,472 KB, which does not fit in an int32_t.
    return static_cast<int32_t>(std::min<int64_t>(kilobytes, INT32_MAX));
}

int32_t findFileOnPath(const char* const directory, const char* const name) {
    // Sized for a list because the name may hold several elements; the directory is joined once,
    // in front of the whole text.
    char list[kMaxPathList];
    combinePath(list, directory, name);
    CFileFinder finder;
    if (finder.open(list) == 0) {
        return -1;
    }
    return static_cast<int32_t>(finder.attributes);
}

int32_t copyFileFromInfo(const SFileInfo& source, const char* const destination, char* const errorText,
                         const size_t errorSize) {
    // The source is opened first, so when that fails an existing destination is left untouched.
    // Opening the container rather than the name lets the same code copy a file out of an archive.
    FILE* const in = plat::fs::open(source.containerPath, "rb");
    if (in == nullptr) {
        return reportCopyError(-1, errorText, errorSize, "Error opening %s", source.path);
    }
    dropCachedFileHandles(destination);
    std::string hostDestination;
    FILE* const out = resolveHostPath(destination, hostDestination, true)
                          ? plat::fs::open(hostDestination, "wb")
                          : nullptr;
    if (out == nullptr) {
        std::fclose(in);
        return reportCopyError(-2, errorText, errorSize, "Error creating %s", destination);
    }

    // A negative size counts as 0 and gives an empty copy.
    const size_t total = static_cast<size_t>(std::max<int64_t>(source.size, 0));
    // Byte by byte when the block cannot be had.
    size_t blockSize = std::clamp<size_t>(total, 1, kCopyBlock);
    std::unique_ptr<char[]> block(new (std::nothrow) char[blockSize]);
    char single = 0;
    // One byte on the stack stands in for the block when allocation fails, so lack of memory makes
    // the copy slow but does not end it.
    char* const buffer = block != nullptr ? block.get() : &single;
    if (block == nullptr) {
        blockSize = 1;
    }

    int32_t result = 1;
    // With a full-size block, 300,000 bytes are copied as 131,072, 131,072 and 37,856. Any error
    // changes result, which ends the loop.
    for (size_t done = 0; done < total && result == 1;) {
        const size_t wanted = std::min(blockSize, total - done);
        // The position is counted from the start of the container, so the file's own offset is
        // added for every block.
        const int64_t got = plat::fs::readAt(in, source.offset + static_cast<int64_t>(done), buffer, wanted);
        // A short read is an error: the record promised this many bytes, and what follows in an
        // archive belongs to something else.
        if (got != static_cast<int64_t>(wanted)) {
            result = reportCopyError(-3, errorText, errorSize, "Error reading %s", source.path);
        } else if (std::fwrite(buffer, 1, wanted, out) != wanted) {
            result = reportCopyError(-4, errorText, errorSize, "Error writing %s", destination);
        }
        done += wanted;
    }
    std::fclose(in);
    // The close stands first in the condition so that it runs even after an earlier error; with
    // the operands swapped the file would stay open. Testing result afterwards keeps the first
    // error from being overwritten.
    if (!plat::fs::closeDurably(out) && result == 1) {
        result = reportCopyError(-4, errorText, errorSize, "Error writing %s", destination);
    }
    // Set after the close, because writing out the remaining data would change the modification
    // time again.
    if (result == 1 && !plat::fs::setMTime(hostDestination, source.time)) {
        result = reportCopyError(-5, errorText, errorSize,
                                 "Error setting file time for %s (probably file time is in the future)", destination);
    }
    if (result != 1) {
        // Both files are closed by now, so the unfinished copy can be deleted.
        plat::fs::remove(hostDestination);
        return result;
    }
    if (errorText != nullptr && errorSize > 0) {
        errorText[0] = '\0';
    }
    return 1;
}

int32_t copyFile(const char* const source, const char* const destination, char* const errorText,
                 const size_t errorSize) {
    SFileInfo info;
    // With a null directory the default callback just copies the name into the record.
    combinePath(info.path, nullptr, source);
    // Asks the disk directly and not the hooks, so only a loose file inside the program's folder
    // can be the source; a refused name is reported as missing too.
    if (getDiskFileInfo(&info) == 0) {
        return reportCopyError(-1, errorText, errorSize, "%s does not exist", source);
    }
    return copyFileFromInfo(info, destination, errorText, errorSize);
}

int32_t copyFileIfChanged(const char* const source, const char* const destination, char* const errorText,
                          const size_t errorSize) {
    SFileInfo info;
    combinePath(info.path, nullptr, source);
    if (getDiskFileInfo(&info) == 0) {
        return reportCopyError(-1, errorText, errorSize, "%s does not exist", source);
    }
    SFileInfo existing;
    combinePath(existing.path, nullptr, destination);
    // The times may differ by one second: with a source time of 1000, a destination at 999 is kept
    // and one at 998 is copied over. A missing destination, another size or a time of -1 also
    // leads to a copy.
    if (getDiskFileInfo(&existing) != 0 && existing.size == info.size && existing.time != -1 &&
        existing.time + 1 >= info.time) {
        if (errorText != nullptr && errorSize > 0) {
            errorText[0] = '\0';
        }
        return 2;
    }
    return copyFileFromInfo(info, destination, errorText, errorSize);
}

FILE* dopen(const char* const directory, const char* const name, const char* const mode) {
    debugPrintf("legacy dopen() function called: %s\\%s\n", directory != nullptr ? directory : "",
                name != nullptr ? name : "");
    char path[kMaxPath];
    combinePath(path, directory, name);
    // Lowered in a copy so that the tests below and the open call accept modes such as "RB".
    std::string openMode = mode;
    std::transform(openMode.begin(), openMode.end(), openMode.begin(),
                   [](const char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    // Any writing mode goes to the disk file itself, never into an archive.
    if (openMode.find_first_of("wa+") != std::string::npos) {
        // "r+" writes but needs a file that already exists, so only "w" and "a" create
        // directories. Folders that are part of the name are not created.
        if (openMode.find_first_of("wa") != std::string::npos && directory != nullptr && directory[0] != '\0') {
            makeDirectoryTree(directory);
        }
        dropCachedFileHandles(path);
        std::string hostPath;
        plat::fs::toHostPath(path, hostPath, true);
        return plat::fs::open(hostPath, openMode.c_str());
    }
    SFileInfo info;
    std::memcpy(info.path, path, sizeof(path));
    if (getFileInfo(&info) == 0) {
        return nullptr;
    }
    FILE* const file = plat::fs::open(info.containerPath, openMode.c_str());
    // The stream is that of the whole container, so for an archived file it does not end where the
    // data ends; the reader must know the size. The caller closes the file, except when the seek
    // fails and it is closed here.
    if (file != nullptr && info.offset != 0 && std::fseek(file, static_cast<long>(info.offset), SEEK_SET) != 0) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}
