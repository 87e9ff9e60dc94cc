// The game camera: follow, bite, sidestep, zoom, orbit and path views, kept out of walls.
#include "core/game/game.h"

#include "core/actors/actor.h"
#include "core/actors/actorTypeHashes.h"
#include "core/actors/actorType.h"
#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/anim/skeleton.h"
#include "core/characters/character.h"
#include "core/props/cameraPath.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "support/CMatrix.h"
#include "support/angles.h"
#include "support/random.h"
#include "support/xform.h"
#include "wincore/rumble.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

// Each frame updateView turns a view's kind, camera request, view mode and blend mode into a
// wanted eye, held in an SPlacement, and smoothToward moves the stored eye and angles toward it.
// Water, walls, shake and jitter are then handled in that order. The functions that choose a
// follow, path, orbit or lock-on leave the eye alone and record what the next update should do.
// The blend mode links the two halves: those functions write a cut or a timed blend, the
// placements read it to decide whether their eased values jump, and updateView settles it last.
// Both views share gGameCameraState.
SGameCameraState gGameCameraState;
// Raised by resetView, by an update that begins in a cut and by forceStreamingOnLongJump. Nothing
// here lowers it, so one view's request survives the other view's update.
int32_t gForceRoomStreaming = 0;

namespace {

constexpr float kDefaultFocalLength = 24.0f;
constexpr float kZoomFocalLength = 50.0f;
constexpr float kMinZoomFocalLength = 40.0f;
constexpr float kMaxZoomFocalLength = 400.0f;
// Real seconds in which the eye covers half of what remains to the wanted place.
constexpr float kPositionHalfLife = 0.03f;
constexpr float kAngleHalfLife = 0.0075f;
// The eye stops this far before a hit. The wall test also reaches this much past the eye, so a
// wall just behind it counts too.
constexpr float kWallMargin = 1.45f;
// Nearer hits are treated as being at this distance, so the eye's distance on its own line does
// not drop below 3 - 1.45 = 1.55.
constexpr float kNearestWallHit = 3.0f;
// The nearest the eye comes to the focus point: any nearer and it looks out of the target's head.
constexpr float kNearestEye = 3.0f;
// A hit face whose normal rises less than this is a wall the eye may rise in front of.
constexpr float kSteepestWallRise = 0.5f;
// The least horizontal share of a raised line, so that it keeps a heading to look along.
constexpr float kLeastRaisedFlat = 0.01f;
constexpr float kListenerWallGap = 0.1f;
constexpr float kWaterClearance = 0.5f;
constexpr float kStreamingJump = 10.0f;
// Length of a shake at the very centre of an explosion; it shrinks linearly to 0 at the edge of
// the radius.
constexpr float kShakeSeconds = 1.5f;
constexpr float kSidestepSpeed = 10.0f;
// Passed as the maximum transition distance, so that in practice a lock-on blends from wherever
// the eye is instead of cutting.
constexpr float kLockOnDistance = 99999.0f;
constexpr float kLookAtRaise = 2.5f;
// Radians per second: 0.05 x 180 = 9 degrees each second of game time.
constexpr float kCirclingRate = 0.05f * kPi;
constexpr float kCirclingReturnRate = 4.0f * kPi;
constexpr int32_t kRumbleCameraShake = 6;
constexpr int32_t kCenterViewButton = 2;

constexpr int32_t kKindFollow = 0;
constexpr int32_t kKindPath = 1;
constexpr int32_t kKindFollowOther = 3;
constexpr int32_t kKindOrbit = 4;

// The order of these values matters: placeFollow and updateView test the range
// kBlendCut..kBlendSnapped to mean "not settled", so a new transitional mode has to lie inside it.
constexpr int32_t kBlendSettled = 0;
constexpr int32_t kBlendCut = 1;
constexpr int32_t kBlendTimed = 2;
constexpr int32_t kBlendTimedNoWalls = 3;
constexpr int32_t kBlendSnapped = 4;

constexpr int32_t kRequestBiteNear = 2;
constexpr int32_t kRequestBiteFar = 3;
constexpr int32_t kRequestSidestep = 4;
constexpr int32_t kRequestRiseLow = 5;
constexpr int32_t kRequestRiseHigh = 6;
constexpr int32_t kRequestYawLeft = 7;
constexpr int32_t kRequestCircle = 9;

// The swamp's queen room looks like a big outdoor room only once the queen is revealed.
constexpr const char* kSwampMission = "LA_SWAMP";
constexpr const char* kRevealQueenFlag = "revealQueen";
constexpr int32_t kRoomClassBigOutside = 4;
constexpr int32_t kRoomClassOutside = 3;

// Where this frame wants the eye.
struct SPlacement {
    CVector eye = {0.0f, 0.0f, 0.0f};
    // Read only when anglesFixed is set; otherwise smoothToward works the angles out by looking
    // from the eye to the focus point.
    CVector angles = {0.0f, 0.0f, 0.0f};
    bool anglesFixed = false;  // path and zoom: the angles are the placement's own
    bool wallTest = true;      // not for the path and the zoom
    bool follow = false;       // wall hits shorten the follow distance
};

// A paused frame's step of 0 or less moves nothing; a negative one must not run the camera backwards.
float gameStep() {
    return std::max(0.0f, gGame->frameStep);
}

float distanceBetween(const CVector& a, const CVector& b) {
    return (a - b).length();
}

CVector fromArray(const float v[3]) {
    return CVector{v[0], v[1], v[2]};
}

void toArray(float v[3], const CVector& from) {
    v[0] = from.x;
    v[1] = from.y;
    v[2] = from.z;
}

// A pointer the views hold may outlive its actor; such an actor counts as none.
CBraskActor* liveOrNull(CBraskActor* const actor) {
    return isLiveActor(actor) ? actor : nullptr;
}

// The live test comes before the cast, so a pointer whose actor is gone gives null, as does an
// actor that is not a character. Callers rely on null for both.
CCharacter* asCharacter(CBraskActor* const actor) {
    return isLiveActor(actor) ? castActor<CCharacter>(actor) : nullptr;
}

bool isHeroine(const CBraskActor* const actor) {
    return isActorOfType(actor, CMainCharacter::actorType.hash);
}

CVector lookAngles(const CVector& eye, const CVector& point) {
    CVector angles;
    return directionToAngles(angles, point - eye);
}

// Turns a vector from the frame of the angles into the world. The follow and bite placements put
// the eye at negative z in that frame, so the camera looks along positive z.
CVector turned(const CVector& angles, const CVector& v) {
    CMatrix rotation;
    rotation.setAngles(angles);
    CVector out;
    return rotation.transform(out, v);
}

// A character's own height when it is positive, else the height of the actor's box, so that actors
// other than characters can be orbited too.
float actorHeight(CBraskActor* const actor) {
    const CCharacter* const character = asCharacter(actor);
    if (character != nullptr && character->height > 0.0f) {
        return character->height;
    }
    return actor->box.max.y - actor->box.min.y;
}

// The world segment test of the camera; actors only when ignored is given (all but it).
bool testSegment(const CVector& from, const CVector& to, CBraskActor* const ignored, CCollisionInfo& query) {
    query.setSegment(from, to);
    query.purpose = kPurposeCamera;
    if (ignored == nullptr) {
        query.ignoreAllActors();
    } else {
        query.ignoreActor(ignored);
    }
    return gSet->collide(query);
}

// The point the view looks at, pulled back out of any wall between the actor's body and it.
CVector focusPoint(CBraskActor* const actor) {
    CVector focus;
    actor->getCenter(focus);
    // The wall test starts from bone 0 when there is a model, else from the actor's position. The
    // bone's position is in the actor's frame and has to go through localToWorld first.
    CVector reference = actor->position;
    CCharacter* const character = asCharacter(actor);
    if (character != nullptr && character->motion.hasModel() && character->motion.boneCount > 0) {
        CVector bone;
        character->motion.getBoneAbsolutePosition(bone, 0);
        actor->localToWorld(reference, bone);
    }
    const CVector along = focus - reference;
    const float length = along.length();
    // With the centre exactly on the reference point there is no direction to test, and the
    // division below would be by zero.
    if (!(length > 0.0f)) {
        return focus;
    }
    const CVector direction = along * (1.0f / length);
    CCollisionInfo query;
    // The test runs one unit past the focus, and a hit puts the focus one unit before the wall.
    // With the focus 4 units out and a wall at 4.5, the test reaches 5 and the focus moves back to
    // 3.5.
    if (testSegment(reference, focus + direction, nullptr, query)) {
        focus = query.hitPoint - direction;
    }
    return focus;
}

// Only characters hold a back pointer; a null, dead or other kind of actor is passed over.
void setBackPointer(CBraskActor* const actor, SGameCameraView* const view) {
    CCharacter* const character = asCharacter(actor);
    if (character != nullptr) {
        character->camera = view;
    }
}

// The room class the follow placement uses, remembered while the point lies in no room.
int32_t roomClassAt(const CVector& point) {
    const int32_t room = gPortalSet.findRoom(point);
    if (room >= 0 && room < gPortalSet.roomCount && gPortalSet.rooms[room] != nullptr) {
        gGameCameraState.roomClass = gPortalSet.rooms[room]->environment;
    }
    // Until the flag is set, class 4 (distance 20, raised by 4) is replaced by class 3 (distance
    // 12, 5 degrees). The replacement is stored as well, so after the reveal class 4 returns only
    // once the point lies in a room again.
    if (gGameCameraState.roomClass == kRoomClassBigOutside && strcasecmp(gMission.rootName, kSwampMission) == 0 &&
        !gEventList->isSet(kRevealQueenFlag)) {
        gGameCameraState.roomClass = kRoomClassOutside;
    }
    return gGameCameraState.roomClass;
}

// Eases distance, pitch and heights toward what the room class and the camera request ask for,
// then puts the eye behind the focus. The focus is changed in place on purpose: smoothToward aims
// at the changed point and keepOutOfWalls measures from it.
void placeFollow(SGameCameraView& view, CBraskActor* const actor, CVector& focus, SPlacement& placement) {
    const float s = gameStep();
    // Starting from the current distance means that a room class without a case below leaves the
    // distance as it is, with pitch and height going to 0.
    float distance = view.followDistance;
    float pitch = 0.0f;
    float height = 0.0f;
    switch (roomClassAt(focus)) {
        case 0:
            distance = 5.0f;
            pitch = 7.0f * kDegreesToRadians;
            break;
        case 1:
            distance = 10.0f;
            pitch = 7.0f * kDegreesToRadians;
            break;
        case 2:
        case 3:
            distance = 12.0f;
            pitch = 5.0f * kDegreesToRadians;
            break;
        case 4:
            distance = 20.0f;
            height = 4.0f;
            break;
        default:
            break;
    }
    // The mech is too big for any room's distance.
    if (isActorOfType(actor, kMechHash)) {
        distance = 25.0f;
    }
    float lookAtWeight = 0.0f;
    float rise = 0.0f;
    // These two requests lift the eye by 2 or 6 units while the look-at point sinks toward the
    // actor's feet, which gives a view down on the actor.
    if (view.cameraRequest == kRequestRiseLow || view.cameraRequest == kRequestRiseHigh) {
        lookAtWeight = 1.0f;
        rise = view.cameraRequest == kRequestRiseLow ? 2.0f : 6.0f;
    }
    const float desiredYaw = actor->angles.y + view.angleOffsets[1];

    // keepOutOfWalls writes its shortened distance into this field, so after a wall the eye eases
    // out instead of jumping back. From 4 toward 10 with a step of 1/30 s, the first frame adds 6
    // / 30 = 0.2.
    view.followDistance += (distance - view.followDistance) * s;
    view.followPitch += wrapAngle(pitch - view.followPitch) * s;
    gGameCameraState.followHeight += (height - gGameCameraState.followHeight) * s;
    // The raised view comes in at rate 3 and goes out at rate 6: shares of 0.1 and 0.2 per frame
    // at 1/30 s. The cap at 1 stops a long step from overshooting.
    const float k = std::min(1.0f, lookAtWeight > view.lookAtWeight ? s * 3.0f : s * 6.0f);
    view.followRise += (rise - view.followRise) * k;
    view.lookAtWeight += (lookAtWeight - view.lookAtWeight) * k;

    CCharacter* const character = asCharacter(actor);
    const bool heroine = character != nullptr && isHeroine(actor);
    // On a cut the eased values take their goals at once; otherwise the new shot would start with
    // the old one's pitch and height and drift. The heroine's look pitch is levelled too.
    if (view.blendMode == kBlendCut) {
        view.followYaw = desiredYaw;
        view.followPitch = pitch;
        view.followRise = rise;
        view.lookAtWeight = lookAtWeight;
        gGameCameraState.followHeight = height;
        if (heroine) {
            character->viewPitch = 0.0f;
        }
    }
    // Only a settled view eases its distance. During a blend the full distance is the goal and
    // smoothToward alone does the gliding, so the two do not slow each other.
    if (view.blendMode >= kBlendCut && view.blendMode <= kBlendSnapped) {
        view.followDistance = distance;
    }

    float eyePitch = view.followPitch;
    float eyeYaw = desiredYaw;
    if (heroine) {
        eyePitch += character->viewPitch;
        eyeYaw += character->viewYaw;
    }
    if (view.cameraRequest == kRequestYawLeft) {
        eyeYaw -= 30.0f * kDegreesToRadians;
    }
    // Circling adds 9 degrees a second to a yaw that both views share, in the direction the flip
    // held when the request began.
    if (view.cameraRequest == kRequestCircle) {
        const float direction = gGameCameraState.circlingFlip != 0 ? 1.0f : -1.0f;
        gGameCameraState.circlingYaw += kCirclingRate * s * direction;
    } else {
        // The clamp lets the yaw land exactly on 0. At 1/30 s a frame may take back 0.419 radians,
        // so a yaw of 0.5 goes to 0.081 and then to 0.
        const float back = std::clamp(-gGameCameraState.circlingYaw, -kCirclingReturnRate * s, kCirclingReturnRate * s);
        gGameCameraState.circlingYaw += back;
        // The flip toggles at each follow placement outside requests 7 and 9, so the direction of
        // the next circling depends on how many placements came before it.
        if (view.cameraRequest != kRequestYawLeft) {
            gGameCameraState.circlingFlip = gGameCameraState.circlingFlip != 0 ? 0 : 1;
        }
    }
    eyeYaw += gGameCameraState.circlingYaw;

    focus.y += gGameCameraState.followHeight;
    if (view.lookAtWeight > 0.0f) {
        const CVector feet = actor->position + CVector{0.0f, kLookAtRaise, 0.0f};
        focus = focus + (feet - focus) * view.lookAtWeight;
    }
    // The distance is turned by pitch and yaw, while the rise is added afterwards straight up in
    // the world. At distance 10 and 7 degrees of pitch the eye is 9.93 away horizontally and 1.22
    // vertically, before the rise.
    placement.eye = focus + turned(CVector{eyePitch, eyeYaw, 0.0f}, CVector{0.0f, 0.0f, -view.followDistance}) +
                    CVector{0.0f, view.followRise, 0.0f};
    // Lets a wall hit shorten followDistance, which the easing at the top of this function then
    // lengthens again.
    placement.follow = true;
}

// Frames a feeding with the values the character reported. The near request uses only the yaw, at
// a fixed 3.5 units behind and 0.5 above the focus; the far one uses the reported angles, distance
// and height.
void placeBiteCamera(SGameCameraView& view, const SBiteCamera& bite, const CVector& focus, SPlacement& placement) {
    if (view.blendMode == kBlendCut) {
        view.followYaw = view.angleOffsets[1];
    }
    // Without time left smoothToward runs no timed blend; one still running under another blend
    // mode is kept.
    if (view.blendMode == kBlendCut || view.blendMode == kBlendSnapped) {
        view.blendTime = 0.0f;
    }
    // Written on each bite frame, after updateView's default focal length, so the reported zoom
    // wins.
    view.focalLength = bite.zoom;
    if (view.cameraRequest == kRequestBiteNear) {
        placement.eye = focus + turned(CVector{0.0f, bite.angles.y, 0.0f}, CVector{0.0f, 0.5f, -3.5f});
    } else {
        placement.eye = focus + turned(bite.angles, CVector{0.0f, 0.0f, -bite.distance}) +
                        CVector{0.0f, bite.height, 0.0f};
    }
}

// The eye stays put unless the actor walks at it; then it steps aside.
void placeSidestep(const SGameCameraView& view, CBraskActor* const actor, SPlacement& placement) {
    const float s = gameStep();
    // The current eye is the wanted eye unless a step aside is added below, so both early returns
    // leave the camera standing.
    placement.eye = fromArray(view.position);
    const CCharacter* const character = asCharacter(actor);
    if (character == nullptr) {
        return;
    }
    const CVector motion = character->velocity * s;
    const CVector toEye = placement.eye - actor->position;
    // The product of this frame's motion and the vector to the eye grows with speed and distance.
    // With the eye 10 units straight ahead and a step of 1/30 s, the actor has to move faster than
    // 1.5 units per second to pass 0.5.
    if (motion.x * toEye.x + motion.y * toEye.y + motion.z * toEye.z <= 0.5f) {
        return;
    }
    // Purely vertical motion has no sideways direction, and dividing by its flat length would be a
    // division by zero.
    const float flat = std::sqrt(motion.x * motion.x + motion.z * motion.z);
    if (!(flat > 0.0f)) {
        return;
    }
    // Dividing by the flat length removes the actor's speed: the step is 10 units per second at
    // right angles to the path, a third of a unit at 1/30 s.
    const float scale = s * kSidestepSpeed / flat;
    placement.eye = placement.eye + CVector{motion.z * scale, 0.0f, -motion.x * scale};
}

// First person from the neck, turning with the heroine and her look pitch.
void placeZoom(SGameCameraView& view, CBraskActor* const actor, SPlacement& placement) {
    const float s = gameStep();
    CCharacter* const character = asCharacter(actor);
    const float zoom = character != nullptr ? character->controls.zoom : 0.0f;
    // The input times its own size gives a signed square, for fine control near the middle. From a
    // focal length of 50 at 1/30 s, full input adds 50 x 4 / 30 = 6.67 and half input only 1.67.
    // The change scales with the focal length, so zooming feels even over the range.
    view.focalLength = std::clamp(view.focalLength + zoom * view.focalLength * s * 4.0f * std::fabs(zoom),
                                  kMinZoomFocalLength, kMaxZoomFocalLength);
    // Without a neck bone the bone's frame is taken as the model's own.
    CVector neck = {0.0f, 5.0f, 0.0f};
    if (character != nullptr && character->motion.hasModel()) {
        const CSkeleton* const skeleton = character->motion.getSkeletonPtr();
        const int32_t bone = skeleton != nullptr ? skeleton->findBone("Bip01 Neck", 0) : -1;
        if (bone >= 0 && bone < character->motion.boneCount) {
            transformPoint(neck, CVector{0.0f, 5.0f, 0.0f}, *character->motion.getBoneMatrix(bone));
        }
    }
    actor->localToWorld(placement.eye, neck + CVector{0.0f, 0.5f, 0.5f});
    placement.angles = actor->angles;
    if (character != nullptr) {
        placement.angles.x = character->viewPitch;
    }
    // Without this smoothToward would aim the view at the focus point near the body's centre
    // instead of along the actor's heading.
    placement.anglesFixed = true;
    placement.wallTest = false;
}

void placeOrbit(SGameCameraView& view, CBraskActor* const actor, const CVector& focus, SPlacement& placement) {
    const float s = gameStep();
    if (view.blendMode == kBlendCut || view.blendMode == kBlendSnapped) {
        view.blendTime = 0.0f;
        view.followYaw = view.angleOffsets[1];
        view.focalLength = kDefaultFocalLength;
    }
    // Advanced by game time, so the orbit stops while the game is paused. At 0.25 revolutions per
    // second and 1/30 s the angle grows 3 degrees a frame; a lock-on has rate 0 and keeps its
    // angle.
    view.orbitAngle = wrapAngle(view.orbitAngle + s * view.orbitRate * kTwoPi);
    float angle = view.orbitAngle;
    if (view.orbitRelative != 0) {
        CVector up;
        // The factor is the height of the actor's turned up vector: 1 when upright, which changes
        // nothing, and -1 when upside down, which mirrors the angle.
        angle *= actor->rotation.transform(up, CVector{0.0f, 1.0f, 0.0f}).y;
    }
    // Angle 0 puts the eye on the positive z side and 90 degrees on the positive x side. For a
    // lock-on the offset is then turned by the actor's rotation, so the eye swings round with it.
    CVector offset = {std::sin(angle) * view.orbitDistance, 0.0f, std::cos(angle) * view.orbitDistance};
    if (view.orbitRelative != 0) {
        const CVector local = offset;
        actor->rotation.transform(offset, local);
    }
    placement.eye = focus + offset;
    // Both heights lift the eye only; the point looked at stays. An actor 6 units high with factor
    // 0.5 and offset height 2 puts the eye 5 units higher.
    placement.eye.y += view.orbitLookHeight + view.orbitHeight;
}

// The path gives everything; false when the path actor has no path.
bool placePath(SGameCameraView& view, SPlacement& placement) {
    CBraskActor* const pathActor = liveOrNull(view.other);
    CCameraPathActor* const path = pathActor != nullptr ? castActor<CCameraPathActor>(pathActor) : nullptr;
    // A copy, so that a path that fails cannot leave a half-set focal length in the view.
    float focalLength = view.focalLength;
    if (path == nullptr || !path->getCameraAt(view.pathTime, placement.eye, placement.angles, focalLength)) {
        return false;
    }
    view.focalLength = focalLength;
    placement.anglesFixed = true;
    placement.wallTest = false;
    return true;
}

// Used when a path gives no camera. The eye keeps its place for this frame, and the cut set here
// makes the next update jump to following the target.
void fallBackToFollow(SGameCameraView& view) {
    view.blendMode = kBlendCut;
    view.kind = kKindFollow;
    view.blendTime = 0.0f;
    view.other = nullptr;
    view.angleOffsets[0] = view.angleOffsets[1] = view.angleOffsets[2] = 0.0f;
}

// Moves the eye and angles toward the placement: a jump on a cut, else half-lives or a timed blend.
void smoothToward(SGameCameraView& view, const SPlacement& placement, const CVector& focus) {
    // Real time, so the eye catches up at the same pace in slow motion, although the placements
    // themselves ease in game time.
    const float r = std::max(0.0f, gGame->realFrameStep);
    if (view.blendMode == kBlendCut) {
        toArray(view.position, placement.eye);
        toArray(view.angles, placement.anglesFixed ? placement.angles : lookAngles(placement.eye, focus));
        return;
    }
    // Half-lives make the smoothing independent of the frame rate. A frame of 1/30 s closes about
    // 54 % of the gap in position and 95 % in angles.
    float fp = 1.0f - std::pow(0.5f, r / kPositionHalfLife);
    float fa = 1.0f - std::pow(0.5f, r / kAngleHalfLife);
    // Dividing by the time left gives equal steps toward a still goal: with 1 s left and frames of
    // 0.25 s the shares of the remaining gap are 1/4, 1/3 and 1/2. The last frame, with no more
    // than its own length left, uses the half-life.
    if (view.blendTime > r) {
        fp = std::min(1.0f, r / view.blendTime);
        view.blendTime -= r;
        if (view.blendAnglesWithPosition == 0) {
            fa = std::min(1.0f, 3.0f * fp);
        }
    } else {
        view.blendTime = 0.0f;
    }
    const CVector eye = fromArray(view.position);
    const CVector moved = eye + (placement.eye - eye) * fp;
    toArray(view.position, moved);
    // Aimed from where the eye is now, not from where it is going, so the focus stays in sight
    // during a long move.
    const CVector desired = placement.anglesFixed ? placement.angles : lookAngles(moved, focus);
    const float wanted[3] = {desired.x, desired.y, desired.z};
    // Caps the turn of one frame: 24 degrees at 1/30 s, and half a turn from 0.25 s on.
    const float limit = std::min(1.0f, 4.0f * r) * kPi;
    for (int32_t i = 0; i < 3; ++i) {
        // Wrapping the difference takes the short way round: from 170 to -170 degrees is a turn of
        // 20, not of 340.
        const float step = std::clamp(fa * wrapAngle(wanted[i] - view.angles[i]), -limit, limit);
        view.angles[i] = wrapAngle(view.angles[i] + step);
    }
}

void forceStreamingOnLongJump(const CVector& from, const CVector& to) {
    if (!(distanceBetween(from, to) > kStreamingJump)) {
        return;
    }
    const int32_t before = gPortalSet.findRoom(from);
    const int32_t after = gPortalSet.findRoom(to);
    // Touching rooms are left to normal streaming. A link listed from either side is enough to
    // count as touching.
    if (before != after && !gPortalSet.isRoomAdjacent(before, after) && !gPortalSet.isRoomAdjacent(after, before)) {
        gForceRoomStreaming = 1;
    }
}

void keepAboveWater(SGameCameraView& view) {
    const float surface = gSet->getWaterHeight(fromArray(view.position));
    // A height at or below kNoWaterBelow means there is no water here. With a surface at 3 the eye
    // is held at 3.5 or higher.
    if (surface > kNoWaterBelow && view.position[1] < surface + kWaterClearance) {
        view.position[1] = surface + kWaterClearance;
    }
}

// The first thing the world puts in the way along a line from the focus point, the target
// ignored: its distance and the face's normal.
bool hitAlong(const CVector& focus, const CVector& direction, const float reach, CBraskActor* const actor, float& hit,
              CVector& normal) {
    CCollisionInfo query;
    // On a miss hit and normal keep the caller's values. keepOutOfWalls depends on this when it
    // presets the raised hit to the full reach.
    if (!testSegment(focus, focus + direction * reach, actor, query)) {
        return false;
    }
    hit = std::clamp(query.fraction, 0.0f, 1.0f) * reach;
    normal = query.hitNormal;
    return true;
}

// The eye on the line from the focus point; the listener no farther than just before the hit.
void placeOnLine(SGameCameraView& view, const CVector& focus, const CVector& direction, const float eyeDistance,
                 const float hit, const bool follow) {
    toArray(view.position, focus + direction * eyeDistance);
    // The two distances part when the wall is very near: a hit at 1 leaves the eye at 1.55 but the
    // listener at 0.9, still on the focus point's side of the wall.
    toArray(view.listener, focus + direction * std::min(eyeDistance, hit - kListenerWallGap));
    if (follow) {
        view.followDistance = eyeDistance;
    }
}

// Keeps the eye in front of walls between it and the focus point; the listener a little nearer.
void keepOutOfWalls(SGameCameraView& view, CBraskActor* const actor, const CVector& focus, const bool follow) {
    const CVector along = fromArray(view.position) - focus;
    const float length = along.length();
    if (!(length > 0.0f)) {
        return;
    }
    const CVector direction = along * (1.0f / length);
    float hit = 0.0f;
    CVector normal;
    // Reaches past the eye by the margin: with the eye at 10 and a wall at 11 the test runs to
    // 11.45, finds the wall and brings the eye in to 9.55.
    if (!hitAlong(focus, direction, length + kWallMargin, actor, hit, normal)) {
        return;
    }
    const float eyeDistance = std::max(hit, kNearestWallHit) - kWallMargin;
    const float flat = std::sqrt(direction.x * direction.x + direction.z * direction.z);
    // The plain placement will do when the wall is at least 4.45 away, when the face is more floor
    // or ceiling than wall, or when the line is vertical and has no heading to keep.
    if (eyeDistance >= kNearestEye || std::fabs(normal.y) >= kSteepestWallRise || !(flat > 0.0f)) {
        placeOnLine(view, focus, direction, eyeDistance, hit, follow);
        return;
    }
    // On this line a wall this near would leave the eye in the target's head or past the wall: the
    // line keeps its heading and turns up over the focus point until the wall is out of reach.
    const float reach = kNearestEye + kWallMargin;
    // An upright wall is met after the same horizontal travel whatever the slope, so the flat
    // share is chosen to meet it exactly at the reach of 4.45. For a level line and a hit at 2 it
    // is 2 / 4.45 = 0.449, and the eye ends 1.35 out and 2.68 up.
    const float raisedFlat = std::max(std::min(flat, hit * flat / reach), kLeastRaisedFlat);
    const float scale = raisedFlat / flat;
    // The upward share completes a unit vector, so distances along the raised line stay true. It
    // is positive, so a line that pointed down is turned up as well.
    const CVector raised = {direction.x * scale, std::sqrt(1.0f - raisedFlat * raisedFlat), direction.z * scale};
    // Preset for a miss: the raised distance then comes out as the full 4.45 - 1.45 = 3.
    float raisedHit = reach;
    CVector raisedNormal;
    hitAlong(focus, raised, reach, actor, raisedHit, raisedNormal);
    const float raisedDistance = std::min(kNearestEye, raisedHit - kWallMargin);
    // A low ceiling may leave less room up there than on the line.
    if (!(raisedDistance > eyeDistance)) {
        placeOnLine(view, focus, direction, eyeDistance, hit, follow);
        return;
    }
    placeOnLine(view, focus, raised, raisedDistance, raisedHit, follow);
    // Off its old line the eye has to look at the focus point again.
    toArray(view.angles, lookAngles(fromArray(view.position), focus));
}

void applyShake(SGameCameraView& view) {
    view.shakeTime -= gameStep();
    if (!(view.shakeTime > 0.0f)) {
        view.shakeTime = 0.0f;
        return;
    }
    // The time left also scales the swing, so the shake fades out evenly. For size 100 at 1.5 s
    // the limits are 0.06 sideways and about 0.043 up and down.
    const float t = view.shakeTime;
    const float size = view.shakeSize;
    const CVector offset = {std::sin(30.0f * t) * size * t * 0.0004f, std::cos(37.0f * t) * size * t / 3500.0f, 0.0f};
    // The offset follows the view's own axes. It goes into the stored eye, so the next frame's
    // smoothing starts from the shaken place and pulls it back.
    toArray(view.position, fromArray(view.position) + turned(fromArray(view.angles), offset));
}

void applyJitter(SGameCameraView& view, const float moved) {
    const float s = gameStep();
    // Moves the amplitude in equal steps, then sets it exactly on the target. A blend time of 0 or
    // less arrives at once and is never divided by.
    if (view.jitterBlendTime > s) {
        view.jitterAmplitude += (view.jitterTarget - view.jitterAmplitude) * s / view.jitterBlendTime;
        view.jitterBlendTime -= s;
    } else {
        view.jitterAmplitude = view.jitterTarget;
        view.jitterBlendTime = 0.0f;
    }
    // A paused frame has no step to divide by and counts as standing still.
    float speed = s > 0.0f ? std::min(4.0f, moved / s) : 0.0f;
    // With the bars up the jitter never quite stops: the speed term runs from 0.01 to 0.04. In
    // play it reaches 0.1 but is dropped below 0.01, that is, under 0.4 units per second.
    if (gGame->letterboxMode != 0) {
        speed = std::max(0.01f, speed * 0.01f);
    } else {
        speed *= 0.025f;
        if (speed < 0.01f) {
            speed = 0.0f;
        }
    }
    // Each frame adds a random push and then shrinks the sum, so the offset wanders around 0. With
    // a step of 0 the push is 0 and the damping 1, which freezes the jitter during a pause.
    const float k = (view.jitterAmplitude + speed) * s;
    const float damping = std::max(0.0f, 1.0f - s);
    for (float& component : view.jitter) {
        component = (component + randomFloat(-k, k)) * damping;
    }
}

}  // namespace

