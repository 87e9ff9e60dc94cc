#pragma once
#include <cstddef>
#include <cstdint>

// A view of one settings file and one current section, with typed accessors. A get passes the
// variable's current value as the default, so a missing key leaves it unchanged.
class CIniFile {
public:
    CIniFile(const char* fileName = nullptr, const char* section = nullptr);
    virtual ~CIniFile() = default;

    // Null stores an empty text.
    void setFileName(const char* name);
    void setSection(const char* name);
    const char* fileName() const { return mFileName; }
    const char* section() const { return mSection; }

    // The buffer's contents are the default. Fatal when the file name or section is not set.
    virtual void getString(const char* key, char* buffer, size_t size);
    virtual void setString(const char* key, const char* value);

    void getInt(const char* key, int32_t* value);
    void setInt(const char* key, int32_t value);
    void getFloat(const char* key, float* value);
    void setFloat(const char* key, float value);
    void getDouble(const char* key, double* value);
    void setDouble(const char* key, double value);

private:
    static constexpr size_t kNameSize = 256;
    static constexpr size_t kValueSize = 100;

    char mFileName[kNameSize] = {};
    char mSection[kNameSize] = {};
};
