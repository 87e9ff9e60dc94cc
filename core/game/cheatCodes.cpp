// The cheat codes typed during play and what each one does.
#include "core/game/game.h"

#include "core/actors/actorType.h"
#include "core/actors/damage.h"
#include "core/actors/event.h"
#include "core/characters/character.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/sound.h"
#include "core/props/rail.h"
#include "core/world/set.h"
#include "core/world/weather.h"
#include "engine/2d.h"
#include "engine/CImageFile.h"
#include "engine/CIniFile.h"
#include "shape/CEditorTools.h"
#include "support/fatal.h"
#include "support/newmsg.h"
#include "support/storedtexts.h"
#include "wincore/CKeySource.h"
#include "wincore/keyboard.h"
#include "wincore/winrun.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kKeyR = 19;
// Also the longest code that can match, since historyEndsWith rejects longer ones.
constexpr int32_t kHistorySize = 20;
constexpr int32_t kPromptSize = 101;  // 100 characters and the terminator
constexpr float kFrameRateMessageSeconds = 5.0f;
constexpr float kKillRadius = 50.0f;
constexpr float kKillDamage = 1000.0f;
constexpr float kBloodlustGift = 30.0f;
constexpr float kRestoredHealth = 100.0f;
// Must agree with the entries of kCheatCodes and the cases of onCode. Too many entries fail to
// compile, but too few would leave zeroed ones at the end.
constexpr int32_t kCheatCodeCount = 28;
// The capture size prompts' bound.
constexpr int32_t kMaxCaptureSize = 9999;
constexpr const char* kCheatSound = "cheat-1.wav";
constexpr const char* kSettingsFile = "system\\quellorn.ini";

// Typed characters, newest first; a matched code's newest letter is cleared so that the next
// character cannot complete it again.
char gHistory[kHistorySize] = {};
// When the frame-rate measurement started (game clock ticks).
int64_t gFrameRateStart = 0;

// Looks the heroine up afresh on each call; the callers test the result for null before using it.
CCharacter* heroine() {
    return castActor<CCharacter>(gHeroes[0]);
}

void play(const char* const sound) {
    gSound.play(nullptr, sound);
}

// Messages shown for a time by their length in the message font.
void say(const char* const text) {
    gGame->showMessage(text, -1.0f, 0);
}

void sayTranslated(const char* const text) {
    say(translateMessage(text));
}

// Toggles the flag and shows the text for its new state.
void toggleWithMessage(int32_t& flag, const char* const onText, const char* const offText) {
    // Any nonzero value counts as on, so the flag always ends as exactly 0 or 1.
    flag = flag != 0 ? 0 : 1;
    say(flag != 0 ? onText : offText);
}

// The debug views draw the world in a quarter of a screen cleared every frame.
void toggleDebugView(int32_t& flag, const char* const onText, const char* const offText) {
    toggleWithMessage(flag, onText, offText);
    // Has to follow the toggle, because it copies the flag's new state.
    gGame->clearEachFrame = flag;
    play(kCheatSound);
}

void toggle(int32_t& flag) {
    flag = flag != 0 ? 0 : 1;
}

// The spare flags some codes toggle; nothing reads them.
int32_t gSpareFlags[3] = {};

// The first use starts a measurement and the second reports it, dividing the value frameCount has
// reached by the elapsed time. A count of 300 after 5 seconds shows "FPS: 60.00".
void measureFrameRate(CGame& game) {
    const int64_t now = readGameClockTicks();
    if (game.fpsMeasuring != 0) {
        const double seconds = static_cast<double>(now - gFrameRateStart) / kTicksPerSecond;
        // Two uses on the same clock tick give zero seconds; the rate is then shown as 0 instead
        // of dividing by zero.
        const double rate = seconds > 0.0 ? game.frameCount / seconds : 0.0;
        char text[64];
        std::snprintf(text, sizeof text, "FPS: %3.2lf", rate);
        game.showMessage(text, kFrameRateMessageSeconds, 0);
        game.fpsMeasuring = 0;
        return;
    }
    game.fpsMeasuring = 1;
    game.frameCount = 0;
    gFrameRateStart = now;
}

