// Growable lists of text lines with tab-separated fields.
#include "shape/CStrList.h"

#include "shape/CEditorTools.h"
#include "support/fatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Extra slots insert adds when it runs full, so single adds do not reallocate each time: an empty
// list goes to 21 slots on its first insert, then to 42 when the 22nd row arrives.
constexpr int32_t kSpareSlots = 20;
constexpr size_t kAddfBufferSize = 1024;

// The cast to unsigned char keeps bytes from 128 up positive, so they order after ASCII instead of
// before it.
int32_t foldByte(const char c) {
    const int32_t byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte;
}

// qsort hands over pointers to the slots, not the strings, hence the extra dereference.
int compareItems(const void* const a, const void* const b) {
    return compareNoCase(*static_cast<char* const*>(a), *static_cast<char* const*>(b));
}

// Returns null when memory is exhausted; the caller owns the copy and releases it with free, as
// the list does with its rows.
char* copyText(const char* const text) {
    const size_t size = std::strlen(text) + 1;
    char* const copy = static_cast<char*>(std::malloc(size));
    if (copy != nullptr) {
        std::memcpy(copy, text, size);
    }
    return copy;
}

// The first field of a text: its length up to the first tab or the end.
size_t firstFieldLength(const char* const text) {
    return std::strcspn(text, "\t");
}

}  // namespace

int32_t compareNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const int32_t ca = foldByte(*a);
        const int32_t cb = foldByte(*b);
        // Equal bytes end the loop only at the terminator, so neither string is read past its end.
        // For "ab" and "abc" the third step compares 0 with 99 and gives -99.
        if (ca != cb || ca == 0) {
            return ca - cb;
        }
    }
}

const char* copyTabField(const char* source, char* const dest, const size_t destSize) {
    size_t written = 0;
    while (*source != '\0' && *source != '\t') {
        // One byte stays reserved for the terminator. The scan goes on after dest is full, so the
        // answer still lies behind the whole field: "abc\tde" with destSize 3 stores "ab" and
        // returns "de".
        if (written + 1 < destSize) {
            dest[written++] = *source;
        }
        ++source;
    }
    if (destSize > 0) {
        dest[written] = '\0';
    }
    return *source == '\t' ? source + 1 : source;
}

CStrList::CStrList() = default;

CStrList::CStrList(const CStrList& other) {
    // The guard is needed because allocate treats a count below 1 as fatal; an empty source leaves
    // the member defaults in place.
    if (other.count > 0) {
        allocate(other.count);
        for (int32_t i = 0; i < other.count; ++i) {
            insert(count, other.items[i]);
        }
    }
}

CStrList& CStrList::operator=(const CStrList& other) {
    if (&other == this) {
        return *this;
    }
    // Both clear and insert are virtual here, so a derived list drops and rebuilds its per-row
    // data along with the rows.
    clear();
    if (other.count > 0) {
        allocate(other.count);
        for (int32_t i = 0; i < other.count; ++i) {
            insert(count, other.items[i]);
        }
    }
    return *this;
}

CStrList::~CStrList() {
    // Not the virtual clear: a derived list is already gone here.
    for (int32_t i = 0; i < count; ++i) {
        std::free(items[i]);
    }
    std::free(items);
}

void CStrList::clear() {
    for (int32_t i = 0; i < count; ++i) {
        std::free(items[i]);
    }
    std::free(items);
    // Back to the state of a new list: realloc on a null pointer allocates afresh, so the list can
    // be filled again.
    items = nullptr;
    count = 0;
    capacity = 0;
}

void CStrList::add(const char* const text) {
    insert(count, text);
}

void CStrList::addf(const char* const format, ...) {
    char text[kAddfBufferSize];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // vsnprintf returns the full length without the terminator, so 1023 characters is the longest
    // line that passes. A longer one is fatal rather than stored cut.
    if (length < 0 || static_cast<size_t>(length) >= sizeof(text)) {
        FATAL_ERROR("CStrList::addf - too long!");
    }
    insert(count, text);
}

