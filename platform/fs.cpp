// The file system: paths, case-insensitive names, folders and files.
#include "platform/fs.h"

#include "platform/ui.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <strings.h>
#include <unordered_map>
#include <vector>

namespace plat::fs {

namespace {

// Accepts only an ASCII letter followed by a colon, so a name such as "1:x" keeps its first two
// characters.
bool hasDriveLetter(const std::string& path) {
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z'));
}

// Breaks a path into names without touching the disk. "C:\Data\\.\a.txt" loses its drive, becomes
// absolute and gives "Data" and "a.txt": empty parts and "." vanish, while ".." is kept for the
// caller. "C:a.txt" comes out relative.
std::vector<std::string> splitComponents(const std::string& windowsPath, bool& isAbsolute) {
    std::string path = windowsPath;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (hasDriveLetter(path)) {
        ui::debugWrite(("Drive letter dropped from path: " + windowsPath + "\n").c_str());
        path.erase(0, 2);
    }
    isAbsolute = !path.empty() && path[0] == '/';
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = path.find('/', start);
        const std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return parts;
}

// An empty folder stands for the current directory, so the name stays relative instead of gaining
// a leading slash.
std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) {
        return name;
    }
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The names of a folder, kept while the folder is unchanged: a listing is trusted again only
// when the folder's identity and modification time match and that time was not so recent that
// a change within the same clock tick could hide behind it.
struct FolderListing {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    bool settled = false;
    std::vector<std::string> names;  // byte order
};

constexpr size_t kMaxCachedFolders = 256;
constexpr time_t kSettleSeconds = 2;

// Guards gListings and also the pointers folderListing hands out: a later call may clear the map,
// so a listing may be used only while the lock is held.
std::mutex gListingLock;
std::unordered_map<std::string, FolderListing> gListings;

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Sorting makes the choice among names that differ only in case repeatable, whatever order the
// file system lists them in.
bool readFolderNames(const std::string& folder, std::vector<std::string>& names) {
    DIR* const dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) {
        return false;
    }
    names.clear();
    while (const dirent* const entry = ::readdir(dir)) {
        names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return true;
}

// The listing of a folder, from the cache when it is still valid. Called with gListingLock held.
const FolderListing* folderListing(const std::string& folder) {
    // The folder's state is taken before its names are read. A change that slips in between gives
    // the folder a newer time than the stored one, so the next call reads it again.
    struct ::stat st{};
    if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return nullptr;
    }
    const auto cached = gListings.find(folder);
    // An unsettled listing is never reused, even if its time matches; it is read again on each
    // call until the folder has been quiet long enough.
    if (cached != gListings.end() && cached->second.settled && cached->second.device == st.st_dev &&
        cached->second.inode == st.st_ino && sameTime(cached->second.modified, st.st_mtim)) {
        return &cached->second;
    }
    // A full cache is simply emptied. This must come before the reference below is taken, since
    // clearing would leave it dangling.
    if (gListings.size() >= kMaxCachedFolders) {
        gListings.clear();
    }
    FolderListing& listing = gListings[folder];
    if (!readFolderNames(folder, listing.names)) {
        // Removes the entry that operator[] has just created or found, so a folder that cannot be
        // read leaves no listing behind.
        gListings.erase(folder);
        return nullptr;
    }
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    listing.device = st.st_dev;
    listing.inode = st.st_ino;
    listing.modified = st.st_mtim;
    // A folder modified at second 100 counts as settled when read at second 103 or later, not at
    // 102.
    listing.settled = st.st_mtim.tv_sec + kSettleSeconds < now.tv_sec;
    return &listing;
}

// Finds the entry of a folder that equals the name, exactly or else ignoring ASCII case.
bool matchComponent(const std::string& folder, const std::string& name, std::string& found) {
    const std::string exact = joinPath(folder, name);
    struct ::stat st{};
    // The exact name is tried first, which spares the listing and the lock in the common case and
    // lets an exact match win over other spellings. lstat does not follow links, so a link to
    // nothing still counts as an existing entry.
    if (::lstat(exact.c_str(), &st) == 0) {
        found = name;
        return true;
    }
    const std::lock_guard<std::mutex> guard(gListingLock);
    const FolderListing* const listing = folderListing(folder);
    if (listing == nullptr) {
        return false;
    }
    // The first match in byte order wins: if "README" and "Readme" both exist, a search for
    // "readme" finds "README", since capitals sort first.
    for (const std::string& entry : listing->names) {
        if (::strcasecmp(entry.c_str(), name.c_str()) == 0) {
            found = entry;
            return true;
        }
    }
    return false;
}

