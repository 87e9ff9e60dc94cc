#pragma once
#include "support/fatal.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

// A growable array of values of one type: count live items in storage for capacity items,
// grown by step + 1 beyond the count when full. Items 0..count-1 are constructed; the slots
// from count to capacity are raw memory. Class items are moved with their own constructors,
// never byte by byte. Indices are not checked.
template <typename T>
class Array {
public:
    int32_t step = 10;
    int32_t capacity = 0;
    int32_t count = 0;
    T* items = nullptr;

    Array() = default;
    ~Array() { free(); }
    Array(const Array&) = delete;

    // Item by item: the items both arrays hold are copy-assigned, the surplus destroyed and the
    // missing ones copy-constructed.
    Array& operator=(const Array& other) {
        if (&other == this) {
            return *this;
        }
        if (other.count <= 0) {
            free();
            return *this;
        }
        const int32_t shared = count < other.count ? count : other.count;
        for (int32_t i = 0; i < shared; ++i) {
            items[i] = other.items[i];
        }
        if (count > other.count) {
            destroyRange(other.count, count - other.count);
        } else {
            if (capacity < other.count) {
                setCapacity(other.count);
            }
            for (int32_t i = count; i < other.count; ++i) {
                new (&items[i]) T(other.items[i]);
            }
        }
        count = other.count;
        return *this;
    }

    // Destroys surplus items (the last first) or constructs new ones; shrinking keeps the
    // capacity, and 0 or less empties the array like free.
    void setCount(const int32_t n) {
        if (n == count) {
            return;
        }
        if (n <= 0) {
            free();
            return;
        }
        if (n < count) {
            destroyRange(n, count - n);
        } else {
            if (capacity < n) {
                setCapacity(n);
            }
            constructRange(count, n - count);
        }
        count = n;
    }

    // Destroys all items (the last first) and frees the storage; the step stays.
    void free() {
        destroyRange(0, count);
        std::free(items);
        items = nullptr;
        capacity = 0;
        count = 0;
    }

    // Copy-constructs the item at the end; returns its index.
    int32_t append(const T& item) {
        if (holds(item)) {
            const T copy(item);
            return append(copy);
        }
        growWhenFull();
        new (&items[count]) T(item);
        return count++;
    }

    // Moves items index..count-1 up by one and copy-constructs the item at index.
    void insert(const int32_t index, const T& item) {
        if (holds(item)) {
            const T copy(item);
            insert(index, copy);
            return;
        }
        growWhenFull();
        if (index < count) {
            new (&items[count]) T(std::move(items[count - 1]));
            for (int32_t i = count - 1; i > index; --i) {
                items[i] = std::move(items[i - 1]);
            }
            items[index].~T();
        }
        new (&items[index]) T(item);
        ++count;
    }

    // Destroys n items from index (the last first) and closes the gap; n not below the count
    // empties the array like free.
    void removeRange(const int32_t index, const int32_t n) {
        if (n <= 0) {
            return;
        }
        if (n >= count) {
            free();
            return;
        }
        destroyRange(index, n);
        // Every slot filled here was destroyed: in the gap, or moved out of n places earlier.
        for (int32_t i = index; i + n < count; ++i) {
            new (&items[i]) T(std::move(items[i + n]));
            items[i + n].~T();
        }
        count -= n;
    }

    T* at(const int32_t index) { return &items[index]; }
    const T* at(const int32_t index) const { return &items[index]; }

    // Constructs n raw slots from index, in order (plain values and pointers start at zero).
    void constructRange(const int32_t index, const int32_t n) {
        for (int32_t i = index; i < index + n; ++i) {
            new (&items[i]) T();
        }
    }

    // Destroys n items from index, the last first.
    void destroyRange(const int32_t index, const int32_t n) {
        for (int32_t i = index + n - 1; i >= index; --i) {
            items[i].~T();
        }
    }

    // Storage for exactly n items when n differs from the capacity; the caller keeps n not
    // below the count. Running out of memory is fatal.
    void setCapacity(const int32_t n) {
        if (n == capacity) {
            return;
        }
        if (n <= 0) {
            std::free(items);
            items = nullptr;
            capacity = 0;
            return;
        }
        static_assert(alignof(T) <= alignof(std::max_align_t), "items need the heap's alignment");
        const size_t bytes = sizeof(T) * static_cast<size_t>(n);
        if constexpr (std::is_trivially_copyable_v<T>) {
            T* const storage = static_cast<T*>(std::realloc(items, bytes));
            if (storage == nullptr) {
                FATAL_ERROR("out of memory");
            }
            items = storage;
        } else {
            T* const storage = static_cast<T*>(std::malloc(bytes));
            if (storage == nullptr) {
                FATAL_ERROR("out of memory");
            }
            for (int32_t i = 0; i < count; ++i) {
                new (&storage[i]) T(std::move(items[i]));
                items[i].~T();
            }
            std::free(items);
            items = storage;
        }
        capacity = n;
    }

private:
    void growWhenFull() {
        if (count == capacity) {
            setCapacity(count + step + 1);
        }
    }

    // Whether the item lives in this array's storage, where growing or moving would change it.
    bool holds(const T& item) const {
        const std::less_equal<const T*> notAfter;
        return items != nullptr && notAfter(items, &item) && !notAfter(items + count, &item);
    }
};
