// The soldier's mount types and the feeder's placement relative to his pelvis.
#include "core/creatures/soldier/soldier.h"

#include "core/creatures/soldier/soldierNames.h"
#include "support/fatal.h"

#include <algorithm>
#include <initializer_list>

namespace {

// The feeder's position and angles relative to the pelvis, per mount type 0..3.
struct SMountOffset {
    CVector position;
    CVector angles;
};
constexpr SMountOffset kMountOffsets[kMountTypeCount] = {
    {{-0.0704461f, -0.0923276f, 1.7769f}, {-1.0593f, 0.757643f, 2.47015f}},
    {{-0.20503f, 0.599192f, -1.87502f}, {-1.6703f, 1.89518f, -7.98374f}},
    {{-0.0261874f, 0.784594f, 0.93694f}, {-0.0965928f, -2.99002f, -0.150186f}},
    {{0.145304f, 0.660617f, -0.761358f}, {-0.218764f, -0.0149768f, -0.108128f}},
};

struct SSpan {
    int32_t first;
    int32_t last;
};

// Both ends of a span count, so {326, 326} matches state 326 alone and {217, 219} matches 217, 218
// and 219. An empty list matches nothing.
bool inSpanList(const int32_t state, std::initializer_list<SSpan> spans) {
    return std::any_of(spans.begin(), spans.end(),
                       [state](const SSpan& span) { return state >= span.first && state <= span.last; });
}

// Lying on his back.
bool isOnBackState(const int32_t state) {
    return inSpanList(state, {{217, 219}, {247, 248}, {275, 276}, {315, 317}, {326, 326}});
}

// Lying on his front.
bool isOnFrontState(const int32_t state) {
    return inSpanList(state, {{91, 91}, {213, 215}, {246, 246}, {274, 274}, {318, 320}, {325, 325}});
}

// On his feet.
bool isStandingMountState(const int32_t state) {
    return inSpanList(state, {{0, 1},     {16, 24},   {26, 35},   {65, 90},   {94, 94},   {96, 96},
                              {101, 110}, {112, 112}, {128, 135}, {138, 139}, {146, 155}, {157, 160},
                              {166, 212}, {230, 230}, {285, 314}, {329, 332}});
}

}  // namespace

// Puts the table's pelvis-relative offset under the pelvis bone's current matrix. The result
// follows whatever pose the model holds at the call, which is why setup() applies the mount
// motion's frame before it asks.
SXform CSoldier::getMountingInfo(const int32_t mountType) {
    if (mountType < 0 || mountType >= kMountTypeCount) {
        FATAL_ERROR("CSoldier::getMountingInfo - Mount Type Not Defined");
    }
    SXform offset;
    transformFromAngles(offset, kMountOffsets[mountType].position, kMountOffsets[mountType].angles);
    // A model without its pelvis bone gives the offset from the model's origin.
    const int32_t pelvis = soldierBones[kBonePelvis];
    // setup() leaves the slot at -1 when no model is bound, and the upper bound keeps the index
    // inside the bones of the model now loaded.
    if (pelvis < 0 || motion.modelPtr == nullptr || pelvis >= motion.boneCount) {
        return offset;
    }
    return concatTransforms(offset, *motion.getBoneMatrix(pelvis));
}

// Answers 0 on his back, 1 on his front, 2 standing, 3 standing and taken from behind, and 5 when
// no mount is possible. 5 lies outside the table, so a caller must test for it before
// getMountingInfo(), which treats it as a fatal error.
int32_t CSoldier::mountTypeFor(const int32_t state, const bool fromBehind) const {
    const bool intact = hasPart(kPartWaist) && hasPart(kPartTorso1) && hasPart(kPartTorso2) && hasPart(kPartTorso3);
    if (!hasPart(kPartRShin)) {
        return 5;
    }
    if (isOnBackState(state) && intact) {
        return 0;
    }
    if (isOnFrontState(state) && intact) {
        return 1;
    }
    // Tested after the lying poses, so the jetpack bars a rear approach to a standing soldier but
    // not feeding on one who is down.
    if (fromBehind && soldierType == kTypeJetpack) {
        return 5;
    }
    if (isStandingMountState(state) && intact) {
        return fromBehind ? 3 : 2;
    }
    return 5;
}
