// The keyboard: the typed ring, held keys, key names and modifiers.
#include "wincore/CKeySource.h"
#include "wincore/keyboard.h"
#include "wincore/winrun.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The key source works on the same global ring, table and mask that the tests read directly, so
// all of them are put back before each test, along with the quit flag.
class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(keyDownTable, 0, sizeof(keyDownTable));
        clearTypedKeys();
        keyCodeMask = kKeyCodeMaskFolded;
        quitRequested = 0;
    }
};

// Asking hasTypedKey first keeps waitTypedKey from being called on an empty ring, where it would
// have nothing to return.
std::vector<int32_t> drainRing() {
    std::vector<int32_t> characters;
    while (hasTypedKey()) {
        characters.push_back(waitTypedKey());
    }
    return characters;
}

// Of 25 characters the first six are overwritten, leaving i = 6 to 24, which is 'g' to 'y', 19 in
// all. A full ring therefore gives up its oldest entry and still accepts the new one.
TEST_F(KeyboardTest, FullRingKeepsTheLatestNineteenOldestFirst) {
    std::vector<int32_t> expected;
    for (int32_t i = 0; i < 25; ++i) {
        pushTypedKey('a' + i);
        if (i >= 6) {
            expected.push_back('a' + i);
        }
    }
    EXPECT_EQ(drainRing(), expected);
}

// Each round stays below the limit of 19, so nothing may be lost, but three rounds pass 45
// characters through and carry the positions past the end of the ring. Shifting the values by the
// round number makes a leftover from an earlier round show up.
TEST_F(KeyboardTest, RingKeepsItsOrderAcrossTheWrap) {
    for (int32_t round = 0; round < 3; ++round) {
        for (int32_t i = 0; i < 15; ++i) {
            pushTypedKey(i + round);
        }
        std::vector<int32_t> expected;
        for (int32_t i = 0; i < 15; ++i) {
            expected.push_back(i + round);
        }
        EXPECT_EQ(drainRing(), expected) << "round " << round;
    }
}

TEST_F(KeyboardTest, ClearingEmptiesTheRing) {
    pushTypedKey('x');
    EXPECT_TRUE(hasTypedKey());
    gKeySource->clearTypedKeys();
    EXPECT_FALSE(hasTypedKey());
    // Both indices return to 0, which is stricter than merely being equal, the state that an empty
    // ring needs.
    EXPECT_EQ(typedKeyRing.readIndex, 0);
    EXPECT_EQ(typedKeyRing.writeIndex, 0);
}

// The ring is empty here, so a wait that ignored the quit flag would not come back.
TEST_F(KeyboardTest, WaitingReturnsZeroAtOnceAfterAQuit) {
    quitRequested = 1;
    EXPECT_EQ(waitTypedKey(), 0);
    EXPECT_EQ(gKeySource->readTypedKey(), 0);
}

// Keys come out in the order pushed. Case folding leaves 0xE9 alone although it is a letter in
// some character sets, and 0x1FF loses its ninth bit to become 0xFF.
TEST_F(KeyboardTest, ReadsTypedKeysAsBytesAndUpperCase) {
    for (const int32_t character : {int32_t{'a'}, int32_t{'z'}, int32_t{'1'}, int32_t{0xE9}, int32_t{0x1FF}}) {
        pushTypedKey(character);
    }
    EXPECT_EQ(gKeySource->readTypedKeyUpper(), 'A');
    EXPECT_EQ(gKeySource->readTypedKeyUpper(), 'Z');
    EXPECT_EQ(gKeySource->readTypedKeyUpper(), '1');
    EXPECT_EQ(gKeySource->readTypedKeyUpper(), 0xE9) << "only a to z change";
    EXPECT_EQ(gKeySource->readTypedKey(), 0xFF) << "the low 8 bits";
}

// Consuming reads and clears the entry in one go, so a second reader gets 0 until the key is
// pressed again, while isKeyDown only looks.
TEST_F(KeyboardTest, HeldKeyIsConsumedOnce) {
    gKeySource->pressKey(57);
    EXPECT_EQ(gKeySource->isKeyDown(57), 1);
    EXPECT_EQ(gKeySource->consumeKey(57), 1);
    EXPECT_EQ(gKeySource->consumeKey(57), 0);
    EXPECT_EQ(gKeySource->isKeyDown(57), 0);
    gKeySource->pressKey(57);
    EXPECT_EQ(gKeySource->consumeKey(57), 1) << "pressed again";
    gKeySource->pressKey(58);
    gKeySource->releaseKey(58);
    EXPECT_EQ(gKeySource->isKeyDown(58), 0);
}

TEST_F(KeyboardTest, CodesOutsideTheTableAreNeverDown) {
    // The codes are one below the table, the first one past its end and one far beyond. Pressing
    // and releasing them must be as harmless as asking about them.
    for (const int32_t code : {-1, kKeyCodeCount, 100000}) {
        gKeySource->pressKey(code);
        EXPECT_EQ(gKeySource->isKeyDown(code), 0);
        EXPECT_EQ(gKeySource->consumeKey(code), 0);
        gKeySource->releaseKey(code);
    }
}