// A FILE that turns "\n" into "\r\n" on the way out and "\r\n" into "\n" on the way in.
struct TextCookie {
    FILE* file;
    int pendingChar = -1;  // a carriage return read but not yet known to start a pair
};

// Read callback of the wrapper stream. It fills the buffer with translated characters, one at a
// time; a short count or 0 means the end of the file was reached.
ssize_t textRead(void* raw, char* buffer, const size_t size) {
    auto* const cookie = static_cast<TextCookie*>(raw);
    size_t count = 0;
    while (count < size) {
        int c;
        if (cookie->pendingChar >= 0) {
            c = cookie->pendingChar;
            cookie->pendingChar = -1;
        } else {
            c = std::fgetc(cookie->file);
        }
        if (c == EOF) {
            break;
        }
        if (c == '\r') {
            // A pair can only be recognised by looking one character ahead. For "\rx" the carriage
            // return is delivered and "x" is held back, possibly until the next call. In "\r\r\n"
            // the second carriage return is held back and then still pairs with the newline.
            const int next = std::fgetc(cookie->file);
            if (next == '\n') {
                c = '\n';
            } else if (next != EOF) {
                cookie->pendingChar = next;
            }
        }
        buffer[count++] = static_cast<char>(c);
    }
    // An error after some characters were read is not reported yet, so that those characters are
    // not lost.
    if (count == 0 && std::ferror(cookie->file)) {
        return -1;
    }
    return static_cast<ssize_t>(count);
}

ssize_t textWrite(void* raw, const char* buffer, const size_t size) {
    auto* const cookie = static_cast<TextCookie*>(raw);
    for (size_t i = 0; i < size; ++i) {
        // The carriage return goes out before the newline itself, which the code below writes like
        // any other character: "a\n" becomes three bytes in the file. Existing "\r" characters
        // pass unchanged.
        if (buffer[i] == '\n' && std::fputc('\r', cookie->file) == EOF) {
            return i == 0 ? -1 : static_cast<ssize_t>(i);
        }
        if (std::fputc(buffer[i], cookie->file) == EOF) {
            return i == 0 ? -1 : static_cast<ssize_t>(i);
        }
    }
    return static_cast<ssize_t>(size);
}

// Positions are those of the file below, where each line end takes two bytes, so they do not match
// the number of characters delivered.
int textSeek(void* raw, off64_t* position, const int whence) {
    auto* const cookie = static_cast<TextCookie*>(raw);
    off64_t offset = *position;
    // A character held back after a lone carriage return was read from the file but not delivered.
    if (whence == SEEK_CUR && cookie->pendingChar >= 0) {
        // The inner file is one byte past what the reader has seen, so a relative move must start
        // one byte earlier.
        offset -= 1;
    }
    // The held-back character belongs to the old position and must not turn up after the move.
    cookie->pendingChar = -1;
    if (std::fseek(cookie->file, static_cast<long>(offset), whence) != 0) {
        return -1;
    }
    *position = std::ftell(cookie->file);
    return 0;
}

// Text-mode files by their outer FILE, so that a durable close can reach the file below.
std::mutex gTextFilesLock;
// Maps the wrapper to the file below it. open() adds the entry and textClose removes it, so binary
// files never appear here.
std::unordered_map<FILE*, FILE*> gTextFiles;

int textClose(void* raw) {
    auto* const cookie = static_cast<TextCookie*>(raw);
    {
        const std::lock_guard<std::mutex> guard(gTextFilesLock);
        // The callback knows only the inner file, so the entry is searched by value. It is removed
        // before fclose, because a later fopen may get the same address again.
        for (auto it = gTextFiles.begin(); it != gTextFiles.end(); ++it) {
            if (it->second == cookie->file) {
                gTextFiles.erase(it);
                break;
            }
        }
    }
    // Closing the wrapper also closes the file below, so nobody else may close the inner one.
    const int result = std::fclose(cookie->file);
    delete cookie;
    return result;
}

// The FILE that holds the descriptor: the file itself, or the one below a text-mode file.
FILE* innerFile(FILE* const file) {
    const std::lock_guard<std::mutex> guard(gTextFilesLock);
    const auto found = gTextFiles.find(file);
    return found == gTextFiles.end() ? file : found->second;
}