// Combat difficulty for this game and the settings file.
void setCombatMode(CGame& game, const bool hard) {
    // Without an event list the script flag is skipped, but the mode and the setting are still
    // written.
    if (gEventList != nullptr) {
        gEventList->setGameFlag("combatModeHard", hard);
    }
    // Hard is stored as 2 and easy as 0, and the same number goes to the settings file.
    game.combatDifficultyMode = hard ? 2 : 0;
    CIniFile ini(kSettingsFile, "Game");
    ini.setInt("combatDifficultyMode", game.combatDifficultyMode);
    say(hard ? "DEBUG: Game set to hard combat. You just broke the game."
             : "DEBUG: Game set to easy combat. You just broke the game.");
}

// Every active actor within reach of the heroine (her own entry too) takes a killing hit.
void damageActorsNearHeroine() {
    play(kCheatSound);
    CCharacter* const hero = heroine();
    // The sound has already played, so the code is acknowledged even when there is nothing to hit.
    if (hero == nullptr || gSet == nullptr) {
        return;
    }
    // Copied first: a dying actor may change the set's list.
    const int32_t count = std::clamp(gSet->activeActorCount, 0, kMaxSetActors);
    // The clamp above keeps the copy inside this fixed array whatever the set's count holds.
    CBraskActor* actors[kMaxSetActors];
    std::copy_n(gSet->activeActors, count, actors);
    // Copied by value so that every distance is measured from the same point, even after the
    // heroine has taken her own hit.
    const CVector centre = hero->position;
    for (int32_t i = 0; i < count; ++i) {
        CBraskActor* const actor = actors[i];
        if (actor == nullptr) {
            continue;
        }
        const CVector offset = actor->position - centre;
        // Compares squares to avoid a square root. An offset of (30, 40, 0) gives 900 + 1600 =
        // 2500, which equals 50 squared, so an actor exactly on the edge is hit.
        if (offset.x * offset.x + offset.y * offset.y + offset.z * offset.z <= kKillRadius * kKillRadius) {
            SDamageInfo damage;
            damage.amount = kKillDamage;
            actor->takeDamage(damage);
        }
    }
}

// Stops any recording, asks for the movie settings and arms the capture; recording itself does not
// start here. The prompts edit local copies, so cancelling one keeps the old rate, frame count,
// prefix and image, though the stopped recording is not resumed.
void runMovieSetup() {
    gCapture.recording = 0;
    gCapture.framesRecorded = 0;
    gMovieRecordFrameRate = 0;
    // Offers the current capture size, or the screen size when none has been set.
    int32_t width = gCaptureImage.width > 0 ? gCaptureImage.width : screenWidth;
    int32_t height = gCaptureImage.height > 0 ? gCaptureImage.height : screenHeight;
    float rate = gCapture.movieFramesPerSecond;
    int32_t frames = gCapture.framesToRecord;
    char prefix[kCapturePrefixLength + 1] = {};
    std::snprintf(prefix, sizeof prefix, "%s", gCapture.prefix);
    // The image cannot be larger than any image format takes.
    const int32_t largest = std::min(kMaxCaptureSize, CImageFile::kMaxDimension);
    // A result of 0 ends the chain, so cancelling one prompt also skips those after it.
    if (gEditorTools->inputFloat("Enter Movie FPS", &rate, true, 0.25f, 240.0f, 1) == 0 ||
        gEditorTools->inputInt("Enter number of frames to record (or 0 to record until CTRL+V is pressed)", &frames,
                               true, 0, 99999, 1) == 0 ||
        gEditorTools->inputInt("Enter image width", &width, true, 1, largest, 1) == 0 ||
        gEditorTools->inputInt("Enter image height", &height, true, 1, largest, 1) == 0 ||
        gEditorTools->inputString("Enter filename prefix", prefix, sizeof prefix, 1) == 0) {
        return;
    }
    // The typed prefix is filtered into a second buffer first, so only the characters that are
    // kept reach the capture settings.
    char kept[kCapturePrefixLength + 1];
    keepCapturePrefixCharacters(prefix, kept, sizeof kept);
    setCapturePrefix(kept);
    gCapture.movieFramesPerSecond = rate;
    gCapture.framesToRecord = frames;
    // The order matters: the old image is released and reset first, then the new size and depth
    // are filled in, and only then is the buffer allocated.
    gCaptureImage.freeImage();
    gCaptureImage.reset();
    gCaptureImage.width = width;
    gCaptureImage.height = height;
    gCaptureImage.bitsPerPixel = 32;
    if (gCaptureImage.allocate() == 0) {
        FATAL_ERROR("out of memory");
    }
    gEditorTools->message("Press CTRL+V to begin recording. Press CTRL+SHIFT+V to stop.");
    // Set last, so the capture is armed only once the settings are stored and the image has been
    // allocated.
    gCapture.movieArmed = 1;
}

