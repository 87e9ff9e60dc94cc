/*
 * Builds the mission's script line by line and the table of texts that it shows. The script sets
 * the scene, polls until the guard is dead, then waits in turn for the crypt, bayou and landing
 * flags, moving the objectives on as it goes. Those flags are raised by the triggers that
 * missionText() places, so script and mission share the names in laChurch.h. The script refers to
 * texts by tag, and textLines() has to hold a line for each.
 */
#include "tools/gamedata/laChurch.h"

namespace lachurch {

// Objectives and texts live in the body only: the check pass before the first frame restarts the
// script and drops what an init section would have set.
std::string scriptSource() {
    actmission::CScriptSource s;
    s.line("// The church: kill the guard, go down through the crypt, cross the bayou to the landing.");
    s.line(std::string("setSkyBoxTextureBaseName(") + kSkyBase + ")");
    s.line(std::string("setMusic(") + kMusic + ")");
    s.line(std::string("setAmbientSound(") + kAmbient + ")");
    s.line("setWeather(rain)");
    s.line("setMissionDescription(ch_title)");
    s.line("dbTimedDisplay(ch_welcome)");
    s.objective(kObjectiveGuard, "Explosive", true);
    s.line(std::string("// Until the guard is dead the gate stays shut; a try at it earns a hint."));
    s.line(":waitGuard");
    // This asks after the actor by name, so kGuardName must be the name the soldier is placed
    // under.
    s.line(std::string("if (isDead(") + kGuardName + ", notAlive))");
    s.line("goto guardDead");
    s.line("if (gateTried)");
    s.line("gosub gateHint");
    s.line("idle");
    s.line("goto waitGuard");
    s.line(":guardDead");
    // The nave's gate is placed with this same flag, which ties its opening to the guard's death.
    s.line(std::string("flagOn(") + kGuardDeadFlag + ")");
    s.objective(kObjectiveGuard, "Explosive", false);
    s.objective(kObjectiveCrypt, "Turnkey", true);
    s.line("dbTimedDisplay(ch_gate_open)");
    s.line(std::string("waitFor(") + kCryptFlag + ")");
    s.line("dbTimedDisplay(ch_crypt)");
    s.line(std::string("waitFor(") + kBayouFlag + ")");
    s.line("lightning()");
    s.objective(kObjectiveCrypt, "Turnkey", false);
    s.objective(kObjectiveLanding, "Document", true);
    s.line("dbTimedDisplay(ch_bayou)");
    s.line(std::string("waitFor(") + kExitFlag + ")");
    s.objective(kObjectiveLanding, "Document", false);
    s.line("dbTimedDisplay(ch_done)");
    s.line("wait(2)");
    s.finish(kNextMission);
    s.line(":gateHint");
    // Clearing the flag gives one hint for each try; left set, it would send every pass of the
    // waiting loop back here.
    s.line("flagOff(gateTried)");
    s.line("dbTimedDisplay(ch_gate_shut)");
    s.line("return");
    return s.text();
}

// The first field is the tag the script uses: a tag changed in only one of the two places leaves
// its message without a text.
std::vector<scriptdata::SDbLine> textLines() {
    return {
        {"ch_title", "", "The Church"},
        {"ch_welcome", "", "The church by the bayou. A soldier keeps watch in the nave: take the pistol and go in."},
        {"ch_gate_shut", "", "The gate is barred from this side. The guard carries the key."},
        {"ch_gate_open", "", "The guard is dead and the gate swings open. Go down into the crypt."},
        {"ch_crypt", "", "Something moves among the tombs."},
        {"ch_bayou", "", "The bayou. Cross it to the boat landing."},
        {"ch_done", "", "You reach the landing. The boat waits."},
        {kObjectiveGuard, "", "Kill the soldier guarding the nave"},
        {kObjectiveCrypt, "", "Go down through the crypt"},
        {kObjectiveLanding, "", "Cross the bayou to the boat landing"},
    };
}

}  // namespace lachurch