void resetView(SGameCameraView* const view, CBraskActor* const target) {
    if (view == nullptr) {
        return;
    }
    CCharacter* const previous = asCharacter(view->target);
    // The old target may have been taken over by the other view, so its pointer is cleared only
    // while it still names this one. This comes before setBackPointer, so resetting to the same
    // target leaves it linked.
    if (previous != nullptr && previous->camera == view) {
        previous->camera = nullptr;
    }
    view->targetAlpha = 1.0f;
    view->viewMode = 0;
    view->cameraRequest = 0;
    view->previousRequest = 0;
    view->kind = kKindFollow;
    view->other = nullptr;
    for (int32_t i = 0; i < 3; ++i) {
        view->angleOffsets[i] = 0.0f;
        view->position[i] = 0.0f;
        view->angles[i] = 0.0f;
        view->listener[i] = 0.0f;
        view->jitter[i] = 0.0f;
    }
    view->focalLength = kDefaultFocalLength;
    view->pathSpeed = 0.0f;
    view->pathTime = 0.0f;
    view->blendTime = 0.0f;
    view->followRise = 0.0f;
    view->lookAtWeight = 0.0f;
    view->blendAnglesWithPosition = 0;
    view->shakeSize = 0.0f;
    view->shakeTime = 0.0f;
    view->jitterAmplitude = 0.0f;
    view->jitterTarget = 0.0f;
    view->jitterBlendTime = 0.0f;
    // The eye was zeroed above; anything but a cut would glide in from the world's origin.
    view->blendMode = kBlendCut;
    view->target = target;
    setBackPointer(target, view);
    view->visibleRoomCount = 0;
    gForceRoomStreaming = 1;
}

