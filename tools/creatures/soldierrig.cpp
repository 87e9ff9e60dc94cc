// The soldiers' stand-in rigs, one per soldier model: bones, parts, states, motions and deaths.
#include "tools/creatures/soldierrig.h"

#include <algorithm>
#include <utility>

namespace creaturerig {
namespace {

using Names = std::vector<std::string>;

// Appends the names not yet in the list, comparing exact strings. The order of first appearance is
// kept, so part lists can be stacked from several kits without a name appearing twice.
void add(Names& to, const Names& names) {
    for (const std::string& name : names) {
        if (std::find(to.begin(), to.end(), name) == to.end()) {
            to.push_back(name);
        }
    }
}

// The part tables are filled at start-up like other non-constant globals, so soldierRig and
// soldierOptionalParts must not be called from another source file's static initialiser, where
// these lists could still be empty.
const Names kBody = {"larm",   "lforearm", "rarm",  "rforearm", "lthigh", "lshin", "rthigh", "rshin", "waist",
                     "head1",  "lhand",    "rhand", "head2",    "head3",  "torso1", "torso2", "torso3"};
const Names kStumps = {"headbone",     "torsobone", "larmbone",  "rarmbone",  "lforearmbone",
                       "rforearmbone", "rshinbone", "rthighbone", "lshinbone", "lthighbone"};
// Differs from kStumps in its last leg pieces, rlegbone and llegbone in place of rthighbone and
// lthighbone, just as diseasedBody has rleg and lleg in place of the thighs.
const Names kDiseasedStumps = {"headbone",     "torsobone", "larmbone", "rarmbone",  "lforearmbone",
                               "rforearmbone", "rshinbone", "rlegbone", "lshinbone", "llegbone"};
const Names kKnives = {"knife1", "knife2", "knifehilt"};
const Names kSoldierKit = {"helmet",      "ballcap",     "sidecap",  "goggles",     "binoculars1", "binoculars2",
                           "phone1",      "phone2",      "phone3",   "bullets",     "cig1",        "cig2",
                           "cig3",        "moustache1",  "moustache2", "goatee1",   "goatee2",     "smallpouch1",
                           "holster",     "canteen",     "smallpouch3", "granadepouch", "grenade1", "grenade2",
                           "grenade3",    "gasmask",     "smallpouch2", "pouch1",   "pouch2"};
const Names kBarrockKit = {"ballcap", "grenade1", "grenade2", "grenade3", "moustache1", "goatee1",
                           "cig1",    "cig2",     "cig3",     "cig4",     "cig5",       "cig6"};
const Names kOfficerKit = {"badge",    "binoculars1", "binoculars2", "cig1",       "cig2",      "cig3",
                           "cig4",     "cig5",        "cig6",        "sidecap",    "ballcap",   "officerhat",
                           "goggles",  "glasses",     "moustache1",  "moustache2", "goatee1",   "goatee2",
                           "grenadepouch", "grenade1", "grenade2",   "grenade3",   "phone1",    "phone2",
                           "phone3",   "pouch1",      "holster",     "smallpouch1", "smallpouch2", "pouch2",
                           "smallpouch3"};
const Names kOfficer7Kit = {"sidecapR",    "ballcapR",    "officerhatR", "eyepatch", "moustache3", "moustacheG1",
                            "moustacheG2", "moustacheG3", "goateeG1",    "goateeG2", "smallpouch4"};

// Builds the lettered part names by combination. Heads come in letters A to C, torso and arm
// pieces in A and B only, and the last six parts carry no letter. With two heads per letter that
// is 6 + 18 + 6 = 30 names, with three it is 33.
Names diseasedBody(const bool threeHeads) {
    Names parts;
    for (const char letter : {'A', 'B', 'C'}) {
        for (const char* const head : {"head1", "head2", "head3"}) {
            // The head is turned into a std::string so that the comparison is of text; comparing
            // the bare pointers with the literal would not be reliable.
            if (threeHeads || std::string(head) != "head3") {
                parts.push_back(std::string(1, letter) + "_" + head);
            }
        }
    }
    for (const char letter : {'A', 'B'}) {
        for (const char* const part : {"torso1", "torso2", "torso3", "rhand", "rforearm", "rarm", "lhand", "lforearm",
                                       "larm"}) {
            parts.push_back(std::string(1, letter) + "_" + part);
        }
    }
    add(parts, {"waist", "lleg", "rleg", "lshin", "rshin", "grenade3"});
    return parts;
}

// The full part list of a model. The two diseased models leave early with their own body and
// stumps; the others share kBody and kStumps and add their kit. argslave, argslaveshirt and
// ggg_hazmat have no branch because body and stumps are all they get. Names offered by
// soldierOptionalParts for a model are also in this list, so a part removed here has to go there
// too.
Names modelParts(const std::string& base) {
    Names parts;
    if (base == "diseased" || base == "mutatelitev2") {
        add(parts, diseasedBody(base == "mutatelitev2"));
        add(parts, kDiseasedStumps);
        return parts;
    }
    add(parts, kBody);
    add(parts, kStumps);
    if (base == "soldier") {
        add(parts, kSoldierKit);
    } else if (base == "nazi_barrock") {
        add(parts, kBarrockKit);
    } else if (base == "ggg_elite") {
        add(parts, kKnives);
        add(parts, {"helmet"});
    } else if (base == "ggg_jetpack") {
        add(parts, {"jetpack", "helmet"});
    } else if (base == "ss_soldier") {
        add(parts, kOfficerKit);
    } else if (base == "ss_officer") {
        add(parts, kKnives);
        add(parts, kOfficerKit);
    } else if (base == "ggg_officer") {
        add(parts, kKnives);
        add(parts, kOfficerKit);
        add(parts, kOfficer7Kit);
    } else if (base == "stalker") {
        add(parts, {"hilt", "dagger"});
    }
    return parts;
}

SStateMotion namedMotion(const char* const name, const int32_t state) {
    SStateMotion m;
    m.name = name;
    m.state = state;
    return m;
}

// The state's own motion in the rig, made when it has none yet.
SStateMotion& motionFor(SCreatureRigDesc& rig, const int32_t state) {
    // Searches rig.motions only, never rig.extraMotions, so the named motions there that carry
    // state 0 or a run state are not mistaken for the state's own motion.
    const auto own = std::find_if(rig.motions.begin(), rig.motions.end(),
                                  [state](const SStateMotion& m) { return m.state == state; });
    if (own != rig.motions.end()) {
        return *own;
    }
    // The returned reference points into the vector, and the next motion added to rig.motions may
    // move it. Callers finish with it before they ask for another state or push a motion.
    SStateMotion& m = rig.motions.emplace_back();
    m.state = state;
    return m;
}

SBoneKey key(const char* const bone, const int32_t frame, const std::array<float, 3>& at) {
    SBoneKey k;
    k.bone = bone;
    k.frame = frame;
    k.at = at;
    return k;
}

}  // namespace

// Two numbers inside the range are left out: 255 and 257 are neither locked nor given a dead state
// by soldierRig, while 256 and 258 are.
bool soldierDying(const int32_t state) {
    return state >= 229 && state <= 258 && state != 255 && state != 257;
}

// 260 belongs to neither the dying nor the dead, so the loops that run across both ranges have to
// test each state rather than trust the bounds.
bool soldierDead(const int32_t state) {
    return state == 259 || (state >= 261 && state <= 284);
}

bool soldierLiesOnBack(const int32_t state) {
    if (soldierDead(state)) {
        // Among the dead, even numbers lie on the back and odd ones on the face. 259 is the
        // exception, odd but on its back.
        return state == 259 || (state != 261 && state % 2 == 0);
    }
    // Struck from the front the soldier falls on his back, else on his face.
    switch (state) {
        case 234:
        case 236:
        case 238:
        case 240:
        case 242:
        case 243:
        case 245:
        case 247:
        case 252:
        case 254:
        case 256:
            return true;
        default:
            return false;
    }
}

int32_t soldierLyingVariant(const int32_t state) {
    // The remainder is used for dying and dead alike, which is what lets soldierDeadStateOf pair
    // them: 234 and 276 both give 0.
    return state % 3;
}

// Takes the lowest dead state that agrees with the dying one in both side and variant. Dying 234
// lies on its back with variant 0: 259 has variant 1, 266 has 2, 268 has 1, 272 has 2, 274 has 1,
// so it ends in 276. Dying 229 lies on its face with variant 1 and ends in 277. The argument is
// not checked to be a dying state.
int32_t soldierDeadStateOf(const int32_t dying) {
    // The dead that no other way leads to, first those lying as the death ends.
    for (int32_t dead = 259; dead <= 284; ++dead) {
        // Leaves 259, 261, 266, 268 and 272 to 284 to choose from. Changing this list, the parity
        // rule or the variant can move several deaths to another dead state at once.
        const bool ownWay = (dead >= 262 && dead <= 265) || dead == 267 || (dead >= 269 && dead <= 271);
        if (soldierDead(dead) && !ownWay && soldierLiesOnBack(dead) == soldierLiesOnBack(dying) &&
            soldierLyingVariant(dead) == soldierLyingVariant(dying)) {
            return dead;
        }
    }
    return soldierLiesOnBack(dying) ? 259 : 261;
}

// Builds rig.motions so that each state has one motion there. Special motions are pushed first,
// and the later steps reach them through motionFor and add to them instead of replacing them. A
// new push must therefore come before any motionFor call for the same state, or the state would
// end up with two motions.
SCreatureRigDesc soldierRig(const std::string& base) {
    SCreatureRigDesc rig;
    rig.bones = {"Bip01 Head",      "Bip01 Pelvis",     "Bip01 L ForeArm", "Bip01 R ForeArm", "Bip01 L UpperArm",
                 "Bip01 R UpperArm", "Bip01 L Foot",    "Bip01 R Foot",    "Bip01 L Hand",    "Bip01 R Hand",
                 "Bip01 Spine",     "Bip01 Spine1",     "Bip01 Spine2",    "Bip01 R Thigh",   "Bip01 R Calf",
                 "Bip01 L Thigh",   "Bip01 L Calf"};
    rig.parts = modelParts(base);
    rig.stateCount = kSoldierStateCount;
    rig.transitionsToEveryState = false;
    rig.idleMotion = "stand";
    SStateMotion ready;
    ready.state = kSoldierReadyState;
    ready.name = "standready";
    rig.motions.push_back(ready);
    SStateMotion walk;
    walk.state = kSoldierWalkState;
    // The two footsteps lie five frames apart, half of the ten-frame walk, so they stay evenly
    // spaced when it loops.
    walk.events = {{2, kSoldierFootstepEvent}, {7, kSoldierFootstepEvent}};
    rig.motions.push_back(walk);
    // The falls that let characters through from their second phase mark on.
    for (const int32_t fall : {213, 217, 221, 225}) {
        SStateMotion m;
        m.state = fall;
        // Only the phases are set here; the hand-over table later finds the same motion and gives
        // it its down state, as 213 going into 214.
        m.phases = {kSoldierFallPhaseFrames[0], kSoldierFallPhaseFrames[1]};
        rig.motions.push_back(m);
    }
    // The strikes, with phase marks for their strike windows, a lunge into the first and the way
    // back to thinking at their end.
    for (int32_t strike = 128; strike <= 165; ++strike) {
        // 146 to 156 are aims, shots and the throw, which get their motions elsewhere. The host's
        // throw is left to the hand-over table, so it keeps its plain length and has no phase
        // marks or lunge.
        if ((strike > 145 && strike < 157) || strike == kSoldierHostThrowState) {
            continue;
        }
        SStateMotion m;
        m.state = strike;
        m.frames = kSoldierStrikeFrames;
        // With 20 frames and a step of 4 the marks fall at 4, 8, 12 and 16. The strict comparison
        // keeps a mark from landing on 20, which is already past the last frame.
        for (int32_t k = 1; k * kSoldierStrikePhaseStep < m.frames; ++k) {
            m.phases.push_back(k * kSoldierStrikePhaseStep);
        }
        addLunge(m, kSoldierStrikeLunge);
        // 128 to 145 return to the ready stand. Of the host's strikes, 165 ends in the limping
        // stand and the others in the plain host stand.
        m.endState = strike < 157 ? kSoldierReadyState : (strike == 165 ? kSoldierHostLimpState : kSoldierHostStandState);
        // Wherever this rig names an end state it sets this flag with it; keep the two together
        // when adding a motion.
        m.adoptAtEnd = true;
        rig.motions.push_back(m);
    }
    SStateMotion panicKick;
    panicKick.state = 329;
    panicKick.phases = {2, 4, 6, 8};
    rig.motions.push_back(panicKick);
    // The jet's take-off goes over into the hover, the jets-off into the stand.
    SStateMotion takeOff;
    takeOff.state = kSoldierTakeOffState;
    takeOff.endState = kSoldierHoverState;
    takeOff.adoptAtEnd = true;
    rig.motions.push_back(takeOff);
    SStateMotion jetsOff;
    jetsOff.state = kSoldierJetsOffState;
    jetsOff.endState = kSoldierReadyState;
    jetsOff.adoptAtEnd = true;
    rig.motions.push_back(jetsOff);
    SStateMotion toss;
    toss.state = kSoldierThrowState;
    // The pull must come before the release, since it puts the grenade in the hand that lets it
    // go.
    toss.events = {{kSoldierPullFrame, kSoldierPullEvent}, {kSoldierReleaseFrame, kSoldierReleaseEvent}};
    toss.endState = kSoldierReadyState;
    toss.adoptAtEnd = true;
    rig.motions.push_back(toss);
    for (const SSoldierHandOver& over : kSoldierHandOvers) {
        // For the falls this returns the motion that already holds the phase marks; for most of
        // the table it makes a new one with the default length.
        SStateMotion& m = motionFor(rig, over.state);
        m.endState = over.next;
        m.adoptAtEnd = true;
        if (over.event != 0) {
            // The event sits on the last frame as the length stands now, frame 9 of the plain ten
            // for the knife states. A later step that lengthens such a motion would leave its
            // event behind; the dodges lengthened below carry no event.
            m.events = {{m.frames - 1, over.event}};
        }
        if (over.state == kSoldierHostThrowState) {
            // The table can only place an event on the last frame, but the release belongs at
            // frame 6, so it is set here by hand.
            m.events = {{kSoldierReleaseFrame, kSoldierReleaseEvent}};
        }
    }
    // The pick-ups take the gun when the hand is down, then back to thinking.
    for (const auto& [state, next] : {std::pair<int32_t, int32_t>{180, kSoldierReadyState}, {186, kSoldierHostStandState}}) {
        SStateMotion& pickUp = motionFor(rig, state);
        pickUp.frames = kSoldierPickUpFrames;
        pickUp.events = {{kSoldierPickUpFrame, kSoldierPickUpEvent}};
        pickUp.endState = next;
        pickUp.adoptAtEnd = true;
    }
    // The rolls and shuffles take their time.
    for (const int32_t dodge : {63, 64, 105, 106, 107, 108, 109, 110}) {
        // Only the length changes; the end states given by the hand-over table stay.
        motionFor(rig, dodge).frames = kSoldierDodgeFrames;
    }
    // The idles breathe slowly.
    for (const int32_t idle : {0, kSoldierReadyState, kSoldierHostStandState, kSoldierHostLimpState}) {
        // The ready stand was pushed at the top and keeps its name; the other three idles are
        // first made here.
        motionFor(rig, idle).frames = kSoldierIdleFrames;
    }
    // The fidgets, the search's looks and a host's twitches take their time.
    for (const int32_t fidget : {26, 27, 28, 32, 33, 299, 305, 306, 309, 311}) {
        motionFor(rig, fidget).frames = kSoldierFidgetFrames;
    }
    const struct {
        const char* name;
        int32_t state;
    } runs[] = {{"runpistolw", kSoldierPistolRunState}, {"runpistols", kSoldierPistolRunState},
                {"runpistole", kSoldierPistolRunState}, {"runriflew", kSoldierRifleRunState},
                {"runrifles", kSoldierRifleRunState},   {"runriflee", kSoldierRifleRunState},
                {"runfastw", kSoldierFastRunState},     {"runfasts", kSoldierFastRunState},
                {"runfaste", kSoldierFastRunState}};
    for (const auto& run : runs) {
        // Three names share each run state, so they go to extraMotions, leaving rig.motions with
        // one motion per state.
        rig.extraMotions.push_back(namedMotion(run.name, run.state));
    }

    // The hand and pelvis points set-up measures: only the measured frame holds the point.
    constexpr std::array<float, 3> kElsewhere = {0.0f, 1.0f, 0.0f};
    SStateMotion thrown = namedMotion("throwgrenade", 0);
    thrown.frames = kSoldierThrowFrames;
    // The hand is away from the release point at both ends and on it at frame 58, so a measurement
    // taken at a wrong frame gives a visibly different point, such as (0, 1, 0) at frame 0 instead
    // of (0.5, 4, 0.25).
    thrown.boneKeys = {key("Bip01 L Hand", 0, kElsewhere), key("Bip01 L Hand", 58, kSoldierGrenadeRelease),
                       key("Bip01 L Hand", kSoldierThrowFrames, kElsewhere)};
    rig.extraMotions.push_back(thrown);
    SStateMotion standFire = namedMotion("ready2firerifle", 0);
    // Here the measured frame is the first, so the point is keyed at 0 and the hand has left it by
    // frame 5.
    standFire.boneKeys = {key("Bip01 R Hand", 0, kSoldierStandFire), key("Bip01 R Hand", 5, kElsewhere)};
    rig.extraMotions.push_back(standFire);
    SStateMotion kneelFire = namedMotion("kneelfirerifle", 0);
    kneelFire.boneKeys = {key("Bip01 R Hand", 0, kSoldierKneelFire), key("Bip01 R Hand", 5, kElsewhere)};
    rig.extraMotions.push_back(kneelFire);
    const char* const mounts[] = {"groundfedonback", "groundfedonfront", "standgetmounted"};
    for (int32_t i = 0; i < 3; ++i) {
        SStateMotion mount = namedMotion(mounts[i], 0);
        mount.frames = 20;
        // The index picks both the name and its pelvis point, so mounts and kSoldierMountPelvis
        // must keep the same order.
        mount.boneKeys = {key("Bip01 Pelvis", 0, kElsewhere), key("Bip01 Pelvis", 12, kSoldierMountPelvis[i]),
                          key("Bip01 Pelvis", 20, kElsewhere)};
        rig.extraMotions.push_back(mount);
    }
    // The stalker's drop before its ambush.
    rig.extraMotions.push_back(namedMotion("dropitem", kSoldierDropItemState));
    // The feeding and infestation motions: the stabs on the ground, the blood storm with its phase
    // marks, and the struggle and slurp of a latched daemite with their known root strides.
    for (const auto& [name, state] : {std::pair<const char*, int32_t>{"groundstabbedback", kSoldierStabBackState},
                                      {"groundstabbedfront", kSoldierStabFrontState}}) {
        SStateMotion stab = namedMotion(name, state);
        stab.frames = kSoldierStabFrames;
        rig.motions.push_back(stab);
    }
    // State 230 is also a dying state. It has to be pushed before the loop over the dying and
    // dead, which then finds this motion and adds its lock and end state 275, keeping name, length
    // and phases.
    SStateMotion storm = namedMotion("blood_storm_death", kSoldierBloodStormState);
    storm.frames = kSoldierBloodStormFrames;
    storm.phases = {kSoldierBloodStormPhases[0], kSoldierBloodStormPhases[1], kSoldierBloodStormPhases[2]};
    rig.motions.push_back(storm);
    for (const auto& [name, state] : {std::pair<const char*, int32_t>{"standstruggleinfested", kSoldierStruggleState},
                                      {"standslurpinfested", kSoldierSlurpState}}) {
        SStateMotion latched = namedMotion(name, state);
        latched.frames = kSoldierInfestFrames;
        latched.stride = kSoldierInfestStride;
        rig.motions.push_back(latched);
    }
    // The dying end in their dead, which hold; neither is left for another state.
    for (int32_t state = 229; state <= 284; ++state) {
        if (!soldierDying(state) && !soldierDead(state)) {
            continue;
        }
        SStateMotion& m = motionFor(rig, state);
        m.locked = true;
        if (soldierDying(state)) {
            m.endState = soldierDeadStateOf(state);
            m.adoptAtEnd = true;
        } else {
            // Frames count from 0, so the last one is a frame less than the length: 9 for a
            // ten-frame dead motion.
            m.endTargetFrame = static_cast<float>(m.frames - 1);
        }
    }
    return rig;
}

const std::vector<std::string>& soldierModelBases() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const std::vector<std::string> bases = {
        "soldier",       "nazi_barrock", "argslave",   "argslaveshirt", "ggg_hazmat", "ggg_elite",   "ggg_jetpack",
        "ggg_officer",   "ss_soldier",   "ss_officer", "stalker",       "diseased",   "mutatelitev2"};
    return bases;
}

