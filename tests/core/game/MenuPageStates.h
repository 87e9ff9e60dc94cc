#pragma once
// Every menu page opened in a state that fills it as a player would see it at its fullest: the
// heroine in an act 1 mission with objectives, play time and a long name, saved games with dates,
// every cheat and debug row, a pad with four axes, long prompts. Used in a copy of the game folder
// (the game's own fonts and pictures) after its start-up (frontendwalk::CWalkProgram).
#include "tests/core/game/FrontEndWalk.h"

#include "core/actors/script.h"
#include "core/game/overlay.h"

#include <cstdio>
#include <cstring>
#include <iterator>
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
        savedPulse = menuPulsePhase;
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
        menuPulsePhase = 0.5f;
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
        menuPulsePhase = savedPulse;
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

// The menu pictures' references, kept and put back; in between each is looked up afresh in the
// texture cache the test made (a reference into an earlier cache names another picture or none).
class CMenuPicturesState {
public:
    CMenuPicturesState() : saved(gMenuPictures) {
        for (STextureRef* const ref : refs()) {
            ref->index = 0;
        }
    }
    ~CMenuPicturesState() { gMenuPictures = saved; }
    CMenuPicturesState(const CMenuPicturesState&) = delete;
    CMenuPicturesState& operator=(const CMenuPicturesState&) = delete;

private:
    static std::vector<STextureRef*> refs() {
        SMenuPictures& p = gMenuPictures;
        return {&p.backgroundInGame, &p.backgroundTitle, &p.overlayInGame, &p.overlayTitle, &p.white, &p.townMap,
                &p.targetFileAR,     &p.targetFileDE,    &p.stamp,         &p.targetPicture, &p.logo};
    }
    SMenuPictures saved;
};

// The display's state one full draw with the weapon panel open changes, kept and put back: the
// screen frame, the objective row, the animation values, its pictures' references and fonts.
class CHudDrawState {
public:
    CHudDrawState()
        : floats{hud::scaleX,    hud::scaleY,       hud::frameOffsetX, hud::frameRight,   hud::hudOpacity,
                 hud::objectiveRowY, hud::heartValue, hud::heartShown, hud::rageFade,     hud::rageGlow,
                 hud::lastFrameStep, hud::pulsePhase, hud::compassPhase},
          ints{hud::objectiveShown, hud::heartPhase, hud::heartBeat, hud::burstState},
          textures{hud::gWhiteTexture, hud::gFixedTexture, hud::gVisionsTexture, hud::gObjectiveTexture,
                   hud::gFaceTexture,  hud::gDustTexture,  hud::gCompassTexture},
          countFont(gOverlay->countFont),
          lineFont(gOverlay->lineFont) {}
    ~CHudDrawState() {
        float* const floatsTo[] = {&hud::scaleX,        &hud::scaleY,     &hud::frameOffsetX, &hud::frameRight,
                                   &hud::hudOpacity,    &hud::objectiveRowY, &hud::heartValue, &hud::heartShown,
                                   &hud::rageFade,      &hud::rageGlow,   &hud::lastFrameStep, &hud::pulsePhase,
                                   &hud::compassPhase};
        for (size_t i = 0; i < std::size(floatsTo); ++i) {
            *floatsTo[i] = floats[i];
        }
        int32_t* const intsTo[] = {&hud::objectiveShown, &hud::heartPhase, &hud::heartBeat, &hud::burstState};
        for (size_t i = 0; i < std::size(intsTo); ++i) {
            *intsTo[i] = ints[i];
        }
        STextureRef* const texturesTo[] = {&hud::gWhiteTexture, &hud::gFixedTexture, &hud::gVisionsTexture,
                                           &hud::gObjectiveTexture, &hud::gFaceTexture, &hud::gDustTexture,
                                           &hud::gCompassTexture};
        for (size_t i = 0; i < std::size(texturesTo); ++i) {
            *texturesTo[i] = textures[i];
        }
        gOverlay->countFont = countFont;
        gOverlay->lineFont = lineFont;
    }
    CHudDrawState(const CHudDrawState&) = delete;
    CHudDrawState& operator=(const CHudDrawState&) = delete;

private:
    float floats[13];
    int32_t ints[4];
    STextureRef textures[7];
    CBitFont* countFont;
    CBitFont* lineFont;
};

}  // namespace menupages
