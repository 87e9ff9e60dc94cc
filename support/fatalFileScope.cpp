#include "support/fatalFileScope.h"

#include <cstdio>
#include <cstring>

namespace {
thread_local const CFatalFileScope* gFileScope = nullptr;
}  // namespace

CFatalFileScope::CFatalFileScope(const char* const folder, const char* const file) : mOuter(gFileScope) {
    const char* const name = file != nullptr ? file : "";
    if (folder != nullptr && folder[0] != '\0') {
        std::snprintf(mPath, sizeof(mPath), "%s/%s", folder, name);
    } else {
        std::snprintf(mPath, sizeof(mPath), "%s", name);
    }
    const char* bare = mPath;
    while (const char* const separator = std::strpbrk(bare, "\\/")) {
        bare = separator + 1;
    }
    mFile = bare;
    gFileScope = this;
}

CFatalFileScope::~CFatalFileScope() {
    gFileScope = mOuter;
}

const CFatalFileScope* currentFatalFileScope() {
    return gFileScope;
}