// Splits a path at its last separator ("/" or "\") into folder and name; a drive letter is
// dropped.
void splitLast(const std::string& windowsPath, std::string& folder, std::string& name) {
    // "C:\save\*.sav" gives the folder "/save/" and the name "*.sav". The folder keeps its final
    // slash so that a file in the root yields "/" and not an empty string, which would mean the
    // current directory.
    std::string path = hasDriveLetter(windowsPath) ? windowsPath.substr(2) : windowsPath;
    std::replace(path.begin(), path.end(), '\\', '/');
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        folder.clear();
        name = path;
        return;
    }
    folder = path.substr(0, slash + 1);
    name = path.substr(slash + 1);
}

// A Windows wildcard as an fnmatch pattern: only "*" and "?" are special, and "*.*" means
// every name.
std::string fnmatchPattern(const std::string& wildcard) {
    if (wildcard == "*.*") {
        return "*";
    }
    std::string pattern;
    for (const char c : wildcard) {
        if (c == '[') {
            // fnmatch would read "[" as the start of a character set, so it is wrapped in a set of
            // its own: "a[1].*" becomes "a[[]1].*".
            pattern += "[[]";
        } else {
            pattern += c;
        }
    }
    return pattern;
}

uint32_t attributesOf(const std::string& name, const struct ::stat& st) {
    uint32_t attributes = S_ISDIR(st.st_mode) ? kAttrFolder : kAttrFile;
    // Names with a leading dot count as hidden, as is usual on Unix, but the folder entries "."
    // and ".." do not.
    if (name.size() > 1 && name[0] == '.' && name != "..") {
        attributes |= kAttrHidden;
    }
    if ((st.st_mode & S_IWUSR) == 0) {
        attributes |= kAttrReadOnly;
    }
    return attributes;
}

}  // namespace

// Resolves one component at a time, each looked up in the folder found so far, so "DATA\Maps" can
// become "data/maps". The output is set even when the result is false.
bool toHostPath(const std::string& windowsPath, std::string& out, const bool forCreate) {
    bool isAbsolute = false;
    const std::vector<std::string> parts = splitComponents(windowsPath, isAbsolute);
    std::string resolved = isAbsolute ? "/" : "";
    bool allFound = true;
    for (const std::string& part : parts) {
        std::string found = part;
        // After the first missing name the rest is appended as spelled, since nothing below it can
        // be looked up. ".." needs no search because it has no other spelling.
        if (allFound && part != ".." && !matchComponent(resolved, part, found)) {
            allFound = false;
        }
        resolved = joinPath(resolved, found);
    }
    // No components and no leading slash mean the current directory.
    out = resolved.empty() ? "." : resolved;
    // With forCreate a missing name is accepted anywhere in the path, so creating the file can
    // still fail if one of its folders is missing.
    return allFound || forCreate;
}

// Follows links, so the result describes the target; when the call fails the status is returned as
// it was constructed.
FileStatus stat(const std::string& hostPath) {
    FileStatus status;
    struct ::stat st{};
    if (::stat(hostPath.c_str(), &st) != 0) {
        return status;
    }
    status.exists = true;
    status.isDirectory = S_ISDIR(st.st_mode);
    status.isRegularFile = S_ISREG(st.st_mode);
    status.userWritable = (st.st_mode & S_IWUSR) != 0;
    status.size = static_cast<uint64_t>(st.st_size);
    status.modifiedTime = static_cast<int64_t>(st.st_mtime);
    return status;
}

bool setWritable(const std::string& hostPath, const bool writable) {
    struct ::stat st{};
    if (::stat(hostPath.c_str(), &st) != 0) {
        return false;
    }
    // Making a file writable restores only the owner's bit, while protecting it clears the bit for
    // everyone: 0644 becomes 0444, and making that writable gives 0644 again. The mask below
    // removes the file type bits from the mode.
    const mode_t mode = writable ? (st.st_mode | S_IWUSR) : (st.st_mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH));
    return ::chmod(hostPath.c_str(), mode & 07777) == 0;
}

// "t" is this function's own flag and is taken out before fopen sees the mode: "rt" opens the file
// as "rb" and wraps it in a stream of mode "r". Without "t" the bytes pass through untranslated.
FILE* open(const std::string& hostPath, const char* const mode) {
    std::string plainMode;
    bool text = false;
    for (const char* c = mode; *c != '\0'; ++c) {
        if (*c == 't') {
            text = true;
        } else {
            plainMode += *c;
        }
    }
    if (plainMode.find('b') == std::string::npos) {
        plainMode += 'b';
    }
    FILE* const file = std::fopen(hostPath.c_str(), plainMode.c_str());
    if (file == nullptr || !text) {
        return file;
    }
    auto* const cookie = new TextCookie{file};
    const cookie_io_functions_t functions{textRead, textWrite, textSeek, textClose};
    std::string cookieMode = plainMode;
    cookieMode.erase(std::remove(cookieMode.begin(), cookieMode.end(), 'b'), cookieMode.end());
    // On success the wrapper owns the cookie and the inner file, and textClose releases both; on
    // failure they have to be released here.
    FILE* const wrapped = ::fopencookie(cookie, cookieMode.c_str(), functions);
    if (wrapped == nullptr) {
        std::fclose(file);
        delete cookie;
        return nullptr;
    }
    const std::lock_guard<std::mutex> guard(gTextFilesLock);
    gTextFiles[wrapped] = file;
    return wrapped;
}

