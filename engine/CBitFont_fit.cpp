// Fitting text to a width: wrapping, indenting and the ellipsis.
#include "engine/CBitFont.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Breaks text into pieces that stay within a pixel width, and shortens a text with dots when it
// does not fit. The two plain wraps call the single-line fitter again and again with the same
// flags, moving their text pointer on by the count it reports; the indented wrap and the ellipsis
// do their own measuring. Output goes to buffers of the caller, whose last byte is kept for the
// terminator.
constexpr int32_t kWrapFlags = kFitSkipLeadingSpace | kFitTrimTrailingSpace | kFitSkipFollowingSpace |
                               kFitLineFeedEnds | kFitCutLongWord;
// The scratch line of the indented wrap.
constexpr int32_t kScratchLineSize = 1024;

bool isSpace(const char c) {
    // The cast matters because std::isspace is undefined for negative values other than EOF, which
    // a plain char above 127 can give.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Past white space; with stopAtLineFeed a line feed is not passed.
const char* skipSpace(const char* p, const bool stopAtLineFeed) {
    while (*p != '\0' && isSpace(*p) && !(stopAtLineFeed && *p == '\n')) {
        ++p;
    }
    return p;
}

}  // namespace

// Adds one character at a time and measures the whole line again after each, appended text
// included, so the limit holds for the finished line and not for the new part alone. The result
// tells why the line stopped. consumed counts the bytes of text used up, skipped spaces and line
// feeds included, so a caller goes on at text + consumed.
int32_t CBitFont::fitLine(const char* const text, char* const line, const int32_t size, const int32_t maxWidthPx,
                          const int32_t flags, int32_t* const consumed) const {
    const char* const start = text != nullptr ? text : "";
    if (line == nullptr || size < 1) {
        if (consumed != nullptr) {
            *consumed = 0;
        }
        return kFitBufferFull;
    }
    const bool lineFeedEnds = (flags & kFitLineFeedEnds) != 0;
    int32_t length = 0;
    if ((flags & kFitAppend) != 0) {
        // Bounded to size - 1, so the terminator written next lands inside the buffer even when
        // the old content has none.
        length = static_cast<int32_t>(strnlen(line, static_cast<size_t>(size - 1)));
    }
    line[length] = '\0';
    const int32_t startLength = length;

    const char* p = start;
    if ((flags & kFitSkipLeadingSpace) != 0) {
        p = skipSpace(p, lineFeedEnds);
    }
    // breakText and breakLength belong together: where to resume in the text, and how long the
    // line was at that point. As long as breakLength equals startLength, no white space has been
    // kept that the line could go back to.
    const char* breakText = p;
    int32_t breakLength = length;
    int32_t result = kFitTextEnded;
    for (;;) {
        const char c = *p;
        if (c == '\0') {
            result = kFitTextEnded;
            break;
        }
        // These characters are dropped from the output but still count as a place to break.
        if (c == '\r' || (c == '\n' && !lineFeedEnds)) {
            ++p;
            breakText = p;
            breakLength = length;
            continue;
        }
        // Handled before the size and width tests, so a line that is exactly full still takes in
        // its own line feed instead of leaving it to make an empty next line.
        if (c == '\n') {
            ++p;
            result = kFitLineFeed;
            break;
        }
        if (length >= size - 1) {
            result = kFitBufferFull;
        } else {
            line[length] = c;
            line[length + 1] = '\0';
            if (getStringWidth(line) > maxWidthPx) {
                line[length] = '\0';
                result = kFitTooWide;
            } else {
                ++length;
                ++p;
                if (isSpace(c)) {
                    breakText = p;
                    breakLength = length;
                }
                continue;
            }
        }
        // The character that stopped the line stays in the text; a word it splits goes back to the
        // last break unless the line must be cut.
        const bool cutHere = (flags & kFitNeverBreakBack) != 0 ||
                             ((flags & kFitCutLongWord) != 0 && breakLength == startLength);
        // With characters 10 pixels wide, no spacing and a limit of 45, "aa bbb" stops at the
        // second b: the line goes back to "aa ", the trim leaves "aa", and the next line starts at
        // "bbb". When the stopping character is itself white space, the word before it is whole
        // and stays.
        if (!isSpace(c) && !cutHere) {
            length = breakLength;
            p = breakText;
        }
        break;
    }
    if ((flags & kFitTrimTrailingSpace) != 0) {
        // Runs down to 0 and not to startLength, so spaces at the end of appended text go too.
        while (length > 0 && isSpace(line[length - 1])) {
            --length;
        }
    }
    line[length] = '\0';
    if ((flags & kFitSkipFollowingSpace) != 0) {
        // When line feeds end lines, the skip halts at the next one, so wrapping "a\n\nb" gives
        // "a", an empty line and "b".
        p = skipSpace(p, lineFeedEnds);
    }
    if (consumed != nullptr) {
        *consumed = static_cast<int32_t>(p - start);
    }
    return result;
}

