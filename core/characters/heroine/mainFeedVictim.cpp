// The heroine's feed victim: letting go of it, choosing the next one, the bite camera that follows
// her while she feeds, the anchor and the turn while she holds it off the ground, the point the
// cameras look at on her, and the root blend toward a stored feeding pose.
#include "core/actors/damage.h"
#include "core/characters/heroine/mainNames.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/game.h"
#include "core/world/collision.h"
#include "core/world/set.h"
#include "support/angles.h"
#include "support/random.h"

#include <algorithm>
#include <cmath>

// Looks after the victim around the feeding states: it ends the old feed, picks the next victim,
// drives the bite camera and keeps the anchor of the hold in place. The camera works in two steps,
// with startBiteCamera drawing random goals once and updateBiteCamera easing the live values
// toward them each frame. getBiteCamera and getCenter then hand those values out. A victim can
// disappear between frames, so the camera methods check isPresentActor before they use the
// pointer. The offset defined here carries the way back from a feed off the ground over to its
// release.
CVector gFeedReleaseOffset = {0.0f, 0.0f, 0.0f};

namespace {

constexpr float kFeedSearchRadius = 6.1f;
constexpr float kCentreRaise = 6.5f;
constexpr float kAnchorDistance = 3.5f;
constexpr float kWideShotDistance = 2.0f;
constexpr float kFocusRate = 2.0f;
constexpr float kBiteCamTurnRate = kPi * 0.5f;
constexpr int32_t kTurnLeft = 4;
constexpr int32_t kTurnRight = 5;

bool isCharacterClass(const CBraskActor* const actor) {
    return actorIsA(actor, "CCharacter");
}

// Returns false and leaves the output untouched when there is no model or the index is out of
// range, so callers must supply a fallback point.
bool boneWorldPoint(CCharacter& character, const int32_t bone, CVector& out) {
    if (bone < 0 || !character.hasModel() || character.motion.modelPtr == nullptr || bone >= character.motion.boneCount) {
        return false;
    }
    CVector local;
    character.motion.getBoneAbsolutePosition(local, bone);
    character.localToWorld(out, local);
    return true;
}

// With the query kind this is a probe: the result says whether the actor handled the request at
// all, not whether it agreed to be fed on.
bool askToFeed(CMainCharacter& hero, CBraskActor& victim, const int32_t kind) {
    SFeedInfo feed;
    feed.clear();
    feed.requester = &hero;
    feed.kind = kind;
    victim.feedOnMe(feed);
    return feed.handled != 0;
}

// A segment between the points that stops at the first thing in the way.
bool isSegmentClear(const CVector& from, const CVector& to, CCollisionInfo& query) {
    query.stopAtFirstHit = true;
    query.setSegment(from, to);
    return gSet == nullptr || !gSet->collide(query);
}

// The frame step, none when it is not a usable time.
float cameraStep() {
    const float s = gGame != nullptr ? gGame->frameStep : 0.0f;
    return std::isfinite(s) && s > 0.0f ? s : 0.0f;
}

CVector lerp(const CVector& from, const CVector& to, const float k) {
    return from + (to - from) * k;
}

}  // namespace

// feedReleased makes this safe to call repeatedly: the victim gets one end request per feed,
// however many paths lead here.
void CMainCharacter::releaseFeedVictim() {
    if (feedReleased != 0) {
        return;
    }
    const int32_t s = currentMotionState();
    if (s == 69 || s == 75) {
        feedBlend = 1.0f;
    }
    if (s == 75) {
        gFeedReleaseOffset = feedWayBack();
    }
    // The one sender of the end request, which knows a victim that is gone.
    sendFeedEnd();
    feedReleased = 1;
}

