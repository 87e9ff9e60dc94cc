// The script's text database and state text, good and damaged.
#include "tools/script/scriptdata.h"

#include <cstdio>

namespace scriptdata {

// Builds the script's database and state texts, each with at most one chosen kind of damage. For
// the database, most kinds put one bad line ahead of the good ones, which still follow unchanged.
// For the state, each value stands on its own line under a "//" label, and damage alters or drops
// a single item in place.
std::string writeDatabase(const std::vector<SDbLine>& lines, const EDbDamage damage) {
    std::string out;
    switch (damage) {
        case EDbDamage::longTag:
            out += std::string(60, 't') + ", guard, too long a tag\n";
            break;
        case EDbDamage::longSpeaker:
            out += "tag1, " + std::string(32, 's') + ", too long a speaker\n";
            break;
        case EDbDamage::longText:
            out += "tag1, guard, " + std::string(400, 'x') + "\n";
            break;
        case EDbDamage::noSecondComma:
            out += "tag1, guard\n";
            break;
        case EDbDamage::noComma:
            out += "tag1 guard text\n";
            break;
        default:
            break;
    }
    for (const SDbLine& line : lines) {
        // An empty speaker also loses its leading space, giving "tag,, text" rather than "tag, ,
        // text".
        out += line.tag + "," + (line.speaker.empty() ? "" : " " + line.speaker) + ", " + line.text + "\n";
    }
    if (damage == EDbDamage::noFinalLineEnd && !out.empty()) {
        // The text ends in a line feed here, so one character is removed; with no lines there is
        // nothing to take off.
        out.pop_back();
    }
    return out;
}

std::string writeState(const SScriptState& state, const EStateDamage damage) {
    char number[64];
    std::string out = "// CScript version\n" + std::to_string(state.version) + "\n";
    out += "// gGame->letterboxMode\n" + std::to_string(state.letterboxMode) + "\n";
    out += "// gGame->allowDamageFlag\n" + std::to_string(state.allowDamageFlag) + "\n";
    out += "// gGame->allowEnemyAttackFlag\n" + std::to_string(state.allowEnemyAttackFlag) + "\n";
    // %g keeps six significant digits and drops trailing zeros, so 0.0f is written as "0" and
    // -1.0f as "-1".
    std::snprintf(number, sizeof number, "%g", static_cast<double>(state.letterBoxBlackT));
    out += "// letterBoxBlackT\n" + std::string(number) + "\n";
    // A word where a number belongs; the lines around it stay intact.
    out += "// nextCmd\n" + (damage == EStateDamage::textNextCmd ? std::string("seven") : std::to_string(state.nextCmd)) +
           "\n";
    out += "// currentMessage\n\"" + state.message + (damage == EStateDamage::unclosedMessage ? "" : "\"") + "\n";
    std::snprintf(number, sizeof number, "%g", static_cast<double>(state.cmdTimer));
    out += "// cmdTimer\n" + std::string(number) + "\n";
    out += "// whoIsSpeaking\n" +
           (damage == EStateDamage::unquotedSpeaker ? state.speaker : "\"" + state.speaker + "\"") + "\n";
    // The sentinel is INT32_MIN rather than -1, so that -1 itself can be written as a damaged
    // count. An override does not change how many entries follow: a count of 5 with two entries
    // still writes two.
    const int32_t count = state.callStackCount != SScriptState::kCountOfEntries ? state.callStackCount : static_cast<int32_t>(state.callStack.size());
    out += "// callStack count, list\n" + std::to_string(count) + "\n";
    for (const int32_t entry : state.callStack) {
        out += std::to_string(entry) + "\n";
    }
    // Leaves out both the label and the number, so the text stops after the call stack.
    if (damage != EStateDamage::noCrc) {
        out += "// CRC\n" + std::to_string(state.crc) + "\n";
    }
    return out;
}

}  // namespace scriptdata