void CStrList::addList(const CStrList& other) {
    if (other.count <= 0) {
        return;
    }
    // The other list may be this one: its count is taken before the list grows.
    const int32_t added = other.count;
    // Reserving the exact total first means the inserts below find room and do not reallocate one
    // by one.
    allocate(count + added);
    for (int32_t i = 0; i < added; ++i) {
        insert(count, other.items[i]);
    }
}

void CStrList::insertList(const int32_t index, const CStrList& other) {
    if (other.count <= 0) {
        return;
    }
    // Inserting a list into itself would shift the rows being read, and other.count would grow
    // with each insert, so the loop would not end. The copy is a separate object, so the nested
    // call goes straight to the loop.
    if (&other == this) {
        const CStrList copy(other);
        insertList(index, copy);
        return;
    }
    allocate(count + other.count);
    for (int32_t k = 0; k < other.count; ++k) {
        // The target moves on with k, which keeps the inserted rows in their own order.
        insert(index + k, other.items[k]);
    }
}

void CStrList::insert(const int32_t index, const char* const text) {
    if (index < 0 || index > count) {
        FATAL_ERROR("CStrList::insert - invalid index");
    }
    // The text is copied before anything moves, so it may point into a row of this list. Null is
    // stored as the empty string.
    char* const copy = copyText(text != nullptr ? text : "");
    if (copy == nullptr) {
        FATAL_ERROR("CStrList::insert - out of memory");
    }
    if (count + 1 > capacity) {
        allocate(count + 1 + kSpareSlots);
    }
    // Opens a gap by moving the pointers from index on up one slot; with index equal to count
    // nothing moves.
    std::memmove(items + index + 1, items + index, static_cast<size_t>(count - index) * sizeof(char*));
    items[index] = copy;
    ++count;
}

void CStrList::allocate(const int32_t n) {
    // The test is against count, not capacity: asking for fewer slots than are reserved is
    // accepted and changes nothing.
    if (n < count) {
        FATAL_ERROR("CStrList::allocate - Can't shrink list!");
    }
    if (n < 1) {
        FATAL_ERROR("CStrList::allocate - invalid count: %d", n);
    }
    if (n <= capacity) {
        return;
    }
    // Only the pointer array may move; the strings stay where they are, so pointers from get
    // survive growth. Exactly n slots are reserved, the spare ones being insert's business.
    char** const grown = static_cast<char**>(std::realloc(items, static_cast<size_t>(n) * sizeof(char*)));
    if (grown == nullptr) {
        FATAL_ERROR("CStrList::insert - out of memory");
    }
    items = grown;
    capacity = n;
}

void CStrList::remove(const int32_t first, const int32_t last) {
    if (first < 0 || first > last || last >= count) {
        FATAL_ERROR("CStrList::remove - invalid range");
    }
    for (int32_t i = first; i <= last; ++i) {
        std::free(items[i]);
    }
    // Closes the gap after the strings are freed. Removing rows 1 to 2 of 5 moves two pointers
    // from slot 3 to slot 1 and leaves count at 3; capacity is unchanged.
    std::memmove(items + first, items + last + 1, static_cast<size_t>(count - last - 1) * sizeof(char*));
    count -= last - first + 1;
}

void CStrList::removeAt(const int32_t index) {
    remove(index, index);
}

void CStrList::sort(const int32_t first, const int32_t last) {
    if (first >= last) {
        return;
    }
    if (first < 0 || last >= count) {
        FATAL_ERROR("CStrList::sort - invalid range!");
    }
    // qsort gives no order for rows that compare equal, and only the pointers in this array move.
    // A derived list with per-row data has to replace this method.
    std::qsort(items + first, static_cast<size_t>(last - first + 1), sizeof(char*), compareItems);
}

void CStrList::sortAll() {
    // On an empty list this asks for 0 to -1, which sort ignores.
    sort(0, count - 1);
}

const char* CStrList::getField(char* const dest, const size_t destSize, const int32_t index,
                               const int32_t column) const {
    const char* field = items[index];
    // Each round steps over one field and its tab. For "a\tb\tc" and column 1, "b" is copied and
    // the answer points at the second tab. A column past the last one stops at the terminator and
    // gives an empty field.
    for (int32_t skipped = 0; skipped < column; ++skipped) {
        field += firstFieldLength(field);
        if (*field == '\0') {
            break;
        }
        ++field;
    }
    copyTabField(field, dest, destSize);
    return field + firstFieldLength(field);
}

