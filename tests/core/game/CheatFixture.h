#pragma once
#include "tests/shape/ToolkitFixture.h"
#include "EventMission.h"
#include "GameData.h"
#include "InputDriver.h"
#include "TestModels.h"
#include "TestSounds.h"
#include "core/actors/event.h"
#include "core/actors/script.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/game.h"
#include "core/game/menu.h"
#include "core/props/rail.h"
#include "core/world/set.h"
#include "core/world/weather.h"
#include "engine/CImageFile.h"
#include "engine/scratch.h"
#include "platform/events.h"
#include "platform/video.h"
#include "support/newmsg.h"
#include "support/storedtexts.h"
#include "wincore/CKeySource.h"
#include "wincore/keyboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

// Texts the message table translates as "~" and the key, so a test sees which went through it.
inline const std::vector<std::string>& cheatMessageKeys() {
    static const std::vector<std::string> keys = {
        "Buy Quellorn today!", "God mode enabled", "God mode disabled", "Have a nice day", "Enemies frozen",
        "Enemies thawed", "Gratuitous dismemberment enabled", "Gratuitous dismemberment disabled",
        "Health restored.", "Brelly mode enabled", "Enter cheat code",
    };
    return keys;
}

// Plays without a position are the ones the codes make; logged by name like the placed ones.
class CCheatSoundLog : public CSoundCallLog {
public:
    int32_t playWithoutPosition(const void*, const char* const sound) override {
        played.emplace_back(sound);
        return ++lastHandle;
    }
};

// The event mission with its heroine "kessa" as hero 0 over the toolkit's display-less screen, so
// the codes' prompts run with scripted input; no menu page, debugging off.
class CheatTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        ASSERT_TRUE(plat::video::init());
        initScratchMemory();
        for (const char* name : {"RAINDRP1.TIF", "SNOWFLKE.TIF", "LBOLT.TIF"}) {
            addColourTexture(name, 0xFFFFFFFFu);
        }
        std::vector<SMessageListEntry> entries;
        for (const std::string& key : cheatMessageKeys()) {
            entries.push_back({key, "~" + key});
        }
        folder.write("msglist.txt", messageList(entries));
        loadMessages("msglist.txt");
        savedGame = *gGame;
        *gEventList = CEventList();
        loadEventMission();
        heroine = eventActor<TestHeroine>("kessa");
        ASSERT_NE(heroine, nullptr);
        std::fill(std::begin(keyDownTable), std::end(keyDownTable), 0);
        clearTypedKeys();
        menuPage = 0;
        gGame->debugEnabled = 0;
        gGame->messageText[0] = '\0';
    }

    void TearDown() override {
        freeEventMission();
        gHeroes[0] = nullptr;
        gNumHeroes = 0;
        gSet->activeActorCount = 0;
        *gGame = savedGame;
        menuPage = 0;
        gShowRails = 0;
        gCapture = SCaptureState();
        gMovieRecordFrameRate = 0;
        gCaptureImage.freeImage();
        gCaptureImage.reset();
        gWeather->freeMemory();
        gWeather->clear();
        std::fill(std::begin(keyDownTable), std::end(keyDownTable), 0);
        clearTypedKeys();
        freeMessages();
        freeScratchMemory();
        ToolkitTest::TearDown();
    }

    // A code as the program keeps it, deciphered.
    static std::string code(const EStoredText which) {
        const CDecipheredText text(which);
        return text.text();
    }

    // Injects the characters as typed on the keyboard; the typed-character ring holds 19.
    static void typeCharacters(const std::string& text) {
        ASSERT_LT(text.size(), static_cast<size_t>(kTypedKeyRingSize));
        for (const char c : text) {
            plat::events::inject(InputDriver::typed(static_cast<unsigned char>(c)));
        }
        pumpMessages();
    }

    // Types the text and runs the frame's code check, the steps answering any prompt it opens.
    void type(const std::string& text, const std::vector<InputDriver::Step>& steps = {}) {
        typeCharacters(text);
        InputDriver driver(steps);
        driver.onFrame([this](int32_t) { noteTopWindow(); });
        gGame->checkCheatCodes();
        EXPECT_FALSE(driver.quitSent()) << "a prompt stayed open";
    }

    std::string message() const { return gGame->messageText; }

    // The title of each box that came up while a prompt ran, once per box.
    void noteTopWindow() {
        const SEdWindow* const top = gEditorTools->getTopWindow();
        const std::string title = top != nullptr ? top->title : "";
        if (!title.empty() && (boxes.empty() || boxes.back() != title)) {
            boxes.push_back(title);
        }
    }
    // Box titles seen, in order.
    std::vector<std::string> boxes;

    CGame savedGame;
    TestHeroine* heroine = nullptr;
    CCheatSoundLog sounds;
};
