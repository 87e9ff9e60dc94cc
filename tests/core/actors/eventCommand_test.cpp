// The event commands, row by row: their arguments, errors and what they do at run time.
#include "EventMission.h"
#include "PlayableSamples.h"
#include "TestFolder.h"
#include "TestModels.h"
#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/actors/script.h"
#include "core/anim/motion.h"
#include "core/anim/motionController.h"
#include "core/characters/character.h"
#include "core/creatures/creature.h"
#include "core/effects/fire.h"
#include "core/effects/gore.h"
#include "core/game/game.h"
#include "core/game/overlay.h"
#include "core/game/sound.h"
#include "core/props/boxActor.h"
#include "core/props/door.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "core/world/vcr.h"
#include "core/world/water.h"
#include "core/world/weather.h"
#include "engine/scratch.h"
#include "engine/texture.h"
#include "sound/SfxOptions.h"
#include "sound/sndmain.h"
#include "tools/vcr/vcrwriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <strings.h>
#include <string>
#include <vector>

namespace {

// Records the explosions asked for.
class RecordingFire : public CFire {
public:
    // Holds one text per call, in call order, so a test can compare the whole vector and catch an
    // extra, lost or reordered explosion.
    std::vector<std::string> calls;
    // Records the call instead of making an explosion. The unnamed float and the last vector are
    // left out of the text, so two calls that differ only in those two look the same to a test.
    void createExplosion(const CVector& p, const float size, const float magnitude, float, const int32_t generic,
                         const CVector&) override {
        char text[120];
        // Floats are printed to one decimal, so an expected text such as "1.0,2.0,3.0 size 3.0
        // 75.0 generic 0" can be written out exactly.
        std::snprintf(text, sizeof text, "%.1f,%.1f,%.1f size %.1f %.1f generic %d", static_cast<double>(p.x),
                      static_cast<double>(p.y), static_cast<double>(p.z), static_cast<double>(size),
                      static_cast<double>(magnitude), generic);
        calls.emplace_back(text);
    }
};

// The event fixture mission, with "guard", "post" (in another set) and the heroine "kessa" at
// hand; one room with two parts in the portal set.
class EventCommandTest : public ::testing::Test {
protected:
    // Builds the globals the commands work on. Each saved value is copied before loadEventMission,
    // so TearDown brings back the state from before the mission and not what loading made of it.
    // If one of the fatal assertions fails, gtest skips the test body but still calls TearDown.
    void SetUp() override {
        initTextureCache(64);
        initScratchMemory();
        for (const char* name : {"RAINDRP1.TIF", "SNOWFLKE.TIF", "LBOLT.TIF"}) {
            addColourTexture(name, 0xFFFFFFFFu);
        }
        *gEventList = CEventList();
        // The error text is a global buffer and expectCommand compares it for commands that
        // succeed too, so it has to start out empty.
        gEventErrorText[0] = '\0';
        gEventCheckOnly = 0;
        savedGame = *gGame;
        // Copies the whole buffer and not just the string in it; savedMusicName takes its size
        // from gSound.musicName, so the two stay equal if that size changes.
        std::memcpy(savedMusicName, gSound.musicName, sizeof savedMusicName);
        savedAmbientTarget = gSound.ambientTarget;
        savedAmbientFadeTime = gSound.ambientFadeTime;
        loadEventMission();
        // The actors can be looked up only once the mission is loaded. The assertions that follow
        // must come before the first use of the pointers.
        guard = eventActor<TestRecorder>("guard");
        post = eventActor<TestRecorder>("post");
        heroine = eventActor<TestHeroine>("kessa");
        ASSERT_NE(guard, nullptr);
        ASSERT_NE(post, nullptr);
        ASSERT_NE(heroine, nullptr);
        // Drops whatever was recorded while the mission was loading, so that the tests compare the
        // calls of their own commands alone.
        guard->calls.clear();
        post->calls.clear();
        std::snprintf(room.name, sizeof room.name, "%s", "hall");
        // One render part and one collision part, both named "wall_a": the pattern "wall*" finds a
        // part in this room, and "floor*" finds none.
        room.allocParts(1, 1);
        std::snprintf(room.renderParts[0].name, sizeof room.renderParts[0].name, "%s", "wall_a");
        std::snprintf(room.collisionParts[0].name, sizeof room.collisionParts[0].name, "%s", "wall_a");
        // The portal set is given the address of a fixture member, not a copy. TearDown has to
        // take it out again before the fixture is destroyed.
        gPortalSet.rooms[0] = &room;
        gPortalSet.roomCount = 1;
        gSet->objectiveActorCount = 0;
    }
    // Frees the mission first, after which guard, post and heroine must not be used, and then
    // unhooks the room and puts the saved globals back. Scratch memory and the texture cache go
    // last, in the reverse of the order SetUp made them, after the weather has given up its
    // memory.
    void TearDown() override {
        freeEventMission();
        gSet->objectiveActorCount = 0;
        gPortalSet.rooms[0] = nullptr;
        gPortalSet.roomCount = 0;
        *gGame = savedGame;
        // The music a command named is not the next test's music.
        std::memcpy(gSound.musicName, savedMusicName, sizeof savedMusicName);
        gSound.ambientTarget = savedAmbientTarget;
        gSound.ambientFadeTime = savedAmbientFadeTime;
        // A test that left the check-only mode on would turn the next test's commands into mere
        // checks.
        gEventCheckOnly = 0;
        gVcr.resetCache();
        gWeather->freeMemory();
        gWeather->clear();
        gWeather->boltBrightness = 0.0f;
        freeScratchMemory();
        killTextureCache();
    }
    // Runs one command in the mode; its result, with the error text checked.
    void expectCommand(const char* text, const bool checkOnly, const int32_t result, const char* error) {
        // The mode is a global that runCommand reads, so it is set just before the call and put
        // back to 0 at the end. Tests can therefore mix this helper with direct runCommands calls,
        // which then run for real.
        gEventCheckOnly = checkOnly ? 1 : 0;
        // The checks are non-fatal and print the command, so a loop over a table goes on after a
        // failure and names the row that failed.
        EXPECT_EQ(gEventList->runCommand(text), result) << text << (checkOnly ? " (check)" : "");
        EXPECT_STREQ(gEventErrorText, error) << text;
        gEventCheckOnly = 0;
    }

