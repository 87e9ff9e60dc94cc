// Debris sprites: smoke, dust, sparks, flames and splashes, their motion and drawing.
#include "core/effects/debris.h"

#include "core/effects/fire.h"
#include "core/game/game.h"
#include "core/world/groundType.h"
#include "core/world/water.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "engine/vertexFormats.h"
#include "support/angles.h"
#include "support/random.h"
#include "support/vectorChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Creates, animates, moves and draws short-lived sprites whose behaviour is chosen by debrisType.
// CFire::createDebris checks a request, takes a pool entry, sets its animation, size and fade for
// the type and spawns it. Each CDebris::update() then advances the frame, ages the fade, sheds a
// trail and sets the type's acceleration before CBraskParticle::update() runs; contacts come in
// through onHit(). Trails and contact puffs go back through createDebris, which may reuse the very
// entry that asks, so callers copy what they still need. render() turns frame and fade into size,
// alpha and colour and draws through spriteDrawer.
CDebris::SpriteDrawer CDebris::spriteDrawer = &CFire::drawSprite;

namespace {

constexpr int32_t kDebrisTypeCount = 28;
// Animations run over frames 0 to 15; reaching 16 means the run is over or wraps.
constexpr float kFrames = 16.0f;
// Animation rates beyond this end any animation within a frame anyway; the cap keeps them finite.
constexpr float kMaxFrameRate = 1.0e6f;
constexpr float kSparkSize = 0.0625f;
constexpr float kDropletSize = 0.05f;
constexpr float kTurnOnContact = 0.34906584f;
constexpr float kPuffCone = 1.0471976f;
constexpr float kPuffSpeed = 20.0f;
constexpr float kContactShrink = 0.85f;

bool isRefused(const int32_t type) {
    // Types 1, 2, 4, 5 and 6 lie inside the range but make no sprite, so a request for one ends
    // before a pool entry is taken.
    return type < 0 || type >= kDebrisTypeCount || type == 1 || type == 2 || type == 4 || type == 5 || type == 6;
}

uint32_t argb(const int32_t a, const int32_t r, const int32_t g, const int32_t b) {
    // The masks keep a channel from spilling into its neighbour, but they wrap: 256 becomes 0.
    // Callers whose value can pass 255 cap it first with atMost255().
    return (static_cast<uint32_t>(a) & 0xFFu) << 24 | (static_cast<uint32_t>(r) & 0xFFu) << 16 |
           (static_cast<uint32_t>(g) & 0xFFu) << 8 | (static_cast<uint32_t>(b) & 0xFFu);
}

uint32_t withAlpha(const int32_t a, const uint32_t colour) {
    return (static_cast<uint32_t>(a) & 0xFFu) << 24 | (colour & 0xFFFFFFu);
}

// int(value), at most 255.
int32_t atMost255(const float value) {
    return static_cast<int32_t>(std::min(value, 255.0f));
}

// Rate bounds of the types timed by their launch speed; a still launch runs as at speed 1.
void rateFromSpeed(const float speed, float& lo, float& hi) {
    // Keeps the division away from zero. A launch at speed 10 gives 2.7 to 3 frames a second, so
    // its 16 frames last 5.3 to 5.9 s.
    const float base = speed > 0.0f ? speed : 1.0f;
    lo = 27.0f / base;
    hi = 30.0f / base;
}

void startForward(CDebris& d) {
    d.frame = 0.0f;
    d.direction = 1;
    // Without the loop flag the entry ends when its animation does, whatever life is left.
    d.loopFlag = 0;
}

// Flames run backward from frame 16 when reversed.
void startFlame(CDebris& d, const int32_t reverseFlag) {
    d.frame = reverseFlag != 0 ? kFrames : 0.0f;
    d.direction = reverseFlag != 0 ? 0 : 1;
    d.loopFlag = 0;
}

void randomSpin(CDebris& d) {
    // Only ever writes -1, so it relies on createDebris having set spinSign to 1 on the reused
    // entry.
    if (randomChance(0.5f)) {
        d.spinSign = -1;
    }
}

}  // namespace

