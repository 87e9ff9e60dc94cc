// Mission chains: the loading bar, queued videos, the heroine carried over, loads and game over.
#include "core/game/game.h"

#include "tests/core/characters/GunFixture.h"
#include "GameStateReset.h"
#include "HeroineGameFolder.h"
#include "Mini3DDefaults.h"
#include "TestFolder.h"
#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/actors/script.h"
#include "core/anim/dmodel.h"
#include "core/characters/gun.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/menu.h"
#include "core/game/saveGames.h"
#include "core/world/set.h"
#include "engine/scratch.h"
#include "platform/fs.h"
#include "renderers/null/vyxnull.h"
#include "support/fatal.h"
#include "wincore/inputidle.h"
#include "wincore/keyboard.h"
#include "wincore/savegame.h"
#include "wincore/winstick.h"
#include "ThreadsafeDeathTests.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

// One frame of 1/30 s on every read of the clock.
constexpr int64_t kClockTicksPerFrame = int64_t{kDefaultFrameTicks} * kClockTicksPerFrameTick;
// Time in these tests moves only when code reads the clock, so a wait in a script or a picture's
// display time passes in a fixed number of reads, whatever the speed of the machine.
int64_t gTestNow = 0;
int64_t testClock() {
    gTestNow += kClockTicksPerFrame;
    return gTestNow;
}

// The menus' frame: records the page on screen and answers the queued results (6 once empty).
std::vector<int32_t> gMenuResults;
std::vector<int32_t> gMenuPagesSeen;
// Runs after the page is recorded and before a result is taken, so the hook still sees the result
// about to be returned in gMenuResults.
std::function<void()> gOnMenuFrame;
int32_t testMenuFrame() {
    gMenuPagesSeen.push_back(menuPage);
    if (gOnMenuFrame) {
        gOnMenuFrame();
    }
    // The fallback is the same 6 that the quit case of the game-over test queues, so a menu loop
    // with no answers left is told to quit rather than kept waiting.
    if (gMenuResults.empty()) {
        return 6;
    }
    const int32_t result = gMenuResults.front();
    gMenuResults.erase(gMenuResults.begin());
    return result;
}

// A player program that writes each argument on a line of "runs.txt".
const char kPlayerScript[] =
    "#!/bin/sh\n"
    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> runs.txt\n"
    "echo --- >> runs.txt\n";

// Counts matches that do not overlap, since each search goes on behind the last match: "aa" is
// found once in "aaa". The part must not be empty, or the search would stay on one spot for good.
size_t countOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// A record that names the mission and carries a living heroine into it, as a fill from a running
// mission does.
void nameRecord(SSaveRecord& record, const char* missionFile) {
    // An empty file name is allowed and leaves a record that names no mission; the game-over cases
    // use that for a start record that must not be picked up.
    std::snprintf(record.msnFilename, sizeof record.msnFilename, "%s", missionFile);
    record.health = 100.0f;
}

// Each test plays against the program's global state (gGame, the key table, the menu hooks, the
// last mission and save names) inside a folder of its own. SetUp puts that state to known values
// and TearDown gives back what a later test could trip over.
class GameMissionTest : public ::testing::Test {
protected:
    void SetUp() override {
        initScratchMemory();
        ASSERT_TRUE(screen.open(64, 48));
        // The whole game object is copied before the test changes it, so TearDown can restore it
        // with one assignment.
        savedGame = *gGame;
        gTestNow = 0;
        setGameClock(testClock);
        setMenuFrameFunction(testMenuFrame);
        gMenuResults.clear();
        gMenuPagesSeen.clear();
        gOnMenuFrame = nullptr;
        std::fill(std::begin(keyDownTable), std::end(keyDownTable), 0);
        resetGameState();
        gGame->videoQueueCount = 0;
        gGame->savedRecord = SSaveRecord();
        // The name is relative and lands in the test's folder because inFolder has already made
        // that the current directory; log() reads it back from there.
        setDebugLogFile("debug.log");
    }
    void TearDown() override {
        setDebugLogFile(nullptr);
        setMenuFrameFunction(nullptr);
        setGameClock(nullptr);
        // The game-over test's hook captures that test's local variables by reference, and they
        // are gone by now, so the hook must not outlive the test.
        gOnMenuFrame = nullptr;
        // The models name this folder's textures: no later test may find them cached.
        resetGameState();
        std::fill(std::begin(keyDownTable), std::end(keyDownTable), 0);
        // The pause menu test leaves the name of its good save here. It lies outside CGame, so
        // restoring gGame does not clear it.
        lastSaveName[0] = '\0';
        *gGame = savedGame;
        menuPage = 0;
        freeScratchMemory();
        screen.close();
    }

