#pragma once
// Every menu page opened in a state that fills it as a player would see it at its fullest: the
// heroine in an act 1 mission with objectives, play time and a long name, saved games with dates,
// every cheat and debug row, a pad with four axes, long prompts. Used in a copy of the game folder
// (the game's own fonts and pictures) after its start-up (frontendwalk::CWalkProgram).
#include "tests/core/game/FrontEndWalk.h"

#include "core/actors/script.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace menupages {

// One way of showing a page: its id, a name for the kept picture and the failures, and whether
// the long list is scrolled to its end.
struct SPageView {
    int32_t page;
    std::string name;
    bool padScheme = false;
    bool scrolledToEnd = false;
};

// Every page of the menu code, the control options in both schemes and the long lists at both ends.
inline std::vector<SPageView> pageViews() {
    std::vector<SPageView> views;
    for (const frontendwalk::SMenuPage& page : frontendwalk::menuPages()) {
        const bool pad = frontendwalk::isPadPage(page.page);
        views.push_back({page.page, page.name, pad, false});
        if (page.page == kPageControls) {
            views.push_back({page.page, "controls-gamepad", true, false});
        }
        if (page.page == kPageKeyList || page.page == kPagePadList || page.page == kPageCheats) {
            views.push_back({page.page, std::string(page.name) + "-end", pad, true});
        }
    }
    return views;
}

// The objectives the pause page lists, as the running script's text records hold them.
inline const std::vector<std::pair<std::string, std::string>>& objectiveTexts() {
    static const std::vector<std::pair<std::string, std::string>> texts = {
        {"obj_gun", "Pick up the gun in the corridor and the health beside it."},
        {"obj_crates", "Break the crates that block the hall by the pool."},
        {"obj_lever", "Strike the lever with the blade to open the door to the exit."},
    };
    return texts;
}