void setViewFollow(SGameCameraView* const view, const float distance, const float blendTime) {
    if (view == nullptr) {
        return;
    }
    view->kind = kKindFollow;
    // A cut is the default and is replaced below only when a blend is possible. With a distance of
    // 30 and a time of 2, an eye 20 units from the target glides for 2 seconds and one 40 units
    // away cuts.
    view->blendMode = kBlendCut;
    view->blendTime = 0.0f;
    view->other = nullptr;
    view->angleOffsets[0] = view->angleOffsets[1] = view->angleOffsets[2] = 0.0f;
    CBraskActor* const target = liveOrNull(view->target);
    if (blendTime > 0.0f && target != nullptr && distanceBetween(fromArray(view->position), target->position) < distance) {
        view->blendAnglesWithPosition = 0;
        // This mode skips the wall test, so a wall between the eye and the target does not stop
        // the glide.
        view->blendMode = kBlendTimedNoWalls;
        view->blendTime = blendTime;
    }
}

void setViewFollowActor(SGameCameraView* const view, CBraskActor* const actor, const float maxTransitionDistance,
                        const float blendTime, const float angleOffset, const float distance) {
    if (view == nullptr || actor == nullptr) {
        return;
    }
    view->kind = kKindFollowOther;
    view->blendMode = kBlendCut;
    view->blendTime = 0.0f;
    view->other = actor;
    view->followDistance = distance;
    view->angleOffsets[1] = angleOffset * kDegreesToRadians;
    if (blendTime > 0.0f && liveOrNull(view->target) != nullptr &&
        distanceBetween(fromArray(view->position), actor->position) < maxTransitionDistance) {
        view->blendMode = kBlendTimed;
        view->blendTime = blendTime;
    }
}

