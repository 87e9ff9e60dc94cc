#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Course text files for tests, fuzz seeds and demo data. The layout, one item per line:
//   a comment; an integer (not used); a comment; "count,closed"; a comment; then one key a line,
//   "x,y,z, qw,qx,qy,qz".
namespace coursewriter {

struct SKey {
    float position[3];
    float orientation[4];  // w, x, y, z
};

// Ways to damage a written file.
enum class EDamage {
    none,
    zeroCount,      // count 0
    negativeCount,  // count -3
    hugeCount,      // count 2000000000
    shortFile,      // the last key line left out
    shortKeyLine,   // the last key line without its last value
    badKeyLine,     // the last key line not a number
    noCountLine,    // the file ends after the third line
};

std::string courseText(const std::vector<SKey>& keys, bool closed, EDamage damage = EDamage::none);

}  // namespace coursewriter
