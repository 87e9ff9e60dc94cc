// The cheat entry page: stored codes, unlocks and the joke replies.
#include "core/game/remapping.h"

#include "core/actors/event.h"
#include "core/characters/character.h"
#include "core/game/game.h"
#include "core/game/menu.h"
#include "core/game/sound.h"
#include "support/newmsg.h"
#include "support/storedtexts.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>

namespace {

// The codes of the cheats page's rows, one unlock bit each, in bit order.
constexpr EStoredText kRowCodes[] = {kStoredTextCheatMenuGodMode,   kStoredTextCheatMenuTimeFactor,
                                     kStoredTextCheatMenuFreeze,    kStoredTextCheatMenuHealth,
                                     kStoredTextCheatMenuBloodlust, kStoredTextCheatMenuWeapons,
                                     kStoredTextCheatMenuBodyScale, kStoredTextCheatMenuDismember};
// Bit 8 sits just above the eight row bits 0 to 7, so level select shares cheatUnlockMask without
// touching a row.
constexpr uint32_t kLevelSelectBit = 1u << 8;
// 0x1FF is bits 0 to 8: the eight rows plus level select. A ninth entry in kRowCodes would land on
// bit 8, so the table and both constants have to change together.
constexpr uint32_t kEveryUnlockBit = 0x1FFu;

// The phrase must equal the whole typed text; the reply is shown as written, without going through
// translateMessage.
struct SPhrase {
    const char* phrase;
    const char* reply;
};

// Exact phrases answered with a joke; the null entry ends the table.
constexpr SPhrase kPhrases[] = {
    {"HELLO", "Hello yourself. Now type something useful."},
    {"PASSWORD", "Nice try."},
    {"PLEASE", "Manners will not open any doors here."},
    {"CHEAT", "That is the spirit, but not the word."},
    {"XYZZY", "Nothing happens."},
    {nullptr, nullptr},
};

// The name words, in the order searched: the game, its forerunner, the two studios, the
// publisher and the heroine.
constexpr const char* kNameWords[6] = {"VELTMOOR", "QUELLORN", "BRASKWORKS", "VYXSOFT", "MOORLIGHT", "KESSA"};

// Rows run parallel to kNameWords, so reordering one table means reordering the other. The health
// figures go to adjustHeroHealth as signed changes.
struct SWordReply {
    const char* negative;
    float negativeHealth;
    const char* positive;
    float positiveHealth;
};

// By name word 1..6.
constexpr SWordReply kWordReplies[6] = {
    {"You're a dork.", -200.0f, "Yeah, we think so, too!", 10.0f},
    {"You have no taste.", -100.0f, "We loved that game!", 5.0f},
    {"Shut up, punk!", -400.0f, "Hey, thanks!", 15.0f},
    {"Shut up, punk!", -400.0f, "Hey, thanks!", 15.0f},
    {"Don't insult your employer!", -100.0f, "I guess that's why you work for them.", 5.0f},
    {"What's wrong with you?", -100.0f, "Yeah!", 15.0f},
};

// Matches inside longer words too and is case-sensitive: "SOLDIER" counts as holding "DIE".
bool contains(const char* const text, const char* const word) {
    return std::strstr(text, word) != nullptr;
}

bool containsAny(const char* const text, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(), [text](const char* word) { return contains(text, word); });
}

// Compared deciphered into a local copy that is wiped again at once.
bool isCode(const char* const text, const EStoredText code) {
    const CDecipheredText plain(code);
    return plain.equals(text);
}

// Puts the answer in the shared prompt buffer. The sizeof gives the room available only while
// menuPromptText is declared as an array, not a pointer.
void reply(const char* const text) {
    copyMenuText(menuPromptText, sizeof menuPromptText, text);
}

void replyTranslated(const char* const text) {
    reply(translateMessage(text));
}

// Tries the row codes, then the master code, then the single-purpose ones; the first match wins.
// True means the text was recognised and a reply is set, even if the effect had to be put off, so
// checkTypedCode must not try the jokes or overwrite the prompt.
bool checkStoredCodes(const char* const text) {
    for (size_t bit = 0; bit < std::size(kRowCodes); ++bit) {
        if (isCode(text, kRowCodes[bit])) {
            cheatAccepted = 1;
            // The table position is the bit: kStoredTextCheatMenuFreeze at index 2 gives mask 4.
            // Inserting a row in the middle would shift the meaning of the later bits.
            const uint32_t mask = 1u << bit;
            if ((cheatUnlockMask & mask) != 0) {
                replyTranslated("Cheat already unlocked");
            } else {
                cheatUnlockMask |= mask;
                replyTranslated("Cheat unlocked!");
            }
            return true;
        }
    }
    if (isCode(text, kStoredTextCheatMenuMaster)) {
        cheatAccepted = 1;
        // OR-ing leaves bits already set alone, so entering the code twice changes nothing
        // further.
        cheatUnlockMask |= kEveryUnlockBit;
        gGame->debugEnabled = 1;
        replyTranslated("Game unlocked!");
        return true;
    }
    if (isCode(text, kStoredTextCheatMenuNiceDay)) {
        // Set ahead of the heroine check, so the code counts as accepted even when the reply is to
        // try again later.
        cheatAccepted = 1;
        CCharacter* const hero = menuHeroine();
        if (hero == nullptr) {
            replyTranslated("Try again later");
            return true;
        }
        gGame->godMode = 0;
        // Assigned outright, unlike the joke replies, which change health through
        // adjustHeroHealth.
        hero->hitPoints = 1.0f;
        gSound.play(nullptr, "Kessa-hurt_??.wav");
        replyTranslated("Have a nice day!");
        return true;
    }
    if (isCode(text, kStoredTextCheatMenuSecretLevel)) {
        gGame->secretLevelsUnlocked = 1;
        // The unlock in gGame holds either way; the script-side flag can be raised only while an
        // event list exists.
        if (gEventList != nullptr) {
            gEventList->setGameFlag("tazrelo", true);
        }
        cheatAccepted = 1;
        replyTranslated("Secret Louisiana level unlocked");
        return true;
    }
    if (isCode(text, kStoredTextCheatMenuLevelSelect)) {
        cheatUnlockMask |= kLevelSelectBit;
        cheatAccepted = 1;
        replyTranslated("Level select enabled");
        return true;
    }
    return false;
}