// ---- creation ----

void CFire::createDebris(const CVector* const position, const CVector* const velocity, const int32_t type, float size,
                         const int32_t trailFlag, float life, const uint32_t colour, float, const int32_t reverseFlag) {
    // Refuses before takeDebris(), so a bad request costs no live entry. NaN needs its own test
    // because std::clamp would pass it through, while an infinite size is simply clamped.
    if (isRefused(type) || position == nullptr || !isFinite(*position) ||
        (velocity != nullptr && !isFinite(*velocity)) || std::isnan(size)) {
        return;
    }
    // Types 3 and 17 take their own life below.
    if (type != 3 && type != 17 && !(life > 0.0f)) {
        // The negated test also catches a NaN life, which compares false with everything, and it
        // keeps zero out of the divisions by life below.
        return;
    }
    life = std::min(life, kDebrisMaxLife);
    size = std::clamp(size, 0.0f, kDebrisMaxSize);
    if (type == 13) {
        size = kSparkSize;
    }

    CDebris& d = *takeDebris();
    d.debrisType = type;
    d.collisionMode = 0;
    // These are the defaults for a looping sprite with a random direction, roll and start frame;
    // the cases below override what their type needs. All are written each time because a pool
    // entry may hold values from an earlier use.
    d.direction = randomInt(0, 1);
    d.loopFlag = 1;
    d.roll = randomFloat(-kPi, kPi);
    d.frame = randomFloat(0.0f, 15.0f);
    d.spinSign = 1;
    d.colour = colour;
    float lo = 5.0f;
    float hi = 40.0f;

    CVector launch = velocity != nullptr ? *velocity : CVector{0.0f, 0.0f, 0.0f};
    // Stays null when the caller gave no velocity, except for types 9, 26 and 27, which pass a
    // zero vector. Since it points at the local copy, changes a case makes to launch reach
    // spawn().
    const CVector* launchPointer = velocity != nullptr ? &launch : nullptr;
    bool fadeGiven = false;

    switch (type) {
    case 0:
    case 22:
        d.collisionMode = 2;
        startForward(d);
        lo = 10.0f;
        hi = 15.0f;
        break;
    case 3:
        d.collisionMode = 2;
        lo = 5.0f;
        hi = 20.0f;
        launch = launch * 0.25f;
        life = 15.0f;
        break;
    case 7:
        d.collisionMode = 0;
        size *= 2.5f;
        break;
    case 8:
        d.collisionMode = 2;
        startForward(d);
        // The rate grows with life here, where the flames divide by it: a life of 3 gives 24 to 30
        // frames a second, so the run ends after 0.53 to 0.67 s.
        lo = 8.0f * life;
        hi = 10.0f * life;
        size *= 0.5f;
        break;
    case 9:
    case 26:
    case 27:
        d.collisionMode = 2;
        startForward(d);
        // Must come before launch is zeroed: for these types the caller's speed only sets the
        // animation rate, and the sprite itself starts still.
        rateFromSpeed(launch.length(), lo, hi);
        launch.zero();
        launchPointer = &launch;
        if (type != 9) {
            d.roll = 0.0f;
        }
        break;
    case 10:
        d.collisionMode = 2;
        startFlame(d, reverseFlag);
        // A life of 3 gives 7.5 to 8 frames a second, so the 16 frames take about 2 to 2.1 s and
        // the animation ends before the life does.
        lo = 22.5f / life;
        hi = 24.0f / life;
        break;
    case 11:
        d.collisionMode = 2;
        d.direction = 1;
        d.loopFlag = 0;
        lo = 10.0f;
        hi = 20.0f;
        break;
    case 12:
    case 16:
        d.collisionMode = 2;
        // Plays forward once from the random start frame, so run times differ widely: from frame 0
        // at 3 frames a second it lasts 5.3 s, from frame 15 at 5 only 0.2 s.
        d.direction = 1;
        d.loopFlag = 0;
        lo = 3.0f;
        hi = 5.0f;
        break;
    case 13:
        d.collisionMode = 1;
        d.frame = 0.0f;
        break;
    case 14:
        d.collisionMode = 2;
        startForward(d);
        lo = 8.0f;
        hi = 10.0f;
        break;
    case 15:
    case 19:
        d.collisionMode = 2;
        startForward(d);
        lo = 5.0f;
        hi = 10.0f;
        break;
    case 17:
        d.collisionMode = 1;
        d.frame = 0.0f;
        // The caller's size and life are both replaced for this type.
        size = kDropletSize;
        life = randomFloat(1.75f, 2.5f);
        break;
    case 18:
        d.collisionMode = 2;
        d.frame = 4.0f;
        // The flag works the other way round from startFlame(): set, it plays forward from frame
        // 4. Unset, the animation runs back from 4 to 0, which takes 0.4 to 0.8 s at 5 to 10
        // frames a second.
        d.direction = reverseFlag != 0 ? 1 : 0;
        d.loopFlag = 0;
        lo = trailFlag != 0 ? 1.0f : 5.0f;
        hi = trailFlag != 0 ? 5.0f : 10.0f;
        break;
    case 20:
        d.collisionMode = 2;
        startForward(d);
        lo = 8.0f * life;
        hi = 10.0f * life;
        size *= 0.5f;
        d.fade = 0.5f;
        fadeGiven = true;
        break;
    case 21:
        d.collisionMode = 2;
        startFlame(d, reverseFlag);
        // The 16 frames take between one and 1.03 times life, so this flame fills its whole life.
        lo = 15.5f / life;
        hi = 16.0f / life;
        randomSpin(d);
        break;
    case 23:
        d.collisionMode = 2;
        startForward(d);
        lo = 10.0f;
        hi = 15.0f;
        randomSpin(d);
        break;
    case 24:
        d.collisionMode = 2;
        startForward(d);
        lo = 64.0f / life;
        hi = lo;
        d.roll = 0.0f;
        // Kept exact, without the random spread below. At 64 / life the 16 frames pass in a
        // quarter of life: a life of 2 gives 32 a second, so 0.5 s.
        d.fade = life;
        fadeGiven = true;
        randomSpin(d);
        break;
    case 25:
        d.collisionMode = 1;
        startFlame(d, reverseFlag);
        break;
    default:
        break;
    }

    // The spread comes after the clamp and the type's own factor, so the result can exceed
    // kDebrisMaxSize.
    d.size = randomFloat(0.75f * size, 1.25f * size);
    if (!fadeGiven) {
        d.fade = randomFloat(0.75f * life, 1.25f * life);
    }
    // Folds types 21 and 23 into kind 9 and type 22 into kind 8; render() itself still switches on
    // debrisType.
    d.renderKind = type == 21 || type == 23 ? 9 : type == 22 ? 8 : type;
    // A tiny life can make lo and hi infinite, so both are capped before the random pick.
    d.frameRate = randomFloat(std::min(lo, kMaxFrameRate), std::min(hi, kMaxFrameRate));
    d.trailFlag = trailFlag;
    d.trailTimer = 0.0f;
    d.spawn(*position, launchPointer, life);
}

