// Scripts compiled from source to the binary form the game loads.
#include "tools/script/scriptwriter.h"

namespace scriptwriter {

namespace {

// Compiles script source to binary in two steps: the source is cut into trimmed lines with their
// numbers, then these are laid out as a file. The file holds version, line count and text size,
// then the zero-terminated texts, then one source line number per line. Numbers are 32-bit
// little-endian.
void put32(std::string& out, const int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    for (int32_t shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
    }
}

bool isBlank(const char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

}  // namespace

std::vector<SScriptSourceLine> parseSource(const std::string& source) {
    std::vector<SScriptSourceLine> lines;
    size_t start = 0;
    int32_t number = 0;
    // Allowing start to equal the size handles an empty source and one ending in a line feed:
    // "a\n" gives "a" and then an empty line, which is dropped.
    while (start <= source.size()) {
        size_t end = source.find('\n', start);
        if (end == std::string::npos) {
            end = source.size();
        }
        // Counted before any line is dropped, so numbers match the source: in "// x\nwait(1)" the
        // command gets number 2.
        ++number;
        size_t first = start;
        size_t last = end;
        while (first < last && isBlank(source[first])) {
            ++first;
        }
        while (last > first && isBlank(source[last - 1])) {
            --last;
        }
        const std::string text = source.substr(first, last - first);
        // The empty test comes first because text[0] is read after it; rfind from position 0 only
        // tests the prefix.
        if (!text.empty() && text.rfind("//", 0) != 0 && text[0] != '#') {
            lines.push_back({number, text});
        }
        if (end == source.size()) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

std::string writeScb(const std::vector<SScriptSourceLine>& lines, const EDamage damage) {
    std::string texts;
    for (const SScriptSourceLine& line : lines) {
        texts += line.text;
        texts.push_back('\0');
    }
    // Lines "a" and "bc" give count 2 and size 5, terminators included; with the 12-byte head and
    // two line numbers the file has 25 bytes.
    int32_t count = static_cast<int32_t>(lines.size());
    int32_t size = static_cast<int32_t>(texts.size());
    switch (damage) {
    case EDamage::sizeTooSmall:
        size -= 1;
        break;
    case EDamage::sizeTooLarge:
        texts.push_back('\0');
        size += 1;
        break;
    case EDamage::noFinalNul:
        if (!texts.empty()) {
            texts.pop_back();
        }
        // Measured again after the cut, so the size agrees with the bytes and just the terminator
        // is missing.
        size = static_cast<int32_t>(texts.size());
        break;
    case EDamage::countTooLarge:
        count += 1;
        break;
    case EDamage::negativeCount:
        // Only the count field changes; the texts and line numbers still follow.
        count = -1;
        break;
    default:
        break;
    }
    std::string out;
    put32(out, damage == EDamage::badVersion ? 2 : 1);
    put32(out, count);
    put32(out, size);
    // A text block declared one byte short still carries all its bytes: the reader must notice.
    out += damage == EDamage::sizeTooSmall ? texts.substr(0, texts.size() - (texts.empty() ? 0 : 1)) : texts;
    for (const SScriptSourceLine& line : lines) {
        put32(out, line.sourceLine);
    }
    if (damage == EDamage::countTooLarge) {
        // Gives the extra counted line a number, so the number table fits the count and only the
        // texts run short.
        put32(out, 0);
    }
    if (damage == EDamage::truncated && out.size() >= 4) {
        // With no lines the file is just its head, so the four bytes cut are the text size.
        out.resize(out.size() - 4);
    }
    return out;
}

std::string compile(const std::string& source, const EDamage damage) {
    return writeScb(parseSource(source), damage);
}

}  // namespace scriptwriter
