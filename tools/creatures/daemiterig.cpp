// The daemite's and the daemite cluster's stand-in rigs.
#include "tools/creatures/daemiterig.h"

namespace creaturerig {

// Fills in the rig descriptions of the daemite and its cluster; creatureSkeleton and creatureModel
// later turn such descriptions into bones, boxes and motions. The daemite's motions are added
// state by state through a small helper, and the end states chain them into sequences. States that
// get no entry, such as 0 or 21, play the plain looping motion. The cluster has no special motions
// at all.
SCreatureRigDesc daemiteRig() {
    SCreatureRigDesc rig;
    rig.bones = {"bip d waist",  "bip d tail1", "bip d tail",   "bip d tail3", "bip d tail4",
                 "bip d spine1", "bip d spine2", "bip d spine3", "bip d neck", "bip01 head",
                 "bip d face",   "bip01 jaw",   "bip01 Llip",   "bip01 Ulip",  "bip01 brow",
                 "bip d larm",   "bip d lforearm", "bip d rarm", "bip d rforearm"};
    rig.parts = {"tail6", "head1", "head2", "r4arm", "rarm", "l4arm", "larm", "torso1", "torso2",
                 "torso3", "tail1", "tail2", "tail3", "tail4", "tail5", "jaw", "neck"};
    rig.stateCount = 72;
    rig.idleMotion = "stand";
    rig.boneOffsets = {{"bip01 head", {0.0f, 1.2f, 1.0f}}, {"bip d face", {0.0f, 1.2f, 1.4f}},
                       {"bip01 jaw", {0.0f, 1.0f, 1.5f}},  {"bip d tail4", {0.0f, 2.0f, 2.0f}},
                       {"bip d waist", {0.0f, 1.0f, -0.5f}}};

    // Gives back an index, not a reference, because a later push_back may move the motions. An end
    // state of 0 or more is also adopted as the desired state; -1 loops.
    const auto add = [&](const int32_t state, const int32_t frames, const int32_t endState) {
        SStateMotion m;
        m.state = state;
        m.frames = frames;
        m.endState = endState;
        m.adoptAtEnd = endState >= 0;
        rig.motions.push_back(m);
        return rig.motions.size() - 1;
    };
    add(4, kDaemiteAttackFrames, 0);
    rig.motions.back().phases = {4, 7, 10, 13};
    rig.motions[add(5, 10, 59)].name = "headburst";
    for (int32_t crawl = 6; crawl <= 13; ++crawl) {
        // State 8 moves the root backwards along z, the other crawls forwards.
        rig.motions[add(crawl, 10, -1)].stride = crawl == 8 ? -kDaemiteCrawlStride : kDaemiteCrawlStride;
    }
    for (int32_t attack = 14; attack <= 17; ++attack) {
        SStateMotion& m = rig.motions[add(attack, kDaemiteAttackFrames, 0)];
        m.phases = {4, 7, 10, 13};
        // The phases have to be set by now, as the lunge is keyed to the first two; the table's
        // four entries belong to states 14..17 in order.
        addLunge(m, kDaemiteLunges[attack - 14]);
    }
    rig.motions[add(20, 6, 21)].events = {{kDaemiteLeapFrame, 8004}};
    add(22, 6, 0);
    add(23, 4, 24);
    rig.motions[add(25, 10, -1)].events = {{9, 8006}};
    rig.motions[add(26, 10, -1)].events = {{9, 8006}};
    rig.motions[add(27, 30, -1)].name = "imbedstruggle";
    const size_t slide = add(28, kDaemiteSlideFrames, 29);
    rig.motions[slide].name = "standslide";
    rig.motions[slide].phases = {2, 4, 6, 8, 10, 12, 14};
    add(30, 6, 0);
    add(31, 6, 0);
    // Locked with no states to leave to, so a dying motion always plays out: 32 ends in 36, 35 in
    // 39. The dead motions then loop on themselves.
    for (int32_t dying = 32; dying <= 35; ++dying) {
        rig.motions[add(dying, 6, dying + 4)].locked = true;
    }
    for (int32_t dead = 36; dead <= 39; ++dead) {
        rig.motions[add(dead, 6, -1)].locked = true;
    }
    // 40 ends in 42, 41 in 43, 46 in 48 and 47 in 49; those four have no entry and loop until
    // another state is asked for.
    for (const int32_t lie : {40, 41, 46, 47}) {
        rig.motions[add(lie, 8, lie + 2)].phases = {2, 4, 6};
    }
    for (const int32_t rise : {44, 45, 50, 51}) {
        add(rise, 6, 0);
    }
    for (int32_t hit = 52; hit <= 58; ++hit) {
        add(hit, 6, 0);
    }
    for (int32_t out = 59; out <= 67; ++out) {
        // 62 keeps the plain looping motion, so 61 leads into a loop that lasts until another
        // state is asked for; 63 to 67 then run on into 3.
        if (out != 62) {
            add(out, 4, out == 67 ? 3 : out + 1);
        }
    }
    return rig;
}

// With no motions listed, the four states get plain loops named "stand" and "state01" to
// "state03". The 29 parts go round the 13 bones under the root more than twice, so bones carry two
// or three boxes each.
SCreatureRigDesc daemiteClusterRig() {
    SCreatureRigDesc rig;
    rig.bones = {"bip01 a_head", "bip01 a_body", "bip01 b_head", "bip01 b_body", "bip01 c_head",
                 "bip01 c_body", "bip01 d_head", "bip01 e_head", "bip01 f_head", "bip01 g_head",
                 "bip01 h_head", "bip01 i_head", "bip01 j_head"};
    rig.parts = {"c_torso", "d_head1", "d_head2", "e_head1", "e_head2", "f_head1", "f_head2", "g_head1",
                 "g_head2", "h_head1", "h_head2", "i_head1", "i_head2", "j_head1", "j_head2", "a_larm",
                 "a_rarm",  "a_head1", "a_head2", "a_torso", "b_rarm",  "b_larm",  "b_head1", "b_head2",
                 "b_torso", "c_head1", "c_head2", "c_larm",  "c_rarm"};
    rig.stateCount = 4;
    rig.idleMotion = "stand";
    return rig;
}

}  // namespace creaturerig