void setViewPathActor(SGameCameraView* const view, CBraskActor* const pathActor, const float blendTime,
                      const float startTime, const float timeFactor) {
    if (view == nullptr) {
        return;
    }
    // A script's 0 or negative factor would stop or reverse every timer.
    gGame->setTimeFactor(timeFactor, 0.0f);
    view->kind = kKindPath;
    view->pathSpeed = 1.0f;
    // May be null or lose its actor later; placePath then fails and the view falls back to
    // following its target.
    view->other = pathActor;
    view->pathTime = startTime;
    // Unlike the follow and orbit forms this blends from any distance.
    if (blendTime > 0.0f) {
        view->blendMode = kBlendTimedNoWalls;
        view->blendTime = blendTime;
        view->blendAnglesWithPosition = 0;
    } else {
        view->blendMode = kBlendCut;
        view->blendTime = 0.0f;
    }
}

void setViewOrbit(SGameCameraView* const view, CBraskActor* const actor, const float distance, const float rate,
                  const float lookHeightFactor, const float height, const float maxTransitionDistance,
                  const float transitionTime, const float initialAngle) {
    if (view == nullptr || actor == nullptr) {
        return;
    }
    view->orbitRelative = 0;
    view->orbitRate = rate;
    view->orbitDistance = distance;
    view->orbitHeight = height;
    // Worked out once, here; a later change in the actor's height does not move a running orbit.
    view->orbitLookHeight = actorHeight(actor) * lookHeightFactor;
    CVector angle;
    view->orbitAngle = actor->rotation.transform(angle, CVector{0.0f, initialAngle * kDegreesToRadians, 0.0f}).x;
    view->kind = kKindOrbit;
    view->blendMode = kBlendCut;
    view->blendTime = 0.0f;
    view->other = actor;
    view->orbitTransitionTime = transitionTime;
    view->orbitLimit = maxTransitionDistance;
    if (liveOrNull(view->target) != nullptr &&
        distanceBetween(fromArray(view->position), actor->position) < maxTransitionDistance) {
        // Chosen even for a transition time of 0: smoothToward then uses its half-lives for one
        // frame and updateView settles the view.
        view->blendMode = kBlendTimed;
        view->blendTime = transitionTime;
    }
}

