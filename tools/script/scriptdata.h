#pragma once
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

// Writers of the script's text database and of its state text, good and damaged, for tests and
// fuzz seeds.
namespace scriptdata {

// One database line: tag, speaker (may be empty) and text (may hold commas).
struct SDbLine {
    std::string tag;
    std::string speaker;
    std::string text;
};

enum class EDbDamage {
    none,
    longTag,         // a first line whose tag has 60 characters
    longSpeaker,     // a first line whose speaker has 32 characters
    longText,        // a first line whose text has 400 characters
    noSecondComma,   // a first line "tag, speaker" without its text column
    noComma,         // a first line without any comma
    noFinalLineEnd,  // the last line not ended
};

// "tag, speaker, text" lines, each ended by a line feed (the speaker column empty: "tag,, text").
std::string writeDatabase(const std::vector<SDbLine>& lines, EDbDamage damage = EDbDamage::none);

// The fields of a state text.
struct SScriptState {
    int32_t version = 7;
    int32_t letterboxMode = 0;
    int32_t allowDamageFlag = 1;
    int32_t allowEnemyAttackFlag = 1;
    float letterBoxBlackT = 0.0f;
    int32_t nextCmd = 0;
    std::string message;
    float cmdTimer = -1.0f;
    std::string speaker = "(none)";
    std::vector<int32_t> callStack;
    // The count line; callStack.size() when kCountOfEntries.
    static constexpr int32_t kCountOfEntries = INT32_MIN;
    int32_t callStackCount = kCountOfEntries;
    uint32_t crc = 0;
};

enum class EStateDamage {
    none,
    unclosedMessage,  // the message's closing quote left out
    unquotedSpeaker,  // the speaker written without quotes
    noCrc,            // the text ends before the CRC
    textNextCmd,      // nextCmd written as a word
};

std::string writeState(const SScriptState& state, EStateDamage damage = EStateDamage::none);

}  // namespace scriptdata