void raiseEventPrompt() {
    play(kCheatSound);
    char command[kPromptSize] = {};
    // Repeats until a command passes the syntax check or the prompt is cancelled. The buffer is
    // not cleared between rounds, so the rejected text is still there to correct.
    while (gEditorTools->inputString("Raise an event", command, sizeof command, 1) != 0) {
        // Null means the syntax is accepted; otherwise this is the message to show.
        const char* const error = gEventList->checkCommandSyntax(command);
        if (error == nullptr) {
            gEventList->runCommands(command);
            return;
        }
        // Passed as an argument rather than as the format, so a percent sign in the message is not
        // interpreted.
        gEditorTools->error("%s", error);
    }
}

// Changes only the target factor, clamped to the permitted range; a cancelled prompt leaves it as
// it was.
void editTimeFactor(CGame& game) {
    play(kCheatSound);
    float value = game.timeFactorTarget;
    if (gEditorTools->inputFloat("Enter time factor", &value, true, kMinTimeFactor, kMaxTimeFactor, 1) != 0) {
        game.timeFactorTarget = std::clamp(value, kMinTimeFactor, kMaxTimeFactor);
    }
}

// Carries out the code with the given 1-based position in kCheatCodes, so these case numbers and
// the table's order must change together. The heroine may be null, and each case that uses her
// checks for that.
void onCode(CGame& game, const int32_t code) {
    CCharacter* const hero = heroine();
    switch (code) {
    case 1:
        // While this flag is 0, takeCharacter skips the entries marked debugOnly, so this code
        // opens and closes access to them.
        toggle(game.debugEnabled);
        sayTranslated("Buy Quellorn today!");
        if (game.debugEnabled != 0) {
            play("were1.wav @ 2.0");
        }
        break;
    case 2:
        measureFrameRate(game);
        break;
    case 3:
        toggle(gSpareFlags[0]);
        break;
    case 4:
        toggleDebugView(game.scriptDebug, "Script debug on", "Script debug off");
        break;
    case 5:
        toggleDebugView(game.lightDebug, "Light debug on", "Light debug off");
        break;
    case 6:
        toggleDebugView(game.visDebug, "Vis debug on", "Vis debug off");
        break;
    case 7:
        toggleWithMessage(game.memoryDebug, "Memory debugging on", "Memory debugging off");
        play(kCheatSound);
        break;
    case 8:
        toggleRailDisplay();
        break;
    case 9:
        runMovieSetup();
        break;
    case 10:
        toggle(game.showCollision);
        break;
    case 11:
        toggle(game.showWeaponsOnBody);
        break;
    case 12:
        toggle(gSpareFlags[1]);
        break;
    case 13:
        toggle(game.bodyScaleCheat);
        if (game.bodyScaleCheat != 0) {
            sayTranslated("Brelly mode enabled");
            play(kCheatSound);
        }
        break;
    case 14:
        toggle(game.godMode);
        sayTranslated(game.godMode != 0 ? "God mode enabled" : "God mode disabled");
        if (hero != nullptr) {
            // Runs after either change, so switching god mode off refills her health too.
            hero->hitPoints = hero->maxHitPoints;
        }
        play(kCheatSound);
        break;
    case 15:
        // Cleared rather than toggled: entering the code again does not bring god mode back.
        game.godMode = 0;
        if (hero != nullptr) {
            hero->hitPoints = 1.0f;
        }
        sayTranslated("Have a nice day");
        play("Kessa-hurt_??.wav");
        break;
    case 16:
        toggle(game.enemiesFrozen);
        sayTranslated(game.enemiesFrozen != 0 ? "Enemies frozen" : "Enemies thawed");
        play(kCheatSound);
        break;
    case 17:
        // The cast is to the main character's own class, which addBloodlust is called on; if it
        // fails, the code does nothing.
        if (CMainCharacter* const main = castActor<CMainCharacter>(gHeroes[0])) {
            main->addBloodlust(kBloodlustGift);
        }
        break;
    case 18:
        raiseEventPrompt();
        break;
    case 19:
        damageActorsNearHeroine();
        break;
    case 20:
        toggle(game.gratuitousDismemberment);
        sayTranslated(game.gratuitousDismemberment != 0 ? "Gratuitous dismemberment enabled"
                                                          : "Gratuitous dismemberment disabled");
        play(kCheatSound);
        break;
    case 21:
        editTimeFactor(game);
        break;
    case 22:
        toggle(gSpareFlags[2]);
        play(kCheatSound);
        break;
    case 23:
        toggleWithMessage(game.singleStep, "Single step enabled", "Single step disabled");
        break;
    case 24:
    case 25:
        if (gWeather != nullptr) {
            // Code 24 chooses rain and 25 snow.
            gWeather->setType(code == 24 ? kWeatherRain : kWeatherSnow);
        }
        break;
    case 26:
    case 27:
        // Code 27 chooses hard and 26 easy.
        setCombatMode(game, code == 27);
        break;
    case 28:
        if (hero != nullptr) {
            // Sets a fixed 100, unlike code 14, which uses her maximum. The message appears even
            // without a heroine.
            hero->hitPoints = kRestoredHealth;
        }
        sayTranslated("Health restored.");
        break;
    default:
        break;
    }
}

