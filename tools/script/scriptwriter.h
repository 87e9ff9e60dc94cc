#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The script compiler. Source syntax, one item per line:
//   - blank lines and lines whose first non-blank characters are "//" or "#" are dropped;
//   - leading and trailing blanks (spaces, tabs, carriage returns) are trimmed;
//   - every other line is kept as it is: a command ("wait(1)"), a label (":name") or a brace.
// Each kept line records its line number in the source (1-based).
namespace scriptwriter {

struct SScriptSourceLine {
    int32_t sourceLine;
    std::string text;
};

std::vector<SScriptSourceLine> parseSource(const std::string& source);

// Ways to damage a written file.
enum class EDamage {
    none,
    badVersion,    // version 2
    sizeTooSmall,  // S one byte short of the texts
    sizeTooLarge,  // S one byte beyond the texts (an extra zero byte)
    noFinalNul,    // the last text's terminator left out (S one smaller)
    countTooLarge, // N one larger than the texts
    negativeCount, // N = -1
    truncated,     // the last source line number cut off
};

// The ".scb" bytes of the lines.
std::string writeScb(const std::vector<SScriptSourceLine>& lines, EDamage damage = EDamage::none);
// Compiles source text straight to ".scb" bytes.
std::string compile(const std::string& source, EDamage damage = EDamage::none);

}  // namespace scriptwriter