FILE* openWindowsPath(const std::string& windowsPath, const char* const mode) {
    // Only modes with "w" or "a" may name a file that does not exist yet; "r+" needs an existing
    // one.
    const bool creates = std::strpbrk(mode, "wa") != nullptr;
    std::string hostPath;
    if (!toHostPath(windowsPath, hostPath, creates)) {
        return nullptr;
    }
    return open(hostPath, mode);
}

std::string currentDirectory() {
    std::vector<char> buffer(4096);
    // getcwd reports ERANGE when the buffer is too small, so it is doubled and tried again; any
    // other error gives ".".
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            return ".";
        }
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

bool setCurrentDirectory(const std::string& hostPath) {
    return ::chdir(hostPath.c_str()) == 0;
}

// Works on the text alone: the path need not exist and links are not followed. In "/home/u",
// "../x" becomes "/home/x".
std::string absolute(const std::string& hostPath) {
    const bool isAbsolute = !hostPath.empty() && hostPath[0] == '/';
    const std::string full = isAbsolute ? hostPath : currentDirectory() + "/" + hostPath;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= full.size()) {
        size_t end = full.find('/', start);
        if (end == std::string::npos) {
            end = full.size();
        }
        const std::string part = full.substr(start, end - start);
        if (part == "..") {
            // ".." at the root stays at the root, as the system itself treats it.
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string result;
    for (const std::string& part : parts) {
        result += "/" + part;
    }
    return result.empty() ? "/" : result;
}

// The process's umask reduces the 0777. An existing folder counts as a failure.
bool makeDir(const std::string& hostPath) {
    return ::mkdir(hostPath.c_str(), 0777) == 0;
}

// unlink removes files and links but not folders.
bool remove(const std::string& hostPath) {
    return ::unlink(hostPath.c_str()) == 0;
}

// An existing target file is replaced in one step; both paths must be on the same file system.
bool rename(const std::string& fromHostPath, const std::string& toHostPath) {
    return ::rename(fromHostPath.c_str(), toHostPath.c_str()) == 0;
}

// A new or renamed entry is stored in its folder, so syncing the file alone does not make its name
// durable. "/a/b" syncs "/a", "/b" syncs "/", and a bare name syncs the current directory.
bool syncFolderOf(const std::string& hostPath) {
    const size_t slash = hostPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : hostPath.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // File systems that cannot sync a folder have nothing to flush.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
    ::close(fd);
    return synced;
}

bool copyPermissions(const std::string& fromHostPath, FILE* const to) {
    struct ::stat st{};
    if (to == nullptr || ::stat(fromHostPath.c_str(), &st) != 0) {
        return false;
    }
    // A text-mode wrapper has no descriptor of its own, so the mode is set on the file below it.
    const int fd = ::fileno(innerFile(to));
    return fd >= 0 && ::fchmod(fd, st.st_mode & 07777) == 0;
}

bool setMTime(const std::string& hostPath, const int64_t seconds) {
    timespec times[2]{};
    // Leaves the access time as it is and changes only the modification time.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(seconds);
    return ::utimensat(AT_FDCWD, hostPath.c_str(), times, 0) == 0;
}

bool truncate(FILE* const file, const int64_t size) {
    // Buffered output has to reach the file first; written later, it could make the file grow
    // again after the cut.
    if (file == nullptr || size < 0 || std::fflush(file) != 0) {
        return false;
    }
    const int fd = ::fileno(file);
    if (fd < 0) {
        return false;
    }
    return ::ftruncate(fd, static_cast<off_t>(size)) == 0;
}

int64_t freeKB(const std::string& hostPath) {
    struct ::statvfs info{};
    if (::statvfs(hostPath.c_str(), &info) != 0) {
        return -1;
    }
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize. The product is
    // formed in 64 bits before dividing: 1000 blocks of 4096 bytes give 4000.
    return static_cast<int64_t>(static_cast<uint64_t>(info.f_bavail) * info.f_frsize / 1024);
}

int64_t readAt(FILE* const file, const int64_t offset, void* const buffer, const size_t size) {
    if (file == nullptr || offset < 0) {
        return -1;
    }
    const int fd = ::fileno(file);
    // Streams without a descriptor, such as the text-mode wrappers, are read through stdio, which
    // moves their position. The pread path below leaves the position alone.
    if (fd < 0) {
        if (::fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) {
            return -1;
        }
        const size_t got = std::fread(buffer, 1, size, file);
        return got == 0 && std::ferror(file) ? -1 : static_cast<int64_t>(got);
    }
    size_t done = 0;
    while (done < size) {
        // pread may return less than was asked for, so the loop continues behind the bytes it has.
        // A result shorter than size means the end of the file, or an error after some data had
        // arrived.
        const ssize_t got = ::pread(fd, static_cast<char*>(buffer) + done, size - done,
                                    static_cast<off_t>(offset + static_cast<int64_t>(done)));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return done == 0 ? -1 : static_cast<int64_t>(done);
        }
        if (got == 0) {
            break;
        }
        done += static_cast<size_t>(got);
    }
    return static_cast<int64_t>(done);
}