    // A full copy of the game object, which undoes in one step whatever commands such as
    // debugCharacter, insetWindowCreate and displayBitmap wrote to it.
    CGame savedGame;
    char savedMusicName[sizeof gSound.musicName] = {};
    float savedAmbientTarget = 0.0f;
    float savedAmbientFadeTime = 0.0f;
    // The three actor pointers are borrowed from the mission: they hold from loadEventMission in
    // SetUp until freeEventMission in TearDown.
    TestRecorder* guard = nullptr;
    TestRecorder* post = nullptr;
    TestHeroine* heroine = nullptr;
    CRoom room;
};

// One table row: a command, the value runCommand should return and the text it should leave. The
// strings are not owned, so a row built from a std::string needs that string to outlive the table.
struct SRowCase {
    const char* text;
    // 1 when the command is accepted or carried out, 0 when it is refused.
    int32_t result;
    // Usually the expected gEventErrorText, empty for success. The warpTo test uses the field for
    // the expected list of recorded calls instead.
    const char* error;
};

// Bad arguments fail alike in both modes with the row's own text.
TEST_F(EventCommandTest, BadArgumentsGiveTheRowsErrorTexts) {
    // 59 characters, one more than the 58 allowed. The commands and messages are named variables
    // because the table below keeps only their c_str() pointers.
    const std::string longSky = "setSkyBoxTextureBaseName(" + std::string(59, 's') + ")";
    const std::string longSkyError = "Sky box name '" + std::string(59, 's') + "' is too long (max 58 chars)";
    // The same edge for pictures: 64 characters against a limit of 63.
    const std::string longPicture = "displayBitmap(" + std::string(64, 'p') + ")";
    const std::string longPictureError = "Picture name '" + std::string(64, 'p') + "' is too long (max 63 chars)";
    // Several rows show how an argument is read before it is refused. "warpTo(guard, 1,2)" has too
    // few numbers for a place, so "1" is taken as an actor's name and the error is about that
    // actor. Words such as nan and inf are not accepted as numbers, so "setWaterHeight(nan)" is a
    // parse error. An ambient value of 101 is just past the top of its range; the next test passes
    // 100.
    const SRowCase cases[] = {
        {"getCharacterHealth(guard)", 0, "Error parsing getCharacterHealth parms"},
        {"getCharacterHealth(door, hp)", 0, "Actor \"door\" does not exist."},
        {"hurtActor(guard)", 0, "Syntax error in hurtActor() parms"},
        {"hurtActor(guard, acid, 5)", 0, "Unknown damage type \"acid\" in hurtActor command."},
        {"hurtCharacter(guard, 5)", 0, "Syntax error in hurtCharacter() parms"},
        {"hurtCharacter(guard, acid, 5)", 0, "Unknown damage type \"acid\" in hurtCharacter command."},
        {"killCharacter(guard)", 0, "Syntax error in killCharacter() parms"},
        {"killCharacter(guard, melted)", 0, "Unknown death type \"melted\" in killCharacter command."},
        {"killHero()", 0, "Syntax error in killHero() parms"},
        {"killHero(melted)", 0, "Unknown death type \"melted\" in killHero command."},
        {"controlCharacter(guard)", 0, "Error parsing controlCharacter command parms"},
        {"controlCharacter(nobody, 1)", 0, "Invalid actor in controlCharacter command"},
        {"controlCharacter(guard, 4)", 0, "Invalid controller index 4"},
        {"controlCharacter(guard, -2)", 0, "Invalid controller index -2"},
        {"debugCharacter(guard", 0, "Error parsing debugCharacter command parms"},
        {"debugCharacter(nobody)", 0, "Invalid actor in debugCharacter command"},
        {"warpTo(guard)", 0, "Error parsing warpTo command parms"},
        {"warpTo(guard, post", 0, "Error parsing warpTo parms, expected matching ')'"},
        {"warpTo(guard, post, x)", 0, "Error parsing warpTo ignore argument"},
        {"warpTo(guard, 1,2)", 0, "Actor \"1\" does not exist."},
        {"warpTo(guard, nowhere)", 0, "Actor \"nowhere\" does not exist."},
        {"setActorBool(guard, spectralFlag)", 0, "Error parsing setActorBool parms"},
        {"setActorBool(guard, hidden, true)", 0, "hidden is not a valid boolean actor variable name"},
        {"vcrPlay(guard)", 0, "Error parsing vcrPlay command parms"},
        {"vcrPlay(guard, missing.vcr)", 0, "Can't find vcr file 'missing.vcr'"},
        {"vcrPlay(guard, ../walk.vcr)", 0, "Can't find vcr file '../walk.vcr'"},
        {"vcrStop(x)", 0, "Error vcrStop() command"},
        {"activateLight(lamp)", 0, "Error parsing activateLight command parms"},
        {"enablePathPoint(p1)", 0, "Error parsing enablePathPoint command parms"},
        {"enableSetGeometry(hall, wall*)", 0, "Error parsing enableSetGeometry parms"},
        {"enableSetGeometry(cellar, wall*, true)", 0, "No such room 'cellar'"},
        {"setFog(1, 2, 3, 4)", 0, "Error parsing setFog arguments"},
        {"setFog(1, 2, 3, 4, 5, x)", 0, "Error parsing setFog rampTime argument"},
        {"setFog(1, 2, 3, 4, 5", 0, "Error parsing setFog arguments"},
        {"setAmbientLight(101, 1)", 0, "Ambient value 101 is out of range (1..100)"},
        {"setAmbientLight(-1, 1)", 0, "Ambient value -1 is out of range (1..100)"},
        {"setAmbientLight(50)", 0, "Error parsing setAmbientLight parms"},
        {longSky.c_str(), 0, longSkyError.c_str()},
        {"setSkyBoxTextureBaseName(x", 0, "Error parsing setSkyBoxTextureBaseName parms"},
        {"setSkyBoxTextureBaseName(../sky)", 0, "Invalid sky box name '../sky'"},
        {"setSunlight(1, 0, 0)", 0, "Error parsing setSunlight command parms"},
        {"setWaterHeight(x)", 0, "Error parsing setWaterHeight arguments"},
        {"setWaterHeight(1, 2", 0, "Error parsing setWaterHeight arguments"},
        {"setWaterHeight(nan)", 0, "Error parsing setWaterHeight arguments"},
        {"setAmbientLight(50, inf)", 0, "Error parsing setAmbientLight parms"},
        {"shakeCamera(nan, 1)", 0, "Error parsing shakeCamera command parms"},
        {"warpTo(guard, 1,nan,2)", 0, "Actor \"1,nan\" does not exist."},  // not a place: a name and its flag
        {"setWeather(hail)", 0, "Invalid weather type: hail"},
        {"setWeather()", 0, "Error parsing setWeather command parms"},
        {"lightning(1)", 0, "Error parsing lightning command"},
        {"setObjectiveActor(guard)", 0, "Error parsing setObjectiveActor command parms"},
        {"resetGore(1)", 0, "Error parsing resetGore command"},
        {"insetWindowCreate(1, 2, 3)", 0, "Error parsing insetWindowCreate() arguments"},
        {"insetWindowRemove(x)", 0, "Error parsing insetWindowRemove() command"},
        {"displayBitmap()", 0, "Error parsing displayBitmap() parms"},
        {"displayBitmap(pic, x)", 0, "Error parsing displayBitmap time argument"},
        {"displayBitmap(pic x)", 0, "Can't find matching ) in displayBitmap command"},
        {"displayBitmap(..pic)", 0, "Invalid picture name '..pic'"},
        {longPicture.c_str(), 0, longPictureError.c_str()},
        {"setComboLevel(x)", 0, "Error parsing setComboLevel arguments"},
        {"setComboLevel(1, 2", 0, "Error parsing setComboLevel arguments"},
        {"setComboLevel(1 2)", 0, "Error parsing setComboLevel arguments"},
        {"setSlowMoAvailability()", 0, "Error parsing setSlowMoAvailability parms"},
        {"setZoomAvailability()", 0, "Error parsing setZoomAvailability parms"},
        {"dumpWeapons", 0, ""},  // no parenthesis at all: an event name
        {"dumpWeapons(x)", 0, "Error parsing dumpWeapons command"},
    };
    for (const SRowCase& c : cases) {
        // A row with an empty text is passed over and not run. In this table that is the bare
        // "dumpWeapons", which has no parentheses.
        if (c.error[0] == '\0') {
            continue;
        }
        // The same row goes through the check and then the run, and both must give the same result
        // and text. A command that validated its arguments in only one of the two would show up
        // here.
        expectCommand(c.text, true, c.result, c.error);
        expectCommand(c.text, false, c.result, c.error);
    }
    // Many rows name the guard as a valid actor and go wrong in a later argument, so an empty list
    // shows that the arguments are judged before anything is done to him.
    EXPECT_EQ(guard->calls.size(), 0u);
    EXPECT_EQ(gGame->insetWindowOpen, 0);
}

// Good commands change nothing in check-only mode and act at run time.
TEST_F(EventCommandTest, GoodCommandsActOnlyAtRunTime) {
    // One string serves both passes, so what the check accepts is exactly what is run afterwards.
    // activateLight and enablePathPoint pass the check but find nothing when run, as the next test
    // shows; they stand near the end, and no expectation below depends on them or on setSunlight.
    const char* const commands =
        "getCharacterHealth(guard, hp); hurtActor(guard, fire, 5); hurtCharacter(guard, generic, 2.5);"
        "killCharacter(guard, drown, 1, 2, 3, 90); killCharacter(guard, fall, 1, 2, 3);"
        "killCharacter(guard, explode); controlCharacter(guard, 2); debugCharacter(guard);"
        "setActorBool(guard, invulnerableFlag, true); setObjectiveActor(guard, true);"
        "insetWindowCreate(10, 20, 300, 200); displayBitmap(map.tif, 4); setComboLevel(3);"
        "setSlowMoAvailability(true); setZoomAvailability(true); dumpWeapons(); lightning();"
        "setAmbientLight(100, 0); setFog(10, 20, 30, 40, 50, 0); setWaterHeight(7);"
        "enableVolumetricFog(false); setWeather(snow); enableSetGeometry(hall, wall*, false);"
        "activateLight(lamp, on); enablePathPoint(p1, true); setSunlight(0, 0, 0, 1)";
    // A value that is not whole, chosen so that cutting off and rounding differ: 41.9 must reach
    // the counter as 41, not 42.
    guard->hitPoints = 41.9f;
    // Set to a non-zero value so that the clearing done by controlCharacter can be seen after the
    // run.
    guard->controls.forward = 1.0f;
    // These globals are not reset by the fixture, so the check pass is compared with the values
    // found here and not with constants.
    const float ambient = gPortalSet.ambientTarget;
    const float water = gWater->targetLevel;
    gWeather->boltBrightness = 0.0f;
    // checkCommandSyntax returns null when the whole list passes. If it does not, the error text
    // is printed, which tells which command was refused.
    EXPECT_EQ(gEventList->checkCommandSyntax(commands), nullptr) << gEventErrorText;
    EXPECT_EQ(guard->calls.size(), 0u);
    EXPECT_EQ(gEventList->counterCount, 0);
    // Still the value from before any controlCharacter has run; the run below changes it to 2.
    EXPECT_EQ(guard->controllerIndex, -1);
    EXPECT_EQ(guard->invulnerableFlag, 0);
    EXPECT_EQ(gSet->objectiveActorCount, 0);
    EXPECT_EQ(gGame->insetWindowOpen, 0);
    EXPECT_EQ(heroine->comboLevel[0], 0);
    EXPECT_EQ(heroine->dumps, 0);
    EXPECT_EQ(gWeather->boltBrightness, 0.0f) << "no lightning in the check pass";
    EXPECT_EQ(gPortalSet.ambientTarget, ambient);
    EXPECT_EQ(gWater->targetLevel, water);
    EXPECT_EQ(room.renderParts[0].flags & kPartDisabled, 0u);

    gEventList->runCommands(commands);
    EXPECT_EQ(gEventList->getCounter("hp"), 41) << "hit points truncated";
    // Trace of the five commands that reach the guard. "fire" arrives as 102 and "generic" as 100.
    // The drown heading of 90 degrees arrives in radians as 1.570796. Without a heading, as for
    // fall, -1 is passed, and without a place, as for explode, the recorder writes "none".
    // hurtActor and hurtCharacter arrive through different calls, "damage" and "hurt".
    EXPECT_EQ(guard->calls, (std::vector<std::string>{"damage 102 5.00", "hurt 100 2.50",
                                                     "kill 1 1.0,2.0,3.0 1.570796", "kill 2 1.0,2.0,3.0 -1.000000",
                                                     "kill 3 none -1.000000"}));
    EXPECT_EQ(guard->controllerIndex, 2);
    EXPECT_EQ(guard->controls.forward, 0.0f) << "the control block is cleared";
    EXPECT_EQ(gGame->debugDisplayMode, 8);
    EXPECT_EQ(gGame->debugCharacter, guard);
    EXPECT_EQ(guard->invulnerableFlag, 1);
    ASSERT_EQ(gSet->objectiveActorCount, 1);
    EXPECT_EQ(gSet->objectiveActors[0], guard);
    EXPECT_EQ(gGame->insetWindowOpen, 1);
    // Index 2 holds the third argument of insetWindowCreate, the 300.
    EXPECT_EQ(gGame->insetWindowRect[2], 300.0f);
    EXPECT_STREQ(gGame->bitmapName, "map.tif");
    EXPECT_EQ(gGame->bitmapTime, 4.0f);
    EXPECT_EQ(heroine->comboLevel[0], 3);
    EXPECT_EQ(heroine->comboLevel[1], 3) << "the second level defaults to the first";
    EXPECT_EQ(heroine->slowMoAvailable, 1);
    EXPECT_EQ(heroine->zoomAvailable, 1);
    EXPECT_EQ(heroine->dumps, 1);
    EXPECT_EQ(gWeather->boltBrightness, 1.0f) << "lightning with its thunder";
    // The command takes a percentage and the portal set keeps a fraction: 100 becomes 1.0.
    EXPECT_EQ(gPortalSet.ambientTarget, 1.0f);
    // The first three setFog arguments, 10, 20 and 30, are the colour, so the last component is
    // 30.
    EXPECT_EQ(gPortalSet.fogTargetColour[2], 30);
    EXPECT_EQ(gWater->targetLevel, 7.0f);
    // The stored flag has the opposite sense of the argument: enableVolumetricFog(false) sets it
    // to 1, and true further down sets it back to 0.
    EXPECT_EQ(gPortalSet.volumetricFogOff, 1);
    EXPECT_EQ(gWeather->type, 2);
    // Passing false to enableSetGeometry sets the disabled bit on the part that "wall*" matches,
    // which was clear after the check pass.
    EXPECT_NE(room.renderParts[0].flags & kPartDisabled, 0u);

    // Takes back several of the settings above. "disable" is a keyword to debugCharacter and not
    // an actor's name, and setComboLevel now gets its second level explicitly, so the two levels
    // differ.
    gEventList->runCommands("setObjectiveActor(guard, false); insetWindowRemove(); debugCharacter(disable);"
                            "setComboLevel(1, 2); enableVolumetricFog(true); setWeather(none)");
    EXPECT_EQ(gSet->objectiveActorCount, 0);
    EXPECT_EQ(gGame->insetWindowOpen, 0);
    EXPECT_EQ(gGame->debugCharacter, nullptr);
    EXPECT_EQ(heroine->comboLevel[1], 2);
    EXPECT_EQ(gPortalSet.volumetricFogOff, 0);
    EXPECT_EQ(gWeather->type, 0);
}

// Some look-ups depend on the mode. A light or path point that does not exist passes the check and
// fails the run, while a geometry pattern without a match does the reverse: the check reports it
// and the run accepts it silently.
TEST_F(EventCommandTest, RunTimeOnlyLookUpsFailOnlyAtRunTime) {
    expectCommand("activateLight(lamp, on)", true, 1, "");
    expectCommand("activateLight(lamp, on)", false, 0, "Can't find light 'lamp' in set");
    expectCommand("enablePathPoint(p1, true)", true, 1, "");
    expectCommand("enablePathPoint(p1, true)", false, 0, "Can't find pathPoint 'p1' in set");
    expectCommand("enableSetGeometry(hall, floor*, true)", true, 0, "No parts in room 'hall' found matching 'floor*'");
    // The room is named "hall", and an unknown room is an error in both modes, so a result of 1
    // also shows that room names are matched without regard to case.
    expectCommand("enableSetGeometry(HALL, floor*, true)", false, 1, "");
    // Both the word "none" and an empty argument are accepted as a sky box name.
    expectCommand("setSkyBoxTextureBaseName(none)", false, 1, "");
    expectCommand("setSkyBoxTextureBaseName()", false, 1, "");
}

// "@who" refers to an actor that is not bound. A command given such a reference must return 1
// without an error and leave everything alone, unlike a plain name that does not exist, which is
// an error.
TEST_F(EventCommandTest, AnUnboundActorMakesTheCommandANoOp) {
    const char* const commands[] = {
        "getCharacterHealth(@who, hp)", "hurtActor(@who, fire, 5)", "hurtCharacter(@who, fire, 5)",
        "killCharacter(@who, drown)", "controlCharacter(@who, 1)", "debugCharacter(@who)",
        "warpTo(@who, 1, 2, 3)", "warpTo(guard, @who)", "setActorBool(@who, spectralFlag, true)",
        "setObjectiveActor(@who, true)",
    };
    // Given a known value first, so that the expectation after the loop can tell whether
    // debugCharacter(@who) changed the mode.
    gGame->debugDisplayMode = 0;
    for (const char* const command : commands) {
        expectCommand(command, false, 1, "");
        expectCommand(command, true, 1, "");
    }
    EXPECT_EQ(gEventList->counterCount, 0);
    EXPECT_EQ(guard->calls.size(), 0u);
    EXPECT_EQ(gGame->debugDisplayMode, 0);
    EXPECT_EQ(gSet->objectiveActorCount, 0);
    // With the first hero slot empty, the commands that act on the player character find nobody.
    // The heroine object itself still exists, so her combo level can be read to show that she was
    // not touched.
    gHeroes[0] = nullptr;
    gEventList->runCommands("killHero(drown); setComboLevel(2); dumpWeapons()");
    EXPECT_EQ(heroine->comboLevel[0], 0) << "no player character: nothing";
}

TEST_F(EventCommandTest, WarpToTakesNumbersOrAnActor) {
    // The last field holds the recorded calls joined with "|", not an error text. After the place,
    // one extra number lands in the second angle slot: 9 gives "0.0,9.0,0.0". Three extra numbers
    // have their last two swapped: 1, 2, 3 arrive as 1, 3, 2. With an actor as target and the flag
    // set, the guard is moved to the actor's set but placed at his own coordinates.
    const SRowCase cases[] = {
        {"warpTo(guard, 4, 5, 6)", 1, "place 4.0,5.0,6.0 0.0,0.0,0.0"},
        {"warpTo(guard, 4, 5, 6, 9)", 1, "place 4.0,5.0,6.0 0.0,9.0,0.0"},
        {"warpTo(guard, 4, 5, 6, 1, 2, 3)", 1, "place 4.0,5.0,6.0 1.0,3.0,2.0"},
        {"warpTo(guard, post, 1)", 1, "setup|place 0.0,0.0,0.0 0.0,0.0,0.0"},
    };
    for (const SRowCase& c : cases) {
        // Calls and set are reset for every row, so a row's outcome does not depend on the one
        // before it.
        guard->calls.clear();
        guard->setIndex = 0;
        // The error text must be empty here in each case; the row's own text is compared with the
        // joined calls below.
        expectCommand(c.text, false, c.result, "");
        std::string joined;
        for (const std::string& call : guard->calls) {
            joined += (joined.empty() ? "" : "|") + call;
        }
        EXPECT_EQ(joined, c.error) << c.text;
    }
    EXPECT_EQ(guard->setIndex, 2) << "the ignore flag keeps the place, not the set";
    // The same target without the flag: the guard now takes the post's place and angles as well,
    // and "setup" still comes before "place".
    guard->calls.clear();
    guard->setIndex = 0;
    expectCommand("warpTo(guard, post)", false, 1, "");
    EXPECT_EQ(guard->calls, (std::vector<std::string>{"setup", "place 1.0,2.0,3.0 0.1,0.2,0.3"}));
}

// The group is written in capitals once and in small letters once, and both reach the guard.
// deleteActorGroup makes its members dormant and does not free them, which is why the guard
// pointer can still be read and createActorGroup can bring him back.
TEST_F(EventCommandTest, GroupsAndObjectivesFollowTheirLists) {
    gEventList->runCommands("deleteActorGroup(PATROL)");
    EXPECT_EQ(guard->createStatus, CREATE_DORMANT);
    EXPECT_EQ(post->createStatus, CREATE_LIVE) << "not in the group";
    gEventList->runCommands("createActorGroup(patrol)");
    EXPECT_EQ(guard->createStatus, CREATE_LIVE);

    // A full list of other actors: a stale entry could be the post's address from an earlier test.
    std::fill(std::begin(gSet->objectiveActors), std::end(gSet->objectiveActors), nullptr);
    // Raising the count alone makes the list look full. The limit is enforced by the run; the
    // check accepts the command whatever the list holds.
    gSet->objectiveActorCount = kMaxObjectiveActors;
    expectCommand("setObjectiveActor(post, true)", true, 1, "");
    expectCommand("setObjectiveActor(post, true)", false, 0, "Too many objective actors - max is 16");
}

// The command is given a bare file name and finds the recording below "data" in the current
// directory, so the test makes a temporary folder the current one.
TEST_F(EventCommandTest, VcrPlayDrivesTheCharacterFromAPlainNameInData) {
    // Declared before the directory change on purpose of scope: locals are destroyed in reverse
    // order, so the old current directory is back before the folder object goes.
    TestFolder folder;
    ScopedCurrentDir inFolder(folder.path());
    folder.write("data/walk.vcr", vcrwriter::vcrBinary({vcrwriter::SFrameDesc(), vcrwriter::SFrameDesc()}));
    // A file that exists but is empty gets the same message as one that is missing.
    folder.write("data/empty.vcr", "");
    expectCommand("vcrPlay(guard, empty.vcr)", true, 0, "Can't find vcr file 'empty.vcr'");
    expectCommand("vcrPlay(guard, walk.vcr)", true, 1, "");
    // The check opens the way for the command but must not start the playback.
    EXPECT_EQ(gVcr.state, CVcr::kIdle);
    expectCommand("vcrPlay(guard, walk.vcr)", false, 1, "");
    EXPECT_EQ(gVcr.state, CVcr::kPlaying);
    EXPECT_EQ(gVcr.drivenActor, guard);
    // A blank between the parentheses still counts as no argument, while "vcrStop(x)" is an error.
    expectCommand("vcrStop( )", false, 1, "");
    EXPECT_EQ(gVcr.state, CVcr::kIdle);
}

TEST_F(EventCommandTest, LongAndPathLikeArgumentsFailWithoutHarm) {
    const std::string name(500, 'n');
    // Oversized names, an absolute path, the largest 32-bit integer as a controller index, and one
    // number more than setFog takes. These commands are checked and not run.
    const std::string commands[] = {
        "hurtActor(" + name + ", fire, 1)", "warpTo(guard, " + name + ")", "setWeather(" + name + ")",
        "displayBitmap(" + name + ")",      "vcrPlay(guard, /etc/passwd)", "controlCharacter(guard, 2147483647)",
        "setFog(1,2,3,4,5,6,7)",            "enableSetGeometry(" + name + ", a, b)",
    };
    for (const std::string& command : commands) {
        EXPECT_EQ(gEventList->checkCommandSyntax(command.c_str()) != nullptr, true) << command.substr(0, 40);
        // Strictly less than the buffer size, because the terminating zero needs a place too. A
        // 500-character name quoted in a message must be cut to fit.
        EXPECT_LT(std::strlen(gEventErrorText), static_cast<size_t>(kEventErrorTextSize));
    }
}

// Records the sound calls the commands make.
class RecordingSound : public CSoundCallListener {
public:
    std::vector<std::string> calls;
    // Lets a test switch channel 1 off; the other channels always report that they are enabled.
    bool channelOneOn = true;
    // Starts at 7, so the first sound gets 7 and the second 8. That keeps real handles apart from
    // 0, the value killSfx passes for a name it does not know.
    int32_t nextHandle = 7;
    int32_t play(const void*, const char*, const CVector&, const CVector*, float) override { return 0; }
    void stopOwnerSounds(const void*) override {}
    void killSfx(const int32_t handle) override { calls.push_back("kill " + std::to_string(handle)); }
    bool isNearListener(const CVector&, float) override { return false; }
    void lock() override {}
    void unlock() override {}
    // The sound call that the playSfx command uses. The suffix "by events" appears when the owner
    // is the event list, so the expected texts also prove who owns the sound.
    int32_t playWithoutPosition(const void* const owner, const char* const sound) override {
        calls.push_back(std::string("play ") + sound + (owner == gEventList ? " by events" : ""));
        return nextHandle++;
    }
    void fadeSfx(const int32_t handle, const float target, const float seconds, const bool kill) override {
        char text[80];
        std::snprintf(text, sizeof text, "fade %d %.1f %.1f%s", handle, static_cast<double>(target),
                      static_cast<double>(seconds), kill ? " kill" : "");
        calls.emplace_back(text);
    }
    void setSfxVol(const int32_t handle, const float volume) override {
        // The volume is written in whole tenths, so 0.5 is recorded as "volume 7 5" for handle 7.
        calls.push_back("volume " + std::to_string(handle) + " " + std::to_string(static_cast<int32_t>(volume * 10)));
    }
    bool isChannelEnabled(const int32_t channel) override { return channel != 1 || channelOneOn; }
};

// Every handle plays on.
class PlayingEventSound : public CEventSound {
public:
    float getPlaybackPos(uint32_t) override { return 0.0f; }
    bool getSampleAndVolume(uint32_t, char* const sampleName, const int32_t size, float* const volume) override {
        std::snprintf(sampleName, static_cast<size_t>(size), "%s", "s.wav");
        *volume = 1.0f;
        return true;
    }
    // The test that fills the handle table depends on this answer: its handles have to count as
    // live ones.
    bool isPlaying(uint32_t) override { return true; }
};

// Follows a handle name from playSfx, which binds it to a number, to fadeSfx and killSfx, which
// look that number up again. The recorder and the handle source are locals installed in globals,
// so both are removed at the end.
TEST_F(EventCommandTest, SoundRowsPlayFadeAndKillByHandleName) {
    RecordingSound recorder;
    setSoundCallListener(&recorder);
    PlayingEventSound handles;
    setEventSound(&handles);
    // The long handle name has 20 characters, one over the limit of 19. "killSfx(a)" and
    // "playSfx(boom.wav,x)" show that a one-letter name is refused, while longer names such as hum
    // are accepted.
    const SRowCase bad[] = {
        {"playSfx(a)", 0, "Error parsing playSfx parms"},
        {"playSfx(boom.wav,x)", 0, "Error parsing playSfx parms"},
        {"playSfx(boom.wav", 0, "Can't find matching ) in playSfx command"},
        {"playSfx(boom.wav, a2345678901234567890)", 0, "handle name a2345678901234567890 is too long, max 19 chars"},
        {"killSfx(a)", 0, "Error parsing killSfx parms"},
        {"killSfx(hum, 1", 0, "Can't find matching ) in killSfx command"},
        {"killSfx(hum, x)", 0, "Error parsing killSfx parms"},
        {"fadeSfx(hum, 1)", 0, "Error parsing fadeSfx parms"},
        {"fadeAmbientSound(1)", 0, "Error parsing fadeAmbientSound parms"},
        {"setMusic()", 0, "Error parsing setMusic parms"},
        {"setMusic(../../etc/x.ogg)", 0, "Invalid music file name '../../etc/x.ogg'"},
    };
    for (const SRowCase& c : bad) {
        expectCommand(c.text, true, c.result, c.error);
        expectCommand(c.text, false, c.result, c.error);
    }
    EXPECT_EQ(gEventList->checkCommandSyntax("playSfx(boom.wav, hum); killSfx(hum, 2.0); setMusic(theme.ogg)"),
              nullptr);
    EXPECT_TRUE(recorder.calls.empty());
    // boom.wav gets handle 7 under the name hum. A fade time of 0 becomes a direct volume change,
    // a time of 3 becomes a real fade, and killSfx with a time becomes a fade to 0 that kills the
    // sound at its end. The name "other" was never bound, so it yields handle 0. The cue is the
    // second sound and gets handle 8.
    gEventList->runCommands("playSfx(boom.wav, hum); fadeSfx(hum, 0.5, 0); fadeSfx(hum, 0.2, 3);"
                            "killSfx(hum, 2.0); killSfx(other); playSfx(cueSting.wav, sting);"
                            "fadeAmbientSound(0.3, 4); setMusic(theme.ogg)");
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"play boom.wav by events", "volume 7 5", "fade 7 0.2 3.0",
                                                        "fade 7 0.0 2.0 kill", "kill 0",
                                                        "play cueSting.wav by events"}));
    EXPECT_EQ(gEventList->getSfxHandle("sting"), 8u);
    EXPECT_EQ(gSound.ambientTarget, 0.3f);
    EXPECT_EQ(gSound.ambientFadeTime, 4.0f);
    EXPECT_STREQ(gSound.musicName, "theme.ogg");
    recorder.calls.clear();
    recorder.channelOneOn = false;
    // Both names begin with "cue" in different case, and both are skipped, so the prefix is
    // compared without regard to case.
    gEventList->runCommands("playSfx(cueSting.wav); playSfx(CUEx.wav)");
    EXPECT_TRUE(recorder.calls.empty()) << "cues are skipped while channel 1 is off";
    // Must happen before the function returns, since both objects live on its stack.
    setSoundCallListener(nullptr);
    setEventSound(nullptr);
}