// Each row is a slot of lineSize bytes in one block, and rows not reached stay empty from the
// memset. When the rows run out the rest of the text is dropped and lineCount is returned, so that
// value alone does not show whether everything fitted.
int32_t CBitFont::wrapText(const char* text, char* const lines, const int32_t lineCount, const int32_t lineSize,
                           const int32_t maxWidthPx) const {
    if (lines == nullptr || lineCount <= 0 || lineSize <= 0) {
        return 0;
    }
    std::memset(lines, 0, static_cast<size_t>(lineCount) * static_cast<size_t>(lineSize));
    if (text == nullptr) {
        return 0;
    }
    for (int32_t i = 0; i < lineCount; ++i) {
        char* const line = lines + static_cast<size_t>(i) * static_cast<size_t>(lineSize);
        int32_t used = 0;
        const int32_t result = fitLine(text, line, lineSize, maxWidthPx, kWrapFlags, &used);
        text += used;
        if (result == kFitTextEnded) {
            // A last line without characters is not counted: "aa\n" ends in an empty second line
            // and gives 1.
            return line[0] != '\0' ? i + 1 : i;
        }
    }
    return lineCount;
}

int32_t CBitFont::wrapTextToBuffer(const char* text, char* const buffer, const int32_t size,
                                   const int32_t maxWidthPx) const {
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    std::memset(buffer, 0, static_cast<size_t>(size));
    if (text == nullptr) {
        return 0;
    }
    // end + room stays size - 1 through the loop, which reserves the last byte for the terminator.
    // Passing room + 1 as the size lends that byte to fitLine, which ends its line there.
    int32_t room = size - 1;
    int32_t end = 0;
    int32_t count = 0;
    while (room > 0) {
        int32_t used = 0;
        const int32_t result = fitLine(text, buffer + end, room + 1, maxWidthPx, kWrapFlags, &used);
        text += used;
        const int32_t written = static_cast<int32_t>(std::strlen(buffer + end));
        end += written;
        room -= written;
        if (result == kFitTextEnded) {
            count += written > 0 ? 1 : 0;
            break;
        }
        ++count;
        // The separator uses up room as well, so the loop ends even if no character is narrow
        // enough and fitLine consumes nothing.
        if ((result == kFitLineFeed || result == kFitTooWide) && room > 0) {
            buffer[end++] = '\n';
            --room;
        }
    }
    buffer[end] = '\0';
    return count;
}

