// Naming the file being read in fatal errors.
#include "support/fatalFileScope.h"

#include <cstdio>
#include <cstring>

namespace {
// Keeps the living file scopes of each thread as a chain: a constructor puts its scope at the head
// and the destructor restores the one before it, so scopes must end in reverse order.
thread_local const CFatalFileScope* gFileScope = nullptr;
}  // namespace

const char* bareFileName(const char* path) {
    if (path == nullptr) {
        return "";
    }
    // Each pass drops one folder: "a/b\c.txt" becomes "b\c.txt", then "c.txt".
    while (const char* const separator = std::strpbrk(path, "\\/")) {
        path = separator + 1;
    }
    return path;
}

CFatalFileScope::CFatalFileScope(const char* const folder, const char* const file) : mOuter(gFileScope) {
    const char* const name = file != nullptr ? file : "";
    if (folder != nullptr && folder[0] != '\0') {
        std::snprintf(mPath, sizeof(mPath), "%s/%s", folder, name);
    } else {
        std::snprintf(mPath, sizeof(mPath), "%s", name);
    }
    // Points into mPath, so it lives as long as the scope.
    mFile = bareFileName(mPath);
    gFileScope = this;
}

CFatalFileScope::~CFatalFileScope() {
    gFileScope = mOuter;
}

const CFatalFileScope* currentFatalFileScope() {
    return gFileScope;
}