    // The file gets its execute permission because it is a shell script that the system starts
    // through its "#!" line. It appends to "runs.txt" in the directory it is run in.
    void installPlayer() const {
        const std::string player = folder.write("video/cutscene", kPlayerScript);
        ::chmod(player.c_str(), 0755);
    }
    std::string log() const {
        std::string text = readFile(folder.file("debug.log"));
        // Carriage returns are dropped so that the tests can compare lines and text that end in a
        // plain newline.
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        return text;
    }
    // The lines of the log that start with the prefix, in order.
    std::vector<std::string> logLines(const std::string& prefix) const {
        std::vector<std::string> lines;
        const std::string text = log();
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            // A last line without a newline runs to the end of the text; the position then passes
            // the size and ends the loop.
            end = end == std::string::npos ? text.size() : end;
            const std::string line = text.substr(at, end - at);
            // Searching backwards from position 0 can match only at the very start, which makes
            // this a test for "starts with".
            if (line.rfind(prefix, 0) == 0) {
                lines.push_back(line);
            }
            at = end + 1;
        }
        return lines;
    }

    // The order of these members matters: inFolder needs the folder's path when it is built, and,
    // as members are destroyed in reverse, the current directory is given up before the folder
    // itself goes.
    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    CNullTestScreen screen;
    CGame savedGame;
};

TEST_F(GameMissionTest, TwoMissionChainShowsTheLoadingBarAndPlaysTheQueuedVideo) {
    writeHeroineGameFolder(folder);
    writeHeroineMission(folder, "first", "queueVideo(intro)\nchainToMission(second.msn)\nend\n");
    writeHeroineMission(folder, "second", "wait(0.1)\nend\n");
    installPlayer();
    folder.write("video/intro.mpg", "v");
    // The renderer's counter runs on from test to test, so only the difference from this value
    // says how many frames the chain drew.
    const int32_t startFrames = vyxnull::frameCount();

    gGame->startMission("first.msn");

    // startMission returns only when the whole chain is over, so the checks from here on see the
    // state after the second mission.
    EXPECT_STREQ(lastMissionFile, "second.msn");
    EXPECT_EQ(gGame->videoQueueCount, 0);
    EXPECT_EQ(gScript->ended, 0);
    EXPECT_EQ(gMission.actorList, nullptr) << "the chain ends with the mission freed";
    // The player writes one line for each argument and "---" after each run, so this exact text
    // means one run with a single argument, the absolute path of the video.
    EXPECT_EQ(readFile(folder.file("runs.txt")), plat::fs::absolute(folder.file("video/intro.mpg")) + "\n---\n");

    // Two bars, each started, advanced by the loading stages and finished with their count (the
    // second mission's set is already loaded: no set geometry step).
    const std::vector<std::string> bar = logLines("LOADBAR:");
    std::vector<std::vector<std::string>> bars;
    // Cuts the log into one group of lines for each bar, beginning a new group at "Started". The
    // assertion in the loop stops the test if a line comes before the first "Started", where
    // back() would have no group to return.
    for (const std::string& line : bar) {
        if (line == "LOADBAR: Started") {
            bars.emplace_back();
        }
        ASSERT_FALSE(bars.empty()) << line;
        bars.back().push_back(line);
    }
    ASSERT_EQ(bars.size(), 2u) << log();
    for (const std::vector<std::string>& lines : bars) {
        ASSERT_GE(lines.size(), 6u);
        // The first and last lines of a group are "Started" and "Finished", so six lines mean four
        // steps, found at indexes 1 to 4.
        const size_t steps = lines.size() - 2;
        for (size_t i = 1; i <= steps; ++i) {
            EXPECT_EQ(lines[i].rfind("LOADBAR: Updated to '", 0), 0u) << lines[i];
        }
        EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                               [](const std::string& l) { return l.find("'Loading common package' at ") != std::string::npos; }),
                  lines.end());
        // The count in the closing line stops at 5: four steps are reported as 4 calls, seven
        // steps as 5.
        const std::string finished = "LOADBAR: Finished, used " + std::to_string(std::min<size_t>(steps, 5)) + " calls, ";
        EXPECT_EQ(lines.back().rfind(finished, 0), 0u) << lines.back();
    }
    EXPECT_EQ(logLines("GAME: video queued"), std::vector<std::string>{"GAME: video queued 'video\\intro'"});
    // The first load and the video's two resets; the second mission is another file and resets too.
    EXPECT_EQ(countOf(log(), "MISSION: Reseting caches..."), 4u);

    // Each bar: the picture for at least 5 frames and 10 frames a step.
    EXPECT_GE(vyxnull::frameCount() - startFrames, 2 * (5 + 40));
}

// The heroine as the chain test sees her: armed in the first mission, observed when the script asks
// for the next one and again when the second mission's game loop starts.
struct SCarriedGun {
    int32_t hand;
    int32_t type;
    int32_t ammo;
    // The comparison of all three fields lets whole lists of guns be compared, so a gun in another
    // hand, of another type or with other ammo counts as a difference.
    bool operator==(const SCarriedGun&) const = default;
};
// A snapshot by value, so it stays valid after the mission it was taken from is freed. The tests
// require seen before comparing, since two snapshots without a heroine would be equal.
struct SHeroineState {
    bool seen = false;
    float health = 0.0f;
    float bloodlust = 0.0f;
    float playTime = 0.0f;
    int32_t difficulty = -1;
    int32_t holsterSlots[2] = {-2, -2};
    int32_t weaponSelection = -1;
    std::vector<SCarriedGun> guns;
    std::vector<std::string> flags;
    bool gunsReady = true;  // every gun carried by her, set up with its model and its type's stats
};
// The observers are free functions called from inside the game loop, so they hand their findings
// to the test through this object. A test must reset it before it starts a mission, as a snapshot
// already seen is not taken again.
struct SChainWatch {
    int32_t leftHand = -1;
    int32_t rightHand = -1;
    SHeroineState leaving;
    SHeroineState arriving;
} gChainWatch;

