/*
 * Writes the mission's script line by line as text and lists the texts it displays. The script
 * runs as one chain of waits: the engineer's death raises the flag that the pens' gate was built
 * with, then the triggers at the pens, the quarry and the shed raise the flags it waits for in
 * turn. Each stage closes its objective and opens the next. Actor, flag and objective names come
 * from the constants the mission's placement uses, so both sides change together; the other text
 * tags are plain strings that must match by hand.
 */
#include "tools/gamedata/arGhSlave.h"

namespace arghslave {

// Objectives and texts live in the body only: the check pass before the first frame restarts the
// script and drops what an init section would have set.
std::string scriptSource() {
    actmission::CScriptSource s;
    s.line("// The labour camp: kill the engineer Gottleib, go through the slave pens, cross the quarry to the shed.");
    s.line(std::string("setSkyBoxTextureBaseName(") + kSkyBase + ")");
    s.line(std::string("setMusic(") + kMusic + ")");
    s.line(std::string("setAmbientSound(") + kAmbient + ")");
    s.line("setWeather(prestorm)");
    s.line("setMissionDescription(gh_title)");
    s.line("dbTimedDisplay(gh_welcome)");
    s.objective(kObjectiveOfficer, "Document", true);
    s.line("// Until the engineer is dead the pens' gate stays shut; a try at it earns a hint.");
    // Polls instead of using waitFor, since two things must be watched at once: the engineer's
    // death and a try at the gate.
    s.line(":waitOfficer");
    s.line(std::string("if (isDead(") + kOfficerName + ", notAlive))");
    s.line("goto officerDead");
    s.line("if (gateTried)");
    s.line("gosub gateHint");
    s.line("idle");
    s.line("goto waitOfficer");
    s.line(":officerDead");
    // Raised before the objectives change; addFlagGate in the mission was given this same flag
    // name.
    s.line(std::string("flagOn(") + kOfficerDeadFlag + ")");
    s.eliminateOfficer(kOfficerKey);
    s.objective(kObjectiveOfficer, "Document", false);
    s.objective(kObjectivePens, "Turnkey", true);
    s.line("dbTimedDisplay(gh_gate_open)");
    s.line(std::string("waitFor(") + kPensFlag + ")");
    s.line("dbTimedDisplay(gh_pens)");
    s.line(std::string("waitFor(") + kQuarryFlag + ")");
    s.line("// The elite trooper greets her in the quarry with a grenade.");
    s.line(std::string("tossGrenade(") + kEliteName + ", $)");
    s.line("lightning()");
    s.objective(kObjectivePens, "Turnkey", false);
    s.objective(kObjectiveShed, "Explosive", true);
    s.line("dbTimedDisplay(gh_quarry)");
    s.line(std::string("waitFor(") + kExitFlag + ")");
    s.objective(kObjectiveShed, "Explosive", false);
    s.line("dbTimedDisplay(gh_done)");
    s.line("wait(2)");
    s.finish("");
    s.line(":gateHint");
    // Clearing the flag first makes one try earn one hint; left on, every pass of the waitOfficer
    // loop would show it again.
    s.line("flagOff(gateTried)");
    s.line("dbTimedDisplay(gh_gate_shut)");
    s.line("return");
    return s.text();
}

// A tag here must equal the one passed to dbTimedDisplay, setMissionDescription or objective in
// the script above.
std::vector<scriptdata::SDbLine> textLines() {
    return {
        {"gh_title", "", "The Labour Camp"},
        {"gh_welcome", "", "The camp where Gottleib works the slaves to death. Take the pistol and find him in the compound."},
        {"gh_gate_shut", "", "The pens' gate is chained. Gottleib wears the key."},
        {"gh_gate_open", "", "Gottleib is dead; his key opens the pens. Go through them."},
        {"gh_pens", "", "The slaves are gone. Something feeds in the dark."},
        {"gh_quarry", "", "The quarry. Cross it to the loading shed."},
        {"gh_done", "", "You reach the shed. The trucks wait."},
        {kObjectiveOfficer, "", "Kill Otto Gottleib, the camp's engineer"},
        {kObjectivePens, "", "Go through the slave pens"},
        {kObjectiveShed, "", "Cross the quarry to the loading shed"},
    };
}

}  // namespace arghslave
