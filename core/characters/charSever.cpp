// Severed parts: the part tree, severing into body parts, bursting a character apart, blood from
// the stumps and bone positions in the world.
#include "core/characters/character.h"

#include "core/actors/event.h"
#include "core/actors/script.h"
#include "core/effects/gore.h"
#include "core/game/sound.h"
#include "support/angles.h"
#include "support/random.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDefaultBurstSpread = 20.0f;
constexpr int32_t kBurstSprayCount = 100;
constexpr int32_t kStumpSprayCount = 5;

bool isPartIndex(const int32_t part) {
    return part >= 0 && part < kMaxCharacterParts;
}

}  // namespace

void CCharacter::setPartParent(const int32_t part, const int32_t parent) {
    if (!isPartIndex(part)) {
        return;
    }
    partParent[part] = parent;
}

bool CCharacter::severPart(CBodyPart* const bodyPart, const int32_t part, const int32_t flag, const int32_t recurse) {
    // A part once gone answers false, so a part tree with a cycle still ends.
    if (!hasModel() || part < 0 || !motion.getPartStatus(part)) {
        return false;
    }
    motion.detachPart(bodyPart, part);
    if (recurse != 0) {
        const int32_t count = std::min(partCount(), kMaxCharacterParts);
        for (int32_t child = 0; child < count; ++child) {
            if (partParent[child] == part) {
                severPart(bodyPart, child, flag, recurse);
            }
        }
    }
    if (part == headPart && voiceFollowsHead != 0 && gSound.isPlaying(voiceHandle)) {
        // The line goes on from the flying head; the character itself speaks no more.
        CBodyPart::attachSound(bodyPart, voiceHandle);
        voiceHandle = 0;
        speechTimer = -1.0f;
        speechPollTimer = -1.0f;
        lipSyncTrack = nullptr;
        lipSyncTime = -1.0f;
        activeRadius = kSpeechStoppedRange;
        if (gScript != nullptr) {
            gScript->clearSpeaker(this);
        }
    }
    if (gEventList != nullptr) {
        gEventList->runCommands("StartShowoff");
    }
    return true;
}

bool CCharacter::severPartTree(CBodyPart* const bodyPart, const int32_t part) {
    return severPart(bodyPart, part, 0, 1);
}

bool CCharacter::severPartFlying(const int32_t part, const CVector* const velocity, const int32_t flag,
                                 const int32_t recurse) {
    if (!hasModel() || part < 0 || !motion.getPartStatus(part)) {
        return false;
    }
    CBodyPart* const bodyPart = spawnBodyPart(position, angles, velocity, this, bloodType);
    if (!severPart(bodyPart, part, flag, recurse)) {
        return false;
    }
    if (bodyPart != nullptr) {
        CBodyPart::launch(bodyPart);
    }
    return true;
}

void CCharacter::burstIntoParts(const CVector* const direction, float spread, const int32_t flag) {
    if (hasModel() && partCount() > 1) {
        if (spread < 0.0f) {
            spread = kDefaultBurstSpread;
        }
        // Offsets beyond half a turn reach no further directions; an infinite draw would be NaN.
        if (spread > kPi) {
            spread = kPi;
        }
        const int32_t count = std::min(partCount(), kMaxCharacterParts);
        for (int32_t part = 0; part < count; ++part) {
            CVector velocity;
            const bool moving = direction != nullptr && spread > 0.0f;
            if (moving) {
                randomDirectionInCone(velocity, *direction, spread);
            }
            severPartFlying(part, moving ? &velocity : nullptr, flag, 1);
        }
    }
    playSoundFollow("bodyhit-mangler?.wav");
    CVector centre;
    localToWorld(centre, (box.min + box.max) * 0.5f);
    const CVector along = direction != nullptr ? *direction : CVector{0.0f, 0.0f, 0.0f};
    gGore->sprayBlood(centre, along, kBurstSprayCount, bloodType);
}

namespace {

// The stump blood's conditions: a part of the model that is gone, hanging from a part still there.
bool isOpenStump(CCharacter& character, const int32_t part) {
    if (!isPartIndex(part) || !character.hasModel()) {
        return false;
    }
    const int32_t parent = character.partParent[part];
    if (parent == -1 || part >= character.partCount()) {
        return false;
    }
    return !character.motion.getPartStatus(part) && character.motion.getPartStatus(parent);
}

}  // namespace

void CCharacter::bleedFromStump(const int32_t part, const int32_t bone, const float chance) {
    if (!isOpenStump(*this, part) || !randomChance(chance)) {
        return;
    }
    const CVector at = getBoneWorldPos(bone);
    const CVector local = {randomFloat(-1.0f, 1.0f), randomFloat(-1.0f, 1.0f), randomFloat(-1.0f, 1.0f)};
    CVector velocity;
    rotation.transform(velocity, local);
    gGore->spawnBloodParticle(at, &velocity, bloodType);
}

void CCharacter::sprayFromStump(const int32_t part, const int32_t bone, const float chance) {
    if (!isOpenStump(*this, part) || !randomChance(chance)) {
        return;
    }
    const CVector at = getBoneWorldPos(bone);
    const CVector along = {randomFloat(-1.0f, 1.0f), randomFloat(-1.0f, 15.0f), randomFloat(-1.0f, 1.0f)};
    gGore->sprayBlood(at, along, kStumpSprayCount, bloodType);
    gGore->spawnBloodMist(at, bloodType);
}

CVector CCharacter::getBoneWorldPos(const int32_t bone) {
    CVector out = {0.0f, 0.0f, 0.0f};
    // Bone 0 is the root and has a place like any other.
    if (!hasModel() || bone < 0 || bone >= motion.boneCount) {
        return out;
    }
    CVector modelPoint;
    motion.getBoneAbsolutePosition(modelPoint, bone);
    localToWorld(out, modelPoint);
    return out;
}