SHeroineState heroineState() {
    SHeroineState state;
    CMainCharacter* const hero = castActor<CMainCharacter>(gHeroes[0]);
    if (hero == nullptr) {
        return state;
    }
    state.seen = true;
    state.health = hero->hitPoints;
    state.bloodlust = hero->bloodlustMeter;
    // Play time and difficulty belong to the game and not to the heroine, but must follow her into
    // the next mission too.
    state.playTime = gGame->gameplayTime;
    state.difficulty = gGame->difficulty;
    state.holsterSlots[0] = hero->leftWeaponHand.reservedHand;
    state.holsterSlots[1] = hero->rightWeaponHand.reservedHand;
    state.weaponSelection = hero->weaponMode;
    // Hands are visited by index, so two snapshots list the same guns in the same order. Empty
    // hands and carried things that are not guns are skipped.
    for (int32_t hand = 0; hand < hero->numCarryHands; ++hand) {
        CGun* const gun = castActor<CGun>(hero->carryHands[hand].carried);
        if (gun == nullptr) {
            continue;
        }
        state.guns.push_back({hand, gun->gunType, gun->ammoCount});
        // One gun that is not ready turns the result false for good. With no guns at all it stays
        // true, so the tests compare the list of guns as well.
        state.gunsReady = state.gunsReady && gun->getCarrier() == hero && gun->model.modelPtr != nullptr &&
                          gun->fireRate > 0.0f && gMission.findActor(gun->name) == gun;
    }
    // Only the two flags that armHeroine sets are looked up, in this fixed order, so the lists can
    // be compared directly.
    for (const char* const flag : {"bridgeDown", "metTheMentor"}) {
        if (gEventList->findGameFlag(flag) >= 0) {
            state.flags.emplace_back(flag);
        }
    }
    return state;
}

// Gives the heroine values that a fresh mission start would hardly produce by chance, so finding
// them in the next mission means they were carried over. A failed assertion leaves only this
// function; the mission runs on.
void armHeroine() {
    CMainCharacter* const hero = castActor<CMainCharacter>(gHeroes[0]);
    ASSERT_NE(hero, nullptr);
    ASSERT_TRUE(hero->findCarryHand("LEFT_HAND", &gChainWatch.leftHand));
    ASSERT_TRUE(hero->findCarryHand("RIGHT_HAND", &gChainWatch.rightHand));
    // Type 2 with 13 rounds goes to the right hand and type 13 with 4 rounds to the left; all the
    // numbers differ between the two, so swapped guns would be noticed.
    const SCarriedGun guns[] = {{gChainWatch.rightHand, 2, 13}, {gChainWatch.leftHand, 13, 4}};
    for (const SCarriedGun& want : guns) {
        CGun* const gun = new CGun();
        gun->gunType = want.type;
        gun->position = hero->position;
        // The type and position are set before setup() and the ammo after it, so that the gun ends
        // up with the wanted rounds whatever setup() does to them.
        gun->setup();
        gun->ammoCount = want.ammo;
        gMission.addActor(gun);
        hero->pickupObjectNow(want.hand, gun, 0.0f, nullptr);
    }
    // Only the left slot is set. The right one keeps what it had, and the test checks that both
    // arrive unchanged.
    hero->leftWeaponHand.reservedHand = gChainWatch.leftHand;
    hero->hitPoints = 73.5f;
    hero->bloodlustMeter = 0.625f;
    gEventList->setGameFlag("bridgeDown", true);
    gEventList->setGameFlag("metTheMentor", true);
    gGame->gameplayTime = 500.0f;
    gGame->difficulty = 2;
}

// Called with the name of each step of the game loop. It arms the heroine at "startTiming" of the
// first mission, records her when that mission's script has ended, and records her again at the
// first "banner" of the next mission.
void watchChain(const char* const step) {
    // The root name is the mission's name without ".msn". Whatever is not "first" is taken for the
    // second mission, as the tests chain just these two.
    const bool first = std::strcmp(gMission.rootName, "first") == 0;
    if (first && std::strcmp(step, "startTiming") == 0) {
        armHeroine();
    } else if (first && std::strcmp(step, "missionEnd") == 0 && gScript->ended != 0 && !gChainWatch.leaving.seen) {
        // The script having ended is the sign that the mission change was requested; an earlier
        // "missionEnd" step is passed over, and seen keeps later ones from replacing the snapshot.
        gChainWatch.leaving = heroineState();
        // The record is what the second mission starts from: the time the script asked at.
        gChainWatch.leaving.playTime = gGame->savedRecord.gameplayTime;
    } else if (!first && std::strcmp(step, "banner") == 0 && !gChainWatch.arriving.seen) {
        gChainWatch.arriving = heroineState();
    }
}