// Level data that names more live sound handles than the list keeps gets the command error, and
// the sound that could not be kept is not started.
TEST_F(EventCommandTest, PlaySfxBeyondTheHandleTableIsACommandError) {
    RecordingSound recorder;
    setSoundCallListener(&recorder);
    PlayingEventSound handles;
    setEventSound(&handles);
    // Each name is different, because a name already in the table would reuse its entry and the
    // table would never fill up.
    for (int32_t i = 0; i < kMaxSfxHandles; ++i) {
        const std::string command = "playSfx(boom.wav, h" + std::to_string(i) + ")";
        ASSERT_EQ(gEventList->runCommand(command.c_str()), 1) << command;
    }
    // Forgets the sounds that filled the table, so that a start by the refused command would stand
    // out.
    recorder.calls.clear();
    expectCommand("playSfx(boom.wav, oneMore)", false, 0, "CEventList::setSfxHandle - too many sfx!");
    EXPECT_TRUE(recorder.calls.empty()) << "nothing was started";
    EXPECT_EQ(gEventList->sfxHandleCount, kMaxSfxHandles);
    // A name the list holds is given the new sound; a sound without a name needs no room.
    expectCommand("playSfx(boom.wav, h3)", false, 1, "");
    expectCommand("playSfx(boom.wav)", false, 1, "");
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"play boom.wav by events", "play boom.wav by events"}));
    EXPECT_EQ(gEventList->sfxHandleCount, kMaxSfxHandles);
    setSoundCallListener(nullptr);
    setEventSound(nullptr);
}