// Each step runs even if an earlier one failed, and the stream is closed in any case, so the
// caller must not use it again whatever the result.
bool closeDurably(FILE* const file) {
    if (file == nullptr) {
        return false;
    }
    // Has to be looked up before the fclose below, which removes the entry and closes the inner
    // file.
    FILE* const inner = innerFile(file);
    // Flushing the wrapper first pushes its text through textWrite into the inner file's buffer;
    // only then can flushing the inner file hand everything to the system for fsync.
    bool ok = std::fflush(file) == 0 && std::ferror(file) == 0;
    if (inner != file) {
        ok = std::fflush(inner) == 0 && std::ferror(inner) == 0 && ok;
    }
    const int fd = ::fileno(inner);
    // Devices and pipes cannot be synced; that is no write failure.
    if (fd >= 0 && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
        ok = false;
    }
    return std::fclose(file) == 0 && ok;
}

// Takes a snapshot: all matches are read and sorted here and next() only walks through them, so
// later changes in the folder do not show. Returns false when nothing matches as well as when the
// folder cannot be opened.
bool DirScan::open(const std::string& windowsPattern) {
    close();
    std::string folder;
    std::string wildcard;
    splitLast(windowsPattern, folder, wildcard);
    std::string hostFolder;
    // Wildcards work only in the last component; the folder part is looked up as plain names,
    // ignoring case, and must exist.
    if (wildcard.empty() || !toHostPath(folder, hostFolder)) {
        return false;
    }
    DIR* const dir = ::opendir(hostFolder.c_str());
    if (dir == nullptr) {
        return false;
    }
    const std::string pattern = fnmatchPattern(wildcard);
    while (const dirent* const found = ::readdir(dir)) {
        // FNM_NOESCAPE makes a backslash an ordinary character, and FNM_CASEFOLD ignores case as
        // Windows does.
        if (::fnmatch(pattern.c_str(), found->d_name, FNM_CASEFOLD | FNM_NOESCAPE) != 0) {
            continue;
        }
        struct ::stat st{};
        if (::stat(joinPath(hostFolder, found->d_name).c_str(), &st) != 0) {
            continue;  // a link to nothing
        }
        DirEntry entry;
        entry.name = found->d_name;
        entry.attributes = attributesOf(entry.name, st);
        entry.size = static_cast<uint64_t>(st.st_size);
        entry.modifiedTime = static_cast<int64_t>(st.st_mtime);
        mEntries.push_back(entry);
    }
    ::closedir(dir);
    std::sort(mEntries.begin(), mEntries.end(), [](const DirEntry& a, const DirEntry& b) {
        const int order = ::strcasecmp(a.name.c_str(), b.name.c_str());
        // Names that differ only in case are ordered by their bytes, so the order does not depend
        // on how the folder was read.
        return order != 0 ? order < 0 : a.name < b.name;
    });
    return !mEntries.empty();
}

// Leaves entry untouched once the matches are used up, and keeps returning false until the next
// successful open().
bool DirScan::next(DirEntry& entry) {
    if (mNext >= mEntries.size()) {
        return false;
    }
    entry = mEntries[mNext++];
    return true;
}

// open() calls this first, so a failed open leaves no entries of an earlier scan.
void DirScan::close() {
    mEntries.clear();
    mNext = 0;
}

}  // namespace plat::fs
