// The key table and the typed-character ring.
#include "wincore/keyboard.h"

#include "platform/events.h"
#include "support/newmsg.h"
#include "wincore/rendererBinding.h"
#include "wincore/winrun.h"

#include <cstdio>
#include <iterator>
#include <string>

// Holds the key-state tables and the ring of typed characters, and turns key codes into display
// names. pushTypedKey appends to the ring and waitTypedKey takes characters out in the order they
// came, drawing frames and pumping messages while there is nothing to take. The ring is one global
// with two plain indexes and no lock around them. Name lookup does not depend on the ring or the
// tables.
uint8_t keyDownTable[kKeyCodeCount] = {};
int32_t keyReleasedTable[kKeyCodeCount] = {};
int32_t keyCodeMask = kKeyCodeMaskFolded;
STypedKeyRing typedKeyRing = {};

namespace {

struct SKeyName {
    int32_t code;
    const char* name;
};

// The list has gaps: code 43, for example, has no entry and so takes the system's name. Extended
// keys stand at scan code plus 256, as NumPadEnter at 28 + 256 = 284.
constexpr SKeyName kKeyNames[] = {
    {1, "Esc"},         {2, "1"},           {3, "2"},           {4, "3"},           {5, "4"},
    {6, "5"},           {7, "6"},           {8, "7"},           {9, "8"},           {10, "9"},
    {11, "0"},          {12, "-"},          {13, "="},          {14, "BackSpace"},  {15, "Tab"},
    {16, "Q"},          {17, "W"},          {18, "E"},          {19, "R"},          {20, "T"},
    {21, "Y"},          {22, "U"},          {23, "I"},          {24, "O"},          {25, "P"},
    {26, "["},          {27, "]"},          {28, "Enter"},      {29, "LeftCtrl"},   {30, "A"},
    {31, "S"},          {32, "D"},          {33, "F"},          {34, "G"},          {35, "H"},
    {36, "J"},          {37, "K"},          {38, "L"},          {39, ";"},          {40, "'"},
    {41, "`"},          {42, "LeftShift"},  {44, "Z"},          {45, "X"},          {46, "C"},
    {47, "V"},          {48, "B"},          {49, "N"},          {50, "M"},          {51, ","},
    {52, "."},          {53, "/"},          {54, "RightShift"}, {55, "NumPad*"},    {56, "LeftAlt"},
    {57, "Space"},      {58, "CapsLock"},   {59, "F1"},         {60, "F2"},         {61, "F3"},
    {62, "F4"},         {63, "F5"},         {64, "F6"},         {65, "F7"},         {66, "F8"},
    {67, "F9"},         {68, "F10"},        {69, "Pause"},      {70, "ScrollLock"}, {71, "NumPad7"},
    {72, "NumPad8"},    {73, "NumPad9"},    {74, "NumPad-"},    {75, "NumPad4"},    {76, "NumPad5"},
    {77, "NumPad6"},    {78, "NumPad+"},    {79, "NumPad1"},    {80, "NumPad2"},    {81, "NumPad3"},
    {82, "NumPad0"},    {83, "NumPad."},    {87, "F11"},        {88, "F12"},        {284, "NumPadEnter"},
    {285, "RightCtrl"}, {309, "NumPad/"},   {312, "RightAlt"},  {325, "NumLock"},   {327, "Home"},
    {328, "Up"},        {329, "PgUp"},      {331, "Left"},      {333, "Right"},     {335, "End"},
    {336, "Down"},      {337, "PgDn"},      {338, "Ins"},       {339, "Del"},
};

// Names of the mouse codes; they go through the message table.
constexpr SKeyName kMouseNames[] = {
    {kKeyMouseLeft, "MouseB1"},    {kKeyMouseRight, "MouseB2"},      {kKeyMouseMiddle, "MouseB3"},
    {kKeyMouseExtra1, "MouseB4"},  {kKeyMouseExtra2, "MouseB5"},     {kKeyWheelForward, "MWheel fwd"},
    {kKeyWheelBack, "MWheel back"},
};

constexpr size_t kKeyNameSize = 200;

const char* findName(const SKeyName* const names, const size_t count, const int32_t code) {
    for (size_t i = 0; i < count; ++i) {
        if (names[i].code == code) {
            return names[i].name;
        }
    }
    return nullptr;
}

int32_t nextRingIndex(const int32_t index) {
    return index + 1 < kTypedKeyRingSize ? index + 1 : 0;
}

}  // namespace

// The write index always points at a free slot, so storing comes first and the full test after.
// With readIndex 0 and writeIndex 19, the character goes into slot 19, writeIndex wraps to 0 and
// meets readIndex, which moves to 1: slot 0 is lost and 19 characters remain.
void pushTypedKey(const int32_t character) {
    typedKeyRing.keys[typedKeyRing.writeIndex] = character;
    typedKeyRing.writeIndex = nextRingIndex(typedKeyRing.writeIndex);
    if (typedKeyRing.writeIndex == typedKeyRing.readIndex) {
        typedKeyRing.readIndex = nextRingIndex(typedKeyRing.readIndex);
    }
}

int32_t waitTypedKey() {
    // presentOrInvalidate pumps messages on each turn, which gives new input and a quit request
    // the chance to end the loop.
    while (!hasTypedKey() && quitRequested == 0) {
        presentOrInvalidate();
    }
    // Tests the ring again rather than the quit flag, so a character already typed is still
    // delivered after a quit request.
    if (!hasTypedKey()) {
        return 0;
    }
    const int32_t character = typedKeyRing.keys[typedKeyRing.readIndex];
    typedKeyRing.readIndex = nextRingIndex(typedKeyRing.readIndex);
    return character;
}

bool hasTypedKey() {
    return typedKeyRing.readIndex != typedKeyRing.writeIndex;
}

void clearTypedKeys() {
    typedKeyRing.readIndex = 0;
    typedKeyRing.writeIndex = 0;
}

const char* getKeyName(const int32_t code) {
    static char name[kKeyNameSize];
    const char* fixed = findName(kKeyNames, std::size(kKeyNames), code);
    // Declared outside the block because fixed may point into it until the final copy.
    std::string layoutName;
    if (fixed == nullptr && code >= 0 && code < 512) {
        // Keys without a fixed name take the system's name for them, when there is one.
        layoutName = plat::events::keyName(code);
        if (!layoutName.empty()) {
            fixed = layoutName.c_str();
        }
    }
    // Only codes still without a name get here: 512 gives "MouseB1", while -1 or 600 gives
    // "(invalid key)".
    if (fixed == nullptr) {
        const char* const mouse = findName(kMouseNames, std::size(kMouseNames), code);
        fixed = translateMessage(mouse != nullptr ? mouse : "(invalid key)");
    }
    // The copy lets the name outlive layoutName; names longer than 199 characters are cut to fit
    // the terminator.
    std::snprintf(name, sizeof(name), "%s", fixed);
    return name;
}
