// Enemy speech, with the shared slots of the ambient lines.
#include "core/characters/enemy.h"

#include "core/anim/lipsync.h"
#include "core/characters/enemyNames.h"
#include "core/game/sound.h"
#include "sound/sndmain.h"
#include "support/random.h"

#include <cstdio>

namespace {

// The pool is shared by all enemies. chooseAmbientSlot scans this many slots, and a fifth ambient
// line has to push out a farther one.
constexpr int32_t kAmbientSlotCount = 4;
// Ambient lines farther than 50 units from the listener are not started.
constexpr float kAmbientRangeSquared = 2500.0f;
// playSpeech refuses only above this number: an answer of 3 from checkAllies still lets the line
// through, 4 does not.
constexpr int32_t kMaxTalkingAllies = 3;

// Indexed by category minus one, so the order must follow the kSpeech constants: kSpeechAlert is 3
// and finds "alert" at index 2.
constexpr const char* kCategoryWords[] = {
    "ambient",      "ambientresponse", "alert",  "alertresponse", "attacksuccess", "attacksuccessresponse",
    "missed",       "attackfailresponse", "hurt", "hurtresponse", "die",          "dieresponse",
    "curious",      "curiousresponse",  "panic", "panicresponse", "lostBodyPart", "fedon",
    "feedresponse",
};
constexpr int32_t kCategoryWordCount = static_cast<int32_t>(sizeof(kCategoryWords) / sizeof(kCategoryWords[0]));

// The ambient lines all enemies share: at most four play at once.
struct SAmbientSlot {
    // What speak left in voiceHandle; a slot counts as free as soon as this handle no longer
    // plays.
    int32_t handle;
    CVector speaker;
};
SAmbientSlot gAmbientSlots[kAmbientSlotCount] = {};

// Urgent lines cut off the enemy's other speech and skip the speakTimer wait. 24 and 25 lie past
// the 19 category words, so they pass this test but never start a line.
bool isUrgent(const int32_t category) {
    return category == 9 || category == 11 || category == 17 || category == 18 || category == 24 || category == 25;
}

// The free slot, else the one whose speaker is farthest from the listener beyond d2; -1 for none.
int32_t chooseAmbientSlot(const float d2) {
    // With d2 = 400 and four playing slots at 100, 900, 1600 and 400, the third slot is returned.
    // If none is farther than 400 the result stays -1, so a new line never displaces a nearer or
    // equally near one.
    int32_t chosen = -1;
    float farthest = d2;
    for (int32_t i = 0; i < kAmbientSlotCount; ++i) {
        if (!gSound.isPlaying(gAmbientSlots[i].handle)) {
            return i;
        }
        const float slotDistance = gSound.distSqToListener(gAmbientSlots[i].speaker);
        if (slotDistance > farthest) {
            farthest = slotDistance;
            chosen = i;
        }
    }
    return chosen;
}

}  // namespace

// Only forgets the handles and positions; it stops no sound that is still playing.
void resetAmbientSpeechSlots() {
    for (SAmbientSlot& slot : gAmbientSlots) {
        slot = SAmbientSlot{};
    }
}

int32_t ambientSpeechSlotHandle(const int32_t slot) {
    return slot >= 0 && slot < kAmbientSlotCount ? gAmbientSlots[slot].handle : 0;
}

void CEnemy::playSpeech(const int32_t category, const char* const prefix, const char* const className,
                        const int32_t variant) {
    if (deathState() == 2) {
        return;
    }
    const float d2 = gSound.distSqToListener(position);
    const bool urgent = isUrgent(category);
    const bool ambient = category == kSpeechAmbient;

    // An urgent line first clears the way: the wait is dropped, and the current voice is stopped
    // unless it is itself the last urgent line. An urgent line still playing then blocks a new
    // one, except that dying may follow on from it.
    if (urgent) {
        speakTimer = 0.0f;
        if (urgentSpeechHandle != voiceHandle) {
            stopSpeaking();
        }
        gSound.killSfx(ambientSpeechHandle);
        if (gSound.isPlaying(urgentSpeechHandle) && category != kSpeechDie) {
            return;
        }
    } else if (ambient) {
        speakTimer = 0.0f;
        // An ambient line yields to anything this enemy is still saying. The distance is compared
        // squared, 50 * 50 = 2500, which saves a root.
        if (d2 > kAmbientRangeSquared || gSound.isPlaying(voiceHandle) || gSound.isPlaying(urgentSpeechHandle) ||
            gSound.isPlaying(ambientSpeechHandle)) {
            return;
        }
    } else if (gSound.isPlaying(urgentSpeechHandle)) {
        return;
    }

    // Only ordinary categories can be held back here, since both branches above zero the timer for
    // urgent and ambient lines.
    if (speakTimer > 0.0f) {
        return;
    }
    if (!randomChance(1.0f)) {
        speakTimer = 3.0f;
        return;
    }
    if (checkAllies(1, className) > kMaxTalkingAllies) {
        return;
    }
    int32_t slot = -1;
    // The slot is only chosen here and is taken over further down, so a missing sample file leaves
    // the line playing in it alone.
    if (ambient) {
        slot = chooseAmbientSlot(d2);
        if (slot < 0) {
            return;
        }
    }

    if (category < 1 || category > kCategoryWordCount || prefix == nullptr) {
        return;
    }
    const char* const variantPrefix = variant == 1 ? "g" : (variant == 2 ? "o" : "");
    char pattern[CSound::kPatternSize];
    std::snprintf(pattern, sizeof(pattern), "%s-%s%s-%c-??.wav @ 3", prefix, variantPrefix,
                  kCategoryWords[category - 1], voiceLetter);
    char file[kSampleNameSize];
    gSound.pickSampleName(file, pattern);
    if (file[0] == '\0') {
        return;
    }
    CLipSyncData* const track = getLipSyncData(file, 0);
    // The wait is set before the isSpeaking test below, so an ordinary line that finds the enemy
    // talking still starts a new wait of 5 to 10 seconds.
    if (!urgent) {
        speakTimer = randomFloat(5.0f, 10.0f);
    }

    char sound[kSampleNameSize + 8];
    std::snprintf(sound, sizeof(sound), "%s @ 3", file);
    if (ambient) {
        // The displaced line must stop before its handle is overwritten, or it would play on
        // uncounted by the pool. The stored position is where the line began; it does not follow
        // the speaker.
        gSound.stop(gAmbientSlots[slot].handle);
        speak(sound, 0.0f, track, true);
        ambientSpeechHandle = voiceHandle;
        gAmbientSlots[slot].handle = voiceHandle;
        gAmbientSlots[slot].speaker = position;
    } else if (urgent) {
        gSound.killSfx(ambientSpeechHandle);
        speak(sound, 0.0f, track, true);
        // Keeping the handle lets the next call tell an urgent voice from an ordinary one, which
        // it may cut off.
        urgentSpeechHandle = voiceHandle;
    } else if (!isSpeaking()) {
        gSound.killSfx(ambientSpeechHandle);
        speak(sound, 0.0f, track, true);
    }

    // State 0 is kAllySignalHelp. This is reached even when an alert line was not started because
    // the enemy was already speaking, but not after any of the early returns above.
    if (category == kSpeechAlert || category == kSpeechHurt || category == kSpeechDie) {
        alertInfo.shoutState = 0;
        alertInfo.shoutTimer = randomFloat(0.5f, 2.0f);
    }
}