TEST_F(GameMissionTest, TheHeroineArrivesInTheNextMissionWithHerStateAndGuns) {
    writeHeroineGameFolder(folder);
    // The carried guns' models, textured with a picture the game folder has (a mission load
    // empties the texture cache).
    gunfixture::writeBoxGunModels(folder, {2, 13}, "white.tga");
    writeHeroineMission(folder, "first", "wait(0.1)\nchainToMission(second.msn)\nend\n");
    writeHeroineMission(folder, "second", "end\n");
    gChainWatch = SChainWatch();
    // The observer must be in place before startMission, which runs both missions before it
    // returns, and is removed right after so that it does not watch anything else.
    setGameLoopStepObserver(watchChain);

    gGame->startMission("first.msn");
    setGameLoopStepObserver(nullptr);

    EXPECT_STREQ(lastMissionFile, "second.msn");
    const SHeroineState& leaving = gChainWatch.leaving;
    const SHeroineState& arriving = gChainWatch.arriving;
    ASSERT_TRUE(leaving.seen) << log();
    ASSERT_TRUE(arriving.seen) << log();
    // The values she leaves with are checked against those armHeroine set; otherwise the
    // comparisons below could pass on two snapshots that are equally wrong.
    EXPECT_FLOAT_EQ(leaving.health, 73.5f);
    EXPECT_GE(leaving.playTime, 500.0f);
    ASSERT_EQ(leaving.guns.size(), 2u);

    EXPECT_FLOAT_EQ(arriving.health, leaving.health);
    EXPECT_FLOAT_EQ(arriving.bloodlust, leaving.bloodlust);
    EXPECT_FLOAT_EQ(arriving.playTime, leaving.playTime);
    EXPECT_EQ(arriving.difficulty, 2);
    EXPECT_EQ(leaving.holsterSlots[0], gChainWatch.leftHand);
    EXPECT_EQ(arriving.holsterSlots[0], leaving.holsterSlots[0]);
    EXPECT_EQ(arriving.holsterSlots[1], leaving.holsterSlots[1]);
    EXPECT_EQ(arriving.weaponSelection, leaving.weaponSelection);
    EXPECT_EQ(arriving.guns, leaving.guns);
    EXPECT_TRUE(arriving.gunsReady) << "carried, with their models and classes, as mission actors";
    EXPECT_EQ(arriving.flags, (std::vector<std::string>{"bridgeDown", "metTheMentor"}));
    // One bar for each mission shows that the second was really loaded and not just named.
    EXPECT_EQ(logLines("LOADBAR: Started").size(), 2u);
}

// Loads from the pause menu over a running first mission: a corrupt save, then a good one that
// names the second mission.
struct SPauseLoads {
    // The corrupt file comes first and the good one second; pauseMenuLoadFrame removes each as it
    // uses it.
    std::vector<std::string> files;  // loaded in turn, one a menu frame
    std::string good;
    SHeroineState beforeFailedLoad;
    SHeroineState afterFailedLoad;
    std::string missionAfterFailedLoad;
    int32_t pageAfterFailedLoad = -1;
    bool loopRanOn = false;  // a menu frame came after the failed load in the same mission
} gPauseLoads;

// Two saves through the storage: the heroine as armed but bound for the second mission with other
// health, and a copy with one changed byte.
void writePauseMenuSaves() {
    SSaveRecord record;
    // The record is filled from the running game, so the heroine must already be armed for her
    // guns and flags to be in it.
    fillSaveRecord(gGame, &record);
    std::snprintf(record.msnFilename, sizeof record.msnFilename, "%s", "second.msn");
    // Health 321 and time 900 differ from the 73.5 and 500 of the running mission, so the second
    // mission can have got them only from the save.
    record.health = 321.0f;
    record.gameplayTime = 900.0f;
    std::vector<uint8_t> blob(kSaveBlobSize);
    writeSaveBlob(blob.data(), record);
    SSaveGameEntry good;
    good.dataSize = kSaveBlobSize;
    ASSERT_EQ(writeSaveGame(kSaveDeviceDisk, &good, 0, blob.data()), kStorageOk);
    // Flipping one bit of one byte is enough to spoil the save. It must happen after the good save
    // is written, because both use the same buffer.
    blob[20] ^= 1;
    SSaveGameEntry bad;
    bad.dataSize = kSaveBlobSize;
    ASSERT_EQ(writeSaveGame(kSaveDeviceDisk, &bad, 0, blob.data()), kStorageOk);
    // The file names are read from the entries after writing, and the good one is kept apart
    // because the list is emptied as the loads go on.
    gPauseLoads.good = good.fileName;
    gPauseLoads.files = {bad.fileName, good.fileName};
}

