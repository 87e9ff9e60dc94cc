// A settings file's section with typed accessors.
#include "engine/CIniFile.h"

#include "engine/cIni.h"
#include "support/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Reads and writes the settings of one file and section as text through gIni, converting numbers
// to and from that text. The constructor or the two setters fill both names through storeName, and
// this has to come before a get or set, where an empty name is fatal. The typed accessors all go
// through getString and setString, so a subclass that overrides those two redirects the numbers as
// well.
void storeName(char* const output, const size_t size, const char* const name, const char* const who) {
    const char* const text = name != nullptr ? name : "";
    if (std::strlen(text) >= size) {
        FATAL_ERROR("%s - name too long: %s", who, text);
    }
    std::snprintf(output, size, "%s", text);
}

}  // namespace

CIniFile::CIniFile(const char* const fileName, const char* const section) {
    setFileName(fileName);
    setSection(section);
}

void CIniFile::setFileName(const char* const name) {
    storeName(mFileName, sizeof(mFileName), name, "CIniFile::setFileName");
}

void CIniFile::setSection(const char* const name) {
    storeName(mSection, sizeof(mSection), name, "CIniFile::setSection");
}

void CIniFile::getString(const char* const key, char* const buffer, const size_t size) {
    if (mFileName[0] == '\0') {
        FATAL_ERROR("CIniFile::getString - filename not set!");
    }
    if (mSection[0] == '\0') {
        FATAL_ERROR("CIniFile::getString - section not set!");
    }
    gIni.getProfileString(mSection, key, buffer, buffer, size, mFileName);
}

void CIniFile::setString(const char* const key, const char* const value) {
    if (mFileName[0] == '\0') {
        FATAL_ERROR("CIniFile::setString - filename not set!");
    }
    if (mSection[0] == '\0') {
        FATAL_ERROR("CIniFile::setString - section not set!");
    }
    gIni.writeProfileString(mSection, key, value, mFileName);
}

// The buffer has to hold the current value as text before getString runs, because getString hands
// its contents on as the default.
void CIniFile::getInt(const char* const key, int32_t* const value) {
    char text[kValueSize];
    std::snprintf(text, sizeof(text), "%d", *value);
    getString(key, text, sizeof(text));
    parseIniInteger(text, value);
}

void CIniFile::setInt(const char* const key, const int32_t value) {
    char text[kValueSize];
    std::snprintf(text, sizeof(text), "%d", value);
    setString(key, text);
}

void CIniFile::getFloat(const char* const key, float* const value) {
    char text[kValueSize];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(*value));
    getString(key, text, sizeof(text));
    char* end = nullptr;
    const float parsed = std::strtof(text, &end);
    // strtof leaves end at the start of the text when no number begins there, and the variable
    // then keeps its value. Text after a number is ignored, so 1.5x gives 1.5.
    if (end != text) {
        *value = parsed;
    }
}

// The %g format writes six significant digits: 0.1234567 is stored as 0.123457.
void CIniFile::setFloat(const char* const key, const float value) {
    char text[kValueSize];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    setString(key, text);
}

void CIniFile::getDouble(const char* const key, double* const value) {
    char text[kValueSize];
    std::snprintf(text, sizeof(text), "%lg", *value);
    getString(key, text, sizeof(text));
    char* end = nullptr;
    const double parsed = std::strtod(text, &end);
    if (end != text) {
        *value = parsed;
    }
}

// In printf %lg means the same as %g, so a double is written with six significant digits too.
void CIniFile::setDouble(const char* const key, const double value) {
    char text[kValueSize];
    std::snprintf(text, sizeof(text), "%lg", value);
    setString(key, text);
}
