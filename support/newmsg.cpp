// The message table: loading messages, translating them and the stored texts.
#include "support/newmsg.h"

#include "support/CInStreamFile.h"
#include "support/dosio.h"
#include "support/fatal.h"
#include "support/msgcipher.h"
#include "support/storedtexts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>

// Loads a message list into a sorted table, looks translations up in it, and deciphers stored
// texts. loadMessages reads the list twice, first to measure and then to fill one block that the
// key and text pointers refer to; translateMessage searches those keys, and translateFormat also
// checks that the conversions agree. The double-byte flag has to be set before messages are read,
// because it decides how quoted strings are split. Stored texts are separate from the table:
// CDecipheredText deciphers a private copy and wipes it when it ends.
int32_t gMessagesDoubleByte = 0;
// MS PGothic written in Japanese (code page 932).
char gOSFontFaceName[kFontFaceNameSize] = {
    '\x82', '\x6C', '\x82', '\x72', '\x20', '\x82', '\x6F', '\x83', '\x53', '\x83', '\x56', '\x83', '\x62', '\x83', '\x4E',
};

namespace {

// Six header lines come first: three comments, the version, the double-byte flag and the font
// face.
constexpr int32_t kFirstMessageLine = 7;
constexpr int32_t kMaxStoredTextScan = 100000;

int32_t gMessageCount = 0;
// Owns the bytes of all keys and texts; gKeys and gTexts only point into it.
char* gMessageBlock = nullptr;
const char* gKeys[kMaxMessages] = {};
const char* gTexts[kMaxMessages] = {};

bool isBlank(const int32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void skipBlanks(CInStream& in) {
    while (isBlank(in.peekChar())) {
        in.getChar();
    }
}

[[noreturn]] void readError(const int32_t line) {
    FATAL_ERROR("Error reading message file on line %d", line);
}

// Reads one quoted string; stores it (terminated) when out is given. Its length in bytes.
int32_t readQuoted(CInStream& in, const int32_t line, char* const out) {
    skipBlanks(in);
    if (in.getChar() != '"') {
        readError(line);
    }
    int32_t length = 0;
    const auto append = [&](const int32_t c) {
        // A string of exactly kMaxMessageLength bytes passes; a double-byte character counts as
        // two.
        if (length >= kMaxMessageLength) {
            FATAL_ERROR("Message too long on line %d", line);
        }
        if (out != nullptr) {
            out[length] = static_cast<char>(c);
        }
        ++length;
    };
    for (;;) {
        int32_t c = in.getChar();
        if (c < 32) {  // a line end, a control character or the end of the file
            readError(line);
        }
        if (c == '"') {
            break;
        }
        // Tested before the backslash, as a second byte may have that value: 0x83 0x5C is one
        // character in code page 932, and both bytes are kept as they are.
        if (isDoubleByteLead(c) != 0) {
            const int32_t trail = in.getChar();
            if (trail < 0) {
                readError(line);
            }
            append(c);
            append(trail);
            continue;
        }
        if (c == '\\') {
            const int32_t escape = in.getChar();
            switch (escape) {
                case '\'': c = '\''; break;
                case '\\': c = '\\'; break;
                case 'n': c = '\n'; break;
                case 't': c = '\t'; break;
                default:
                    if (escape < 32) {
                        readError(line);
                    }
                    FATAL_ERROR("Unknown character excape sequence \\%c in message file on line %d", escape, line);
            }
        }
        append(c);
    }
    if (out != nullptr) {
        out[length] = '\0';
    }
    return length;
}

// One pass over the messages: counts them and their bytes, or (with a block) stores them.
int32_t readMessages(CInStream& in, const char* const fileName, int32_t& totalBytes, char* block) {
    // Both passes must take the same path, since the second writes into a block sized by the
    // first.
    int32_t count = 0;
    for (int32_t line = kFirstMessageLine;; ++line) {
        skipBlanks(in);
        // The end of the file is accepted only here, between messages; inside one it is an error.
        if (in.peekChar() < 0) {
            return count;
        }
        if (count >= kMaxMessages) {
            FATAL_ERROR("Too many messages in %s", fileName);
        }
        char* const key = block;
        const int32_t keyLength = readQuoted(in, line, key);
        if (block != nullptr) {
            block += keyLength + 1;
        }
        // The comma must follow the closing quote directly; blanks are allowed only after it.
        if (in.getChar() != ',') {
            readError(line);
        }
        char* const text = block;
        const int32_t textLength = readQuoted(in, line, text);
        if (block != nullptr) {
            block += textLength + 1;
            gKeys[count] = key;
            gTexts[count] = text;
        }
        // The 2 is for the two terminators: a key of 2 bytes and a text of 5 need 9.
        totalBytes += keyLength + textLength + 2;
        ++count;
    }
}

// The conversions of a format as one text per argument (length modifier and kind), "" when
// the format has a conversion that a translation may not carry.
std::string conversionSignature(const char* format, bool& valid) {
    std::string signature;
    valid = true;
    for (const char* c = format; *c != '\0'; ++c) {
        if (*c != '%') {
            continue;
        }
        ++c;
        if (*c == '%') {
            continue;
        }
        // strchr also finds the terminator, so without the first test a format ending in "%" would
        // be read past its end.
        while (*c != '\0' && std::strchr("-+ #0", *c) != nullptr) {
            ++c;
        }
        const auto takeNumber = [&]() {
            if (*c == '*') {
                // A star takes an int argument of its own: "%*d" gives "i;i;".
                signature += "i;";
                ++c;
                return;
            }
            while (*c >= '0' && *c <= '9') {
                ++c;
            }
        };
        takeNumber();
        if (*c == '.') {
            ++c;
            takeNumber();
        }
        std::string length;
        while (*c != '\0' && std::strchr("hlLqjzt", *c) != nullptr) {
            length += *c++;
        }
        char kind = 0;
        switch (*c) {
            case 'd': case 'i': kind = 'i'; break;
            case 'u': case 'o': case 'x': case 'X': kind = 'u'; break;
            case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A': kind = 'f'; break;
            case 'c': kind = 'c'; break;
            case 's': kind = 's'; break;
            case 'p': kind = 'p'; break;
            default:  // %n, positional arguments, unknown or cut-off conversions
                valid = false;
                return "";
        }
        signature += length + kind + ';';
    }
    return signature;
}

}  // namespace

void loadMessages(const char* const fileName) {
    // Done first, so a missing or empty file leaves an empty table and keys translate to
    // themselves.
    freeMessages();
    if (getFileSize(nullptr, fileName) <= 0) {
        return;
    }
    CInStreamFile in(fileName, 1);
    if (in.isOpen() == 0) {
        return;
    }
    // Stays -1 when no number can be read, which is then refused as an unknown version.
    int32_t version = -1;
    int32_t doubleByte = 0;
    in.skipLines(1);
    in.scanf("%d\n", &version);
    in.skipLines(1);
    in.scanf("%d\n", &doubleByte);
    if (version != 0) {
        FATAL_ERROR("Unknown message file version");
    }
    gMessagesDoubleByte = doubleByte != 0 ? 1 : 0;
    in.skipLines(1);
    // An over-long face name is cut; the rest of its line is skipped.
    char faceName[kFontFaceNameSize] = {};
    // An empty name matches nothing, and the face name in use is kept.
    if (in.scanf("\"%255[^\"]", faceName) == 1) {
        std::memcpy(gOSFontFaceName, faceName, sizeof(faceName));
    }
    in.skipLines(1);

    const int32_t messagesStart = in.tell();
    int32_t totalBytes = 0;
    readMessages(in, fileName, totalBytes, nullptr);
    // At least one byte is asked for, since malloc may return null for zero and that would look
    // like a lack of memory.
    gMessageBlock = static_cast<char*>(std::malloc(static_cast<size_t>(std::max(totalBytes, 1))));
    if (gMessageBlock == nullptr) {
        FATAL_ERROR("Out of memory");
    }
    in.seek(messagesStart, 0);
    totalBytes = 0;
    gMessageCount = readMessages(in, fileName, totalBytes, gMessageBlock);
    in.close();

    // Sorted by key, byte by byte; of equal keys the first in the file is found.
    int32_t order[kMaxMessages];
    std::iota(order, order + gMessageCount, 0);
    std::stable_sort(order, order + gMessageCount,
                     [](const int32_t a, const int32_t b) { return std::strcmp(gKeys[a], gKeys[b]) < 0; });
    const char* keys[kMaxMessages];
    const char* texts[kMaxMessages];
    // Goes through temporary arrays, as reordering in place would overwrite entries still to be
    // moved.
    for (int32_t i = 0; i < gMessageCount; ++i) {
        keys[i] = gKeys[order[i]];
        texts[i] = gTexts[order[i]];
    }
    std::copy(keys, keys + gMessageCount, gKeys);
    std::copy(texts, texts + gMessageCount, gTexts);
}

// Pointers handed out by translateMessage are invalid after this. The old key pointers stay in the
// arrays, but the zero count keeps searches away from them.
void freeMessages() {
    std::free(gMessageBlock);
    gMessageBlock = nullptr;
    gMessageCount = 0;
    gMessagesDoubleByte = 0;
}

const char* translateMessage(const char* const key) {
    if (key == nullptr) {
        return key;
    }
    // Needs the same strcmp order as the sort in loadMessages; it lands on the first of equal
    // keys.
    const char* const* const found = std::lower_bound(
        gKeys, gKeys + gMessageCount, key, [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
    if (found == gKeys + gMessageCount || std::strcmp(*found, key) != 0) {
        // Returns the caller's own pointer, by which translateFormat recognises a missing
        // translation.
        return key;
    }
    return gTexts[found - gKeys];
}

const char* translateFormat(const char* const key) {
    const char* const text = translateMessage(key);
    if (text == key) {
        return key;
    }
    bool keyValid = false;
    bool textValid = false;
    const std::string keySignature = conversionSignature(key, keyValid);
    const std::string textSignature = conversionSignature(text, textValid);
    // The flags are needed because two refused formats both give "". For the key "%d of %s", the
    // text "%s: %d" gives "s;i;" against "i;s;", so the key is used.
    return keyValid && textValid && keySignature == textSignature ? text : key;
}

int32_t isDoubleByteLead(const int32_t byte) {
    if (gMessagesDoubleByte == 0) {
        return 0;
    }
    // The values between the ranges, 0xA0 to 0xDF, are no lead bytes; in code page 932 they hold
    // the single-byte katakana.
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC) ? 1 : 0;
}

const char* getLanguageCode(const int32_t number) {
    static const char* const kCodes[] = {"EN", "FR", "IT", "ES", "DE", "JA"};
    return number >= 1 && number <= 6 ? kCodes[number - 1] : "??";
}

char* decryptMessage(char* const stored, const size_t size) {
    uint8_t* const bytes = reinterpret_cast<uint8_t*>(stored);
    if (size <= static_cast<size_t>(kStoredTextMarkerOffset)) {
        FATAL_ERROR("decryptMessage - premature null terminator!");
    }
    // Already in plain form, so a second call on the same bytes changes nothing.
    if (bytes[kStoredTextMarkerOffset] == kStoredTextMarker) {
        return stored + kStoredTextStart;
    }
    uint8_t mask = bytes[0];
    if ((bytes[kStoredTextMarkerOffset] ^ mask) != kStoredTextMarker) {
        FATAL_ERROR("decryptMessage - invalid initial mask value!");
    }
    // Check the whole text before changing any of it, so a bad text stays as it was; the search
    // for the end never leaves the stored bytes.
    int32_t end = kStoredTextMarkerOffset;
    for (uint8_t probe = mask;; ++end, probe = nextStoredTextMask(probe)) {
        if (end - kStoredTextMarkerOffset >= kMaxStoredTextScan || static_cast<size_t>(end) >= size) {
            FATAL_ERROR("decryptMessage - error decrypting text!");
        }
        // The terminator is 0, and 0 XOR the mask is the mask itself, so the text ends where the
        // stored byte equals it.
        if (bytes[end] == probe) {
            break;
        }
    }
    // A zero in the padding is an error; an empty text ends exactly at byte 23.
    if (end < kStoredTextStart) {
        FATAL_ERROR("decryptMessage - premature null terminator!");
    }
    // Includes the terminator, which becomes 0. The mask still has its initial value, as the
    // search advanced its own copy.
    for (int32_t i = kStoredTextMarkerOffset; i <= end; ++i) {
        bytes[i] ^= mask;
        mask = nextStoredTextMask(mask);
    }
    return stored + kStoredTextStart;
}

bool isMessageListEnciphered() {
    const char* const probe = storedText(static_cast<EStoredText>(0));
    return static_cast<uint8_t>(probe[kStoredTextMarkerOffset]) != kStoredTextMarker;
}

CDecipheredText::CDecipheredText(const EStoredText which) : CDecipheredText(storedText(which), storedTextSize(which)) {
}

// Works on a copy, so the stored text stays enciphered. mText points into mBuffer and is valid
// only while this object lives.
CDecipheredText::CDecipheredText(const char* const stored, const size_t size) {
    if (size > sizeof mBuffer) {
        FATAL_ERROR("decryptMessage - text too long!");
    }
    std::memcpy(mBuffer, stored, size);
    mText = decryptMessage(mBuffer, size);
}

CDecipheredText::~CDecipheredText() {
    // Not optimised away although the buffer is never read again.
    explicit_bzero(mBuffer, sizeof mBuffer);
}

bool CDecipheredText::equals(const char* const other) const {
    return other != nullptr && std::strcmp(mText, other) == 0;
}