void watchPauseLoads(const char* const step) {
    const bool first = std::strcmp(gMission.rootName, "first") == 0;
    if (first && std::strcmp(step, "startTiming") == 0) {
        // The order counts: the heroine is armed, then saved as she is, and only then is the pause
        // page set, so both files are there when the first menu frame asks for one.
        armHeroine();
        writePauseMenuSaves();
        setMenuPage(kPagePause);
    } else if (!first && std::strcmp(step, "banner") == 0 && !gChainWatch.arriving.seen) {
        gChainWatch.arriving = heroineState();
    }
}

// The pause menu's load command, as the menus run it once the player confirms.
int32_t pauseMenuLoadFrame() {
    gMenuPagesSeen.push_back(menuPage);
    if (gPauseLoads.files.empty()) {
        return 6;
    }
    const std::string file = gPauseLoads.files.front();
    gPauseLoads.files.erase(gPauseLoads.files.begin());
    // The mission name is filled in only by the failed load, so it also tells the first menu frame
    // from the second.
    const bool afterFailure = !gPauseLoads.missionAfterFailedLoad.empty();
    // False on the first frame. On the second it is true only if the first mission is still the
    // one running, which shows that the failed load did not end it.
    gPauseLoads.loopRanOn = afterFailure && std::strcmp(gMission.rootName, "first") == 0;
    // Taken before the load, so that it can be compared with the state after a failed one.
    const SHeroineState before = heroineState();
    gGame->chosenStorageDevice = kSaveDeviceDisk;
    const int32_t result = gMenuServices.loadSavedGame(file.c_str());
    // A result of 0 marks the refused load and is recorded once. The result is returned in either
    // case, so the menu loop acts on it as it would on its own.
    if (result == 0 && !afterFailure) {
        gPauseLoads.beforeFailedLoad = before;
        gPauseLoads.afterFailedLoad = heroineState();
        gPauseLoads.missionAfterFailedLoad = gMission.rootName;
        gPauseLoads.pageAfterFailedLoad = menuPage;
    }
    return result;
}

TEST_F(GameMissionTest, APauseMenuLoadStartsTheSavedMissionAndAFailedOneLeavesTheMissionAsItWas) {
    writeHeroineGameFolder(folder);
    // The carried guns' models, textured with a picture the game folder has (a mission load
    // empties the texture cache).
    gunfixture::writeBoxGunModels(folder, {2, 13}, "white.tga");
    // The script waits 30 seconds, 900 clock reads at 1/30 s, so the first mission does not end by
    // itself before both loads are tried.
    writeHeroineMission(folder, "first", "wait(30)\nend\n");
    writeHeroineMission(folder, "second", "end\n");
    gChainWatch = SChainWatch();
    gPauseLoads = SPauseLoads();
    setMenuFrameFunction(pauseMenuLoadFrame);
    setGameLoopStepObserver(watchPauseLoads);

    gGame->startMission("first.msn");
    setGameLoopStepObserver(nullptr);

    // The corrupt save: refused on the message page, the heroine and her mission untouched.
    EXPECT_EQ(gPauseLoads.missionAfterFailedLoad, "first");
    EXPECT_EQ(gPauseLoads.pageAfterFailedLoad, kPageMessage);
    const SHeroineState& before = gPauseLoads.beforeFailedLoad;
    const SHeroineState& after = gPauseLoads.afterFailedLoad;
    ASSERT_TRUE(after.seen);
    EXPECT_FLOAT_EQ(after.health, before.health);
    EXPECT_FLOAT_EQ(after.bloodlust, before.bloodlust);
    EXPECT_FLOAT_EQ(after.playTime, before.playTime);
    EXPECT_EQ(after.guns, before.guns);
    EXPECT_EQ(after.flags, before.flags);
    EXPECT_TRUE(gPauseLoads.loopRanOn) << "the mission went on after the failed load";

    // The good one: the chain goes on into the saved mission with the saved heroine.
    EXPECT_STREQ(lastMissionFile, "second.msn");
    // The name is that of the good save; the refused file does not stay behind as the last one.
    EXPECT_STREQ(lastSaveName, gPauseLoads.good.c_str());
    const SHeroineState& arriving = gChainWatch.arriving;
    ASSERT_TRUE(arriving.seen) << log();
    EXPECT_FLOAT_EQ(arriving.health, 321.0f);
    EXPECT_FLOAT_EQ(arriving.playTime, 900.0f);
    // The save was made from the armed heroine, so the guns that arrive must equal those she held
    // before the failed load, although health and time come out different.
    EXPECT_EQ(arriving.guns, before.guns);
    EXPECT_TRUE(arriving.gunsReady);
    EXPECT_EQ(arriving.flags, before.flags);
}