// Runs the commands without a recording listener, against real samples, to show that handles,
// owner, flags and channel arrive in the sound engine.
TEST_F(EventCommandTest, SoundRowsReachTheSoundEngine) {
    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    loadPlayableSamples(folder, {"boom", "cueSting"});
    // Cues are skipped while channel 1 is off, so it has to be on before cueSting is played.
    enableSfxChannel(1, 1);
    gEventList->runCommands("playSfx(boom.wav, hum); playSfx(cueSting.wav, sting)");
    const int32_t hum = static_cast<int32_t>(gEventList->getSfxHandle("hum"));
    const int32_t sting = static_cast<int32_t>(gEventList->getSfxHandle("sting"));
    // The command names "boom.wav" and the engine reports the sample as "boom", without the
    // extension.
    EXPECT_EQ(playingSampleName(hum), "boom");
    EXPECT_EQ(playingSampleName(sting), "cueSting");
    SfxOptions options;
    // Fatal, because the expectations below read options that this call fills in.
    ASSERT_EQ(getSfxOptions(static_cast<uint32_t>(hum), &options), 1);
    EXPECT_EQ(options.userData[0], gEventList) << "the event list owns its sounds";
    EXPECT_EQ(options.flags & SFX_NON_SPATIALIZED, SFX_NON_SPATIALIZED);
    EXPECT_EQ(options.channel, 0);
    ASSERT_EQ(getSfxOptions(static_cast<uint32_t>(sting), &options), 1);
    EXPECT_EQ(options.channel, 1) << "cues play on the music channel";
    // Without a time the sound stops at once, and the other handle plays on: the name selects one
    // sound, not all those of the event list.
    gEventList->runCommands("killSfx(hum)");
    EXPECT_EQ(isSfxPlaying(static_cast<uint32_t>(hum)), 0);
    EXPECT_EQ(isSfxPlaying(static_cast<uint32_t>(sting)), 1);
    // The cue is the one sound left, and stopping by owner must find it as well, which brings the
    // count of active sounds to 0.
    gSound.stopOwnerSounds(gEventList);
    EXPECT_EQ(getNumActiveSfx(), 0);
    // The samples are unloaded after the last sound using them has stopped.
    unloadPlayableSamples();
}

