#pragma once
#include "tests/common/TestFolder.h"

#include <sys/stat.h>

#include <string>

// A stand-in cutscene player for "video/cutscene" of a test folder: records its arguments, one a
// line, then "---", in "runs.txt", and exits with the code in "exitcode" (0 without that file).
inline constexpr char kStandInPlayerScript[] =
    "#!/bin/sh\n"
    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> runs.txt\n"
    "echo --- >> runs.txt\n"
    "code=0; [ -f exitcode ] && code=$(cat exitcode)\n"
    "exit $code\n";

inline void installStandInPlayer(const TestFolder& folder) {
    const std::string player = folder.write("video/cutscene", kStandInPlayerScript);
    ::chmod(player.c_str(), 0755);
}