TEST_F(GameMissionTest, AChangeToTheSameMissionKeepsTheCaches) {
    writeHeroineGameFolder(folder);
    writeHeroineMission(folder, "second", "end\n");
    // With "second.msn" as the last mission, loading it again resets no caches; coming from
    // "first.msn" costs one reset.
    struct SCase {
        const char* lastFile;
        size_t resets;
    } cases[] = {{"second.msn", 0}, {"first.msn", 1}};
    for (const SCase& c : cases) {
        // Sets the name by hand, which stands for having played that mission before without
        // loading it.
        std::snprintf(lastMissionFile, sizeof lastMissionFile, "%s", c.lastFile);
        nameRecord(gGame->savedRecord, "second.msn");
        // The log grows from case to case, so each one counts only the resets added since this
        // point.
        const size_t before = countOf(log(), "MISSION: Reseting caches...");
        gGame->continueSavedGame();
        EXPECT_EQ(countOf(log(), "MISSION: Reseting caches...") - before, c.resets) << c.lastFile;
        EXPECT_STREQ(lastMissionFile, "second.msn");
    }
}

TEST_F(GameMissionTest, TheCreditsEndTheChain) {
    // The entry is put straight into the queue, in other letter case than the "video\" that
    // queueVideo writes, and must still be recognised as the credits.
    std::snprintf(gGame->videoQueue[0], kVideoPathSize, "%s", "VIDEO\\Credits");
    gGame->videoQueueCount = 1;
    std::snprintf(gGame->savedRecord.msnFilename, sizeof gGame->savedRecord.msnFilename, "%s", "second.msn");
    gGame->continueSavedGame();
    // The record did name a next mission; the credits clear it, so nothing is left to go on to.
    EXPECT_EQ(gGame->savedRecord.msnFilename[0], '\0');
    EXPECT_EQ(gGame->videoQueueCount, 0);
    EXPECT_TRUE(logLines("LOADBAR: Started").empty()) << "no mission is loaded";
    EXPECT_EQ(lastMissionFile[0], '\0');
}

// The game-over screen runs page 20's loop until a load, a restart or a quit.
TEST_F(GameMissionTest, GameOverOffersContinueQuitAndLoad) {
    writeHeroineGameFolder(folder);
    writeHeroineMission(folder, "second", "end\n");
    // Each case lists the menu results in turn: 0 keeps the screen up, 6 quits, 5 follows a load
    // and 4 restarts from the mission-start record.
    struct SCase {
        const char* name;
        std::vector<int32_t> results;
        const char* loadedMission;  // what the load puts into savedRecord
        const char* startRecord;    // the mission-start record a restart copies
        const char* expectedLast;
    } cases[] = {
        {"quit", {0, 0, 6}, "", "", ""},
        {"load", {0, 5}, "second.msn", "", "second.msn"},
        {"restart", {4}, "", "second.msn", "second.msn"},
    };
    for (const SCase& c : cases) {
        gMenuResults = c.results;
        gMenuPagesSeen.clear();
        lastMissionFile[0] = '\0';
        const std::string loaded = c.loadedMission;
        gOnMenuFrame = [&]() {
            // One result left means that this frame returns the last one. For {0, 5} the first
            // frame sees two and does nothing; the second fills the record and then returns 5,
            // just as a load in the menu would.
            if (gMenuResults.size() == 1 && !loaded.empty()) {
                nameRecord(gGame->savedRecord, loaded.c_str());
            }
        };
        gGame->saveRecord = SSaveRecord();
        nameRecord(gGame->saveRecord, c.startRecord);
        // The saved record starts empty, so a mission can follow only from what the game-over
        // screen puts there.
        gGame->savedRecord = SSaveRecord();
        // This queued video is what brings up the game-over screen in place of a mission.
        std::snprintf(gGame->videoQueue[0], kVideoPathSize, "%s", "video\\gameover");
        gGame->videoQueueCount = 1;

        gGame->continueSavedGame();

        // More pages than results may be seen, since an empty queue answers 6. The assertion also
        // keeps the index below within the list.
        ASSERT_GE(gMenuPagesSeen.size(), c.results.size()) << c.name;
        for (size_t i = 0; i < c.results.size(); ++i) {
            EXPECT_EQ(gMenuPagesSeen[i], kPageGameOver) << c.name;
        }
        EXPECT_STREQ(lastMissionFile, c.expectedLast) << c.name;
        EXPECT_EQ(gGame->videoQueueCount, 0) << c.name;
    }
}

