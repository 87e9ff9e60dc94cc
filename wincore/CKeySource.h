#pragma once
#include <cstdint>

// How the game, the menus and the toolkit read the key table and the typed characters.
class CKeySource {
public:
    // The key's down entry (0 or 1).
    virtual int32_t isKeyDown(int32_t code) const;
    // The key's down entry, cleared at the same time: a press is reported once even while the key
    // stays down.
    virtual int32_t consumeKey(int32_t code);
    virtual void clearTypedKeys();

    // The next typed character's low 8 bits; waits for one.
    int32_t readTypedKey();
    // The same, with a to z turned into A to Z.
    int32_t readTypedKeyUpper();
    void pressKey(int32_t code);
    void releaseKey(int32_t code);
    // Extended keys kept apart (flag set) or folded onto their base keys.
    void setKeyCodeMask(int32_t flag);
    bool isCtrlDown() const;
    bool isShiftDown() const;
    bool isAltDown() const;
};

extern CKeySource* gKeySource;