struct ModifierCase {
    int32_t code;
    bool ctrl;
    bool shift;
    bool alt;
};

// Deriving from KeyboardTest brings in its SetUp, so every case starts with an empty table and one
// pressed key.
class ModifierTest : public KeyboardTest, public ::testing::WithParamInterface<ModifierCase> {};

// All three queries are checked for each key, so a code that also counted towards a wrong modifier
// would fail.
TEST_P(ModifierTest, EitherKeyOfAPairCounts) {
    const ModifierCase c = GetParam();
    gKeySource->pressKey(c.code);
    EXPECT_EQ(gKeySource->isCtrlDown(), c.ctrl);
    EXPECT_EQ(gKeySource->isShiftDown(), c.shift);
    EXPECT_EQ(gKeySource->isAltDown(), c.alt);
}

INSTANTIATE_TEST_SUITE_P(Keys, ModifierTest,
                         ::testing::Values(ModifierCase{kKeyLeftCtrl, true, false, false},
                                           ModifierCase{kKeyRightCtrl, true, false, false},
                                           ModifierCase{kKeyLeftShift, false, true, false},
                                           ModifierCase{kKeyRightShift, false, true, false},
                                           ModifierCase{kKeyLeftAlt, false, false, true},
                                           ModifierCase{kKeyRightAlt, false, false, true},
                                           ModifierCase{30, false, false, false}));

// 511 keeps nine bits and 127 keeps seven. Right Ctrl is 285 = 256 + 29, so under 127 it folds
// onto 29, the left Ctrl, while under 511 the two stay apart.
TEST_F(KeyboardTest, KeyCodeMaskFoldsOrKeepsExtendedKeys) {
    gKeySource->setKeyCodeMask(1);
    EXPECT_EQ(keyCodeMask, 511);
    gKeySource->setKeyCodeMask(0);
    EXPECT_EQ(keyCodeMask, 127);
}

struct NameCase {
    int32_t code;
    const char* name;
};

class KeyNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(KeyNameTest, NamesKeyCodes) {
    const NameCase c = GetParam();
    // Wrapping the result in a std::string compares the text; two plain character pointers would
    // be compared by address.
    EXPECT_EQ(std::string(getKeyName(c.code)), c.name) << "code " << c.code;
}

// Codes from 256 up are the extended twins of the low ones: 284 = 256 + 28 is the number pad's
// Enter next to 28, the main one. Several invalid codes sit right beside a named one, such as 340
// after Del and 529 after the last wheel code, to pin where the names stop.
INSTANTIATE_TEST_SUITE_P(
    Codes, KeyNameTest,
    ::testing::Values(NameCase{1, "Esc"}, NameCase{2, "1"}, NameCase{11, "0"}, NameCase{14, "BackSpace"},
                      NameCase{16, "Q"}, NameCase{28, "Enter"}, NameCase{29, "LeftCtrl"}, NameCase{40, "'"},
                      NameCase{41, "`"}, NameCase{44, "Z"}, NameCase{54, "RightShift"}, NameCase{55, "NumPad*"},
                      NameCase{57, "Space"}, NameCase{68, "F10"}, NameCase{83, "NumPad."}, NameCase{87, "F11"},
                      NameCase{88, "F12"}, NameCase{284, "NumPadEnter"}, NameCase{285, "RightCtrl"},
                      NameCase{309, "NumPad/"}, NameCase{312, "RightAlt"}, NameCase{325, "NumLock"},
                      NameCase{328, "Up"}, NameCase{337, "PgDn"}, NameCase{339, "Del"}, NameCase{512, "MouseB1"},
                      NameCase{513, "MouseB2"}, NameCase{524, "MouseB3"}, NameCase{525, "MouseB4"},
                      NameCase{526, "MouseB5"}, NameCase{527, "MWheel fwd"}, NameCase{528, "MWheel back"},
                      // no fixed name, and no system name without a display
                      NameCase{0, "(invalid key)"}, NameCase{43, "(invalid key)"}, NameCase{340, "(invalid key)"},
                      NameCase{514, "(invalid key)"}, NameCase{529, "(invalid key)"}, NameCase{-1, "(invalid key)"},
                      NameCase{100000, "(invalid key)"}));

// After the second call the first pointer reads "MWheel fwd" as well, so a caller that needs two
// names at once has to copy the first.
TEST(KeyNameBufferTest, NameStaysValidUntilTheNextCall) {
    const char* const first = getKeyName(1);
    EXPECT_STREQ(first, "Esc");
    const char* const second = getKeyName(527);
    EXPECT_STREQ(second, "MWheel fwd");
    EXPECT_EQ(first, second) << "one buffer, reused";
}

}  // namespace
