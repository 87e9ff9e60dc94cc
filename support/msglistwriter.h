#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writes message lists ("msglist.txt") for tests and data tools.

struct SMessageListEntry {
    std::string key;
    std::string text;
};

struct SMessageListHeader {
    int32_t version = 0;
    int32_t doubleByte = 0;
    std::string faceName = "Arial";
};

// A text as a quoted string's contents: a single quote, backslash, line feed and tab become
// escapes; with doubleByte, a lead byte and the byte after it are copied untouched. False when
// the text holds a double quote or another control character, which the list cannot carry, or
// (with doubleByte) a lead byte at its end or before a control character.
bool escapeMessageText(const std::string& text, int32_t doubleByte, std::string& out);

// The whole file, lines ended by a carriage return and line feed. False (and an empty output)
// when a key or text cannot be carried.
bool buildMessageList(const SMessageListHeader& header, const std::vector<SMessageListEntry>& entries, std::string& out);