void CMainCharacter::chooseFeedVictim() {
    // Must come before the pointer is cleared, or the old victim would never be told that its feed
    // is over.
    releaseFeedVictim();
    feedVictim = nullptr;
    if (gSet == nullptr) {
        return;
    }
    CBraskActor* found[kTargetListSize];
    const int32_t count = gSet->findActorsInSphere(position, kFeedSearchRadius, found, kTargetListSize, isCharacterClass);
    CVector head;
    if (!boneWorldPoint(*this, bodyBones[kBodyHead], head)) {
        getEyePosition(head);
    }
    float best = kFeedRangeSq;
    for (int32_t i = 0; i < count; ++i) {
        CBraskActor* const candidate = found[i];
        // The query weeds out characters that do not handle feeding before the costlier sight test
        // runs.
        if (candidate == this || !askToFeed(*this, *candidate, eFeedStateQuery)) {
            continue;
        }
        // The actor her harpoon pulled in is taken before anyone else.
        if (harpoonPulled != nullptr && harpoonPulled == candidate) {
            feedVictim = candidate;
            return;
        }
        CVector local;
        rotation.transformTransposed(local, candidate->position - position);
        float d = local.x * local.x + local.y * local.y + local.z * local.z;
        if (local.z < 0.0f) {
            // Anyone behind her ranks at the limit, so a candidate in front and within range wins
            // over them.
            d = kFeedRangeSq;
        }
        // The first visible candidate is taken at whatever distance it has; after that only a
        // strictly nearer one replaces it. One standing behind her is therefore chosen when nobody
        // better is found, and ties keep the earlier find.
        if (feedVictim != nullptr && !(d < best)) {
            continue;
        }
        CVector centre;
        candidate->getCenter(centre);
        // Built afresh for each candidate, so that earlier candidates still block the line to this
        // one.
        CCollisionInfo query;
        query.purpose = kPurposeLineOfSight;
        query.ignoreActor(this);
        query.ignoreActor(candidate);
        if (isSegmentClear(head, centre, query)) {
            feedVictim = candidate;
            best = d;
        }
    }
}

// Falls back step by step: the victim's head bone, then her own neck, then a point 6.5 above her
// feet, so the output is set on every path. It also clears feedVictim when that actor is gone, so
// callers should test the pointer again afterwards.
CVector& CMainCharacter::getFeedVictimHeadPoint(CVector& out) {
    if (feedVictim != nullptr && !isPresentActor(feedVictim)) {
        feedVictim = nullptr;
    }
    CCharacter* const victim = castActor<CCharacter>(feedVictim);
    if (victim != nullptr && victim->motion.modelPtr != nullptr &&
        boneWorldPoint(*victim, victim->motion.getSkeletonPtr()->findBone("Bip01 head", 0), out)) {
        return out;
    }
    if (!boneWorldPoint(*this, bodyBones[kBodyNeck], out)) {
        out = position + CVector{0.0f, kCentreRaise, 0.0f};
    }
    return out;
}

void CMainCharacter::startBiteCamera() {
    if (feedVictim == nullptr || !isPresentActor(feedVictim)) {
        feedVictim = nullptr;
        return;
    }
    biteCamDistance = 20.0f;
    biteCamGoals.distance = randomFloat(1.0f, 4.0f);
    // A drawn distance of 3 makes a wide shot with a height from 3 to 9; a distance of 1.5 makes a
    // close one, with the height kept between 3.5 and 5.5.
    biteCamGoals.wideShot = biteCamGoals.distance > kWideShotDistance ? 1 : 0;
    biteCamGoals.height = biteCamGoals.wideShot != 0 ? randomFloat(3.0f, 9.0f) : randomFloat(3.5f, 5.5f);
    getFeedVictimHeadPoint(biteCamGoals.focus);
    askToFeed(*this, *feedVictim, eFeedStateQuery);
    // The victim may have let go of the feed while it answered.
    if (feedVictim == nullptr || !isPresentActor(feedVictim)) {
        feedVictim = nullptr;
        return;
    }
    const SQuat victimYaw = quatFromAngles(CVector{0.0f, feedVictim->angles.y, 0.0f});
    // Between half a turn and three quarters of a turn from the victim's yaw. This goal is set
    // once, so the camera does not swing along if the victim turns later.
    const SQuat swing = quatFromAngles(CVector{0.0f, kPi * randomFloat(1.0f, 1.5f), 0.0f});
    biteCamGoals.turn = quatMultiply(victimYaw, swing);
}

