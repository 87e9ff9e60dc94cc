// The heroine's motion events: what her motions ask for at their marked frames.
#include "core/actors/actorType.h"
#include "core/actors/attackTypes.h"
#include "core/actors/damage.h"
#include "core/anim/motion.h"
#include "core/characters/harpoonRequest.h"
#include "core/characters/heroine/mainNames.h"
#include "core/characters/heroine/mainchar.h"
#include "core/effects/gore.h"
#include "core/game/sound.h"
#include "core/props/chain.h"
#include "core/world/groundType.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "support/angles.h"
#include "support/random.h"
#include "wincore/rumble.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Turns numbered events in the heroine's motions into game effects: blade sweeps, leaps, harpoon
// steps, grenade throws, blood, sounds and rumble. advanceMotion plays the motion for the frame,
// and the player calls back for each event, which goes to handleMotionEvent and then to the
// footstep handler. The handlers work on state kept in the hero, such as the harpoon target, the
// swing serials and the sound handles, so an event often finishes what an earlier one began.
constexpr float kBloodyFeetSeconds = 5.0f;

constexpr int32_t kAttackKindSpiralKick = 3;
constexpr int32_t kRumbleHarpoonReel = 11;
constexpr int32_t kRumbleSpiralKick = 19;

// The voice name of a hero type; null when no line is spoken for it.
const char* heroVoiceName(const int32_t heroType) {
    switch (heroType) {
    case kHeroHeroine:
    case kHeroHeroineAlt:
        return "Kessa";
    case kHeroMentor:
        return "Mentor";
    case kHeroButcheress:
        return "Butcheress";
    default:
        return nullptr;
    }
}

// The limb impact sound of a hit material; null for a material without one.
const char* limbImpactSound(const int32_t material) {
    switch (material) {
    case 2:
    case 5:
    case 7:
    case 8:
    case 15:
        return "blade-hit?.wav";
    case 10:
        return "hit-cloth??.wav";
    case 16:
        return "bodyhit-boot?.wav";
    default:
        return nullptr;
    }
}

// A bone's world point, or false when the bone is missing.
bool boneWorldPoint(CMainCharacter& hero, const int32_t bone, CVector& out) {
    // The index is checked before the motion is asked, since optional bones are stored as negative
    // numbers.
    if (bone < 0 || !hero.hasModel()) {
        return false;
    }
    CVector local;
    hero.motion.getBoneAbsolutePosition(local, bone);
    hero.localToWorld(out, local);
    return true;
}

CVector forwardAxis(const CMainCharacter& hero) {
    CVector forward;
    return hero.rotation.transform(forward, CVector{0.0f, 0.0f, 1.0f});
}

// count droplets of the blood type at the point, each thrown a little up and sideways.
void sprayBlood(const CVector& point, const int32_t count, const int32_t bloodType) {
    for (int32_t i = 0; i < count; ++i) {
        const CVector speed = {randomFloat(-3.0f, 3.0f), randomFloat(0.0f, 5.0f), randomFloat(-3.0f, 3.0f)};
        gGore->spawnBloodParticle(point, &speed, bloodType);
    }
}

}  // namespace

// Speaks a line in the hero's own voice. Nothing is said while another line is running or when the
// hero type has no voice.
void CMainCharacter::speakLine(const char* const format, const float value) {
    const char* const name = heroVoiceName(heroType);
    if (name == nullptr || isSpeaking()) {
        return;
    }
    char pattern[CSound::kPatternSize];
    char line[CSound::kPatternSize];
    std::snprintf(pattern, sizeof pattern, "%s-%s", name, format);
    std::snprintf(line, sizeof line, pattern, static_cast<double>(value));
    const float length = gSound.getSoundLength(line);
    speak(line, length > 0.0f ? length : 0.0f, nullptr, playerIndex >= 0);
}

void CMainCharacter::spawnFeedBlood(const int32_t minimum, const int32_t maximum) {
    CCharacter* const victim = castActor<CCharacter>(feedVictim);
    // The jaw is optional.
    if (victim == nullptr || bodyBones[kBodyJaw] < 0 || !hasModel()) {
        return;
    }
    const SXform* const m = motion.getBoneMatrix(bodyBones[kBodyJaw]);
    if (m == nullptr) {
        return;
    }
    // A point 0.4 along the jaw bone's own y axis from its origin: column 1 of the matrix is that
    // axis and column 3 the origin, both in model space.
    const CVector local = {m->m[0][1] * 0.4f + m->m[0][3], m->m[1][1] * 0.4f + m->m[1][3],
                           m->m[2][1] * 0.4f + m->m[2][3]};
    CVector jaw;
    localToWorld(jaw, local);
    // Both ends count, hence the 1. A call with 6 and 12 gives a spread of 7, so the remainder is
    // at most 6 and the count at most 12. A maximum below the minimum leaves a spread of 1, which
    // yields exactly the minimum.
    const int32_t spread = std::max(maximum - minimum, 0) + 1;
    sprayBlood(jaw, minimum + randomNumber() % spread, victim->bloodType);
}