// Sets the game state of the view, opens its page and fills what the builder reads from storage.
// Undone by CPageState's destructor.
class CPageState {
public:
    explicit CPageState(const SPageView& view) {
        savedGameControl = gGame->gameControl;
        savedDebug = gGame->debugEnabled;
        savedPlayTime = gGame->gameplayTime;
        savedPulse = gMenuPulsePhase;
        savedActs = actUnlockMask;
        savedCheats = cheatUnlockMask;
        savedOfficer = menuChosenOfficer;
        savedRecords = gScript->dbRecords;
        savedRecordCount = gScript->dbRecordCount;
        savedObjectiveCount = gScript->objectiveCount;
        std::memcpy(savedObjectives, gScript->objectives, sizeof savedObjectives);

        setMenuPage(0);
        gGame->gameControl = view.padScheme ? 1 : 0;
        gGame->debugEnabled = 1;
        gGame->gameplayTime = 3723.0f;
        actUnlockMask = 15;
        cheatUnlockMask = 0xFF;
        heroine.state = 0;
        gHeroes[0] = &heroine;
        gNumHeroes = 1;
        menuInGameFlag = 1;
        std::snprintf(gMission.rootName, sizeof gMission.rootName, "%s", "la_newtown");
        menuChosenOfficer = 0;
        SControllerState& pad = gControllers[0];
        for (int32_t axis = 0; axis < 4; ++axis) {
            pad.axisPresent[axis] = 1;
            pad.axes[axis] = axis % 2 == 0 ? -0.5f : 0.75f;
        }
        records = std::make_unique<SScriptDbRecord[]>(objectiveTexts().size());
        for (size_t i = 0; i < objectiveTexts().size(); ++i) {
            SScriptDbRecord& r = records[i];
            std::snprintf(r.tag, sizeof r.tag, "%s", objectiveTexts()[i].first.c_str());
            std::snprintf(r.text, sizeof r.text, "%s", objectiveTexts()[i].second.c_str());
            std::snprintf(gScript->objectives[i], sizeof gScript->objectives[i], "%s", r.tag);
        }
        gScript->dbRecords = records.get();
        gScript->dbRecordCount = static_cast<int32_t>(objectiveTexts().size());
        gScript->objectiveCount = static_cast<int32_t>(objectiveTexts().size());

        switch (view.page) {
        case kPageKeyCapture:
        case kPageAxisCapture:
        case kPageButtonCapture:
            std::snprintf(menuPromptText, sizeof menuPromptText, "%s%s",
                          translateMessage(view.page == kPageKeyCapture    ? "Push a new key for "
                                           : view.page == kPageAxisCapture ? "Push gamepad axis for "
                                                                           : "Push gamepad button for "),
                          gGame->getActionName(0));
            break;
        case kPageMessage:
            std::snprintf(menuPromptText, sizeof menuPromptText, "%s",
                          translateMessage("Your gamepad hasn't been properly calibrated.  Please calibrate your "
                                           "gamepad."));
            break;
        case kPageNotice:
            std::snprintf(menuPromptText, sizeof menuPromptText, "%s",
                          translateMessage("Warning!\nSome Actions have been left unmapped."));
            break;
        case kPageCodeResult:
            std::snprintf(menuPromptText, sizeof menuPromptText, "%s", translateMessage("Invalid code"));
            break;
        case kPageCodeEntry:
            std::snprintf(menuTypedText, sizeof menuTypedText, "%s", "KESSAWASHERE");
            menuTypedLength = static_cast<int32_t>(std::strlen(menuTypedText));
            break;
        default:
            break;
        }
        setMenuPage(view.page);
        if (view.page == kPageCodeEntry) {
            // Entering the page empties the letters; the player then types them.
            std::snprintf(menuTypedText, sizeof menuTypedText, "%s", "KESSAWASHERE");
            menuTypedLength = static_cast<int32_t>(std::strlen(menuTypedText));
        }
        if (view.page == kPageLoadList || view.page == kPageSaveList) {
            addSavedGames();
        }
        menuSelection = view.scrolledToEnd ? menuItemCount - 1 : 0;
        menuPageFade = 0.0f;
        gMenuPulsePhase = 0.5f;
    }
    ~CPageState() {
        setMenuPage(0);
        gGame->gameControl = savedGameControl;
        gGame->debugEnabled = savedDebug;
        gGame->gameplayTime = savedPlayTime;
        gScript->dbRecords = savedRecords;
        gScript->dbRecordCount = savedRecordCount;
        gScript->objectiveCount = savedObjectiveCount;
        std::memcpy(gScript->objectives, savedObjectives, sizeof savedObjectives);
        gControllers[0] = SControllerState{};
        gHeroes[0] = nullptr;
        gNumHeroes = 0;
        gMission.rootName[0] = '\0';
        menuInGameFlag = 0;
        menuPromptText[0] = '\0';
        menuTypedText[0] = '\0';
        menuTypedLength = 0;
        actUnlockMask = savedActs;
        cheatUnlockMask = savedCheats;
        menuChosenOfficer = savedOfficer;
        gMenuPulsePhase = savedPulse;
    }
    CPageState(const CPageState&) = delete;
    CPageState& operator=(const CPageState&) = delete;

private:
    // Slot rows as the builder makes them from saved games: a label, a save date and a play time.
    static void addSavedGames() {
        if (menuItemCount == 1 && menuItems[0].command == 196) {
            menuItemCount = 0;
        }
        const char* const labels[] = {"Louisiana - the graveyard beyond the church of Saint Anselm", "Training"};
        for (int32_t i = 0; i < 2; ++i) {
            SMenuItem* const row = addActionItem(197 + menuItemCount, labels[i], nullptr);
            row->saveTime = 1767225600 + i * 86400;
            row->playSeconds = 3723 + i * 600;
        }
    }

    frontendwalk::CWalkHeroine heroine;
    std::unique_ptr<SScriptDbRecord[]> records;
    float savedPulse = 0.0f;
    uint8_t savedActs = 0;
    uint32_t savedCheats = 0;
    int32_t savedOfficer = 0;
    int32_t savedGameControl = 0;
    int32_t savedDebug = 0;
    float savedPlayTime = 0.0f;
    SScriptDbRecord* savedRecords = nullptr;
    int32_t savedRecordCount = 0;
    int32_t savedObjectiveCount = 0;
    char savedObjectives[kScriptMaxObjectives][kScriptTagSize] = {};
};

}  // namespace menupages
