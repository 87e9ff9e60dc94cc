// Reading and writing bits.
#include "support/SBitBuffer.h"

#include "support/CInStream.h"
#include "support/COutStream.h"

namespace {

constexpr int32_t kMaxPending = 31;
// What the word keeps when an output error leaves bits behind: 31 old and 31 new ones.
constexpr int32_t kMaxKept = 62;

// Shifting a 64-bit value by 64 is undefined, hence the separate case.
inline uint64_t lowBits(const int32_t n) {
    return n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
}

}  // namespace

void SBitBuffer::clear() {
    count = 0;
    bits = 0;
}

// With n below 32 a value never has its sign bit set, so a negative result can only be a failure
// of the stream.
int32_t SBitBuffer::readBits(const int32_t n, CInStream& in) {
    if (n < count) {
        const uint32_t result = static_cast<uint32_t>(bits & lowBits(n));
        bits >>= n;
        count -= n;
        return static_cast<int32_t>(result);
    }
    if (n == count) {
        const uint32_t result = static_cast<uint32_t>(bits);
        clear();
        return static_cast<int32_t>(result);
    }
    uint32_t result = static_cast<uint32_t>(bits);
    int32_t have = count;
    clear();
    while (n - have > 0) {
        const int32_t c = in.getChar();
        if (c < 0) {
            // Nothing is lost: what was gathered is pending again for the next call.
            bits = result;
            count = have;
            return c;
        }
        // Each byte fills in above the bits already held, and its unused high bits become the new
        // pending ones. With 101 pending and 6 bits wanted, the byte 11010110 gives its low 110,
        // so the result is 110101 and 11010 stays pending.
        const int32_t used = n - have >= 8 ? 8 : n - have;
        result |= (static_cast<uint32_t>(c) & static_cast<uint32_t>(lowBits(used))) << have;
        have += used;
        if (used < 8) {
            bits = static_cast<uint32_t>(c) >> used;
            count = 8 - used;
        }
    }
    return static_cast<int32_t>(result);
}

void SBitBuffer::ungetBits(const int32_t n, const uint32_t value) {
    if (n <= 0) {
        return;
    }
    // The returned bits go below the pending ones, since reading starts at bit 0. The value is not
    // masked, so stray high bits would corrupt what is pending.
    bits = (bits << n) | value;
    count += n;
}

uint32_t SBitBuffer::takeBits(int32_t& takenCount) {
    const uint32_t taken = static_cast<uint32_t>(bits);
    takenCount = count;
    clear();
    return taken;
}

int32_t SBitBuffer::writeBits(const int32_t n, const uint32_t value, COutStream& out) {
    const uint64_t fresh = static_cast<uint64_t>(value) & lowBits(n);
    // Whole bytes pending from earlier calls go first; then at most 7 old bits remain.
    while (count >= 8) {
        const int32_t result = out.putChar(static_cast<int32_t>(bits & 0xFF));
        if (result < 0) {
            // The new bits are kept whole or not at all. Bytes accepted before the failure have
            // already left the word, so a later attempt does not repeat them.
            const bool fits = count + n <= (result == -1 ? kMaxPending : kMaxKept);
            if (fits) {
                bits |= fresh << count;
                count += n;
            }
            if (result != -1) {
                return -3;
            }
            return fits ? -2 : -1;
        }
        bits >>= 8;
        count -= 8;
    }
    // At most 7 old bits and 31 new ones meet here, 38 in all. With 5 pending and 6 new, total is
    // 11: one byte goes out and 3 bits remain.
    const int32_t oldCount = count;
    uint64_t pending = bits | (fresh << count);
    int32_t total = count + n;
    int32_t emitted = 0;
    while (total >= 8) {
        const int32_t result = out.putChar(static_cast<int32_t>(pending & 0xFF));
        if (result < 0) {
            if (result != -1 || total <= kMaxPending) {
                bits = pending;
                count = total;
                return result == -1 ? -2 : -3;
            }
            // A refused byte with too many bits to hold: only what was pending before this call
            // stays.
            const int32_t kept = oldCount - emitted > 0 ? oldCount - emitted : 0;
            // Reached only when the first byte is refused: after one accepted byte at most 30 bits
            // are left, which can be held. The caller must therefore offer the whole value again
            // after -1.
            bits = pending & lowBits(kept);
            count = kept;
            return -1;
        }
        pending >>= 8;
        total -= 8;
        emitted += 8;
    }
    bits = pending;
    count = total;
    return 0;
}

int32_t SBitBuffer::flushBytes(COutStream& out) {
    while (count >= 8) {
        const int32_t result = out.putChar(static_cast<int32_t>(bits & 0xFF));
        // The byte is dropped from the word only after it was accepted, so a failed flush can be
        // repeated.
        if (result < 0) {
            return result;
        }
        bits >>= 8;
        count -= 8;
    }
    return 0;
}

int32_t SBitBuffer::flushAll(COutStream& out) {
    const int32_t result = flushBytes(out);
    if (result < 0) {
        return result;
    }
    if (count > 0) {
        // The unused high bits go out as zeros, so whatever is written next starts on a byte
        // boundary. On failure the bits stay pending.
        const int32_t last = out.putChar(static_cast<int32_t>(bits & lowBits(count)));
        if (last < 0) {
            return last;
        }
        clear();
    }
    return 0;
}