void CMainCharacter::advanceMotion(const float t) {
    // Negative, NaN and infinite frame times advance nothing.
    const float step = std::isfinite(t) && t > 0.0f ? t : 0.0f;
    // The timer runs down before the pool test, so standing in blood leaves the full time for this
    // frame's footprints.
    bloodyFeetTimer = std::fmax(bloodyFeetTimer - step, 0.0f);
    if (gGore->isNearBloodPool(position)) {
        bloodyFeetTimer = kBloodyFeetSeconds;
    }
    if (!hasModel() || motion.getMotionList() == nullptr) {
        return;
    }
    // Events are handled while the motion is still being played, so a handler sees the hero in
    // mid-step. A zero step still reaches this call.
    motion.playFor(step, [this](const int32_t event) {
        handleMotionEvent(event);
        handleFootstepEvent(event);
    });
}

void CMainCharacter::handleMotionEvent(const int32_t event) {
    switch (event) {
    case 1:
    case 7: {
        // Prints are left only while the feet are still bloody.
        if (bloodyFeetTimer <= 0.0f) {
            break;
        }
        const bool leftSide = event == 1;
        CVector foot;
        CVector toe;
        if (!boneWorldPoint(*this, bodyBones[leftSide ? kBodyLeftFoot : kBodyRightFoot], foot) ||
            !boneWorldPoint(*this, bodyBones[leftSide ? kBodyLeftToe : kBodyRightToe], toe)) {
            break;
        }
        CVector d = toe - foot;
        const float length = d.length();
        // Foot and toe at the same point would divide by zero; the direction is then left at zero.
        d = length > 0.0f ? d * (1.0f / length) : CVector{0.0f, 0.0f, 0.0f};
        CVector angles;
        directionToAngles(angles, d);
        // The print is centred a quarter of a unit behind the toe, toward the foot.
        gGore->addBloodyFootprint(toe - d * 0.25f, angles);
        break;
    }
    case 1001:
        // A new serial opens a new swing. Event 5010 enters below this line and sweeps again under
        // the serial already held, which matters because a hero's takeDamage refuses a serial it
        // remembers.
        swingSerials[0] = static_cast<int32_t>(newDamageSerial());
        [[fallthrough]];
    case 5010:
        bladeWorldSweep(bodyBones[kBodyFirstBlade], bodyBones[kBodyFirstBlade + 1], 1);
        break;
    case 1002:
        swingSerials[1] = static_cast<int32_t>(newDamageSerial());
        [[fallthrough]];
    case 5011:
        bladeWorldSweep(bodyBones[kBodyFirstBlade + 2], bodyBones[kBodyFirstBlade + 3], 0);
        break;
    case 1003:
    case 1004:
        // For the player's hero outside blood rage, these two serials are not renewed here and
        // keep their values.
        if (playerIndex < 0 || isBloodRageOn()) {
            swingSerials[event == 1003 ? 2 : 3] = static_cast<int32_t>(newDamageSerial());
        }
        break;
    case 2001:
    case 2011:
        detachFromCarrier();
        // The whole velocity is replaced, so earlier sideways speed is lost. Event 2001 leaps at
        // 42 and also clears the rail state; 2011 rises at 25 and leaves that state alone.
        velocity = {0.0f, event == 2001 ? 42.0f : 25.0f, 0.0f};
        if (event == 2001) {
            railState = 0;
        }
        speakLine("grunt_??.wav @ %f", 1.0f);
        break;
    case 2013: {
        railState = 0;
        // Sideways in her own frame, turned into the world.
        CVector side;
        rotation.transform(side, CVector{currentMotionState() == kStateDropRight ? 11.0f : -11.0f, 0.0f, 0.0f});
        // Only x and z are taken from the turned vector; the upward speed is fixed at 17 whatever
        // her tilt.
        velocity = {side.x, 17.0f, side.z};
        speakLine("grunt_??.wav @ %f", 1.0f);
        break;
    }
    case 2012:
        spiralKickImpact();
        break;
    case 3000:
        spawnFeedBlood(6, 12);
        break;
    case 3001:
        bootSoundHandle = playSoundFollow("bodyhit-boot?.wav @ 2.5");
        if (harpoonTarget != nullptr) {
            CCharacter* const target = castActor<CCharacter>(harpoonTarget);
            CVector toe;
            // Breakables and latch points bleed nothing.
            if (target != nullptr && boneWorldPoint(*this, bodyBones[kBodySecondRightToe], toe)) {
                sprayBlood(toe, randomInt(5, 18), target->bloodType);
            }
            SFeedInfo request;
            request.requester = this;
            request.kind = kHarpoonStruck;
            // The target is told before the pointer is dropped, as the request goes through it.
            // harpoonState is not changed here, unlike in event 4005.
            harpoonTarget->harpoonMe(request);
            harpoonTarget = nullptr;
            harpoonMode = 0;
        }
        break;
    case 4000:
    case 4004:
        // The old sound is stopped first because its handle is overwritten below.
        gSound.stop(chainSoundHandle);
        throwHarpoon(event == 4004);
        if (harpoonChain != nullptr) {
            harpoonChain->setup();
        }
        chainSoundHandle = playSound("chain-out.wav");
        // 4004 is the variant that throws with true and goes to state 6; the plain throw of 4000
        // goes to state 1.
        harpoonState = event == 4004 ? 6 : 1;
        break;
    case 4001:
        gSound.stop(chainSoundHandle);
        harpoonState = 3;
        chainSoundHandle = playSound("chain-in.wav");
        if (harpoonMode == 1) {
            startRumble(kRumbleHarpoonReel, 0, 1.0f, 0.0f);
        }
        break;
    case 4003:
        harpoonMode = 0;
        break;
    case 4005:
        // Without a target nothing is released and the harpoon state stays as it is, but the boot
        // sound still plays.
        if (harpoonTarget != nullptr) {
            SFeedInfo request;
            request.requester = this;
            request.kind = kHarpoonReleased;
            harpoonTarget->harpoonMe(request);
            harpoonTarget = nullptr;
            harpoonMode = 0;
            harpoonState = 0;
        }
        bootSoundHandle = playSoundFollow("bodyhit-boot?.wav @ 2.5");
        break;
    case 4101:
        throwGrenade(leftWeaponHand);
        break;
    case 4102:
        throwGrenade(rightWeaponHand);
        break;
    case 4200: {
        const int32_t state = currentMotionState();
        // The cooking sound starts only if she is in a wind-up state when the event arrives.
        if (state == kStateWindUpLeft || state == kStateWindUpRight) {
            grenadeCookSoundHandle = playSoundFollow("grenade-cook.wav");
        }
        break;
    }
    case 5012:
        playSound("kessa-scissor.wav");
        break;
    case 5100:
        speakLine("grunt_??.wav @ %f", 4.0f);
        break;
    case 5101:
        playSound("bodyhit-bullet?.wav @ 4.0");
        break;
    case 5102: {
        CVector offset;
        CVector head;
        gSound.playAt(this, "bodyhit-fangs?.wav", localToWorld(head, *getHeadOffset(&offset)));
        break;
    }
    case 5103:
        playSound("kick1.wav");
        break;
    case 5104:
    case 5105: {
        char sound[CSound::kPatternSize];
        std::snprintf(sound, sizeof sound, "jump-%s.wav", groundTypeSoundCode(groundType));
        jumpSoundHandle = playSound(sound);
        break;
    }
    case 6000:
        controls.viewModeRequest = kViewModeDoridOred;
        attackChoice = 1;
        controls.buttons[kButtonHarpoonBite].state = 0;
        break;
    default:
        break;
    }
}

