/*
 * Resolves a path to the host's and sets the file's write permission: flags 9 contains 8 and makes
 * it read-only.
 */
#include "engine/dosio.h"

#include "platform/fs.h"

void addGetFileInfoHook(const GetFileInfoHook hook) {
    (void)hook;
}

int getDiskFileInfo(SFileInfo* const info) {
    (void)info;
    return 0;
}

int setFileAttributes(const char* const path, const uint32_t flags) {
    std::string hostPath;
    if (path == nullptr || !plat::fs::toHostPath(path, hostPath)) {
        return 0;
    }
    return plat::fs::setWritable(hostPath, (flags & 8) == 0) ? 1 : 0;
}