void setViewLockOn(SGameCameraView* const view, CBraskActor* const actor, const float distance,
                   const float lookHeightFactor, const float height, const float angleOffset, const float blendTime) {
    if (view == nullptr || actor == nullptr) {
        return;
    }
    setViewOrbit(view, actor, distance, 0.0f, lookHeightFactor, height, kLockOnDistance, blendTime, angleOffset);
    // Has to follow the call, because setViewOrbit clears this flag.
    view->orbitRelative = 1;
}

void setViewJitter(SGameCameraView* const view, const float amplitude, const float time) {
    if (view == nullptr) {
        return;
    }
    view->jitterTarget = amplitude;
    view->jitterBlendTime = time;
}

void shakeView(SGameCameraView* const view, const CVector& point, const float range, const float size) {
    if (view == nullptr) {
        return;
    }
    // Size 100 gives the whole range and size 50 half of it. With range 40 and size 100, an eye 10
    // units away shakes for 30 / 40 x 1.5 = 1.125 s.
    const float radius = size * 0.01f * range;
    const float distance = distanceBetween(fromArray(view->position), point);
    // An explosion of no size or range reaches nobody.
    if (!(radius > 0.0f) || distance > radius) {
        return;
    }
    // A new explosion replaces a shake still running, even a larger one.
    view->shakeSize = size;
    view->shakeTime = (radius - distance) / radius * kShakeSeconds;
    startRumble(kRumbleCameraShake, 0, size, view->shakeTime);
}

