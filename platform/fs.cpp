#include "platform/fs.h"

#include "platform/ui.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <strings.h>
#include <vector>

namespace plat::fs {

namespace {

std::vector<std::string> splitComponents(const std::string& windowsPath, bool& isAbsolute) {
    std::string path = windowsPath;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z'))) {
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

// Finds the entry of a folder that equals the name, exactly or else ignoring ASCII case.
std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) {
        return name;
    }
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool matchComponent(const std::string& folder, const std::string& name, std::string& found) {
    const std::string exact = joinPath(folder, name);
    struct ::stat st{};
    if (::lstat(exact.c_str(), &st) == 0) {
        found = name;
        return true;
    }
    DIR* const dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) {
        return false;
    }
    std::string best;
    bool any = false;
    while (const dirent* const entry = ::readdir(dir)) {
        if (::strcasecmp(entry->d_name, name.c_str()) == 0 && (!any || best > entry->d_name)) {
            best = entry->d_name;
            any = true;
        }
    }
    ::closedir(dir);
    if (any) {
        found = best;
    }
    return any;
}

// A FILE that turns "\n" into "\r\n" on the way out and "\r\n" into "\n" on the way in.
struct TextCookie {
    FILE* file;
    int pendingChar = -1;  // a carriage return read but not yet known to start a pair
};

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
            const int next = std::fgetc(cookie->file);
            if (next == '\n') {
                c = '\n';
            } else if (next != EOF) {
                cookie->pendingChar = next;
            }
        }
        buffer[count++] = static_cast<char>(c);
    }
    if (count == 0 && std::ferror(cookie->file)) {
        return -1;
    }
    return static_cast<ssize_t>(count);
}

ssize_t textWrite(void* raw, const char* buffer, const size_t size) {
    auto* const cookie = static_cast<TextCookie*>(raw);
    for (size_t i = 0; i < size; ++i) {
        if (buffer[i] == '\n' && std::fputc('\r', cookie->file) == EOF) {
            return i == 0 ? -1 : static_cast<ssize_t>(i);
        }
        if (std::fputc(buffer[i], cookie->file) == EOF) {
            return i == 0 ? -1 : static_cast<ssize_t>(i);
        }
    }
    return static_cast<ssize_t>(size);
}

int textSeek(void* raw, off64_t* position, const int whence) {
    auto* const cookie = static_cast<TextCookie*>(raw);
    cookie->pendingChar = -1;
    if (std::fseek(cookie->file, static_cast<long>(*position), whence) != 0) {
        return -1;
    }
    *position = std::ftell(cookie->file);
    return 0;
}

int textClose(void* raw) {
    auto* const cookie = static_cast<TextCookie*>(raw);
    const int result = std::fclose(cookie->file);
    delete cookie;
    return result;
}

}  // namespace

bool toHostPath(const std::string& windowsPath, std::string& out, const bool forCreate) {
    bool isAbsolute = false;
    const std::vector<std::string> parts = splitComponents(windowsPath, isAbsolute);
    std::string resolved = isAbsolute ? "/" : "";
    bool allFound = true;
    for (const std::string& part : parts) {
        std::string found = part;
        if (allFound && part != ".." && !matchComponent(resolved, part, found)) {
            allFound = false;
        }
        resolved = joinPath(resolved, found);
    }
    out = resolved.empty() ? "." : resolved;
    return allFound || forCreate;
}

FileStatus stat(const std::string& hostPath) {
    FileStatus status;
    struct ::stat st{};
    if (::stat(hostPath.c_str(), &st) != 0) {
        return status;
    }
    status.exists = true;
    status.isDirectory = S_ISDIR(st.st_mode);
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
    const mode_t mode = writable ? (st.st_mode | S_IWUSR) : (st.st_mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH));
    return ::chmod(hostPath.c_str(), mode & 07777) == 0;
}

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
    FILE* const wrapped = ::fopencookie(cookie, cookieMode.c_str(), functions);
    if (wrapped == nullptr) {
        std::fclose(file);
        delete cookie;
    }
    return wrapped;
}

FILE* openWindowsPath(const std::string& windowsPath, const char* const mode) {
    const bool creates = std::strpbrk(mode, "wa") != nullptr;
    std::string hostPath;
    if (!toHostPath(windowsPath, hostPath, creates)) {
        return nullptr;
    }
    return open(hostPath, mode);
}

std::string currentDirectory() {
    std::vector<char> buffer(4096);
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

}  // namespace plat::fs
