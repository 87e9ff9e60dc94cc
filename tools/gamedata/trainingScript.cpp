// The training mission's script source and its texts.
#include "tools/gamedata/training.h"
#include "tools/gamedata/trainingArtNames.h"
#include "tools/gamedata/trainingLayout.h"

namespace training {

// Objectives and texts live in the body only: the check pass before the first frame restarts the
// script and drops what an init section would have set.
std::string scriptSource() {
    using namespace traininglayout;
    std::string s;
    // Every statement of the script goes through here, so the order of the calls below is the
    // order of the script.
    const auto line = [&s](const std::string& text) { s += text + "\n"; };
    // An objective shows its icon on the heads-up display while it stands and marks it done after.
    const auto objective = [&line](const char* const tag, const bool add) {
        line(std::string(add ? "addObjective(" : "removeObjective(") + tag + ")");
        // Tags are compared as strings, by content and not by address. A tag without a row in
        // kObjectiveIcons still gets its add or remove line, only no icon line.
        for (const SObjectiveIcon& icon : kObjectiveIcons) {
            if (std::string(icon.tag) == tag) {
                line(std::string("displayObjective(") + icon.image + (add ? ", On)" : ", Done)"));
            }
        }
    };
    line("// The training: walk north, break the crates, throw the lever, leave through the gate.");
    line(std::string("setSkyBoxTextureBaseName(") + trainingart::kSkyBase + ")");
    line("setMusic(music_daembeatv2.wav)");
    line("setAmbientSound(wind-lou.wav)");
    line("setMissionDescription(tr_title)");
    line("dbTimedDisplay(tr_welcome)");
    objective(kObjectiveHall, true);
    line("waitFor(seenCorridor)");
    line("dbTimedDisplay(tr_pickups)");
    // addBox in trainingMission.cpp raises a flag made of the crate's name and "Broken", so these
    // two names have to follow kBoxNames.
    line("waitFor(box1Broken & box2Broken)");
    objective(kObjectiveHall, false);
    objective(kObjectiveLever, true);
    line("dbTimedDisplay(tr_hall_done)");
    line("// Until the lever is thrown, a try at the shut gate earns a hint.");
    // The loop watches two flags at once, which one waitFor on the lever would not do. The lever
    // is tested first, so once it is thrown the loop ends without another hint.
    line(":waitLever");
    line(std::string("if (") + kLeverFlag + ")");
    line("goto leverThrown");
    line("if (doorTried)");
    line("gosub gateHint");
    line("idle");
    line("goto waitLever");
    line(":leverThrown");
    objective(kObjectiveLever, false);
    objective(kObjectiveExit, true);
    line("dbTimedDisplay(tr_door_open)");
    line(std::string("waitFor(") + kExitFlag + ")");
    objective(kObjectiveExit, false);
    line("dbTimedDisplay(tr_done)");
    line("wait(2)");
    line("end");
    // The subroutine stands after the end line, so the script reaches it through the gosub alone.
    line(":gateHint");
    // The flag is cleared along with the hint: left on, it would bring the hint up again in each
    // round of the loop.
    line("flagOff(doorTried)");
    line("dbTimedDisplay(tr_door_locked)");
    line("return");
    return s;
}

std::vector<scriptdata::SDbLine> textLines() {
    using namespace traininglayout;
    // The tr_ tags repeat names spelled out in scriptSource and must change together with them;
    // the objectives share constants instead.
    return {
        {"tr_title", "", "Training"},
        {"tr_welcome", "", "Welcome to the training grounds. Head north along the corridor."},
        {"tr_pickups", "", "Walk over the pistol to take it. A flask heals you when you are hurt."},
        {"tr_hall_done", "", "The way is clear. Climb the ramp to the lever room."},
        {"tr_door_locked", "", "The gate is shut. Strike the lever to open it."},
        {"tr_door_open", "", "The gate is open. Go through to the exit."},
        {"tr_done", "", "Training complete."},
        {kObjectiveHall, "", "Break the crates that block the hall"},
        {kObjectiveLever, "", "Strike the lever to open the gate"},
        {kObjectiveExit, "", "Go through the gate to the exit"},
    };
}

}  // namespace training