// Holds the identifier of a stored text, not the letters themselves; takeCharacter deciphers it
// for each comparison. Entries with debugOnly are tested only while debugEnabled is set.
struct SCheatCode {
    EStoredText text;
    bool debugOnly;
};

// In the order they are tested; the effect of entry i is code i + 1 of onCode.
constexpr SCheatCode kCheatCodes[kCheatCodeCount] = {
    {kStoredTextCheatPlayDebug, false},       {kStoredTextCheatPlayFrameRate, false},
    {kStoredTextCheatPlaySpare1, true},       {kStoredTextCheatPlayScriptDebug, true},
    {kStoredTextCheatPlayLightDebug, true},   {kStoredTextCheatPlayVisDebug, true},
    {kStoredTextCheatPlayMemoryDebug, true},  {kStoredTextCheatPlayRails, false},
    {kStoredTextCheatPlayMovie, true},        {kStoredTextCheatPlayCollision, true},
    {kStoredTextCheatPlayWeaponsOnBody, false}, {kStoredTextCheatPlaySpare2, true},
    {kStoredTextCheatPlayBodyScale, false},   {kStoredTextCheatPlayGodMode, false},
    {kStoredTextCheatPlayNiceDay, false},     {kStoredTextCheatPlayFreeze, false},
    {kStoredTextCheatPlayBloodlust, false},   {kStoredTextCheatPlayRaiseEvent, true},
    {kStoredTextCheatPlayKillNearby, false},  {kStoredTextCheatPlayDismember, false},
    {kStoredTextCheatPlayTimeFactor, true},   {kStoredTextCheatPlaySpare3, false},
    {kStoredTextCheatPlaySingleStep, true},   {kStoredTextCheatPlayRain, false},
    {kStoredTextCheatPlaySnow, false},        {kStoredTextCheatPlayEasyCombat, false},
    {kStoredTextCheatPlayHardCombat, false},  {kStoredTextCheatPlayHealth, false},
};