std::vector<std::string> soldierOptionalParts(const std::string& base) {
    // The condition covers both diseased names, since || binds tighter than the conditional
    // operator. The chosen list is copied, so the additions below leave the shared table
    // unchanged.
    Names optional = base == "diseased" || base == "mutatelitev2" ? kDiseasedStumps : kStumps;
    if (base == "soldier") {
        add(optional, {"phone1", "phone2", "phone3"});
    } else if (base == "nazi_barrock") {
        add(optional, {"ballcap"});
    } else if (base == "ggg_elite") {
        add(optional, kKnives);
        add(optional, {"helmet"});
    } else if (base == "ggg_jetpack") {
        // The jetpack itself is left out, so of this model's two extra parts only the helmet may
        // be missing.
        add(optional, {"helmet"});
    } else if (base == "stalker") {
        add(optional, {"hilt", "dagger"});
    } else if (base == "ss_soldier" || base == "ss_officer" || base == "ggg_officer") {
        // The three officer-kit models share the badge, phones, pouches and holster. Only
        // ss_soldier goes without knives, matching modelParts.
        if (base != "ss_soldier") {
            add(optional, kKnives);
        }
        add(optional, {"badge", "phone1", "phone2", "phone3", "pouch1", "holster", "smallpouch1", "smallpouch2",
                       "pouch2", "smallpouch3"});
        // For ggg_officer only smallpouch4 is added; its hats, glasses, moustaches and goatees are
        // not optional as they are for the two ss models.
        if (base == "ggg_officer") {
            add(optional, {"smallpouch4"});
        } else {
            add(optional, {"sidecap", "ballcap", "officerhat", "goggles", "glasses", "moustache1", "moustache2",
                           "goatee1", "goatee2"});
        }
    }
    return optional;
}

}  // namespace creaturerig
