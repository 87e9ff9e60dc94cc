// The key source: the key table and typed characters.
#include "wincore/CKeySource.h"

#include "wincore/keyboard.h"

namespace {

// Gives access to the shared key table and the typed characters through one object, published as
// gKeySource. The object has no data of its own, so a change made through it is a change to
// keyDownTable itself. Codes from callers are range-checked before they index the table.
CKeySource gTheKeySource;

bool isKeyCode(const int32_t code) {
    return code >= 0 && code < kKeyCodeCount;
}

}  // namespace

CKeySource* gKeySource = &gTheKeySource;

int32_t CKeySource::isKeyDown(const int32_t code) const {
    return isKeyCode(code) ? keyDownTable[code] : 0;
}

int32_t CKeySource::consumeKey(const int32_t code) {
    if (!isKeyCode(code)) {
        return 0;
    }
    // Read before clearing, so a second call returns 0 until the entry is set again.
    const int32_t down = keyDownTable[code];
    keyDownTable[code] = 0;
    return down;
}

void CKeySource::clearTypedKeys() {
    ::clearTypedKeys();
}

int32_t CKeySource::readTypedKey() {
    // The mask also makes a negative value positive: -23 becomes 233.
    return waitTypedKey() & 0xFF;
}

int32_t CKeySource::readTypedKeyUpper() {
    const int32_t character = readTypedKey();
    // Only a to z change: 'q' is 113 - 97 + 65 = 81, 'Q'. Accented letters pass through unchanged.
    return (character >= 'a' && character <= 'z') ? character - 'a' + 'A' : character;
}

void CKeySource::pressKey(const int32_t code) {
    if (isKeyCode(code)) {
        keyDownTable[code] = 1;
    }
}

void CKeySource::releaseKey(const int32_t code) {
    if (isKeyCode(code)) {
        keyDownTable[code] = 0;
    }
}

void CKeySource::setKeyCodeMask(const int32_t flag) {
    keyCodeMask = flag != 0 ? kKeyCodeMaskExtended : kKeyCodeMaskFolded;
}

bool CKeySource::isCtrlDown() const {
    return keyDownTable[kKeyLeftCtrl] != 0 || keyDownTable[kKeyRightCtrl] != 0;
}

bool CKeySource::isShiftDown() const {
    return keyDownTable[kKeyLeftShift] != 0 || keyDownTable[kKeyRightShift] != 0;
}

bool CKeySource::isAltDown() const {
    return keyDownTable[kKeyLeftAlt] != 0 || keyDownTable[kKeyRightAlt] != 0;
}
