// The jetpack soldier's climb and jet state.
#include "core/creatures/soldier/soldier.h"

#include "core/characters/enemyNames.h"
#include "core/game/sound.h"

#include <cmath>

namespace {

// The AI climbs toward its next waypoint at most this fast; a driven soldier climbs and sinks at
// fixed rates.
constexpr float kClimbLimit = 25.0f;
constexpr float kJetClimb = 16.0f;
constexpr float kJetSink = -10.0f;

}  // namespace

// Adds to the vertical speed on each call instead of setting it. A waypoint 40 above is cut to 25,
// so a dt of 0.1 adds 2.5.
void CSoldier::climb(const float dt) {
    float c = 0.0f;
    if (aiInControl != 0) {
        const float rise = pathRequest.nextWaypoint.y - position.y;
        // Tested before the clamp because fmax and fmin would turn a value that is not a number
        // into a limit.
        c = std::isfinite(rise) ? std::fmin(std::fmax(rise, -kClimbLimit), kClimbLimit) : 0.0f;
    } else {
        c = buttonStateIsHeld(controls.buttons[kButtonJet]) ? kJetClimb : kJetSink;
    }
    velocity.y += c * dt;
}

void CSoldier::updateJetState(const int32_t s, const float dt) {
    stance = kStanceFlying;
    if (s == 111) {
        climb(dt);
        // A new sound starts only once the last jet sound has ended, so repeated updates do not
        // stack copies.
        if (!gSound.isPlaying(jetSound)) {
            jetSound = playSoundFollow("jet_start.wav");
        }
        motion.motionDelta.zero();
        flying = 1;
    } else if (s == 112) {
        if (!gSound.isPlaying(jetSound)) {
            jetSound = playSoundFollow("jet_off.wav");
        }
        // The only branch that stops him outright; it neither climbs nor touches flying.
        velocity.zero();
    } else if (s == 113) {
        flying = 1;
        aimReady = 0;
        climb(dt);
    } else if (s >= 114 && s <= 122) {
        climb(dt);
        flying = 1;
        motion.motionDelta.zero();
        if (!gSound.isPlaying(jetSound)) {
            jetSound = playSoundFollow("jet_loop.wav");
        }
    } else if (s == 123) {
        climb(dt);
        flying = 1;
    } else if (s >= 124 && s <= 127) {
        // These are the flying reactions from the hit table. Zeroing yawDelta cancels the turn
        // that knockBack may have set.
        headLookOff = 1;
        yawDelta = 0.0f;
        climb(dt);
    }
}