TEST_F(GameMissionTest, QueuedVideosArePlainNamesUnderTheVideoFolder) {
    const std::string tooLong(58, 'v');  // "video\" and the name would need 65 bytes
    // An accepted path loses its folder, with either kind of slash, and its extension, and gets
    // "video\" in front: "movies/act_2-b.mpg" becomes "video\act_2-b". Spaces, shell characters,
    // "..", an empty name and a bare folder are refused.
    struct SCase {
        const char* path;
        const char* entry;  // null: refused
    } cases[] = {
        {"intro", "video\\intro"},
        {"video\\ending.mpg", "video\\ending"},
        {"movies/act_2-b.mpg", "video\\act_2-b"},
        {"a b", nullptr},
        {"x;rm -rf", nullptr},
        {"$(reboot)", nullptr},
        {"..", nullptr},
        {"", nullptr},
        {"dir\\", nullptr},
        {tooLong.c_str(), nullptr},
    };
    // The longest name that fits: 6 characters of "video\", 57 of the name and the closing zero
    // make 64 bytes.
    const std::string longest(57, 'v');
    for (const SCase& c : cases) {
        gGame->videoQueueCount = 0;
        gGame->queueVideo(c.path);
        if (c.entry == nullptr) {
            EXPECT_EQ(gGame->videoQueueCount, 0) << c.path;
        } else {
            ASSERT_EQ(gGame->videoQueueCount, 1) << c.path;
            EXPECT_STREQ(gGame->videoQueue[0], c.entry);
        }
    }
    gGame->videoQueueCount = 0;
    gGame->queueVideo(longest.c_str());
    ASSERT_EQ(gGame->videoQueueCount, 1);
    EXPECT_EQ(std::string(gGame->videoQueue[0]), "video\\" + longest);
    // A null path is ignored and leaves the entry before it in the queue.
    gGame->queueVideo(nullptr);
    EXPECT_EQ(gGame->videoQueueCount, 1);
    // Three accepted cases and the longest name make four lines; refused paths do not log that a
    // video was queued.
    EXPECT_EQ(logLines("GAME: video queued").size(), 4u);
    EXPECT_EQ(logLines("GAME: video queued").front(), "GAME: video queued 'video\\intro'");
}

TEST_F(GameMissionTest, ANinthQueuedVideoIsFatal) {
    const ThreadsafeDeathTests threadsafe;
    gGame->videoQueueCount = 0;
    // Fills the queue to the brim with "v0", "v1" and so on, each at the index of its number, so
    // the next call is the first with no room.
    for (int32_t i = 0; i < kVideoQueueSize; ++i) {
        gGame->queueVideo(("v" + std::to_string(i)).c_str());
    }
    EXPECT_EQ(gGame->videoQueueCount, kVideoQueueSize);
    EXPECT_STREQ(gGame->videoQueue[7], "video\\v7");
    // The call runs in a child process, so its end does not stop the test and the queue here stays
    // as it is.
    EXPECT_DEATH(gGame->queueVideo("one_more"), "CGame::queueVideo - too many");
}

TEST_F(GameMissionTest, AMissionChangeTakesOnlyBareMissionFiles) {
    struct SCase {
        const char* name;
        bool accepted;
    } cases[] = {
        {"ar_mb_rooftop.msn", true}, {"Level-2.MSN", true}, {"../x.msn", false}, {"world/x.msn", false},
        {"a\\x.msn", false},         {"x.txt", false},      {"x", false},        {".msn", false},
        {"/etc/x.msn", false},       {"c:x.msn", false},    {"x.msn.msn", false}, {nullptr, false},
    };
    // 60 letters and ".msn" make 64 characters, 65 bytes with the closing zero, which is too long
    // even though the name is plain otherwise.
    const std::string tooLong = std::string(60, 'm') + ".msn";
    EXPECT_FALSE(isPlainMissionFile(tooLong.c_str()));
    for (const SCase& c : cases) {
        gGame->savedRecord = SSaveRecord();
        // Each case starts from a record that names "kept.msn", so a refused request can be seen
        // to leave the record and the running script alone.
        std::snprintf(gGame->savedRecord.msnFilename, sizeof gGame->savedRecord.msnFilename, "%s", "kept.msn");
        gScript->ended = 0;
        // Printing a null character pointer to a stream is undefined, so the null case gets a text
        // of its own.
        EXPECT_EQ(gGame->requestMissionChange(c.name), c.accepted) << (c.name != nullptr ? c.name : "null");
        EXPECT_STREQ(gGame->savedRecord.msnFilename, c.accepted ? c.name : "kept.msn");
        EXPECT_EQ(gScript->ended, c.accepted ? 1 : 0);
    }
    // The last accepted case does not decide what is left behind: the script is put back to
    // running for whatever comes next.
    gScript->ended = 0;
}

