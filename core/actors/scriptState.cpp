// The script's run state as text, for saved games: where the script stands, its message, wait,
// speaker and call stack, and the game flags it controls, closed by a CRC of the script itself.
#include "core/actors/script.h"

#include "core/actors/actor.h"
#include "core/actors/actorType.h"
#include "core/actors/mission.h"
#include "core/characters/character.h"
#include "core/game/game.h"
#include "support/CInStream.h"
#include "support/COutStream.h"
#include "support/fatal.h"

#include <strings.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Room for a quoted message of kScriptMessageSize - 1 characters; longer lines are refused.
constexpr int32_t kStateLineSize = kScriptMessageSize + 8;
// Actor names in the state text hold at most 199 characters.
constexpr int32_t kStateActorSize = 200;
// The CRC-32 generator in its most-significant-bit-first form, which is why computeCrc shifts
// left. The sum there starts at zero and is not inverted at the end, so common CRC-32 tools give
// other values for the same text.
constexpr uint32_t kCrcPolynomial = 0x04C11DB7u;

// A length that fills the buffer is refused: the line may have been cut, and its rest would then
// be taken for the next value.
bool readLine(CInStream& in, char* const line) {
    const int32_t length = in.readLine(line, kStateLineSize);
    return length >= 0 && length < kStateLineSize - 1;
}

// A comment line, then a line holding one whole number.
bool readInteger(CInStream& in, int32_t& value) {
    // The comment line goes into the same buffer and is overwritten unread, so values are known by
    // their position alone.
    char line[kStateLineSize];
    if (!readLine(in, line) || !readLine(in, line)) {
        return false;
    }
    char* end = nullptr;
    // strtol reports overflow through errno but does not clear it on success.
    errno = 0;
    const long number = std::strtol(line, &end, 10);
    if (end == line || errno != 0 || number < INT32_MIN || number > INT32_MAX) {
        return false;
    }
    while (*end == ' ' || *end == '\t') {
        ++end;
    }
    // The value is stored before the last check, so a caller must not use it when false comes
    // back.
    value = static_cast<int32_t>(number);
    return *end == '\0';
}

bool readFloat(CInStream& in, float& value) {
    char line[kStateLineSize];
    if (!readLine(in, line) || !readLine(in, line)) {
        return false;
    }
    char* end = nullptr;
    // No errno test is needed: an overflowing number becomes infinite, and isfinite refuses it
    // together with "inf" and "nan".
    value = std::strtof(line, &end);
    while (*end == ' ' || *end == '\t') {
        ++end;
    }
    return end != line && *end == '\0' && std::isfinite(value);
}

// A line "text": the text up to the next double quote (the rest of the line is not looked at).
bool readQuoted(const char* const line, char* const text, const size_t size) {
    if (line[0] != '"') {
        return false;
    }
    const char* const close = std::strchr(line + 1, '"');
    if (close == nullptr || static_cast<size_t>(close - line - 1) >= size) {
        return false;
    }
    std::memcpy(text, line + 1, static_cast<size_t>(close - line - 1));
    text[close - line - 1] = '\0';
    return true;
}

}  // namespace

void writeStateActor(COutStream& out, const CBraskActor* const actor) {
    out.printf("\"%s\"\n", actor != nullptr ? actor->name : "(none)");
}

// Reads only the quoted name, so the caller must have taken the comment line already. True means
// that the line was well formed; the actor can still be null, as it is for "(none)".
bool readStateActor(CInStream& in, CBraskActor*& actor) {
    char line[kStateLineSize];
    char name[kStateActorSize];
    if (!readLine(in, line) || !readQuoted(line, name, sizeof name)) {
        return false;
    }
    actor = strcasecmp(name, "(none)") == 0 ? nullptr : gMission.findActor(name);
    return true;
}

uint32_t CScript::computeCrc() const {
    uint32_t crc = 0;
    for (int32_t i = 0; i < lineCount; ++i) {
        for (const char* c = lines[i].text; *c != '\0'; ++c) {
            // The character enters at the top eight bits and the eight shifts work it through.
            // From zero, 'a' (0x61) gives 0x61000000; the first shift makes 0xC2000000, the second
            // 0x84000000 XOR the polynomial, which is 0x80C11DB7.
            crc ^= static_cast<uint32_t>(static_cast<uint8_t>(*c)) << 24;
            for (int32_t bit = 0; bit < 8; ++bit) {
                crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ kCrcPolynomial : crc << 1;
            }
        }
    }
    return crc;
}

