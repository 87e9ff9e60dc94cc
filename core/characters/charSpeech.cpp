// A character's voice with its lip-synced mouth, the footsteps its motions' foot events make,
// the splashes of wading feet and the heroine's taunt sound codes.
#include "core/characters/character.h"

#include "core/anim/lipsync.h"
#include "core/anim/skeleton.h"
#include "core/effects/fire.h"
#include "core/game/sound.h"
#include "core/world/groundType.h"
#include "support/fatal.h"

#include <strings.h>

namespace {

// Keeps a talking character processed wherever it is.
constexpr float kSpeakingRange = 1e37f;
// On a change of mouth frame the first pose is halfway between the old and the new one.
constexpr float kMouthBlend = 0.5f;
constexpr float kWalkStepVolume = 0.7f;
constexpr float kRunStepVolume = 1.0f;
// Steps of anyone but the first hero are louder: 0.98 for a walk and 1.4 for a run.
constexpr float kNonPlayerStepScale = 1.4f;
// Below this depth (the character well above the water) the feet are left alone.
constexpr float kWaterReach = -10.0f;
// Each step lowers the other foot's memory, so steady wading goes in again every few steps.
constexpr float kOtherFootDrop = 1.25f;

// The index is the side used throughout, 0 for left and 1 for right, so 1 - side is the other
// foot.
constexpr const char* kFootBoneNames[2] = {"Bip01 L Foot", "Bip01 R Foot"};

enum EFootEvent : int32_t { kLeftWalkStep = 1, kRightWalkStep = 7, kLeftRunStep = 31, kRightRunStep = 37 };

// 0 the left foot, 1 the right, -1 another bone or none.
int32_t footSide(CCharacter& c, const int32_t bone) {
    // Turning away negative bones first means that a foot missing from the skeleton cannot match
    // one.
    if (bone < 0 || !c.hasModel() || c.motion.getSkeletonPtr() == nullptr) {
        return -1;
    }
    const CSkeleton* const skeleton = c.motion.getSkeletonPtr();
    for (int32_t side = 0; side < 2; ++side) {
        if (skeleton->findBone(kFootBoneNames[side], 0) == bone) {
            return side;
        }
    }
    return -1;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Voice

void CCharacter::speak(const char* const sound, const float duration, CLipSyncData* const track,
                       const bool followHead) {
    // The old line ends first, before its handle is overwritten. It ends even if the missing head
    // then keeps the new one from starting.
    CCharacter::stopSpeaking();
    if (headPart >= 0 && hasModel() && !motion.getPartStatus(headPart)) {
        return;
    }
    voiceFollowsHead = followHead ? 1 : 0;
    if (sound != nullptr && sound[0] != '\0') {
        voiceHandle = followHead ? gSound.playAt(this, sound, getVoicePosition()) : gSound.play(this, sound);
    }
    // The duration counts without a sound too, so a silent line still keeps the character speaking
    // for that long.
    speechTimer = duration;
    if (track != nullptr) {
        lipSyncTime = 0.0f;
        lipSyncTrack = track;
    }
    speechPollTimer = 0.0f;
    if (speechTimer > 0.0f || lipSyncTrack != nullptr) {
        activeRadius = kSpeakingRange;
    }
}

bool CCharacter::isSpeaking() const {
    // Either sign is enough: time left on the line or a voice still playing after the time has run
    // out.
    return speechTimer > 0.0f || (voiceHandle != 0 && gSound.isPlaying(voiceHandle));
}

CVector CCharacter::getVoicePosition() {
    // Without a usable head bone the voice comes from the character's centre.
    if (headBone >= 0 && hasModel() && headBone < motion.boneCount) {
        return getBoneWorldPos(headBone);
    }
    CVector centre;
    getCenter(centre);
    return centre;
}

void CCharacter::applyMouthPose() {
    if (lipSyncTrack == nullptr || lipSyncTime < 0.0f || phonemeMotion < 0 || !hasModel() ||
        motion.modelPtr == nullptr) {
        return;
    }
    const int32_t frame = lipSyncTrack->getMouthValue(lipSyncTime);
    // Mouth value 0 leaves the lips to the motion beneath, unless the character asks for its mouth
    // to be posed at all times.
    if (mouthAlwaysPosed != 0 || frame != 0) {
        for (const int32_t bone : lipBones) {
            if (bone < 0 || bone >= motion.boneCount) {
                continue;
            }
            SPoseBone pose;
            motion.modelPtr->getOneBonePoseFrame(pose, phonemeMotion, static_cast<float>(frame), bone);
            // Going from frame 3 to 5, this call shows the pose midway between them. The next call
            // with 5 finds no change and shows it fully.
            if (frame != lastMouthFrame) {
                SPoseBone previous;
                motion.modelPtr->getOneBonePoseFrame(previous, phonemeMotion, static_cast<float>(lastMouthFrame), bone);
                blendBoneTransform(pose, previous, kMouthBlend, pose);
            }
            motion.setBonePose(bone, pose);
        }
    }
    // Remembered even when no lip was posed, so the next change blends from the right frame.
    lastMouthFrame = frame;
}

void CCharacter::updateVoicePosition() {
    // Only a voice tied to the head is moved, and only while its sound still plays.
    if (voiceFollowsHead != 0 && voiceHandle != 0 && gSound.isPlaying(voiceHandle)) {
        gSound.setSfxPos(voiceHandle, getVoicePosition());
    }
}

// ---------------------------------------------------------------------------------------------
// Footsteps

void CCharacter::handleFootstepEvent(const int32_t event) {
    // A foot event in the air makes neither sound nor splash.
    if (onGround == 0) {
        return;
    }
    int32_t side = 0;
    float volume = kWalkStepVolume;
    switch (event) {
    case kLeftWalkStep:
        break;
    case kRightWalkStep:
        side = 1;
        break;
    case kLeftRunStep:
        volume = kRunStepVolume;
        break;
    case kRightRunStep:
        side = 1;
        volume = kRunStepVolume;
        break;
    default:
        return;
    }
    if (!hasModel() || motion.getSkeletonPtr() == nullptr) {
        return;
    }
    const int32_t bone = motion.getSkeletonPtr()->findBone(kFootBoneNames[side], 0);
    if (bone >= 0) {
        footstepAtBone(bone, volume);
    }
}

void CCharacter::footstepAtBone(const int32_t bone, const float volume) {
    CVector foot = getBoneWorldPos(bone);
    // The sound and the splash are placed under the foot at the height of the character's origin,
    // however high the foot bone is.
    foot.y = position.y;
    const float depth = footSplash(foot, bone);
    // Standing in water overrides the ground type for the sound.
    const int32_t ground = depth > 0.0f ? GROUND_WATER : groundType;
    const float scale = this == gHeroes[0] ? 1.0f : kNonPlayerStepScale;
    playFootstepSound(foot, static_cast<EGroundType>(ground), volume * scale);
}

float CCharacter::footSplash(const CVector& point, const int32_t bone, const float size) {
    // The depth is measured at the character's origin, not at the foot, and is negative above the
    // water. It is returned on every path because footstepAtBone picks the sound by it.
    const float depth = waterHeight - position.y;
    if (depth < kWaterReach) {
        return depth;
    }
    const int32_t side = footSide(*this, bone);
    if (side < 0) {
        return depth;
    }
    // With alternating steps at a depth of 1, a foot's memory falls to -0.25 before it lands
    // again, so it splashes. At a depth of 2 it falls only to 0.75 and makes no new splash.
    footWaterHeight[1 - side] -= kOtherFootDrop;
    // A splash needs a foot remembered as out of the water and water above the origin now. The
    // memory is overwritten only after this test.
    if (footWaterHeight[side] < 0.0f && depth > 0.0f && gFire != nullptr) {
        gFire->createSplash(CVector{point.x, waterHeight, point.z}, size);
    }
    footWaterHeight[side] = depth;
    return depth;
}

// ---------------------------------------------------------------------------------------------
// Taunts

const char* CCharacter::tauntSoundCode(const int32_t taunt) {
    // The taunt number is the index, so the order of the codes must match the numbering and a new
    // taunt needs its entry at the same place.
    static constexpr const char* kCodes[] = {"no", "re", "dg", "dm", "no", "sc", "gu", "nt", "sh", "me", "no", "no",
                                             "fd", "su", "ka", "mo", "gr", "mb", "al", "ma", "no", "da", "dp", "du"};
    // Taken from the table itself, so the range check follows when codes are added.
    constexpr int32_t kCount = static_cast<int32_t>(sizeof(kCodes) / sizeof(kCodes[0]));
    if (taunt < 0 || taunt >= kCount) {
        FATAL_ERROR("Someone added a new Taunt ...without adding the sound code!");
        return "no";
    }
    return kCodes[taunt];
}