void CFire::createSplash(const CVector& position, float strength) {
    if (!isFinite(position) || std::isnan(strength)) {
        return;
    }
    // A negative strength survives this clamp: it gives a sprite of size zero and no droplets, but
    // still reaches the water as a negative disturbance.
    strength = std::clamp(strength, -kDebrisMaxSize, kDebrisMaxSize);
    const CVector still{0.0f, 0.0f, 0.0f};
    createDebris(&position, &still, 25, strength, 0, 2.0f, kWhite, 1.0f, 0);
    if (gWater != nullptr) {
        gWater->disturb(position, strength * 0.5f);
    }
    // 10 x int(strength), at most 20.
    const int32_t count = strength >= 2.0f ? 20 : strength >= 1.0f ? 10 : 0;
    CVector direction{0.0f, strength * 10.0f, 0.0f};
    for (int32_t i = 0; i < count; ++i) {
        CVector turned;
        randomDirectionInCone(turned, direction, 1.0f);
        // Each droplet is turned from the one before and not from straight up, so later ones can
        // stray further from the vertical than a single cone allows.
        direction = turned;
        // Type 17 sets its own size and life, so the 1.0 and 3.0 passed here have no effect.
        createDebris(&position, &direction, 17, 1.0f, 0, 3.0f, 0xFF646464u, 1.0f, 0);
    }
}

