// Ambient frogs.
#include "core/props/frog.h"

#include "core/actors/actorProperty.h"
#include "core/props/propProperties.h"
#include "support/angles.h"
#include "support/random.h"

// Drives a frog that rests, hops after a random wait and heads back when it has strayed from the
// spot where setup found it. While it rests undrawn, process returns before the timer, gravity and
// movement; a hop already under way runs on even off screen. Each full step plays the motion
// first, moves by what the motion gave, then clears the deltas and the drawn flag so that nothing
// is applied twice.
SActorType CFrog::actorType;
int32_t CFrog::loadedVersion = CFrog::kVersion;

namespace {

const SActorTypeRegistrar registerFrog(CFrog::actorType, "CFrog", newActorOfClass<CFrog>, &CFrog::loadedVersion,
                                       CFrog::kVersion, &CCharacter::actorType, sizeof(CFrog));

constexpr float kLongestHopWait = 5.0f;
constexpr float kHopTurn = 0.3926991f;
constexpr int32_t kRestState = 0;
constexpr int32_t kHopState = 1;

}  // namespace

CFrog::CFrog() {
    motion.setModelName("frog.dfm");
    radius = 0.5f;
    hullStepHeight = 0.1f;
    height = 0.5f;
}

void CFrog::setup() {
    // Taken before the base setup, so home is the placed spot whatever that call does to the
    // position.
    homePosition = position;
    motion.preCache();
    CCharacter::setup();
    hopTimer = randomFloat(0.0f, kLongestHopWait);
}

void CFrog::process(const float step) {
    const SMotion* const current = motion.getCurrentMotion();
    if (current == nullptr || current->state == kRestState) {
        if (drawnThisFrame == 0) {
            return;
        }
        hopTimer -= step;
        if (hopTimer < 0.0f) {
            motion.setDesiredState(kHopState);
            hopTimer = randomFloat(0.0f, kLongestHopWait);
            CVector facing = angles;
            const CVector toHome = homePosition - position;
            // With the default radius of 10, a frog 6 units from home turns straight towards it,
            // while one 4 units away turns by at most a sixteenth of a circle either way.
            if (toHome.length() > homeRadius * 0.5f) {
                CVector homeAngles;
                directionToAngles(homeAngles, toHome);
                facing.y = homeAngles.y;
            } else {
                facing.y += randomFloat(-kHopTurn, kHopTurn);
            }
            setOrientationKeepMotion(facing);
            playSound("frog1.wav");
        }
    }
    advanceMotion(step);
    turnRate = kPi * step;
    applyGravity(step);
    CVector move = velocity * step + moveDelta + motion.motionDelta;
    moveWithCollision(&move);
    applyPendingTurn();
    motion.updatePose();
    applyPoseLayers(step);
    motion.motionDelta.zero();
    moveDelta.zero();
    drawnThisFrame = 0;
}

void CFrog::advanceMotion(const float time) {
    if (motion.getMotionList() == nullptr) {
        return;
    }
    motion.playFor(time, [](int32_t) {});
}

bool CFrog::hitTest(CCollisionInfo&) {
    return false;
}

void CFrog::takeDamage(SDamageInfo& damage) {
    damage.dealtAmount = 0.0f;
}

void CFrog::exchangeProperties() {
    if (loadedVersion < 1 || loadedVersion > kVersion) {
        reportPropertyError("CFrog class version", "CFrog");
    }
    CCharacter::exchangeProperties();
    propertyFloat(&homeRadius, "homeRadius");
    // A NaN radius would make the distance test in process false every time, and the frog would
    // never turn home.
    if (propertyLoading()) {
        requireFiniteFloat(homeRadius, "homeRadius");
    }
}