// loadState reads these values back by position, so a field added, dropped or moved here needs the
// same change there and a new version number.
void CScript::saveState(COutStream& out) const {
    out.printf("// CScript version\n%d\n", kScriptStateVersion);
    out.printf("// gGame->letterboxMode\n%d\n", gGame->letterboxMode);
    out.printf("// gGame->allowDamageFlag\n%d\n", gGame->allowDamageFlag);
    out.printf("// gGame->allowEnemyAttackFlag\n%d\n", gGame->allowEnemyAttackFlag);
    out.printf("// letterBoxBlackT\n%g\n", static_cast<double>(letterBoxBlackT));
    out.printf("// nextCmd\n%d\n", nextCmd);
    out.printf("// currentMessage\n\"%s\"\n", currentMessage);
    out.printf("// cmdTimer\n%g\n", static_cast<double>(cmdTimer));
    out.printf("// whoIsSpeaking\n");
    writeStateActor(out, whoIsSpeaking);
    out.printf("// callStack count, list\n%d\n", callStackCount);
    for (int32_t i = 0; i < callStackCount; ++i) {
        out.printf("%d\n", callStack[i]);
    }
    out.printf("// CRC\n%u\n", computeCrc());
}

int32_t CScript::loadState(CInStream& in) {
    int32_t version = 0;
    if (!readInteger(in, version)) {
        return 0;
    }
    if (version > kScriptStateVersion) {
        FATAL_ERROR("CScript::loadState - file version is newer than .EXE");
    }
    if (version < kScriptStateVersion) {
        FATAL_ERROR("Can't load legacy script state version %d", version);
    }
    // Everything is read and checked before any of it is used.
    int32_t mode = 0;
    int32_t allowDamage = 0;
    int32_t allowEnemyAttack = 0;
    float blackT = 0.0f;
    int32_t next = 0;
    char message[kScriptMessageSize];
    float timer = 0.0f;
    CBraskActor* speaker = nullptr;
    int32_t stackCount = 0;
    // Zeroed because the whole array is copied at the end: slots past the count become zero.
    int32_t stack[kScriptCallStackSize] = {};
    char line[kStateLineSize];
    // The chain reads in saveState's order and stops at the first failure. A position equal to
    // lineCount, just past the last line, is accepted. The timer may be negative, which
    // waitForLine takes as a line not yet started.
    if (!readInteger(in, mode) || mode < 0 || mode > 2 || !readInteger(in, allowDamage) ||
        !readInteger(in, allowEnemyAttack) || !readFloat(in, blackT) || blackT < 0.0f || blackT > 1.0f ||
        !readInteger(in, next) || next < 0 || next > lineCount || !readLine(in, line) || !readLine(in, line) ||
        !readQuoted(line, message, sizeof message) || !readFloat(in, timer) || !readLine(in, line) ||
        !readStateActor(in, speaker) || !readInteger(in, stackCount) || stackCount < 0 ||
        stackCount > kScriptCallStackSize) {
        return 0;
    }
    for (int32_t i = 0; i < stackCount; ++i) {
        if (!readLine(in, line)) {
            return 0;
        }
        char* end = nullptr;
        const long entry = std::strtol(line, &end, 10);
        // An overflowing number needs no errno test here, since strtol returns its largest or
        // smallest value and the range check refuses that.
        if (end == line || *end != '\0' || entry < 0 || entry > lineCount) {
            return 0;
        }
        stack[i] = static_cast<int32_t>(entry);
    }
    // strtoul would accept a leading minus and wrap the number round, so the first character must
    // be a digit.
    if (!readLine(in, line) || !readLine(in, line) || line[0] < '0' || line[0] > '9') {
        return 0;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long crc = std::strtoul(line, &end, 10);
    if (end == line || *end != '\0' || errno != 0 || crc > UINT32_MAX) {
        return 0;
    }
    // Only a character can be the speaker.
    if (speaker != nullptr && !actorIsA(speaker, "CCharacter")) {
        speaker = nullptr;
    }
    gGame->letterboxMode = mode;
    gGame->allowDamageFlag = allowDamage;
    gGame->allowEnemyAttackFlag = allowEnemyAttack;
    letterBoxBlackT = blackT;
    nextCmd = next;
    std::memcpy(currentMessage, message, sizeof message);
    cmdTimer = timer;
    // The static cast checks nothing itself; it relies on the type test above having cleared other
    // actors.
    whoIsSpeaking = static_cast<CCharacter*>(speaker);
    callStackCount = stackCount;
    std::memcpy(callStack, stack, sizeof stack);
    // A changed script only brings a warning: the state is already in place and 1 is returned. The
    // positions were checked against the length of the present script.
    if (static_cast<uint32_t>(crc) != computeCrc()) {
        scriptShowBox(1, "The script you were using when this game was\nsaved is different from the script currently\nin "
                         "use.  There may be problems running the script.");
    }
    return 1;
}