int32_t debrisTypeForGroundType(const int32_t groundType) {
    switch (groundType) {
    case GROUND_CONCRETE:
    case GROUND_MARBLE:
    case GROUND_GRAVEL:
    case GROUND_BRICK:
        return 2;
    case GROUND_DIRT:
    case GROUND_GRASS:
    case GROUND_WOOD:
    case GROUND_MUD:
    case GROUND_LEAVES:
        return 1;
    case GROUND_METAL:
        return 4;
    case GROUND_WATER:
        return 17;
    case GROUND_BLOOD:
    case GROUND_FLESH:
        return 7;
    case GROUND_GLASS:
        return 5;
    default:
        return kNoDebris;
    }
}

// ---- the frame ----

void CDebris::update() {
    const float dt = particleFrameStep();
    advanceFrame(dt);

    // Slow debris fades up to four times faster than it ages.
    const float k = std::max(4.0f / (velocity.length() + 1.0f), 1.0f);
    // Speed 0 gives a factor of 4, speed 1 gives 2, and from speed 3 on it is 1: a fade of 3 lasts
    // 0.75 s on a still sprite and 3 s on a fast one.
    fade -= dt * k;
    if (fade < 0.0f) {
        life = 0.0f;
    }

    // Runs before the motion, so the trail starts from the position and velocity of the step just
    // finished.
    leaveTrail(dt);
    if (applyMotion(dt)) {
        CBraskParticle::update();
    }
    // Size grows by its own cube or square terms in places and may overflow, and render() casts
    // frame and fade to int, which is undefined for NaN or infinity. Such an entry is ended here.
    if (!std::isfinite(frame) || !std::isfinite(size) || !std::isfinite(fade) || !std::isfinite(roll)) {
        life = 0.0f;
    }
}

void CDebris::advanceFrame(const float dt) {
    if (direction != 0) {
        frame += dt * frameRate;
        if (frame >= kFrames) {
            if (loopFlag != 0) {
                // Keeps the part beyond the end, so 16.5 goes on at 0.5 and the animation does not
                // stutter.
                frame = std::fmod(frame, kFrames);
            } else {
                fade = 0.0f;
                life = 0.0f;
            }
        }
    } else {
        frame -= dt * frameRate;
        if (frame < 0.0f) {
            if (loopFlag != 0) {
                // fmod keeps the sign: -0.5 becomes 15.5. A result of -0, or a negative too small
                // to register, adds up to exactly 16, which the test below brings back to 0.
                frame = std::fmod(frame, kFrames) + kFrames;
                if (frame >= kFrames) {
                    frame -= kFrames;
                }
            } else {
                life = 0.0f;
            }
        }
    }
}