TEST_F(EventCommandTest, CameraRowsReadTheirOptionsOneAtATime) {
    // Options are positional and are read in turn, so an error names the first one that cannot be
    // read. Some belong together: setCameraModeNormal takes no number or two, but not one. A last
    // argument that is not a known view is reported by name, so "3x" is a missing view and not a
    // bad number. An unbound "@who" is accepted before the actor's type is looked at, while guard
    // is refused for having the wrong type.
    const SRowCase cases[] = {
        {"setCameraModeNormal()", 1, ""},
        {"setCameraModeNormal(1, 2)", 1, ""},
        {"setCameraModeNormal(1, 2, inset0)", 1, ""},
        {"setCameraModeNormal(1, 2, inset7)", 0, "No such view 'inset7'"},
        {"setCameraModeNormal(1)", 0, "Error parsing setCameraModeNormal() command"},
        {"setCameraModeNormal", 0, ""},
        {"setCameraModeFollow($)", 1, ""},
        {"setCameraModeFollow(guard, 1, 2, 3, 4, inset0)", 1, ""},
        {"setCameraModeFollow(guard, 1)", 0, "Error parsing setCameraModeFollow parms"},
        {"setCameraModeFollow(guard, 1, 2, x)", 0, "Error parsing setCameraModeFollow angle offset"},
        {"setCameraModeFollow(guard, 1, 2, 3, x)", 0, "Error parsing setCameraModeFollow distance offset"},
        {"setCameraModeFollow(guard, 1, 2, 3, 4,x)", 0, "Error parsing setCameraModeFollow view ID"},
        {"setCameraModeFollow(nobody)", 0, "Actor \"nobody\" does not exist."},
        {"setCameraModeOrbit(guard, 1, 2, 3, 4, 5, 6, 7, 8, 9)", 1, ""},
        {"setCameraModeOrbit(guard, 1, 2)", 0, "Error parsing setCameraModeOrbit parms"},
        {"setCameraModeOrbit(guard, 1, 2, 3, x)", 0, "Error parsing setCameraModeOrbit offsetHeight"},
        {"setCameraModeOrbit(guard, 1, 2, 3, 4, 5, 6, 7, 8, x)", 0, "Error parsing setCameraModeOrbit timeFactor"},
        {"setCameraModeLockOn(guard, 1, 2, 3, 4, 5, 6, 7)", 1, ""},
        {"setCameraModeLockOn(guard, 1)", 0, "Error parsing setCameraModeLockOn parms"},
        {"setCameraModeLockOn(guard, 1, 2, 3, x)", 0, "Error parsing setCameraModeLockOn angle offset"},
        {"setCameraPathActor(guard, 1, -1)", 0, "Error parsing setCameraPathActor parms"},
        {"setCameraPathActor(guard, 1, 2, 3x)", 0, "No such view '3x'"},
        {"setCameraPathActor(flyby, 1, 2, inset0)", 1, ""},
        {"setCameraPathActor(guard, 1, 2)", 0,
         "Actor \"guard\" is of type TestRecorder, this command requires an actor of type CCameraPathActor."},
        {"setCameraPathActor(@who, 1, 2)", 1, ""},
        {"shakeCamera(1)", 0, "Error parsing shakeCamera command parms"},
        {"shakeCamera(1, 2)", 1, ""},
    };
    for (const SRowCase& c : cases) {
        // Passes over the bare command name, which has result 0 and no text. Rows with result 1
        // also have an empty text and must not be skipped, hence the test on both fields.
        if (c.result == 0 && c.error[0] == '\0') {
            continue;
        }
        expectCommand(c.text, true, c.result, c.error);
        expectCommand(c.text, false, c.result, c.error);
    }
}

