// Writing message lists.
#include "support/msglistwriter.h"


#include <cstdio>

namespace {

bool isLeadByte(const unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

}  // namespace

bool escapeMessageText(const std::string& text, const int32_t doubleByte, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (doubleByte != 0 && isLeadByte(c)) {
            // The reader takes the byte after a lead byte as its pair whatever it is: a text
            // must not end on a lead byte (the closing quote would be taken), and a control
            // character is no second byte.
            if (i + 1 >= text.size() || static_cast<unsigned char>(text[i + 1]) < 32) {
                out.clear();
                return false;
            }
            out += text[i];
            out += text[++i];
            continue;
        }
        switch (c) {
            case '\'': out += "\\'"; continue;
            case '\\': out += "\\\\"; continue;
            case '\n': out += "\\n"; continue;
            case '\t': out += "\\t"; continue;
            default: break;
        }
        if (c < 32 || c == '"') {
            out.clear();
            return false;
        }
        out += static_cast<char>(c);
    }
    return true;
}

bool buildMessageList(const SMessageListHeader& header, const std::vector<SMessageListEntry>& entries,
                      std::string& out) {
    char numbers[64];
    out = "// Message list\r\n";
    std::snprintf(numbers, sizeof(numbers), "%d\r\n", header.version);
    out += numbers;
    out += "// Double-byte characters\r\n";
    std::snprintf(numbers, sizeof(numbers), "%d\r\n", header.doubleByte);
    out += numbers;
    out += "// Font face\r\n";
    out += "\"" + header.faceName + "\"\r\n";
    for (const SMessageListEntry& entry : entries) {
        std::string key;
        std::string text;
        if (!escapeMessageText(entry.key, header.doubleByte, key) ||
            !escapeMessageText(entry.text, header.doubleByte, text)) {
            out.clear();
            return false;
        }
        out += "\"" + key + "\", \"" + text + "\"\r\n";
    }
    return true;
}