void CDebris::leaveTrail(const float dt) {
    trailTimer -= dt;
    if (trailTimer >= 0.0f) {
        return;
    }
    // The timer restarts even for entries without a trail. It begins at zero, so a flagged entry
    // sheds its first piece on its first step of more than zero seconds.
    trailTimer = randomFloat(0.1f, 0.15f);
    if (trailFlag == 0) {
        return;
    }
    // A full pool may hand this very entry to a piece of the trail: work from copies.
    const CVector at = position;
    const CVector moving = velocity;
    const float ownSize = size;
    const uint32_t ownColour = colour;
    const float speed = moving.length();
    const CVector still{0.0f, 0.0f, 0.0f};

    switch (debrisType) {
    case 0:
    case 8:
    case 9:
    case 10:
    case 26:
    case 27: {
        // Types 10, 26 and 27 use fixed puff sizes; the others leave puffs of half their own size.
        const float puffSize = debrisType == 10 ? 5.0f : debrisType >= 26 ? 3.5f : ownSize * 0.5f;
        gFire->createDebris(&at, &still, 0, puffSize, 0, 3.0f, ownColour, 0.5f, 0);
        break;
    }
    case 14:
    case 18: {
        const int32_t cap = debrisType == 14 ? 5 : 18;
        // One piece for every 2 units of speed up to the cap: at speed 8 there are 4, and from
        // speed 36 type 18 reaches its 18.
        const int32_t n = static_cast<int32_t>(std::min(speed * 0.5f, static_cast<float>(cap)));
        for (int32_t i = 0; i < n; ++i) {
            const float f = static_cast<float>(i) / static_cast<float>(n + 1);
            // Spreads the pieces back over the distance covered in one step. With n = 4, f runs 0,
            // 0.2, 0.4, 0.6; dividing by n + 1 keeps it below 1. The further back a piece lies,
            // the more of the velocity it keeps.
            const CVector piece = at - moving * (dt * f);
            const CVector pieceVelocity = moving * f;
            const float pieceLife = randomFloat(0.1f, 0.3f);
            if (debrisType == 14) {
                gFire->createDebris(&piece, &pieceVelocity, 14, ownSize, 0, pieceLife, kWhite, 1.0f, 0);
            } else {
                gFire->createDebris(&piece, &pieceVelocity, 18, ownSize * f, 0, pieceLife, 0x32373737u, 1.0f, 0);
            }
        }
        break;
    }
    // For types 13 and 17 onHit() reads trailFlag as a contact still to come, so no trail is drawn
    // from it here.
    case 13:
    case 17:
    case 25:
        break;
    default:
        // The new piece has its own trail flag set and sheds type 0 puffs, which have none, so the
        // chain stops there.
        gFire->createDebris(&at, &moving, 8, ownSize * 5.0f, 1, 3.0f, kWhite, 1.0f, 0);
        break;
    }
}

bool CDebris::applyMotion(const float dt) {
    switch (debrisType) {
    case 0:
    case 22:
    case 23: {
        // leaveTrail() has already run in this update, so a flagged entry sheds at most its first
        // piece and then stops.
        trailFlag = 0;
        const float grown = frame / kFrames;
        // Growth follows the cube of the animation's progress: at frame 8 the size gains 12.5% a
        // second, near frame 16 almost 100%.
        size += grown * grown * grown * size * dt;
        if (debrisType != 22) {
            // Smoke rises faster the bigger it grows.
            position.y += randomFloat(0.9f, 1.1f) * dt * size;
        }
        position.x += randomFloat(-1.0f, 1.0f) * dt;
        position.z += randomFloat(-1.0f, 1.0f) * dt;
        position = position + velocity * dt;
        if (debrisType == 22) {
            acceleration.zero();
        } else {
            acceleration.set(0.0f, size + 2.0f, 0.0f);
        }
        break;
    }
    case 3:
        acceleration.y = -1.0f;
        break;
    case 9:
        acceleration.y = 2.5f;
        break;
    case 11:
        acceleration.y = -15.0f;
        break;
    case 16:
        acceleration.y = -2.0f;
        break;
    case 10:
    case 25:
        // Drag against the motion: a speed of 4 gives an acceleration of 11 the other way.
        acceleration = velocity * -2.75f;
        break;
    case 12: {
        acceleration.y = 0.2f;
        // Above a life of 3 growth slows towards zero; from 3 down it speeds up. Life 4 gives k =
        // 1 and 0.5 units a second, life 2 gives k = 3 and 4.5.
        const float k = std::max(life > 3.0f ? life - 3.0f : 5.0f - life, 0.0f);
        size += k * k * dt * 0.5f;
        break;
    }
    case 13:
        frame = 0.0f;
        break;
    case 14: {
        acceleration = velocity * -dt;
        acceleration.y += 40.0f * dt;
        // Growth waits until life is below 5 and then rises with the cube: 1 unit a second at life
        // 4, 27 at life 2.
        const float k = std::max(5.0f - life, 0.0f);
        size += k * k * k * dt;
        break;
    }
    case 15:
    case 19:
        // Standing still also makes the fade in update() run at four times the normal rate from
        // the next step on.
        velocity.zero();
        acceleration.zero();
        break;
    case 17: {
        // Droplets grow only in their last second, faster towards the end.
        const float k = life < 1.0f ? 1.0f - life : 0.0f;
        size += k * dt;
        break;
    }
    case 18: {
        acceleration.zero();
        const float g = frame * dt * 0.8f;
        size += dt * g * g * g;
        break;
    }
    case 20:
    case 21:
    case 24:
        acceleration.zero();
        break;
    case 27:
        // Neither moves nor ages: its animation or fade ends it.
        return false;
    default:
        break;
    }
    return true;
}