// The joke replies: exact phrases, the uvula, and praise or insult of a name.
bool checkJokes(const char* const text) {
    // Stops at the null phrase, so the table's closing entry must stay last.
    for (const SPhrase* row = kPhrases; row->phrase != nullptr; ++row) {
        if (std::strcmp(text, row->phrase) == 0) {
            cheatAccepted = 0;
            reply(row->reply);
            return true;
        }
    }
    if (contains(text, "UVULA")) {
        cheatAccepted = 0;
        reply("Do you even know what a uvula is?");
        return true;
    }
    // Several praise words still count once, and an insult word takes one away. "KESSA RULES"
    // gives 1, "KESSA IS LAME" gives -1, and "COOL BUT LAME" gives 0, which draws no reply.
    int32_t sentiment = containsAny(text, {"COOL", "GOOD", "KILLER", "RULES"}) ? 1 : 0;
    if (containsAny(text, {"DIE", "LAME", "LAZY"})) {
        --sentiment;
    }
    // Counts the distinct names present, because index is meaningful only when exactly one was
    // found. "VELTMOORLIGHT" holds both VELTMOOR and MOORLIGHT, so found is 2 and the text falls
    // through as no joke.
    int32_t found = 0;
    int32_t index = 0;
    for (int32_t i = 0; i < 6; ++i) {
        if (contains(text, kNameWords[i])) {
            ++found;
            index = i;
        }
    }
    if (found != 1 || sentiment == 0) {
        return false;
    }
    const SWordReply& row = kWordReplies[index];
    // Praise of a name is answered but does not count as an accepted cheat.
    cheatAccepted = 0;
    reply(sentiment < 0 ? row.negative : row.positive);
    // The reply needs no heroine, only the health change does. "VYXSOFT IS LAME" picks index 3 and
    // takes 400, while "KESSA RULES" picks index 5 and gives 15.
    if (menuHeroine() != nullptr) {
        adjustHeroHealth(sentiment < 0 ? row.negativeHealth : row.positiveHealth);
    }
    return true;
}

// Stored codes go first, so a code that also contains joke words still works as a code. Each check
// that returns true has already set cheatAccepted and the prompt; the lines after the test do the
// same for unrecognised text.
void checkTypedCode(const char* const text) {
    if (checkStoredCodes(text) || checkJokes(text)) {
        return;
    }
    cheatAccepted = 0;
    replyTranslated("Cheat Invalid");
}

}  // namespace

void runCheatEntryCommand(const int32_t action) {
    // The length is used as an index just below, so it is held to the last slot at most, which
    // leaves room for the terminator.
    menuTypedLength = std::clamp(menuTypedLength, 0, kMenuTypedSize - 1);
    menuTypedText[menuTypedLength] = '\0';
    switch (action) {
    case kMenuActionDecrease:
    case kMenuActionErase:
        if (menuTypedLength > 0) {
            // The length drops before the write: with 3 characters the terminator goes to index 2,
            // over the last one. At length 0 the page is merely rebuilt.
            menuTypedText[--menuTypedLength] = '\0';
        }
        buildMenuPage(false);
        break;
    case kMenuActionChoose:
        // Runs before the result page is called, so the prompt and cheatAccepted are already in
        // place when it opens.
        checkTypedCode(menuTypedText);
        callMenu(kPageCodeResult);
        break;
    default:
        buildMenuPage(false);
        break;
    }
}

void returnToCodeEntry() {
    // Entering the page anew empties the text; trying again keeps it.
    char kept[kMenuTypedSize];
    // Has to be copied out before returnFromMenu, which can re-enter the page and clear the
    // buffer.
    std::memcpy(kept, menuTypedText, sizeof kept);
    const int32_t keptLength = std::clamp(menuTypedLength, 0, kMenuTypedSize - 1);
    returnFromMenu();
    // The return may lead to some other page, in which case the copy is dropped and the typed text
    // is left as that page has it.
    if (menuPage == kPageCodeEntry) {
        std::memcpy(menuTypedText, kept, sizeof kept);
        menuTypedText[keptLength] = '\0';
        menuTypedLength = keptLength;
        buildMenuPage(false);
    }
}
