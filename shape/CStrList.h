#pragma once
#include <cstddef>
#include <cstdint>

// A growable list of owned text lines. Rows of several columns keep them in one string separated
// by tabs. Every change goes through the virtual operations, so a derived list can keep per-row
// data in step with the rows.
class CStrList {
public:
    CStrList();
    CStrList(const CStrList& other);
    CStrList& operator=(const CStrList& other);
    virtual ~CStrList();

    // The strings first to last, both included.
    virtual void remove(int32_t first, int32_t last);
    // Ascending, letter case ignored; first >= last does nothing.
    virtual void sort(int32_t first, int32_t last);
    // A copy of the text becomes string index; index == count appends.
    virtual void insert(int32_t index, const char* text);
    virtual void swap(int32_t i, int32_t j);
    // Frees every string and the slots.
    virtual void clear();

    void add(const char* text);
    void addf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void addList(const CStrList& other);
    void insertList(int32_t index, const CStrList& other);
    // Reserves room for n strings; never shrinks.
    void allocate(int32_t n);
    void removeAt(int32_t index);
    void sortAll();
    // Not checked: callers pass a valid index.
    const char* get(const int32_t index) const { return items[index]; }
    // Field column (from 0) of string index into dest, cut to fit destSize bytes; the answer points
    // into the stored string where that field ends (its tab or the terminator).
    const char* getField(char* dest, size_t destSize, int32_t index, int32_t column) const;
    // The first string equal to the text ignoring case, else -1.
    int32_t find(const char* text) const;
    // Binary search in a list sorted ignoring case.
    int32_t findSorted(const char* text) const;
    void addSorted(const char* text, bool unique);
    // The first string whose first field equals the text's first field, ignoring case, else -1.
    int32_t findKey(const char* text) const;
    // A null text stores the empty string.
    void set(int32_t index, const char* text);
    // Every string followed by a line feed, on the clipboard.
    void copyToClipboard() const;

    int32_t count = 0;
    int32_t capacity = 0;
    char** items = nullptr;
};

// Byte by byte with only A to Z folded to a to z; other bytes compare as unsigned values, and a
// prefix sorts first.
int32_t compareNoCase(const char* a, const char* b);

// The source's characters up to its first tab or its end into dest (cut to fit destSize bytes,
// always terminated when destSize > 0); the answer is just after the tab, or the end.
const char* copyTabField(const char* source, char* dest, size_t destSize);