TEST_F(EventCommandTest, ObjectivesExplosionsModelsAndHands) {
    TestCarrier& hero = *eventActor<TestCarrier>("rayne");
    RecordingFire fire;
    // Puts the recorder in place of the global fire object. The old pointer is restored at the
    // end, before the local recorder goes out of scope.
    CFire* const savedFire = gFire;
    gFire = &fire;
    // 60 characters, one more than the 59 allowed for an objective tag.
    const std::string longTag(60, 't');
    const std::string longTagCommand = "addObjective(" + longTag + ")";
    const std::string longTagError = "Objective tag '" + longTag + "' is too long (max 59 chars)";
    // These rows rely on nothing being carried yet: "dropItem(rayne, post)" fails here and
    // succeeds further down, after beginCarryItem. A negative hand index is refused as such, while
    // 2 is a plausible index for which rayne has no hand.
    const SRowCase bad[] = {
        {"displayObjective(battery)", 0, "Error parsing displayObjective() parms"},
        {"displayObjective(map, on)", 0, "Unknown objective image \"map\" in displayObjective command."},
        {"displayObjective(battery, half)", 0, "Unknown objective state \"half\" in displayObjective command."},
        {"addObjective()", 0, "Error parsing addObjective arguments"},
        {"removeObjective()", 0, "Error parsing removeObjective arguments"},
        {longTagCommand.c_str(), 0, longTagError.c_str()},
        {"createExplosion(x)", 0, "Error parsing createExplosion() parms"},
        {"createExplosion(2, )", 0, "Error parsing createExplosion() parms"},
        {"createExplosion(2, 0, 0, 0, 5, )", 0, "Error parsing createExplosion() damageType parm"},
        {"createExplosion(2, 0, 0, 0, acid)", 0, "Unknown damage type \"acid\" in createExplosion command."},
        {"createExplosion(2, 0, 0, 0", 0, "Error parsing createExplosion() parms, expected matching ')'"},
        {"createExplosion(2, nobody)", 0, "Actor \"nobody\" does not exist."},
        {"setModelState(rayne)", 0, "Error parsing setModelState command parms"},
        {"setModelState(rayne, fly)", 0, "Model rayne does not have state fly"},
        {"setModelState(guard, run)", 0, "Model guard does not have state run"},
        {"slamModelToMotion(rayne)", 0, "Error parsing slamModelToMotion command parms"},
        {"slamModelToMotion(rayne, run)", 0, "Model rayne does not have motion run"},
        {"beginCarryItem(rayne, post, left, 1, 2, 3)", 0, "Error parsing beginCarryItem() parms"},
        {"beginCarryItem(rayne, post, tail, 1, 2, 3, 4, 5, 6)", 0, "rayne doesn't have hand 'tail'"},
        {"beginCarryItem(nobody, post, left, 1, 2, 3, 4, 5, 6)", 0, "Actor \"nobody\" does not exist."},
        {"dropItem(rayne)", 0, "Error parsing dropItem() parms"},
        {"dropItem(rayne, -1)", 0, "Invalid hand index: -1"},
        {"dropItem(rayne, 2)", 0, "rayne doesn't have hand 2"},
        {"dropItem(rayne, post)", 0, "rayne doesn't have a hand carrying post"},
    };
    for (const SRowCase& c : bad) {
        expectCommand(c.text, true, c.result, c.error);
        expectCommand(c.text, false, c.result, c.error);
    }
    // The tag is looked up in the check, which refuses an unknown one, but not in the run, which
    // accepts it. Both results are intended to stay different.
    expectCommand("addObjective(find_key)", true, 0, "Unknown dbtag 'find_key'");
    expectCommand("addObjective(find_key)", false, 1, "");

    // The names are written in mixed case, "Battery" and "RUN", to show that case does not matter.
    // The three explosions cover a place with an extra number, a place alone, and an actor with a
    // damage type.
    const char* const commands =
        "displayObjective(Battery, done); createExplosion(2, 0,0,0, 5); createExplosion(2, 0,0,0);"
        "createExplosion(3, post, fire); setModelState(rayne, RUN); beginCarryItem(rayne, post, right, 1, 2, 3, 4, 5, 6)";
    EXPECT_EQ(gEventList->checkCommandSyntax(commands), nullptr) << gEventErrorText;
    EXPECT_TRUE(fire.calls.empty());
    EXPECT_TRUE(hero.handCalls.empty());
    gEventList->runCommands(commands);
    EXPECT_EQ(gOverlay->objectiveState[4], 1);
    // The overlay is not among the globals that TearDown restores, so the entry is put back here.
    gOverlay->objectiveState[4] = -1;
    // The strength follows the size: 2 gives 50 and 3 gives 75, that is 25 for each unit. Without
    // a damage type the explosion is generic, and naming fire clears that flag. The third one
    // takes its place from the post, at 1,2,3.
    EXPECT_EQ(fire.calls, (std::vector<std::string>{"0.0,0.0,0.0 size 2.0 50.0 generic 1",
                                                    "0.0,0.0,0.0 size 2.0 50.0 generic 1",
                                                    "1.0,2.0,3.0 size 3.0 75.0 generic 0"}));
    EXPECT_EQ(hero.controller.desiredState, 1);
    EXPECT_EQ(hero.handCalls, (std::vector<std::string>{"pick post 1"}));
    SXform expected;
    // The command's last three numbers are 4, 5 and 6. They are passed on as 4, 6, 5, so a command
    // that kept the written order would give a different matrix.
    transformFromAngles(expected, CVector{1.0f, 2.0f, 3.0f}, CVector{4.0f, 6.0f, 5.0f});
    EXPECT_EQ(std::memcmp(&expected, &hero.lastOffset, sizeof expected), 0)
        << "read pitch, bank, heading; built from pitch, heading, bank";
    // The hand is found by what it carries: the post was picked up with hand 1, so hand 1 is
    // released. "stand" then brings the state back from 1 to 0.
    gEventList->runCommands("dropItem(rayne, POST); slamModelToMotion(rayne, stand)");
    EXPECT_EQ(hero.handCalls.back(), "release 1");
    EXPECT_EQ(hero.controller.desiredState, 0);
    gFire = savedFire;
}

