#pragma once
#include <cstddef>
#include <cstdint>

// Settings files of sections and keys, read and written one key at a time directly on the file:
// "[Section]" header lines, then "key=value" lines, each ended by a carriage return and line
// feed. Section names and keys are compared ignoring letter case; nothing is trimmed. A key is
// looked for from its section's header to the end of the file.
class cIni {
public:
    // Copies the key's value (truncated to size - 1 characters, the rest of the output zeroed),
    // or else the default when it fits (it may be the output itself). 0 when neither was stored.
    int32_t getProfileString(const char* section, const char* key, const char* defaultValue, char* output,
                             size_t size, const char* fileName);
    // Stores the value unless the key already holds exactly that text; creates the file, the
    // section and the key as needed. The file is replaced in one step by a complete copy. 1 when
    // done; 0 when the file cannot be read or created, the copy cannot be written (the file is
    // then unchanged), or the key, section or value would break the file's lines.
    int32_t writeProfileString(const char* section, const char* key, const char* value, const char* fileName);
    // The look-up of a write: sets the changed flag and clears it when the key holds the value;
    // the number of lines before the key line (0 when the section or key is absent).
    int32_t compareProfileString(const char* section, const char* key, const char* value, const char* fileName);

    // Set when the last write changed the file (or found nothing to compare with).
    int32_t changed = 0;
};

extern cIni gIni;

// The same on the global instance.
int32_t getProfileString(const char* section, const char* key, const char* defaultValue, char* output, size_t size,
                         const char* fileName);
int32_t writeProfileString(const char* section, const char* key, const char* value, const char* fileName);
// The key's value as an integer, or the default; a failed read is fatal.
int32_t getProfileInt(const char* section, const char* key, int32_t defaultValue, const char* fileName);

// The integer at the start of a value as the C library reads it, limited to 32 bits; false
// (value unchanged) when the text starts with none.
bool parseIniInteger(const char* text, int32_t* value);