int32_t CStrList::find(const char* const text) const {
    for (int32_t i = 0; i < count; ++i) {
        if (compareNoCase(text, items[i]) == 0) {
            return i;
        }
    }
    return -1;
}

// Halves the range lo to hi, outside which no match can lie. Among equal rows it may return any of
// them, not necessarily the first.
int32_t CStrList::findSorted(const char* const text) const {
    int32_t lo = 0;
    int32_t hi = count - 1;
    while (lo <= hi) {
        const int32_t mid = (lo + hi) / 2;
        const int32_t order = compareNoCase(text, items[mid]);
        if (order == 0) {
            return mid;
        }
        if (order < 0) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    return -1;
}

void CStrList::addSorted(const char* const text, const bool unique) {
    // The duplicate check is a linear search over whole rows, so it does not depend on the order
    // of the list.
    if (unique && find(text) >= 0) {
        return;
    }
    int32_t lo = 0;
    int32_t hi = count - 1;
    // Stops with one candidate left, which the comparison after the loop settles. Adding "b" to a,
    // c, e: mid is 1, hi becomes 0, then "b" is above "a" and goes in at 1. A row equal to the
    // text ends the search early and the new one lands before it.
    while (lo < hi) {
        const int32_t mid = (lo + hi) / 2;
        const int32_t order = compareNoCase(text, items[mid]);
        if (order == 0) {
            lo = mid;
            break;
        }
        if (order < 0) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    if (lo < count && compareNoCase(text, items[lo]) > 0) {
        ++lo;
    }
    insert(lo, text);
}

int32_t CStrList::findKey(const char* const text) const {
    // Compared in place, so first fields of any length are whole.
    const size_t keyLength = firstFieldLength(text);
    for (int32_t i = 0; i < count; ++i) {
        const char* const row = items[i];
        // Lengths are compared first, so key "ab" matches the row "AB\t9" but not "abc\t9", and
        // the byte loop stays inside both fields.
        if (firstFieldLength(row) != keyLength) {
            continue;
        }
        size_t k = 0;
        while (k < keyLength && foldByte(row[k]) == foldByte(text[k])) {
            ++k;
        }
        if (k == keyLength) {
            return i;
        }
    }
    return -1;
}

void CStrList::set(const int32_t index, const char* text) {
    if (index < 0 || index >= count) {
        FATAL_ERROR("CStrList::set - invalid index");
    }
    if (text == nullptr) {
        text = "";
    }
    // The new text may lie inside the old one: copy before freeing.
    char* const copy = copyText(text);
    if (copy == nullptr) {
        FATAL_ERROR("CStrList::set - out of memory!");
    }
    std::free(items[index]);
    items[index] = copy;
}

void CStrList::swap(const int32_t i, const int32_t j) {
    if (i < 0 || i >= count || j < 0 || j >= count) {
        FATAL_ERROR("CStrList::swap - invalid indices");
    }
    char* const kept = items[i];
    items[i] = items[j];
    items[j] = kept;
}

void CStrList::copyToClipboard() const {
    // Starts at 1 for the terminator and adds one line feed per row: "ab" and "c" need 1 + 3 + 2 =
    // 6 bytes. The fill loop below must write exactly what is counted here.
    size_t size = 1;
    for (int32_t i = 0; i < count; ++i) {
        size += std::strlen(items[i]) + 1;
    }
    char* const text = static_cast<char*>(std::malloc(size));
    if (text == nullptr) {
        FATAL_ERROR("CStrList::copyToClipboard - out of memory for %d items, %d bytes", count, static_cast<int>(size));
    }
    size_t at = 0;
    for (int32_t i = 0; i < count; ++i) {
        const size_t length = std::strlen(items[i]);
        std::memcpy(text + at, items[i], length);
        at += length;
        text[at++] = '\n';
    }
    text[at] = '\0';
    gEditorTools->setClipboardText(text);
    // The buffer stays owned by this method, so the pointer passed on is valid only during the
    // call.
    std::free(text);
}