TEST_F(EventCommandTest, DoorsLeversBoxActorsAndCreatures) {
    CDoor& gate = *eventActor<CDoor>("gate");
    CLever& lever = *eventActor<CLever>("lever");
    CLever& follower = *eventActor<CLever>("follower");
    CBoxActor& lamp = *eventActor<CBoxActor>("lamp");
    TestSmoker& soldier = *eventActor<TestSmoker>("soldier");
    TestGiver& beliar = *eventActor<TestGiver>("beliar");
    CDaemite& daemite = *eventActor<CDaemite>("daemite");
    TestStriker& heinrich = *eventActor<TestStriker>("heinrich");
    // Links the second lever to the first, so that a command naming only "lever" must move both.
    follower.linkedLever = &lever;
    // The events are command texts themselves. Setting and clearing a flag makes it visible which
    // of the two ran.
    std::snprintf(lever.onEvent, sizeof lever.onEvent, "%s", "flagOn(leverUp)");
    std::snprintf(lever.offEvent, sizeof lever.offEvent, "%s", "flagOff(leverUp)");
    // Where a command needs a certain class, the message names both the actor's class and the one
    // required: gate is a CDoor, and tossGrenade wants a CCharacter as its target.
    const SRowCase bad[] = {
        {"setDoorState(gate)", 0, "Error parsing setDoorState command parms"},
        {"setDoorState(gate, ajar)", 0, "Invalid door state 'ajar'"},
        {"setDoorState(lever, open)", 0,
         "Actor \"lever\" is of type CLever, this command requires an actor of type CDoor."},
        {"setLeverState(lever)", 0, "Error parsing setLeverState command parms"},
        {"setLightState(lamp)", 0, "Error parsing setLightState command parms"},
        {"giveBeliarParts()", 0, "Error parsing giveBeliarParts parms"},
        {"giveBeliarParts(beliar, x)", 0, "Error parsing giveBeliarParts parameters - missing closing paren."},
        {"scaleBeliarFromScript(beliar)", 0, "Error parsing scaleBeliarFromScript() parms"},
        {"scaleBeliarFromScript(beliar, big)", 0, "Invalid scale size for scaleBeliarFromScript()"},
        {"revealQueen()", 0, "Error parsing revealQueen parms"},
        {"revealQueen(queen", 0, "Error parsing revealQueen parameters - missing closing paren."},
        {"infestVictim(daemite)", 0, "Error parsing infectVictim parms"},
        {"infestVictim(daemite, soldier, true", 0, "Error parsing infectVictim parameters - missing closing paren."},
        {"spitOutCigarette()", 0, "Error parsing spitOutCigarette parms"},
        {"spitOutCigarette(soldier, 1)", 0, "Error parsing spitOutCigarette parameters - missing closing paren."},
        {"tossGrenade(soldier)", 0, "Error parsing tossGrenade parms"},
        {"tossGrenade(soldier, gate)", 0,
         "Actor \"gate\" is of type CDoor, this command requires an actor of type CCharacter."},
        {"heinrichStrike(guard)", 0, "Error parsing heinrichStrike command parms"},
    };
    for (const SRowCase& c : bad) {
        expectCommand(c.text, true, c.result, c.error);
        expectCommand(c.text, false, c.result, c.error);
    }
    const char* const commands =
        "setDoorState(gate, opening); setLeverState(lever, true); setLightState(lamp, true); giveBeliarParts(beliar);"
        "scaleBeliarFromScript(beliar, 3); revealQueen(queen); infestVictim(daemite, soldier, TRUE);"
        "spitOutCigarette(soldier); tossGrenade(soldier, guard); heinrichStrike(guard, post); heinrichStrike(gate, post)";
    EXPECT_EQ(gEventList->checkCommandSyntax(commands), nullptr) << gEventErrorText;
    // The lever and Heinrich stand for the whole list here: after the check alone neither has
    // moved.
    EXPECT_EQ(lever.param, 0.0f);
    EXPECT_TRUE(heinrich.strikes.empty());
    gEventList->runCommands(commands);
    EXPECT_EQ(gate.doorState, 1);
    EXPECT_EQ(lever.param, 1.0f);
    EXPECT_EQ(follower.param, 1.0f) << "a lever linked to it follows";
    EXPECT_GE(gEventList->findPersistentEvent("leverUp"), 0) << "the rise to 1 runs the on event";
    EXPECT_EQ(lamp.lightState, 1);
    EXPECT_EQ(beliar.gifts, 1);
    EXPECT_EQ(beliar.sizeLevel, 3);
    EXPECT_GE(gEventList->findPersistentEvent("RevealQueen"), 0);
    EXPECT_EQ(daemite.host.get(), &soldier);
    EXPECT_EQ(daemite.fromHead, 1) << "TRUE starts inside the head";
    // The infestation is recorded on both sides, the host in the daemite and the daemite in the
    // soldier, and the two have to agree.
    EXPECT_EQ(soldier.whoIsControllingMe, &daemite);
    EXPECT_EQ(soldier.spits, 1);
    EXPECT_EQ(soldier.victimInfo.victim, guard);
    // heinrichStrike finds the striker by itself and is given a target and a place. In the second
    // call the target is gate, a door and not a character, so the strike still happens but without
    // a target.
    EXPECT_EQ(heinrich.strikes, (std::vector<std::string>{"guard at 1", "none at 1"}));
    gEventList->runCommands("setLeverState(lever, false)");
    EXPECT_EQ(gEventList->findPersistentEvent("leverUp"), -1) << "the fall to 0 runs the off event";
    EXPECT_FALSE(daemite.infectVictim(&soldier, false)) << "a daemite with a host refuses another";
    // The reference heinrich must not be used after this line.
    destroyActor(&heinrich);
    // The check names no Heinrich; the run looks for him.
    expectCommand("heinrichStrike(guard, post)", true, 1, "");
    expectCommand("heinrichStrike(guard, post)", false, 0, "Error: Heinrich not found.");
}

