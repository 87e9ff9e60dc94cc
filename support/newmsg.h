#pragma once
#include "support/storedtexts.h"

#include <cstddef>
#include <cstdint>

// The message table: texts looked up by their English key, loaded from a message list file.

constexpr int32_t kMaxMessages = 1024;
// The longest key or text, in bytes.
constexpr int32_t kMaxMessageLength = 1024;
constexpr int32_t kFontFaceNameSize = 256;

// Nonzero when the texts use a double-byte character set (code page 932).
extern int32_t gMessagesDoubleByte;
// The face name of the system fonts; the message list replaces the built-in default.
extern char gOSFontFaceName[kFontFaceNameSize];

// Loads the table from a message list file; a missing or empty file leaves the table empty.
// Syntax errors are fatal and name the line.
void loadMessages(const char* fileName);
void freeMessages();

// The current language's text for an English key, or the key itself (the same pointer).
const char* translateMessage(const char* key);
// The translation of a format, used only when its conversions match the key's in order and
// type (never with %n); otherwise the key itself.
const char* translateFormat(const char* key);

// The double-byte flag is set and the byte leads a two-byte character of code page 932.
int32_t isDoubleByteLead(int32_t byte);
// The two-letter code of a language number: 1 "EN" .. 6 "JA", "??" for any other.
const char* getLanguageCode(int32_t number);

// Deciphers one of the program's stored texts (size bytes long) in place and returns where the
// text starts; a text deciphered before is returned as it is. A text whose end lies beyond its
// size is fatal.
char* decryptMessage(char* stored, size_t size);
template <size_t N>
char* decryptMessage(char (&stored)[N]) {
    return decryptMessage(stored, N);
}
// True while the program's stored texts are in their enciphered form.
bool isMessageListEnciphered();

// The largest stored form a deciphered copy takes.
constexpr size_t kDecipheredTextSize = 256;

// One of the program's stored texts deciphered into this object's own buffer: the stored form
// never changes, so the next use deciphers it again, and the plain text lives only as long as the
// object (its buffer is wiped when it goes). A stored form larger than the buffer is fatal.
class CDecipheredText {
public:
    explicit CDecipheredText(EStoredText which);
    CDecipheredText(const char* stored, size_t size);
    ~CDecipheredText();
    CDecipheredText(const CDecipheredText&) = delete;
    CDecipheredText& operator=(const CDecipheredText&) = delete;

    const char* text() const { return mText; }
    // True when the deciphered text equals the other text exactly.
    bool equals(const char* other) const;

private:
    char mBuffer[kDecipheredTextSize];
    const char* mText = mBuffer;
};
