#pragma once
#include <cstdint>

// The key table, the typed-character ring and the names of key codes.
//
// Key codes: 0-255 keyboard scan codes (set 1), 256-511 extended keys (scan code + 256),
// 512-528 the mouse buttons and the wheel.

constexpr int32_t kKeyCodeCount = 600;

constexpr int32_t kKeyEscape = 1;
constexpr int32_t kKeyEnter = 28;
constexpr int32_t kKeyLeftCtrl = 29;
constexpr int32_t kKeyLeftShift = 42;
constexpr int32_t kKeyM = 50;
constexpr int32_t kKeyRightShift = 54;
constexpr int32_t kKeyLeftAlt = 56;
constexpr int32_t kKeyF4 = 62;
constexpr int32_t kKeyF10 = 68;
// The arrow keys' scan codes; extended arrows come as these plus 256.
constexpr int32_t kKeyUp = 72;
constexpr int32_t kKeyDown = 80;
constexpr int32_t kKeyApplicationFolded = 93;  // the menu key with extended keys folded
constexpr int32_t kKeyApplicationStored = 340;
constexpr int32_t kKeyRightCtrl = 285;
constexpr int32_t kKeyRightAlt = 312;
constexpr int32_t kKeyMouseLeft = 512;
constexpr int32_t kKeyMouseRight = 513;
constexpr int32_t kKeyMouseMiddle = 524;
constexpr int32_t kKeyMouseExtra1 = 525;
constexpr int32_t kKeyMouseExtra2 = 526;
constexpr int32_t kKeyWheelForward = 527;
constexpr int32_t kKeyWheelBack = 528;

// 127 folds extended keys onto their base keys; 511 keeps them apart.
constexpr int32_t kKeyCodeMaskFolded = 127;
constexpr int32_t kKeyCodeMaskExtended = 511;

// 1 while the code is down.
extern uint8_t keyDownTable[kKeyCodeCount];
// Set when the code was released since the last pump.
extern int32_t keyReleasedTable[kKeyCodeCount];
extern int32_t keyCodeMask;

// Typed characters; equal indexes mean empty, so the ring holds at most 19.
constexpr int32_t kTypedKeyRingSize = 20;
struct STypedKeyRing {
    int32_t keys[kTypedKeyRingSize];
    int32_t readIndex;
    int32_t writeIndex;
};
extern STypedKeyRing typedKeyRing;

// Adds a character; when the ring is full the oldest one is dropped.
void pushTypedKey(int32_t character);
// The next typed character; shows frames and pumps messages until one comes. 0 when a quit was
// requested before anything was typed.
int32_t waitTypedKey();
bool hasTypedKey();
void clearTypedKeys();

// The display name of a key code; valid until the next call.
const char* getKeyName(int32_t code);
