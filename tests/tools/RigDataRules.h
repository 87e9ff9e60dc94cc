#pragma once
#include <cstdint>
#include <iosfwd>
#include <set>
#include <string>
#include <vector>

// What each shipped creature's class asks of its motion data: the states it enters, where the
// states its handler leaves to the data must end, the dying and the dead, the signals it reads
// and the strikes it sweeps from its attack band.
namespace rigdata {

using States = std::set<int32_t>;

// The soldier's.

// The soldier's AI presses strike within this distance of its victim.
constexpr float kSoldierAttackBand = 6.0f;
// How far the front of the one struck lies before her middle.
constexpr float kSoldierTargetDepth = 0.5f;

// The states the soldier class asks for of the look.
States soldierEnteredStates(const std::string& base);
// The states in which the handler thinks and chooses (or asks for the way on itself).
const States& soldierThinkingStates();
const States& soldierDyingStates();
std::vector<int32_t> soldierDeadStates();

// The states the handler leaves to the data, and where each must end: in a state where the soldier
// thinks, in the knock-down's own down state (the state after it), in any of the knock-downs' down
// states, where the handler chooses his get-up, or dead.
enum class EEnd { thinking, downState, anyDownState, dead };
struct SEndRule {
    const char* what;
    States states;
    EEnd end;
};
const std::vector<SEndRule>& soldierEndRules();
// The states one of the rule's states must hand the soldier over to.
std::vector<int32_t> soldierEndTargets(EEnd end, int32_t state);

// The strikes the class's hit test sweeps: the bone of each window and the sphere's radius.
struct SStrike {
    int32_t state;
    const char* bone;
    const char* secondBone;  // the double strikes' second window
    float radius;
};
const std::vector<SStrike>& soldierStrikes();

// A motion's signal the class reads, by state.
struct SSignalRule {
    int32_t state;
    int32_t signal;
};
const std::vector<SSignalRule>& soldierSignals();
// The knock-downs, which strike while their normalised frame runs from 1 to 3.
const std::vector<int32_t>& soldierKnockDowns();
// Their down states, where the handler chooses the get-up.
std::vector<int32_t> soldierDownStates();

// The soldier models the acts' missions ship, once each.
const std::vector<std::string>& shippedSoldiers();

// The other creatures'.

struct SHandOver {
    const char* what;
    std::vector<int32_t> states;
    std::vector<int32_t> targets;
};

// A strike from its class's attack band: the sphere on the bone, the window of phase positions in
// which the class strikes, and the furthest distance the class chooses the state from.
struct SReachRule {
    int32_t state;
    const char* bone;
    float radius;
    float from;
    float to;
    float band;
};

struct SCreatureRules {
    // The act creature's model base.
    const char* base;
    int32_t stateCount;
    std::vector<SHandOver> handOvers;
    std::vector<int32_t> dying;
    std::vector<int32_t> dead;
    std::vector<SSignalRule> signals;
    std::vector<SReachRule> reaches;
};
std::vector<SCreatureRules> creatureRules();
// The base, as tests print a case.
void PrintTo(const SCreatureRules& c, std::ostream* out);

}  // namespace rigdata