void shakeDrawnViews(const CVector& point, const float range, const float size) {
    const int32_t views = gGame != nullptr && gGame->insetWindowOpen != 0 ? kMaxViews : 1;
    for (int32_t i = 0; i < views; ++i) {
        shakeView(&gCameraViews[i], point, range, size);
    }
}

void updateView(SGameCameraView* const view) {
    if (view == nullptr) {
        return;
    }
    SGameCameraView& v = *view;
    // Kinds 3 and 4 are placed around the other actor, the rest around the target. If that actor
    // is gone the eye stays where it was, except on a path.
    CBraskActor* const actor =
        liveOrNull(v.kind == kKindFollowOther || v.kind == kKindOrbit ? v.other : v.target);
    v.targetAlpha = 1.0f;
    // A path needs no actor to look at; every other placement does.
    if (actor == nullptr && v.kind != kKindPath) {
        return;
    }
    CVector focus = actor != nullptr ? focusPoint(actor) : fromArray(v.position);

    // Tested before the centre button below, so a cut made by that button does not by itself force
    // the rooms to reload.
    if (v.blendMode == kBlendCut) {
        gForceRoomStreaming = 1;
    }
    CCharacter* const character = asCharacter(actor);
    // The press is used up here so that it acts once. It cuts only a settled view, so it cannot
    // break off a running blend.
    if (character != nullptr && character->controls.buttons[kCenterViewButton].state == 1) {
        character->controls.buttons[kCenterViewButton].state = 0;
        if (v.blendMode == kBlendSettled) {
            v.blendMode = kBlendCut;
        }
    }
    // Sets the starting focal length of a new shot. It has to come before the placements, since
    // the bite, zoom and path ones put their own value over it.
    if (v.blendMode >= kBlendCut && v.blendMode <= kBlendSnapped) {
        v.focalLength = v.viewMode == kViewModeZoom ? kZoomFocalLength : kDefaultFocalLength;
    }

    SPlacement placement;
    SBiteCamera bite;
    // The order is the priority: path and orbit win over camera requests, a bite with a victim
    // wins over the sidestep and the zoom, and following takes what is left.
    if (v.kind == kKindPath) {
        if (!placePath(v, placement)) {
            fallBackToFollow(v);
            return;
        }
    } else if (v.kind == kKindOrbit) {
        placeOrbit(v, actor, focus, placement);
    } else if ((v.cameraRequest == kRequestBiteNear || v.cameraRequest == kRequestBiteFar) && character != nullptr &&
               character->getBiteCamera(bite) && bite.victim != nullptr) {
        placeBiteCamera(v, bite, focus, placement);
    } else if (v.cameraRequest == kRequestSidestep) {
        placeSidestep(v, actor, placement);
    } else if (v.viewMode == kViewModeZoom && v.cameraRequest != kRequestBiteNear &&
               v.cameraRequest != kRequestBiteFar) {
        placeZoom(v, actor, placement);
    } else {
        // Also the bite requests without a victim: the request may run a frame ahead of the feed.
        placeFollow(v, actor, focus, placement);
    }

    // Kept from before the move, for the jump test and for the speed that drives the jitter.
    const CVector start = fromArray(v.position);
    smoothToward(v, placement, focus);
    forceStreamingOnLongJump(start, fromArray(v.position));
    // Water comes before walls, so the wall test works on the raised eye and its line from the
    // focus point.
    keepAboveWater(v);
    // The listener sits at the eye unless a wall hit moves it nearer below.
    toArray(v.listener, fromArray(v.position));
    if (placement.wallTest && v.blendMode != kBlendTimedNoWalls) {
        keepOutOfWalls(v, actor, focus, placement.follow);
    }
    applyShake(v);
    applyJitter(v, distanceBetween(start, fromArray(v.position)));

    // Done last because the steps above still read the blend mode. Cut and snapped last one frame;
    // a timed blend ends when its time is used up.
    if (v.blendMode == kBlendCut || v.blendMode == kBlendSnapped) {
        v.blendMode = kBlendSettled;
    } else if ((v.blendMode == kBlendTimed || v.blendMode == kBlendTimedNoWalls) && !(v.blendTime > 0.0f)) {
        v.blendMode = kBlendSettled;
    }
}