// Delivers the spiral kick's blow to the victim chosen earlier; without one, nothing happens. The
// damage record is completed before takeDamage is called, and the line and rumble follow.
void CMainCharacter::spiralKickImpact() {
    if (spiralKickVictim == nullptr) {
        return;
    }
    SDamageInfo damage;
    damage.damageType = kDamageCrush;
    damage.amount = attackDamage(kAttackKindSpiralKick);
    damage.hitStyle = -1;
    damage.source = this;
    const bool rage = isBloodRageOn();
    // Blood rage doubles the blood and raises severChance from 0 to 1.
    damage.bloodFactor = rage ? 2.0f : 1.0f;
    damage.severChance = rage ? 1.0f : 0.0f;

    const CVector forward = forwardAxis(*this);
    const float force = randomFloat(10.0f, 15.0f);
    // The direction is not a unit vector: it carries the same random force, 10 to 15, as its
    // length.
    damage.direction = forward * force;
    damage.force = force;

    CVector hit;
    if (!boneWorldPoint(*this, bodyBones[kBodySecondRightToe], hit)) {
        // Without a toe bone, the victim's centre serves as the point of impact.
        CVector centre;
        spiralKickVictim->getCenter(centre);
        hit = centre;
    }
    // The hit point is stored in the victim's own frame: first relative to its position, then with
    // its rotation undone.
    spiralKickVictim->rotation.transformTransposed(damage.hitPoint, hit - spiralKickVictim->position);

    CCollisionInfo query;
    query.purpose = kPurposeDamage;
    // The probe starts at her own toe, so she must be left out or it could find her. It reaches 3
    // units ahead to learn which model part was struck; with no hit, hitPart keeps its default.
    query.ignoreActor(this);
    query.setSegment(hit, hit + forward * 3.0f);
    if (gSet != nullptr && gSet->collide(query)) {
        damage.hitPart = query.hitModelPart;
    }

    const char* const sound = limbImpactSound(spiralKickMaterial);
    // An impact sound that is still playing is left to finish, and its handle is kept.
    if (sound != nullptr && !gSound.isPlaying(limbHitSoundHandle)) {
        char text[CSound::kPatternSize];
        std::snprintf(text, sizeof text, "%s @ 3.5", sound);
        limbHitSoundHandle = playSound(text);
    }

    spiralKickVictim->takeDamage(damage);
    speakLine("grunt_??.wav @ %f", 4.0f);
    if (playerIndex >= 0) {
        startRumble(kRumbleSpiralKick, 0, 1.0f, 0.0f);
    }
}