int32_t CBitFont::wrapTextIndented(const char* text, char* const lines, const int32_t lineCount,
                                   const int32_t lineSize, const int32_t maxWidthPx, const int32_t indent,
                                   const int32_t indentFirst) const {
    if (lines == nullptr || lineCount <= 0 || lineSize <= 0) {
        return 0;
    }
    std::memset(lines, 0, static_cast<size_t>(lineCount) * static_cast<size_t>(lineSize));
    if (text == nullptr) {
        return 0;
    }
    // taken stays below limit, so the terminator at taken + 1 is inside the scratch array, and a
    // finished line fits its row.
    const int32_t limit = std::min(lineSize, kScratchLineSize) - 1;
    char scratch[kScratchLineSize];
    int32_t filled = 0;
    while (filled < lineCount) {
        while (*text != '\0' && *text != '\n' && isSpace(*text)) {
            ++text;
        }
        if (*text == '\0') {
            break;
        }
        // The indent only narrows the width left for the text; no spaces are stored, so shifting
        // the line is up to the caller. An indent of 2 with a space 5 pixels wide takes 10 pixels
        // off the limit.
        const int32_t indentWidth = filled > 0 || indentFirst != 0 ? indent * getSpaceWidth() : 0;
        int32_t taken = 0;
        int32_t lastSpace = -1;
        while (text[taken] != '\0' && text[taken] != '\n' && taken < limit) {
            std::memcpy(scratch, text, static_cast<size_t>(taken + 1));
            scratch[taken + 1] = '\0';
            if (getStringWidth(scratch) + indentWidth > maxWidthPx) {
                break;
            }
            if (isSpace(text[taken])) {
                lastSpace = taken;
            }
            ++taken;
        }
        int32_t lineEnd = taken;
        const bool stopped = text[taken] != '\0' && text[taken] != '\n';
        // Leading space was skipped above, so a lastSpace over 0 has text before it. The space
        // itself stays in the text and is skipped at the start of the next turn.
        if (stopped && lastSpace > 0) {
            lineEnd = lastSpace;
        } else if (stopped && taken == 0 && limit > 0) {
            // Needs a limit above 0: in rows of one byte the terminator would land outside the
            // row.
            lineEnd = 1;  // nothing fits: one character, so that the text moves on
        }
        int32_t kept = lineEnd;
        while (kept > 0 && isSpace(text[kept - 1])) {
            --kept;
        }
        char* const line = lines + static_cast<size_t>(filled) * static_cast<size_t>(lineSize);
        std::memcpy(line, text, static_cast<size_t>(kept));
        line[kept] = '\0';
        ++filled;
        text += lineEnd;
        // The line feed that ended this line is used up here; otherwise the next turn would store
        // an empty row for it.
        if (lineEnd == taken && *text == '\n') {
            ++text;
        }
    }
    return filled;
}

void CBitFont::truncateWithEllipsis(const char* text, char* const buffer, const int32_t size,
                                    const int32_t maxWidthPx) const {
    if (buffer == nullptr || size < 1) {
        return;
    }
    if (text == nullptr) {
        text = "";
    }
    const int32_t room = size - 1;
    // n characters have n - 1 gaps, so the sum starts one spacing below zero: three characters of
    // 6 pixels with a spacing of 1 measure 20.
    int32_t running = -spacing;
    int32_t copied = 0;
    bool shortened = false;
    for (const char* p = text; *p != '\0'; ++p) {
        if (copied >= room) {
            shortened = true;
            break;
        }
        if (*p == '\n') {
            buffer[copied++] = '\n';
            running = 0;
            continue;
        }
        // The refused character stays counted: the dots must make room for it too. A text exactly
        // as wide as allowed fits.
        running += getCharWidth(static_cast<uint8_t>(*p)) + spacing;
        if (running > maxWidthPx) {
            shortened = true;
            break;
        }
        buffer[copied++] = *p;
    }
    if (shortened) {
        // With characters 6 wide, a dot 2 wide, a spacing of 1 and a limit of 30, "abcde" is
        // refused at e with running at 34. The dots need 9, so d and c are taken off, running
        // falls to 20, and the result is "ab...".
        const int32_t dots = 3 * (getCharWidth('.') + spacing);
        while (copied > 0 && (running + dots > maxWidthPx || copied + 3 > room)) {
            --copied;
            running -= getCharWidth(static_cast<uint8_t>(buffer[copied])) + spacing;
        }
        // A tiny buffer gets fewer dots: with a size of 3, room is 2 and a longer text becomes
        // "..".
        for (int32_t appended = 0; appended < 3 && copied < room; ++appended) {
            buffer[copied++] = '.';
        }
    }
    buffer[copied] = '\0';
}