// The script's size for Beliar stays a level of 1 to 13, its scale the same and never zero.
TEST_F(EventCommandTest, ScaleBeliarFromScriptKeepsItsLevels) {
    TestGiver& beliar = *eventActor<TestGiver>("beliar");
    struct Case {
        const char* command;
        int32_t level;
    };
    // 7 lies inside the range and stays as it is. 0 and -4 are raised to 1, and 14, one step past
    // the top, comes down to 13 just as 99999 does.
    for (const Case& c : {Case{"scaleBeliarFromScript(beliar, 0)", 1}, Case{"scaleBeliarFromScript(beliar, -4)", 1},
                          Case{"scaleBeliarFromScript(beliar, 7)", 7}, Case{"scaleBeliarFromScript(beliar, 14)", 13},
                          Case{"scaleBeliarFromScript(beliar, 99999)", 13}}) {
        gEventList->runCommands(c.command);
        EXPECT_EQ(beliar.sizeLevel, c.level) << c.command;
        EXPECT_FLOAT_EQ(beliar.sizeScale, static_cast<float>(c.level)) << c.command;
    }
}

}  // namespace

namespace {

// The water and weather commands reach the real water and weather: the check pass only caches
// what the weather will need, the run changes them.
TEST_F(EventCommandTest, WaterAndWeatherCommandsReachTheWaterAndTheWeather) {
    // Gives the glide a known start, since the water is global and keeps the level an earlier test
    // left.
    gWater->setLevel(0.0f, 0.0f);
    // Index 0 marks the textures as not resident, so a value above 0 after the check proves that
    // the check loaded the one it needed. The snow texture must stay at 0 because only rain was
    // asked for.
    gRainTexture.index = 0;
    gSnowTexture.index = 0;
    EXPECT_EQ(gEventList->checkCommandSyntax("setWeather(rain); setWaterHeight(-20, 2); lightning()"), nullptr);
    EXPECT_EQ(gWeather->type, kWeatherNone) << "checking only caches";
    EXPECT_NE(gWeather->drops, nullptr) << "the drops are allocated ahead";
    EXPECT_GT(gRainTexture.index, 0) << "the rain texture is made resident";
    EXPECT_EQ(gSnowTexture.index, 0);
    EXPECT_EQ(gWeather->flashOn, 0);
    EXPECT_EQ(gWater->targetLevel, 0.0f);

    gEventList->runCommands("setWeather(rain); setWaterHeight(-20, 2); lightning()");
    EXPECT_EQ(gWeather->type, kWeatherRain);
    EXPECT_EQ(gWeather->fallSpeed, 40.0f);
    EXPECT_EQ(gWeather->flashOn, 1);
    EXPECT_FLOAT_EQ(gWeather->flashTime, 0.1f);
    // The target changes at once, but the level starts from 0 and has two seconds to cover 20
    // units. One second of update therefore gives -10, and the second one -20.
    EXPECT_EQ(gWater->targetLevel, -20.0f);
    EXPECT_EQ(gWater->level, 0.0f) << "two seconds to glide";
    gWater->update(1.0f);
    EXPECT_FLOAT_EQ(gWater->level, -10.0f);

    // A height that is not a number is ignored; the glide goes on.
    gEventList->runCommands("setWaterHeight(nan)");
    EXPECT_EQ(gWater->targetLevel, -20.0f);
    gWater->update(1.0f);
    EXPECT_FLOAT_EQ(gWater->level, -20.0f);
    gEventList->runCommands("setWaterHeight(5)");
    EXPECT_EQ(gWater->level, 5.0f) << "without a time the level jumps";
    // TearDown does not touch the water, so the test sets the level itself before it leaves.
    gWater->setLevel(-33.5f, 0.0f);
}

}  // namespace

// An object that carries another class's name without being of that class: by name every look-up
// finds it, but no command or condition may use it as that class.
class TestImpostor : public CBraskActor {
public:
    // Keeps a reference to the class descriptor it is given, so that descriptor has to outlive the
    // object. The static actorType members used below do.
    explicit TestImpostor(const SActorType& named) : named(named) {}
    // Returns the borrowed descriptor, so the object claims the name CCharacter, CDoor or CLever
    // while its C++ type derives from CBraskActor only. Code that cast it on the strength of the
    // name would reach members it does not have.
    const SActorType* getActorType() const override { return &named; }

private:
    const SActorType& named;
};

TEST_F(EventCommandTest, AnObjectOnlyNamedAsAClassIsNeverUsedAsOne) {
    auto* const ghost = new TestImpostor(CCharacter::actorType);
    auto* const fakeDoor = new TestImpostor(CDoor::actorType);
    auto* const fakeLever = new TestImpostor(CLever::actorType);
    std::snprintf(ghost->name, sizeof ghost->name, "%s", "ghost");
    std::snprintf(fakeDoor->name, sizeof fakeDoor->name, "%s", "fakeDoor");
    std::snprintf(fakeLever->name, sizeof fakeLever->name, "%s", "fakeLever");
    for (CBraskActor* const actor : {static_cast<CBraskActor*>(ghost), static_cast<CBraskActor*>(fakeDoor),
                                     static_cast<CBraskActor*>(fakeLever)}) {
        // Entered in the mission so that a look-up by name succeeds and the commands get as far as
        // deciding on the type.
        gMission.addActor(actor);
    }
    // The message names the same class twice because its first half comes from getActorType, which
    // repeats the borrowed name, while the refusal comes from the object's real type.
    const char* const notACharacter =
        "Actor \"ghost\" is of type CCharacter, this command requires an actor of type CCharacter.";
    const SRowCase refused[] = {
        {"getCharacterHealth(ghost, hp)", 0, notACharacter},
        {"hurtCharacter(ghost, fire, 5)", 0, notACharacter},
        {"killCharacter(ghost, drown)", 0, notACharacter},
        {"controlCharacter(ghost, 1)", 0, "Invalid actor in controlCharacter command"},
    };
    for (const SRowCase& c : refused) {
        expectCommand(c.text, false, c.result, c.error);
    }
    // Commands on the other classes find the name and do nothing with the object.
    expectCommand("setDoorState(fakeDoor, open)", false, 1, "");
    expectCommand("setLeverState(fakeLever, true)", false, 1, "");
    expectCommand("setActorBool(ghost, spectralFlag, true)", false, 1, "");
    // The refused getCharacterHealth must not have created the counter "hp" either.
    EXPECT_EQ(gEventList->counterCount, 0);
    for (const char* const condition : {"isTalking(ghost)", "hasWeapons(ghost)", "reachedDest(ghost)",
                                        "testActorBool(ghost, spectralFlag)"}) {
        // A condition has no error to report in this case; it simply evaluates to 0, as if the
        // answer were no.
        EXPECT_EQ(gEventList->evaluateCondition(condition), 0) << condition;
    }
    for (CBraskActor* const actor : {static_cast<CBraskActor*>(ghost), static_cast<CBraskActor*>(fakeDoor),
                                     static_cast<CBraskActor*>(fakeLever)}) {
        // The objects were made by this test, so it deletes them itself. Each one leaves the
        // mission first, so that the mission holds no pointer to a deleted actor when TearDown
        // frees it.
        gMission.removeActor(actor);
        delete actor;
    }
}
