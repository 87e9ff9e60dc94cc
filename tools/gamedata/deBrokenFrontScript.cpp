/*
 * Builds a mission's script line by line as text, and separately the table of strings that script
 * shows. The script runs top to bottom through three objectives, the officer, the cellar and the
 * road, and moves on when a death or a flag is seen. The two functions are tied together only by
 * keys: each bf_ name passed to setMissionDescription or dbTimedDisplay, and each objective
 * constant, needs a row of the same key in the table.
 */
#include "tools/gamedata/deBrokenFront.h"

namespace debrokenfront {

// Objectives and texts live in the body only: the check pass before the first frame restarts the
// script and drops what an init section would have set.
std::string scriptSource() {
    actmission::CScriptSource s;
    s.line("// The broken front: kill Leutnant Von Haber, get past the nest in the cellar, run from Heinrich to the road.");
    s.line(std::string("setSkyBoxTextureBaseName(") + kSkyBase + ")");
    s.line(std::string("setMusic(") + kMusic + ")");
    s.line(std::string("setAmbientSound(") + kAmbient + ")");
    s.line("setWeather(snow)");
    s.line("setMissionDescription(bf_title)");
    s.line("dbTimedDisplay(bf_welcome)");
    s.objective(kObjectiveOfficer, "Explosive", true);
    s.line("// Until the officer is dead the gate stays shut; a try at it earns a hint.");
    s.line(":waitOfficer");
    s.line(std::string("if (isDead(") + kOfficerName + ", notAlive))");
    s.line("goto officerDead");
    // Tested only inside this loop, so tries at the gate after the officer's death bring no hint.
    s.line("if (gateTried)");
    s.line("gosub gateHint");
    s.line("idle");
    s.line("goto waitOfficer");
    s.line(":officerDead");
    s.line(std::string("flagOn(") + kOfficerDeadFlag + ")");
    s.eliminateOfficer(kOfficerKey);
    s.objective(kObjectiveOfficer, "Explosive", false);
    s.objective(kObjectiveCellar, "Turnkey", true);
    s.line("dbTimedDisplay(bf_gate_open)");
    // This flag only brings up the cellar text; the cellar objective stays open until the ruins
    // flag below.
    s.line(std::string("waitFor(") + kCellarFlag + ")");
    s.line("dbTimedDisplay(bf_cellar)");
    s.line(std::string("waitFor(") + kRuinsFlag + ")");
    s.line(std::string("createActor(") + kHeinrichName + ")");
    s.objective(kObjectiveCellar, "Turnkey", false);
    s.objective(kObjectiveRoad, "Document", true);
    s.line("dbTimedDisplay(bf_ruins)");
    s.line(std::string("waitFor(") + kExitFlag + ")");
    s.objective(kObjectiveRoad, "Document", false);
    s.line("dbTimedDisplay(bf_done)");
    s.line("wait(2)");
    s.finish(kNextMission);
    s.line(":gateHint");
    // Cleared before returning to the loop, so one try gives one hint; left on, the hint would
    // come again on every pass.
    s.line("flagOff(gateTried)");
    s.line("dbTimedDisplay(bf_gate_shut)");
    s.line("return");
    return s.text();
}

// Renaming a key here means renaming it in scriptSource too, except for the objective constants,
// which both share.
std::vector<scriptdata::SDbLine> textLines() {
    return {
        {"bf_title", "", "The Broken Front"},
        {"bf_welcome", "", "The front line is broken. Leutnant Von Haber holds the dugout ahead: take the pistol and "
                           "find him."},
        {"bf_gate_shut", "", "The gate is locked. Von Haber carries the key."},
        {"bf_gate_open", "", "Von Haber is dead. The gate to the cellar is open."},
        {"bf_cellar", "", "Something breathes down here. Leave the nest to its bats and keep moving."},
        {"bf_ruins", "", "Heinrich. He cannot be stopped here: run for the road."},
        {"bf_done", "", "You reach the road. The front lies behind you."},
        {kObjectiveOfficer, "", "Kill Leutnant Von Haber in the dugout"},
        {kObjectiveCellar, "", "Get through the cellar"},
        {kObjectiveRoad, "", "Escape Heinrich through the ruins to the road"},
    };
}

}  // namespace debrokenfront