// ---- contacts ----

bool CDebris::onHit(const CVector& normal) {
    switch (debrisType) {
    case 7:
        return true;
    case 13:
        // A set trailFlag buys this type one contact: the first shrinks and turns it, the second
        // ends it.
        if (trailFlag == 0) {
            life = 0.0f;
            return true;
        }
        trailFlag = 0;
        size *= kContactShrink;
        if (fade <= 0.0f) {
            return true;
        }
        {
            // The result is written to velocity itself, so the old direction is passed as a copy.
            const CVector incoming = velocity;
            randomDirectionInCone(velocity, incoming, kTurnOnContact);
        }
        return false;
    case 17:
        // Droplets from createSplash() have no flag, so they stop at their first contact without a
        // puff.
        if (trailFlag == 0) {
            return true;
        }
        trailFlag = 0;
        size *= kContactShrink;
        if (fade <= 0.0f) {
            return true;
        }
        splashOnContact();
        return true;
    case 25:
        // Unlike type 17, the flag is cleared without being tested, so an unflagged entry splashes
        // too.
        trailFlag = 0;
        size *= kContactShrink;
        if (fade <= 0.0f) {
            return true;
        }
        splashOnContact();
        return true;
    default:
        return CBraskParticle::onHit(normal);
    }
}

void CDebris::splashOnContact() {
    const CVector incoming = velocity;
    randomDirectionInCone(velocity, incoming, kTurnOnContact);
    if (velocity.length() <= kPuffSpeed) {
        return;
    }
    // createDebris may hand out this same entry again, so the position is copied before its
    // address is passed.
    const CVector at = position;
    CVector rise;
    randomDirectionInCone(rise, CVector{0.0f, 2.0f, 0.0f}, kPuffCone);
    gFire->createDebris(&at, &rise, 12, size * 0.5f, 0, 1.0f, colour, 0.5f, 0);
}

// ---- drawing ----

void CDebris::sprite(const CVector& at, const int32_t spriteFrame, const float spriteSize, const float spriteRoll,
                     const int32_t grid, const uint32_t spriteColour, const int32_t blend) {
    // debrisType indexes the texture table unchecked here; render() tests its range before any
    // sprite is drawn.
    spriteDrawer(at, &CFire::debrisTextures[debrisType], spriteFrame, spriteSize, spriteRoll, grid, grid, spriteColour,
                 blend, 0, 0);
}

