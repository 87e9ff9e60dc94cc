#include "support/crc32.h"

#include "support/CInStreamFile.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kPolynomial = 0x04C11DB7;

inline uint32_t step(uint32_t r) {
    return (r & 0x80000000u) != 0 ? (r << 1) ^ kPolynomial : r << 1;
}

inline uint32_t feed(uint32_t r, const uint8_t b) {
    r ^= static_cast<uint32_t>(b) << 24;
    r = step(r);
    r = step(r);
    r = step(r);
    r = step(r);
    r = step(r);
    r = step(r);
    r = step(r);
    return step(r);
}

}  // namespace

void SCrc32::clear() {
    value = 0;
}

void SCrc32::addByte(const uint8_t b) {
    value = feed(value, b);
}

void SCrc32::addBytes(const void* const data, const int64_t n) {
    const uint8_t* const bytes = static_cast<const uint8_t*>(data);
    uint32_t r = value;
    for (int64_t i = 0; i < n; ++i) {
        r = feed(r, bytes[i]);
    }
    value = r;
}

void SCrc32::addString(const char* const s) {
    addBytes(s, static_cast<int64_t>(std::strlen(s)) + 1);
}

void SCrc32::addStringUpper(const char* s) {
    for (;; ++s) {
        const uint8_t c = static_cast<uint8_t>(*s);
        addByte(c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c);
        if (c == 0) {
            return;
        }
    }
}

int32_t SCrc32::addFile(const char* const directory, const char* const name) {
    CInStreamFile in(directory, name, 1);
    if (in.isOpen() == 0) {
        return 0;
    }
    return addStream(in, -1);
}

int32_t SCrc32::addFileHandle(FILE* const file, const int64_t n) {
    uint8_t buffer[65536];
    int64_t left = n;
    while (n < 0 || left > 0) {
        const size_t wanted = n < 0 ? sizeof(buffer) : static_cast<size_t>(std::min<int64_t>(left, sizeof(buffer)));
        const size_t got = std::fread(buffer, 1, wanted, file);
        addBytes(buffer, static_cast<int64_t>(got));
        left -= static_cast<int64_t>(got);
        if (got < wanted) {
            return n < 0 && std::ferror(file) == 0 ? 1 : 0;
        }
    }
    return 1;
}

int32_t SCrc32::addStream(CInStream& in, const int64_t n) {
    for (int64_t i = 0; n < 0 || i < n; ++i) {
        const int32_t c = in.getChar();
        if (c < 0) {
            return n < 0 && c == kStreamEnd ? 1 : 0;
        }
        addByte(static_cast<uint8_t>(c));
    }
    return 1;
}

void SCrc32::addInt(const int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int shift = 0; shift < 32; shift += 8) {
        addByte(static_cast<uint8_t>(u >> shift));
    }
}

void SCrc32::addDouble(const double v) {
    uint8_t bytes[sizeof(v)];
    std::memcpy(bytes, &v, sizeof(v));
    addBytes(bytes, sizeof(bytes));
}