TEST_F(GameMissionTest, DisplayBitmapDrawsFiveFramesThenWaitsForTheTimeOrAKey) {
    writeArtPicture("map.tif");
    // 0.1 s is three clock steps of 1/30 s on top of the five frames, about eight in all; 7 to 10
    // leaves room for when the clock is read. A key held from the start still lets five frames
    // through, and a picture that is missing or named with a path draws none.
    struct SCase {
        const char* name;
        const char* picture;
        float seconds;
        int32_t key;  // held down from the start; -1 none
        int32_t minFrames;
        int32_t maxFrames;
    } cases[] = {
        {"0.1 s", "map.tif", 0.1f, -1, 7, 10},
        {"Enter", "map.tif", 0.0f, kKeyEnter, 5, 5},
        {"Escape", "map.tif", 0.0f, kKeyEscape, 5, 5},
        {"third mouse button", "map.tif", 0.0f, kKeyMouseMiddle, 5, 5},
        {"a long time but Enter", "map.tif", 30.0f, kKeyEnter, 5, 5},
        {"a missing picture is left out", "none.tif", 0.0f, -1, 0, 0},
        {"a folder", "art/map.tif", 0.1f, -1, 0, 0},
        {"a parent", "..map.tif", 0.1f, -1, 0, 0},
    };
    for (const SCase& c : cases) {
        std::fill(std::begin(keyDownTable), std::end(keyDownTable), 0);
        if (c.key >= 0) {
            keyDownTable[c.key] = 1;
        }
        // Fast forward and a step of 0.5 s are set on purpose, so that the checks below can see
        // displayBitmap put both back to normal.
        gGame->fastForwardFlag = 1;
        gGame->frameStep = 0.5f;
        const int32_t before = vyxnull::frameCount();
        gGame->displayBitmap(c.picture, c.seconds);
        const int32_t frames = vyxnull::frameCount() - before;
        EXPECT_GE(frames, c.minFrames) << c.name;
        EXPECT_LE(frames, c.maxFrames) << c.name;
        // Pictures that are left out draw no frame, and nothing is checked about the timing in
        // that case.
        if (c.maxFrames > 0) {
            EXPECT_EQ(gGame->fastForwardFlag, 0) << c.name;
            EXPECT_FLOAT_EQ(gGame->frameStep, 1.0f / 30.0f) << c.name;
            EXPECT_EQ(gGame->frameTicks, kDefaultFrameTicks) << c.name;
            EXPECT_EQ(getMenuInputMode(), 0) << c.name;
        }
    }
    const std::string longName = std::string(64, 'p') + ".tif";
    const int32_t before = vyxnull::frameCount();
    gGame->displayBitmap(longName.c_str(), 0.1f);
    EXPECT_EQ(vyxnull::frameCount(), before);
}

TEST_F(GameMissionTest, DisplayBitmapNeedsTheDisplay) {
    screen.close();
    const int32_t before = vyxnull::frameCount();
    // Zero seconds means waiting for a key, and none is held here, so the call must return before
    // it gets to the wait.
    gGame->displayBitmap("map.tif", 0.0f);
    EXPECT_EQ(vyxnull::frameCount(), before) << "without a display nothing waits for a key";
    // Opened again so that TearDown finds the screen as SetUp left it.
    ASSERT_TRUE(screen.open(64, 48));
}

TEST(GameNamesTest, ActionNamesFollowTheControlsAndAlwaysRun) {
    // The index is the action number. The last entry, 24, is "Walk" only while alwaysRun is set;
    // without it the same action is called "Run".
    const char* const names[kGameButtons] = {
        "Blade Attack", "Weapon Attack", "Center view",  "Jump",        "Harpoon/Bite",        "Quick Turn",
        "Dorid Ored",   "Normal Vision", "Aura Vision",  "Extruded Vision", "Dilated Vision", "Weapon Mode Forward",
        "Weapon Mode Reverse", "Screen Shot", "Debug",   "???",         "Move Forward",        "Move Backward",
        "Strafe Left",  "Strafe Right",  "Look Up",      "Look Down",   "Turn Left",           "Turn Right",
        "Walk",
    };
    CGame game;
    game.alwaysRun = 1;
    for (int32_t action = 0; action < kGameButtons; ++action) {
        EXPECT_STREQ(game.getActionName(action), names[action]) << action;
    }
    game.alwaysRun = 0;
    EXPECT_STREQ(game.getActionName(24), "Run");
    // 25 is the first number past the table; it and the negative one must give the placeholder and
    // not read outside the names.
    for (const int32_t outside : {-1, 25, 599}) {
        EXPECT_STREQ(game.getActionName(outside), "???") << outside;
    }
}

TEST(GameNamesTest, PadButtonAndAxisNames) {
    CGame game;
    // Buttons 0 to 27 are shown counting from 1, so 27 is "Button 28". The four after them are the
    // directions of the pad, and a negative number means that no button is assigned.
    struct SCase {
        int32_t button;
        const char* name;
    } buttons[] = {{0, "Button 1"}, {27, "Button 28"}, {28, "D-Pad Left"}, {29, "D-Pad Right"},
                   {30, "D-Pad Up"}, {31, "D-Pad Down"}, {-1, "(none)"}};
    for (const SCase& c : buttons) {
        EXPECT_STREQ(game.getPadButtonName(c.button), c.name) << c.button;
    }
    EXPECT_STREQ(game.getPadAxisName(2), "Axis 3");
    EXPECT_STREQ(game.getPadAxisName(-1), "(none)");
}

TEST(GameControllerTest, ThePadSchemeSetsUpControllerZeroAndAnyOtherReleasesIt) {
    CGame game;
    // The controller table is global and this test has no fixture to restore it, so the entry is
    // kept here and put back at the end.
    const SControllerState saved = gControllers[0];
    game.gameControl = 1;
    game.applyControllerSetup();
    EXPECT_EQ(gControllers[0].type, kControllerGamePad);
    game.gameControl = 0;
    game.applyControllerSetup();
    EXPECT_EQ(gControllers[0].type, kControllerNone);
    gControllers[0] = saved;
}

}  // namespace
