#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace rigdata {

class CRigDataCheck;

// One rig's faults against its class's rules, state by state.
struct SRigRow {
    std::string base;
    int32_t stateCount = 0;
    // The states the class enters, of which these are looked at.
    int32_t entered = 0;
    std::vector<int32_t> withoutMotion;
    std::vector<int32_t> frozen;
    // Of all its states, those that hold the rest pose.
    int32_t frozenOfAll = 0;
    // States left to the data that never hand back where the class goes on.
    std::vector<int32_t> trapped;
    // Dying states that never reach dead.
    std::vector<int32_t> unfinished;
    // Dead states that move on or can be left.
    std::vector<int32_t> loose;
    // "state:signal" for each signal the class waits for in vain, "state:window" for a missing window.
    std::vector<std::string> missingSignals;
    // "state:reach" for each strike that falls short of its attack band.
    std::vector<std::string> shortStrikes;
};

SRigRow soldierRow(const CRigDataCheck& rig, const std::string& base);
// The creature's rules by its base; a row naming the base alone if it has none.
SRigRow creatureRow(const CRigDataCheck& rig, const std::string& base);

// Every shipped rig's row, from the rigs the tools make or, given a game folder, from its files;
// false with the reason in error when a rig cannot be read.
bool shippedRows(const std::string& folder, std::vector<SRigRow>& rows, std::string& error);

// The rows as a table of counts, then each row's states.
std::string tableText(const std::vector<SRigRow>& rows);

}  // namespace rigdata
