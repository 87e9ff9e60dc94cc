#pragma once
#include "support/CCodec.h"

#include <cstdint>

// A keyed byte scrambler: mode 0 scrambles, mode 1 with the same key restores what mode 0 made.
// Bytes must go through in order from the start of a stream; reset does not restart it (a new
// key does).
class CCheesyCipher : public CCodec {
public:
    CCheesyCipher(int32_t mode, uint32_t key);
    ~CCheesyCipher() override = default;

    // Transforms a byte and advances the state once.
    uint8_t processByte(uint8_t b);
    int32_t process(CInStream& in, COutStream& out) override;

    void setMode(int32_t mode) { mMode = mode; }
    // Starts the state over from a key, as the constructor does.
    void setKey(uint32_t key);
    // Advances the state and returns it.
    uint32_t nextState();

private:
    int32_t mMode;
    uint32_t mState = 0;     // 24 bits
    int32_t mPending = -1;   // a transformed byte the output refused, -1 none
};
