#pragma once
#include <cstdint>

// While one lives, a fatal error raised on this thread whose message does not already name the
// file gains " (reading <folder>/<file>)": what a loader refuses says which file it was reading.
// Scopes nest; the innermost file is named.
class CFatalFileScope {
public:
    CFatalFileScope(const char* folder, const char* file);
    ~CFatalFileScope();
    CFatalFileScope(const CFatalFileScope&) = delete;
    CFatalFileScope& operator=(const CFatalFileScope&) = delete;
    const char* path() const { return mPath; }
    // The bare file name, without the folder.
    const char* file() const { return mFile; }

private:
    static constexpr int32_t kNameSize = 272;
    char mPath[kNameSize];
    const char* mFile;
    const CFatalFileScope* mOuter;
};

// The innermost living scope of this thread; null when none.
const CFatalFileScope* currentFatalFileScope();

// The file name without any folder; both separators count. "" for none.
const char* bareFileName(const char* path);