// The code's letters, upper-cased, end with the newest typed characters.
bool historyEndsWith(const char* const code) {
    const size_t length = std::strlen(code);
    // An empty code would otherwise match after every character, and one longer than the history
    // would read past its end.
    if (length == 0 || length > static_cast<size_t>(kHistorySize)) {
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        // The history runs newest first, so the code is read backwards. For "ABC", the C is
        // compared with gHistory[0], the B with gHistory[1] and the A with gHistory[2].
        char c = code[length - 1 - i];
        // Only the code needs upper-casing here, because takeCharacter has already done it for the
        // history.
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - ('a' - 'A'));
        }
        if (gHistory[i] != c) {
            return false;
        }
    }
    return true;
}

// Adds one character to the history and runs every code that it completes.
void takeCharacter(CGame& game, int32_t c) {
    if (c >= 'a' && c <= 'z') {
        c -= 'a' - 'A';
    }
    // The two ranges overlap, which memmove allows and memcpy does not. The oldest character drops
    // off the end.
    std::memmove(gHistory + 1, gHistory, kHistorySize - 1);
    gHistory[0] = static_cast<char>(c);
    for (int32_t i = 0; i < kCheatCodeCount; ++i) {
        if (kCheatCodes[i].debugOnly && game.debugEnabled == 0) {
            continue;
        }
        // Declared outside the inner block so that the result outlives the deciphered text, which
        // is destroyed before onCode runs.
        bool matched = false;
        {
            const CDecipheredText code(kCheatCodes[i].text);
            matched = historyEndsWith(code.text());
        }
        if (matched) {
            // Done before onCode, and the loop goes on after a match, so the later entries cannot
            // match on this character either.
            gHistory[0] = '\0';
            onCode(game, i + 1);
        }
    }
}

}  // namespace

// Feeds takeCharacter from two sources, the F10 prompt and the typed keys, and opens the event
// prompt on Ctrl+R. While a menu page is open it returns at once and reads no keys.
void CGame::checkCheatCodes() {
    if (menuPage != 0) {
        return;
    }
    // consumeKey comes last, so F10 is taken only when the prompt will open; with script debug on,
    // the key is left alone.
    if (debugEnabled != 0 && scriptDebug == 0 && gKeySource->consumeKey(kKeyF10) != 0) {
        char typed[kPromptSize] = {};
        if (gEditorTools->inputString(translateMessage("Enter cheat code"), typed, sizeof typed, 0) != 0) {
            // Taken straight from the answer: the typed-character ring would keep only its end.
            for (const char* c = typed; *c != '\0'; ++c) {
                // Going through unsigned char keeps characters above 127 from becoming negative
                // numbers.
                takeCharacter(*this, static_cast<unsigned char>(*c));
            }
        }
    }
    // As with F10, R is consumed only once the other conditions hold, so a plain R is not taken
    // here.
    if (debugEnabled != 0 && gKeySource->isCtrlDown() && gKeySource->consumeKey(kKeyR) != 0) {
        raiseEventPrompt();
    }
    // Empties the queue in one call, so several keys typed within a frame all enter the history in
    // order.
    while (hasTypedKey()) {
        takeCharacter(*this, gKeySource->readTypedKeyUpper());
    }
}