void CMainCharacter::updateBiteCamera() {
    if (feedVictim == nullptr || !isPresentActor(feedVictim)) {
        feedVictim = nullptr;
        return;
    }
    getFeedVictimHeadPoint(biteCamGoals.focus);
    const float s = cameraStep();
    // A share of the remaining way, not a fixed speed: a step of 0.02 seconds covers 4 percent of
    // it. The cap at 1 keeps a long frame from overshooting, and a step of zero leaves the camera
    // where it is.
    const float k = std::min(s * kFocusRate, 1.0f);
    biteCamFocus = lerp(biteCamFocus, biteCamGoals.focus, k);
    biteCamEyeDistance += (biteCamGoals.distance - biteCamEyeDistance) * k;
    biteCamHeight += (biteCamGoals.height - biteCamHeight) * k;
    const float j = std::min(s * kBiteCamTurnRate, 1.0f);
    const SQuat turned = quatSlerp(quatFromAngles(biteCamAngles), biteCamGoals.turn, j);
    quatToAngles(biteCamAngles, turned);
}

// Without input the two outputs are not written, so the caller sets them to zero first. The anchor
// is refreshed even then, because the victim may have moved.
void CMainCharacter::updateFeedHold(int32_t& turnKind, float& turnAmount, const float turnInput,
                                    CBraskActor* const victim) {
    if (currentMotionState() != 75) {
        return;
    }
    if (turnInput != 0.0f) {
        turnKind = turnInput < 0.0f ? kTurnLeft : kTurnRight;
        turnAmount = turnInput;
    }
    if (victim == nullptr || !isPresentActor(victim)) {
        return;
    }
    // In the victim's own frame: 3.5 ahead of it, or 3.5 behind when she feeds from behind. An
    // unrotated victim at z 10 puts the anchor at z 13.5 or 6.5.
    const CVector ahead = {0.0f, 0.0f, feedFromBehind != 0 ? -kAnchorDistance : kAnchorDistance};
    CVector offset;
    victim->rotation.transform(offset, ahead);
    feedAnchor = victim->position + offset;
}

CVector& CMainCharacter::getCenter(CVector& out) const {
    // The state and bone lookups are not const, hence the cast; nothing is changed through it
    // here.
    CMainCharacter& self = const_cast<CMainCharacter&>(*this);
    const CVector standing = position + CVector{0.0f, kCentreRaise, 0.0f};
    switch (self.currentMotionState()) {
    case 67:
    case 68:
    case 69:
    case 71:
    case 75:
        // While she feeds, cameras aim at the eased focus, which keeps their view as smooth as the
        // bite camera's.
        out = biteCamFocus;
        return out;
    case 70:
    case 72: {
        CVector neck;
        if (!boneWorldPoint(self, bodyBones[kBodyNeck], neck)) {
            break;
        }
        const float frame = motion.getNormalizedFrame();
        // The way back ends at the standing point; frames past 3 stay there.
        out = frame <= 2.0f ? neck : lerp(standing, neck, std::clamp(3.0f - frame, 0.0f, 1.0f));
        return out;
    }
    default:
        break;
    }
    out = standing;
    return out;
}

void CMainCharacter::applyFeedAlignment() {
    const bool wanted = feedAlignRequest.flag == 1;
    // The request is used up before the tests, so one that cannot be applied now is dropped and
    // does not turn up on a later frame.
    feedAlignRequest.flag = 0;
    if (!wanted || !hasModel() || motion.modelPtr == nullptr || motion.boneCount <= 0) {
        return;
    }
    SXform world;
    transformFromAngles(world, feedAlignRequest.position, feedAlignRequest.angles);
    SXform toLocal;
    inverseTransformFromMatrix(toLocal, position, rotation);
    // The request is in world space while the root bone is posed in hers, so it is first taken
    // through the inverse of her own transform.
    const SXform local = concatTransforms(world, toLocal);
    SPoseBone root = *motion.getBonePose(0);
    CVector target;
    getTranslation(local, target);
    root.translation = lerp(root.translation, target, feedAlignRequest.weight);
    root.rotation = quatSlerp(root.rotation, quatFromTransform(local), feedAlignRequest.weight);
    motion.setBonePose(0, root);
}

// On false the output is left unfilled. The zoom (biteCamDistance) and the eased eye distance are
// separate values; the focus is not included and comes through getCenter.
bool CMainCharacter::getBiteCamera(SBiteCamera& out) const {
    if (feedVictim == nullptr || !isPresentActor(feedVictim)) {
        return false;
    }
    out.victim = feedVictim;
    out.zoom = biteCamDistance;
    out.distance = biteCamEyeDistance;
    out.height = biteCamHeight;
    out.angles = biteCamAngles;
    return true;
}