void CDebris::render() {
    if (debrisType < 0 || debrisType >= kDebrisTypeCount) {
        return;
    }
    // Dust of the aura view.
    if ((debrisType == 15 || debrisType == 19) && gGameView.mode != kViewModeAura) {
        return;
    }
    // Type 19 is tested without fog and so is not dropped for being lost in it.
    const int32_t visible = debrisType == 19 ? CMini3D::isSphereVisible(position, size)
                                             : CMini3D::isSphereVisibleFogged(position, size);
    if (visible == 0 || CMini3D::getViewDepth(position) < 1.0f) {
        return;
    }

    const float f = frame;
    const int32_t f0 = static_cast<int32_t>(f);
    const int32_t f1 = std::min(f0 + 1, 16);
    // The weight between two neighbouring frames: 5.25 gives f0 = 5, f1 = 6 and m = 0.25. The
    // clamp covers a backward run that has just ended slightly below 0.
    const float m = std::clamp(f - static_cast<float>(f0), 0.0f, 1.0f);
    int32_t a = fade >= 1.0f ? 255 : static_cast<int32_t>(fade * 255.0f);
    uint32_t rgb = colour & 0xFFFFFFu;
    float drawSize = size;
    int32_t blend = 0;
    // Both are static and shared by all entries, so they are set afresh before the cases change
    // them; otherwise one sprite's choice would carry over to the next.
    CFire::spriteRenderFlags = 64;
    CFire::spriteFogFade = 1;

    switch (debrisType) {
    case 0:
    case 22:
    case 23: {
        // Alpha and grey run against each other: black and opaque at frame 0, alpha 191 and grey
        // 64 at frame 4. The stored colour is not used.
        a = static_cast<int32_t>(255.0f * (1.0f - f / kFrames));
        const int32_t grey = 255 - a;
        const uint32_t smoke = argb(a, grey, grey, grey);
        if (debrisType == 22) {
            drawSize = f * size * 0.2f;
        } else if (debrisType == 23) {
            // The roll advances per drawn frame and not by time, so the spin follows the frame
            // rate.
            roll += randomFloat(0.1f, 0.2f) * static_cast<float>(spinSign);
            drawSize = f * size * 0.1f;
        }
        sprite(position, f0, drawSize, roll, 4, smoke, 0);
        return;
    }
    case 7:
        rgb = 0x5E4105u;
        break;
    case 8:
    case 11:
    case 12:
        CFire::spriteFogFade = 0;
        blend = 1;
        break;
    case 9:
    case 26:
    case 27:
        CFire::spriteFogFade = 0;
        blend = 1;
        a = static_cast<int32_t>(255.0f - 255.0f * f / kFrames);
        // Grows from 0.75 to 1 times the size over the 16 frames while the alpha above falls to 0.
        drawSize = size * (0.75f + f / 64.0f);
        break;
    case 10: {
        CFire::spriteFogFade = 0;
        drawSize = f * size;
        // Cross-fades two frames, each drawn twice a quarter turn apart: m = 0.25 gives alphas 150
        // and 50.
        const uint32_t first = withAlpha(static_cast<int32_t>(200.0f * (1.0f - m)), rgb);
        const uint32_t second = withAlpha(static_cast<int32_t>(200.0f * m), rgb);
        sprite(position, f0, drawSize, 0.0f, 4, first, 1);
        sprite(position, f0, drawSize, kHalfPi, 4, first, 1);
        sprite(position, f1, drawSize, 0.0f, 4, second, 1);
        sprite(position, f1, drawSize, kHalfPi, 4, second, 1);
        return;
    }
    case 13: {
        CFire::spriteFogFade = 0;
        CVector q = position;
        CVector w = velocity;
        int32_t streakAlpha = 255;
        for (int32_t i = 0; i < 5; ++i) {
            // Draws a streak by stepping back along the path 1/120 s at a time and undoing the
            // acceleration as it goes. At speed 24 the five copies lie about 0.2 apart, with
            // alphas 255, 205, 155, 105 and 55.
            q = q - w * (1.0f / 120.0f);
            sprite(q, 0, size, roll, 1, withAlpha(streakAlpha, 0xFFFFFFu), 1);
            w = w - acceleration * (1.0f / 120.0f);
            streakAlpha -= 50;
        }
        sprite(position, 0, size, roll, 1, kWhite, 1);
        return;
    }
    case 14:
        CFire::spriteFogFade = 0;
        blend = 1;
        // A fade of 2 gives 191; from just under 4 the sum passes 255 and needs the cap, or the
        // mask would wrap it.
        a = atMost255(128.0f + 255.0f * fade / 8.0f);
        break;
    case 15:
        CFire::spriteFogFade = 0;
        blend = 1;
        break;
    case 16:
        CFire::spriteFogFade = 0;
        blend = 1;
        a = 180;
        break;
    case 17: {
        CFire::spriteFogFade = 0;
        CVector q = position;
        CVector w = velocity;
        int32_t streakAlpha = 255;
        for (int32_t i = 0; i < 5; ++i) {
            q = q - w * (1.0f / 90.0f);
            w = w - acceleration * (1.0f / 90.0f);
            sprite(q, f0, size, roll, 4, argb(streakAlpha, 150, 150, 180), 1);
            streakAlpha -= 50;
        }
        sprite(position, f0, size, roll, 4, withAlpha(0, rgb), 1);
        return;
    }
    case 18:
        CFire::spriteFogFade = 0;
        blend = 1;
        // Only an exact kWhite takes the glow colours; another colour, such as that of the trail
        // pieces, is kept. A fade of 4 gives red 255, green 207 and blue 127, cooling towards red
        // as it falls.
        if (colour == kWhite) {
            const float glow = 255.0f * fade / 8.0f;
            rgb = argb(0, atMost255(130.0f + glow), atMost255(80.0f + glow), atMost255(glow));
        }
        a = atMost255(300.0f - 255.0f * f / kFrames);
        break;
    case 19:
        CFire::spriteRenderFlags = 0;
        CFire::spriteFogFade = 0;
        blend = 1;
        break;
    case 20:
        CFire::spriteFogFade = 0;
        blend = 1;
        // Size comes from the fade alone, not from the size field: it starts at 1 for the initial
        // fade of 0.5 and shrinks to 0.
        drawSize = 2.0f * fade;
        if (fade < 0.35f) {
            a = fade > 0.1f ? static_cast<int32_t>(fade * 128.0f) : static_cast<int32_t>(fade * 64.0f);
        }
        break;
    case 21: {
        CFire::spriteFogFade = 0;
        roll += randomFloat(0.15f, 0.3f) * static_cast<float>(spinSign);
        const float speed = velocity.length();
        // A still flame has no direction; the zero vector avoids a division by zero and lets the
        // points ahead fall together on the position.
        const CVector d = speed > 0.0f ? velocity * (1.0f / speed) : CVector{0.0f, 0.0f, 0.0f};
        drawSize = f * size * 1.25f;
        const uint32_t flame = withAlpha(a, 0x805A40u);
        const CVector nearPoint = position + d * 1.35f;
        const CVector farPoint = position + d * 2.6f;
        sprite(nearPoint, f0, drawSize, roll, 4, flame, 1);
        sprite(farPoint, f0, drawSize, roll, 4, flame, 1);
        sprite(position, f0, drawSize, 0.0f, 4, flame, 1);
        sprite(position, f1, drawSize, roll, 4, flame, 1);
        sprite(nearPoint, f1, drawSize, roll, 4, flame, 1);
        sprite(position, f1, drawSize, 0.0f, 4, flame, 1);
        return;
    }
    case 24: {
        CFire::spriteFogFade = 0;
        roll += randomFloat(0.05f, 0.1f) * static_cast<float>(spinSign);
        drawSize = f * size * 0.07f;
        const float k = (1.0f - f / kFrames) * 255.0f;
        // Both draws use the same picture and size and their alphas add up to about k, so together
        // they fade out evenly: at frame 8.25, 92 and 30.
        sprite(position, 0, drawSize, roll, 1, withAlpha(static_cast<int32_t>((1.0f - m) * k), rgb), 1);
        sprite(position, 0, drawSize, roll, 1, withAlpha(static_cast<int32_t>(m * k), rgb), 1);
        return;
    }
    case 25:
        CFire::spriteFogFade = 0;
        // The same cross-fade as type 10, but at constant size and without the turned copies.
        sprite(position, f0, size, 0.0f, 4, withAlpha(static_cast<int32_t>(200.0f * (1.0f - m)), rgb), 1);
        sprite(position, f1, size, 0.0f, 4, withAlpha(static_cast<int32_t>(200.0f * m), rgb), 1);
        return;
    default:
        break;
    }
    sprite(position, f0, drawSize, roll, 4, withAlpha(a, rgb), blend);
}