float zoomTurnRate(const SGameCameraView* const view, const float x) {
    // A path's focal length of 0 or less would divide by zero.
    const float focalLength =
        view != nullptr && view->focalLength > 0.0f ? view->focalLength : kDefaultFocalLength;
    // The cube keeps the sign and softens small deflections, and a longer focal length slows the
    // turn. At 50, full deflection gives 0.8 and half gives 0.1; at 400, full gives 0.1.
    return x * x * x * 40.0f / focalLength;
}

// The level logic's index forms.

namespace {

// Null for an index outside the views; the pointer forms called below return on null before they
// change anything, the game's time factor included.
SGameCameraView* viewAt(const int32_t view) {
    return view >= 0 && view < kMaxViews ? &gCameraViews[view] : nullptr;
}

}  // namespace

// The pointer from viewAt selects the other overload, so this is not a recursion.
void setViewFollow(const int32_t view, const float blendDistance, const float blendTime) {
    setViewFollow(viewAt(view), blendDistance, blendTime);
}

void setViewFollowActor(const int32_t view, CBraskActor* const actor, const float blendDistance, const float blendTime,
                        const float angleOffset, const float distanceOffset) {
    setViewFollowActor(viewAt(view), actor, blendDistance, blendTime, angleOffset, distanceOffset);
}

void setViewOrbit(const int32_t view, CBraskActor* const actor, const CVector& point, const float options[6]) {
    setViewOrbit(viewAt(view), actor, point.x, point.y, point.z, options[0], options[1], options[2], options[3]);
}

void setViewLockOn(const int32_t view, CBraskActor* const actor, const float distance, const float lookHeightFactor,
                   const float options[5]) {
    setViewLockOn(viewAt(view), actor, distance, lookHeightFactor, options[0], options[1], options[3]);
}

void setViewPath(const int32_t view, CBraskActor* const pathActor, const float blendTime, const float start,
                 const float rate) {
    setViewPathActor(viewAt(view), pathActor, blendTime, start, rate);
}

void setViewShake(const int32_t view, const float amount, const float seconds) {
    // Drives the hand-held jitter, not the explosion shake. The seconds are the time to reach the
    // amount, which then stays until it is set again.
    setViewJitter(viewAt(view), amount, seconds);
}
