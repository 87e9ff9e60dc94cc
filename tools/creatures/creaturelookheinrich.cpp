// Heinrich's look and the reaches of his blows and kicks.
#include "tools/creatures/creaturelookbody.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>

// Heinrich: a tall officer in a black uniform and riding boots under a long cape, a peaked cap, a
// monocle and a cigarette, a knife, a holster and stick grenades on his belt. He stands guarded,
// fists raised before his chest; his blows and kicks carry the fist or foot out to the points his
// class strikes from. The bare bones under the flesh are parts of their own, hidden until he
// loses what covers them.
namespace creaturerig::look {

namespace {

using C = ELookCell;

// The sign of sx picks the side, and zero falls to the right: boneOf("Hand", -1.0f) gives "Bip01 L
// Hand". The stem is copied into the result, so a caller may pass the c_str() of a temporary
// string. The prefix has a capital B, which is why the cape and arm flap bones, written "bip01",
// are spelled out where they are used.
std::string boneOf(const char* const stem, const float sx) {
    return std::string("Bip01 ") + (sx < 0.0f ? "L " : "R ") + stem;
}

// Part names take a small letter and no space: sidePart(1.0f, "shin") gives "rshin". The same name
// has to be used to ask for a part and to build it.
std::string sidePart(const float sx, const std::string& stem) {
    return (sx < 0.0f ? "l" : "r") + stem;
}

// The sign of x in p is dropped, so a point may be written for either side: {-0.1, 0.06, 0.12}
// with sx 1 becomes {0.1, 0.06, 0.12}. sx is a factor as well as a sign, so it should be -1 or 1;
// another value would also scale x.
SVec onSide(const SVec& p, const float sx) {
    return {std::fabs(p[0]) * sx, p[1], p[2]};
}

// The hands and feet at rest (the guard and the stance) and the fingers about them.
const SVec kLeftHandRest = {-0.5f, 4.55f, 1.1f};
const SVec kRightHandRest = {0.5f, 4.5f, 1.15f};
// This is the right foot, and the left is its mirror through onSide. The hands have a point each
// because the guard is uneven: the left fist is 0.05 higher and 0.05 nearer the body than the
// right.
const SVec kFootRest = {0.35f, 0.3f, 0.1f};

// The bones the blows carry out, the motions they strike in, the phase frames between which the
// bone is out and the bone it drags half way.
struct SReach {
    // Both names are borrowed pointers. reaches() fills them with string literals, so copies of
    // the struct stay valid; a pointer into a temporary string would not.
    const char* bone;
    // Null when the bone drags nothing.
    const char* drag;
    // The bone is fully out at both from and to; the way out and back lies outside this span.
    int32_t from;
    int32_t to;
    std::vector<int32_t> states;
};

// A bone may have several entries with different frames, as the left hand does, but their state
// lists must not overlap. A state found in two entries for one bone would get two sets of keys for
// that bone in the same motion.
std::vector<SReach> reaches() {
    const std::vector<int32_t> leftBlows = {56, 57, 58, 65, 66, 70};
    const std::vector<int32_t> rightBlows = {67, 68, 71, 72, 74};
    const std::vector<int32_t> kicks = {69, 73, 75, 76, 77, 78, 79, 80, 81, 82};
    // These states are in kicks too, so in state 69 the right foot is out from frame 3 to 6 and
    // the left fist follows from 9 to 12.
    const std::vector<int32_t> kickThenBlow = {69, 75, 76, 78};
    // Here the left foot follows the right one, again in frames 9 to 12. State 77 is in neither
    // this list nor the one above, so it stays a single kick.
    const std::vector<int32_t> doubleKicks = {73, 79, 80, 81, 82};
    std::vector<SReach> out;
    for (const char* const finger : {"Bip01 L Hand", "Bip01 L Finger01", "Bip01 L Finger11", "Bip01 L Finger21"}) {
        // The hand alone drags the forearm. If the fingers named it as well, the forearm would get
        // the same frames keyed again for each finger.
        const char* const drag = std::string(finger).find("Hand") != std::string::npos ? "Bip01 L Forearm" : nullptr;
        out.push_back({finger, drag, 3, 12, leftBlows});
        out.push_back({finger, drag, 9, 12, kickThenBlow});
    }
    for (const char* const finger : {"Bip01 R Hand", "Bip01 R Finger21"}) {
        out.push_back({finger, std::string(finger).find("Hand") != std::string::npos ? "Bip01 R Forearm" : nullptr, 3,
                       12, rightBlows});
    }
    out.push_back({"Bip01 R Foot", "Bip01 R Calf", 3, 6, kicks});
    out.push_back({"Bip01 L Foot", "Bip01 L Calf", 9, 12, doubleKicks});
    return out;
}

// The rest place the look gives a bone the rig placed at its reach.
SVec restOfReach(const std::string& bone) {
    // "Bip01 " is six characters long, so index 6 holds the L or R. The name must have that form
    // and be longer than six characters.
    const SVec foot = bone[6] == 'L' ? onSide(kFootRest, -1.0f) : kFootRest;
    if (bone == "Bip01 L Foot" || bone == "Bip01 R Foot") {
        return foot;
    }
    const bool left = bone[6] == 'L';
    const SVec hand = left ? kLeftHandRest : kRightHandRest;
    if (bone.find("Hand") != std::string::npos) {
        return hand;
    }
    // A finger: ahead of the fist, spread by its number.
    const float spread = bone.find("Finger0") != std::string::npos ? 0.1f
                                                                    : (bone.find("Finger1") != std::string::npos ? 0.0f : -0.1f);
    // The spread points outward on both sides. "Bip01 L Finger01" gets -0.5 - 0.1 = -0.6 in x and
    // 1.1 + 0.2 = 1.3 in z, and "Bip01 R Finger21" gets 0.5 - 0.1 = 0.4. The joints of one finger
    // share a place, since the test looks at the first digit.
    return add(hand, {(left ? -1.0f : 1.0f) * spread, 0.0f, 0.2f});
}

// Writes one bone's track for one motion: no offset at the start, the full delta from frame from
// to frame to, and no offset again at the end, with two frames to go out and two to come back. It
// appends to m.boneKeys and does not look for keys already there.
void addReachKeys(SStateMotion& m, const std::string& bone, const SVec& delta, const int32_t from, const int32_t to) {
    const SVec none = {0.0f, 0.0f, 0.0f};
    // The end is at least one frame past to, so the closing zero key can't land on the frame where
    // the bone is still out. With to 12 and a motion of 10 frames, last is 13.
    const int32_t last = std::max(m.frames, to + 1);
    // The map puts the frames in order and merges equal ones. For from 3, to 12 and 13 frames the
    // keys are 0, 1, 3, 12 and 13, because the return at 14 is cut to 13 and falls together with
    // the last key.
    std::map<int32_t, SVec> keys;
    keys[0] = none;
    keys[std::max(from - 2, 0)] = none;
    keys[std::min(to + 2, last)] = none;
    keys[last] = none;
    // The delta is set after the zero keys so that it wins when frames coincide. A reach that
    // starts at frame 0 would otherwise lose its first key to the zero offset.
    keys[from] = delta;
    keys[to] = delta;
    for (const auto& [frame, at] : keys) {
        m.boneKeys.push_back({bone, frame, at});
    }
}

}  // namespace

// Gives the rest points of the bones by name, with y up, z to the front and the left side at
// negative x. The names must match, down to the case of "bip01", those that buildHeinrich asks
// for.
std::vector<std::pair<std::string, SVec>> heinrichPlaces() {
    std::vector<std::pair<std::string, SVec>> places = {
        {"Bip01 Neck", {0.0f, 5.05f, 0.0f}},         {"Bip01 eyebrow", {0.0f, 5.75f, 0.33f}},
        {"Bip01 Uplip", {0.0f, 5.4f, 0.33f}},        {"Bip01 Corners", {0.0f, 5.36f, 0.3f}},
        {"Bip01 mandible", {0.0f, 5.25f, 0.15f}},    {"Bip01 Hair_A01", {0.0f, 6.0f, -0.1f}},
        {"Bip01 Hair_A02", {0.0f, 5.9f, -0.3f}},     {"Bip01 Hair_B01", {0.0f, 5.7f, -0.36f}},
        {"Bip01 Heart1", {-0.12f, 4.45f, 0.2f}},     {"Bip01 Heart2", {-0.12f, 4.45f, 0.3f}},
        {"Bip01 necklace", {0.0f, 4.95f, 0.3f}},     {"Bip01 Garb01", {0.0f, 3.3f, 0.38f}},
        {"Bip01 Garb02", {0.0f, 2.8f, 0.42f}},       {"Bip01 Garb03", {0.0f, 2.3f, 0.44f}},
        {"Bip01 beltR", {0.42f, 3.2f, 0.1f}},        {"Bip01 beltL", {-0.42f, 3.2f, 0.1f}},
        {"Bip01 SheathL", {-0.45f, 2.95f, -0.05f}},  {"Bip01 SheathR", {0.47f, 2.95f, 0.0f}},
        {"bip01 cape1", {0.0f, 4.6f, -0.42f}},       {"bip01 cape2", {0.0f, 3.3f, -0.6f}},
        {"bip01 cape3", {0.0f, 1.9f, -0.78f}}};
    for (const float sx : {-1.0f, 1.0f}) {
        const std::string side = sx < 0.0f ? "L" : "R";
        places.emplace_back(boneOf("Clavicle", sx), onSide({0.25f, 4.85f, 0.0f}, sx));
        places.emplace_back(boneOf("Collar", sx), onSide({0.18f, 4.98f, 0.2f}, sx));
        places.emplace_back(boneOf("Breast", sx), onSide({0.3f, 4.5f, 0.32f}, sx));
        places.emplace_back(sx < 0.0f ? "bip01 Larmflap" : "bip01 Rarmflap", onSide({0.78f, 4.4f, 0.2f}, sx));
        // The cape hangs further back as it falls, from -0.32 to -0.6 at its sides and to -0.78 in
        // the middle, which keeps it behind the skirt's rear panels at -0.3 to -0.44.
        places.emplace_back("bip01 cape" + side + "1", onSide({0.55f, 4.6f, -0.32f}, sx));
        places.emplace_back("bip01 cape" + side + "2", onSide({0.7f, 3.3f, -0.48f}, sx));
        places.emplace_back("bip01 cape" + side + "3", onSide({0.85f, 1.9f, -0.6f}, sx));
        places.emplace_back(boneOf("Toe0", sx), onSide({0.35f, 0.1f, 0.55f}, sx));
        for (const char* const row : {"F", "B"}) {
            // One set of numbers serves the front and back panels: z 0.38 in the second joint
            // becomes -0.38 for the back row.
            const float z = row[0] == 'F' ? 1.0f : -1.0f;
            places.emplace_back(boneOf((std::string("Dress_") + row + "01").c_str(), sx), onSide({0.3f, 2.95f, 0.3f * z}, sx));
            places.emplace_back(boneOf((std::string("Dress_") + row + "02").c_str(), sx), onSide({0.36f, 2.45f, 0.38f * z}, sx));
            places.emplace_back(boneOf((std::string("Dress_") + row + "03").c_str(), sx), onSide({0.42f, 1.95f, 0.44f * z}, sx));
        }
        const SVec hand = sx < 0.0f ? kLeftHandRest : kRightHandRest;
        places.emplace_back(boneOf("Hand", sx), hand);
        for (const char* const finger : {"Finger0", "Finger01", "Finger02", "Finger1", "Finger11", "Finger12", "Finger2",
                                         "Finger21", "Finger22"}) {
            // Fingers take their places from restOfReach, the same function that
            // placeHeinrichReaches uses, so both agree on where a finger rests.
            places.emplace_back(boneOf(finger, sx), restOfReach(boneOf(finger, sx)));
        }
        places.emplace_back(boneOf("Foot", sx), onSide(kFootRest, sx));
    }
    return places;
}

// Turns the reach points stored in the rig into motion. It first saves each point and puts the
// bone back at rest, then keys the difference in the motions that strike with that bone. Run it
// once for a rig: a second run would take the rest places for reach points.
void placeHeinrichReaches(SCreatureRigDesc& rig) {
    // The rig's reach points, before the rest places take their bones.
    std::vector<std::pair<std::string, SVec>> reached;
    for (auto& [name, at] : rig.boneOffsets) {
        for (const SReach& r : reaches()) {
            if (name == r.bone) {
                reached.emplace_back(name, at);
                at = restOfReach(name);
                // The left hand and its fingers are listed twice in reaches(). Without this break
                // the second match would save the rest place as a reach, and the search below,
                // which keeps the last match, would pick it.
                break;
            }
        }
    }
    for (const SReach& r : reaches()) {
        SVec point = {0.0f, 0.0f, 0.0f};
        bool found = false;
        for (const auto& [name, at] : reached) {
            if (name == r.bone) {
                point = at;
                found = true;
            }
        }
        const int32_t bone = rigBoneIndex(rig, r.bone);
        // A bone that had no stored reach point, or that the rig lacks, gets no keys and simply
        // stays at rest.
        if (!found || bone < 0) {
            continue;
        }
        // The keys hold offsets from rest, not positions, so this must come after the loop that
        // puts the rest places back.
        const SVec delta = sub(point, lookRestPoint(rig, bone));
        for (SStateMotion& m : rig.motions) {
            if (std::find(r.states.begin(), r.states.end(), m.state) == r.states.end()) {
                continue;
            }
            addReachKeys(m, r.bone, delta, r.from, r.to);
            // Moving the middle joint by half shares the stretch between the two halves of the
            // limb. A foot delta of {0, 3, 2} moves the calf by {0, 1.5, 1}; left at rest, the
            // lower leg would take the whole stretch alone.
            if (r.drag != nullptr && rigBoneIndex(rig, r.drag) >= 0) {
                addReachKeys(m, r.drag, scale(delta, 0.5f), r.from, r.to);
            }
        }
    }
}

// Builds the parts that the body asks for, each guarded by wants(), so a part can be left out
// without touching the others. Points come either from fixed numbers or from the bones' places
// through at(); a fixed point has to be changed by hand if the bones around it are moved.
void buildHeinrich(CLookBody& body) {
    body.setFleshCell(C::tunic);
    for (const float sx : {-1.0f, 1.0f}) {
        body.setChild(boneOf("UpperArm", sx), boneOf("Forearm", sx));
        body.setChild(boneOf("Forearm", sx), boneOf("Hand", sx));
        body.setChild(boneOf("Thigh", sx), boneOf("Calf", sx));
        body.setChild(boneOf("Calf", sx), boneOf("Foot", sx));
    }
    body.setChild("Bip01 Spine2", "Bip01 Neck");
    body.setChild("Bip01 Neck", "Bip01 Head");
    const SSkin pelvis = body.on("Bip01 Pelvis");
    const SSkin spine = body.on("Bip01 Spine");
    const SSkin spine1 = body.on("Bip01 Spine1");
    const SSkin spine2 = body.on("Bip01 Spine2");
    const SSkin neck = body.on("Bip01 Neck");
    const SSkin head = body.on("Bip01 Head");

    // The trunk in three pieces, the belt on the lowest.
    if (body.wants("torso3")) {
        SLookMesh& m = body.part("torso3", "Bip01 Spine");
        // Neighbouring trunk pieces overlap by 0.05 and have the same girth and an even mix of the
        // same two bones where they meet. This one ends at 3.85 and the next starts at 3.8, both
        // 0.52 by 0.35, so no gap opens when he bends. Change both edges together.
        lathe(m, {{{0.0f, 3.05f, 0.02f}, 0.5f, 0.34f, 1.0f, body.mix("Bip01 Spine", 0.5f, "Bip01 Pelvis")},
                  {{0.0f, 3.45f, 0.04f}, 0.5f, 0.34f, 0.6f, spine},
                  {{0.0f, 3.85f, 0.05f}, 0.52f, 0.35f, 0.2f, body.mix("Bip01 Spine", 0.5f, "Bip01 Spine1")}},
              {C::tunicFront, 0.0f, 0.7f, 1.0f, 1.0f}, ECap::flat, ECap::flat, 14);
        // The belt is flattened to 0.68, which makes it 0.53 wide and about 0.36 deep, just
        // outside the trunk's 0.5 by 0.34.
        tube(m, {0.0f, 3.08f, 0.02f}, {0.0f, 3.28f, 0.02f}, 0.53f, 0.53f, spine, spine, {C::leather}, ECap::flat,
             ECap::flat, 0.68f, 14);
        box(m, {0.0f, 3.18f, 0.39f}, {0.08f, 0.07f, 0.02f}, spine, {C::gold});
    }
    if (body.wants("torso2")) {
        lathe(body.part("torso2", "Bip01 Spine1"),
              {{{0.0f, 3.8f, 0.05f}, 0.52f, 0.35f, 1.0f, body.mix("Bip01 Spine1", 0.5f, "Bip01 Spine")},
               {{0.0f, 4.15f, 0.07f}, 0.56f, 0.38f, 0.85f, spine1},
               {{0.0f, 4.4f, 0.08f}, 0.6f, 0.4f, 0.7f, body.mix("Bip01 Spine1", 0.5f, "Bip01 Spine2")}},
              {C::tunicFront, 0.0f, 0.4f, 1.0f, 0.75f}, ECap::flat, ECap::flat, 14);
    }
    if (body.wants("torso1")) {
        SLookMesh& m = body.part("torso1", "Bip01 Spine2");
        lathe(m, {{{0.0f, 4.35f, 0.08f}, 0.6f, 0.4f, 1.0f, body.mix("Bip01 Spine2", 0.5f, "Bip01 Spine1")},
                  {{0.0f, 4.65f, 0.06f}, 0.68f, 0.42f, 0.6f, spine2},
                  {{0.0f, 4.88f, 0.02f}, 0.62f, 0.36f, 0.25f, spine2},
                  {{0.0f, 5.05f, 0.0f}, 0.2f, 0.18f, 0.0f, body.mix("Bip01 Spine2", 0.5f, "Bip01 Neck")}},
              {C::tunicFront, 0.0f, 0.0f, 1.0f, 0.45f}, ECap::flat, ECap::round, 14);
        // Shoulder boards and the collar's badges.
        for (const float sx : {-1.0f, 1.0f}) {
            box(m, onSide({0.45f, 4.92f, 0.02f}, sx), {0.16f, 0.025f, 0.09f}, spine2, {C::gold});
            box(m, add(body.at(boneOf("Collar", sx)), {0.0f, 0.0f, 0.02f}), {0.05f, 0.04f, 0.015f},
                body.on(boneOf("Collar", sx)), {C::gold});
        }
        // The cape from the shoulders to the calves, a cloth of slabs on its nine bones.
        const std::string rows[3][3] = {{"bip01 capeL1", "bip01 cape1", "bip01 capeR1"},
                                        {"bip01 capeL2", "bip01 cape2", "bip01 capeR2"},
                                        {"bip01 capeL3", "bip01 cape3", "bip01 capeR3"}};
        std::array<std::array<SVec, 3>, 4> points;
        std::array<std::array<SSkin, 3>, 4> skins;
        for (int32_t c = 0; c < 3; ++c) {
            const float sx = static_cast<float>(c - 1);
            // The top row has no bones of its own. It is fixed to the upper spine, so the cape
            // hangs from the shoulders while the three rows below follow the cape bones.
            points[0][static_cast<size_t>(c)] = {sx * 0.62f, 4.92f, -0.22f};
            skins[0][static_cast<size_t>(c)] = spine2;
            for (int32_t r = 0; r < 3; ++r) {
                const std::string& bone = rows[r][c];
                // Bone row r fills grid row r + 1, as row 0 is the shoulder line. Columns 0, 1 and
                // 2 are left, middle and right.
                points[static_cast<size_t>(r + 1)][static_cast<size_t>(c)] = body.at(bone);
                skins[static_cast<size_t>(r + 1)][static_cast<size_t>(c)] = body.on(bone);
            }
        }
        for (size_t r = 0; r < 3; ++r) {
            // Each of the six fields is split into two triangles, twelve slabs in all. The two
            // share a diagonal, and neighbouring fields share their corner points and skins, so
            // the cloth stays closed while its bones swing.
            for (size_t c = 0; c < 2; ++c) {
                prism(m, {points[r][c], points[r][c + 1], points[r + 1][c]}, 0.02f,
                      {skins[r][c], skins[r][c + 1], skins[r + 1][c]}, {C::leather});
                prism(m, {points[r][c + 1], points[r + 1][c + 1], points[r + 1][c]}, 0.02f,
                      {skins[r][c + 1], skins[r + 1][c + 1], skins[r + 1][c]}, {C::leather});
            }
        }
        blob(m, body.at("Bip01 necklace"), {0.05f, 0.05f, 0.02f}, body.on("Bip01 necklace"), {C::gold}, 8, 4);
    }
    // The hips and the long coat's skirt, four panels on their bones.
    if (body.wants("waist")) {
        SLookMesh& m = body.part("waist", "Bip01 Pelvis");
        lathe(m, {{{0.0f, 2.65f, 0.0f}, 0.46f, 0.32f, 1.0f, pelvis},
                  {{0.0f, 2.9f, 0.0f}, 0.5f, 0.34f, 0.5f, pelvis},
                  {{0.0f, 3.12f, 0.02f}, 0.5f, 0.34f, 0.0f, body.mix("Bip01 Pelvis", 0.6f, "Bip01 Spine")}},
              {C::trousers}, ECap::round, ECap::flat, 14);
        for (const float sx : {-1.0f, 1.0f}) {
            for (const char* const row : {"F", "B"}) {
                const std::string top = boneOf((std::string("Dress_") + row + "01").c_str(), sx);
                const std::string mid = boneOf((std::string("Dress_") + row + "02").c_str(), sx);
                const std::string low = boneOf((std::string("Dress_") + row + "03").c_str(), sx);
                // The top joint is tied partly to the pelvis so that the skirt stays on the hips.
                // The two tubes of a panel meet at mid with the same radius, 0.3, and the same
                // skin, which keeps the seam closed.
                tube(m, body.at(top), body.at(mid), 0.26f, 0.3f, body.mix(top, 0.6f, "Bip01 Pelvis"), body.on(mid),
                     {C::tunic}, ECap::round, ECap::flat, 0.25f, 10);
                tube(m, body.at(mid), body.at(low), 0.3f, 0.34f, body.on(mid), body.on(low), {C::tunic}, ECap::flat,
                     ECap::round, 0.25f, 10);
            }
        }
    }
    // The head: the skull and face, the jaw, the neck and ears; eyes and mouth in two moods.
    if (body.wants("head1")) {
        SLookMesh& m = body.part("head1", "Bip01 Head");
        blob(m, {0.0f, 5.65f, 0.04f}, {0.32f, 0.4f, 0.36f}, head, {C::face, -0.5f, 0.0f, 1.5f, 1.0f}, 12, 8);
        tube(m, {0.0f, 5.6f, 0.32f}, {0.0f, 5.47f, 0.43f}, 0.06f, 0.05f, head, head, {C::skin}, ECap::round, ECap::round,
             1.0f, 8);
        // The brow hangs on its own bone, not on the head, so that it can move against the face.
        tube(m, {-0.22f, 5.77f, 0.31f}, {0.22f, 5.77f, 0.31f}, 0.035f, 0.035f, body.on("Bip01 eyebrow"),
             body.on("Bip01 eyebrow"), {C::hair}, ECap::round, ECap::round, 0.6f, 8);
    }
    if (body.wants("head2")) {
        SLookMesh& m = body.part("head2", "Bip01 mandible");
        // The back of the jaw is shared with the head and the chin follows the jaw bone alone, so
        // the jaw swings open without coming away from the skull.
        tube(m, {0.0f, 5.42f, 0.0f}, {0.0f, 5.3f, 0.26f}, 0.26f, 0.14f, body.mix("Bip01 mandible", 0.5f, "Bip01 Head"),
             body.on("Bip01 mandible"), {C::skin}, ECap::round, ECap::round, 0.9f, 10);
    }
    if (body.wants("head3")) {
        SLookMesh& m = body.part("head3", "Bip01 Neck");
        tube(m, {0.0f, 4.9f, 0.0f}, {0.0f, 5.45f, -0.02f}, 0.17f, 0.16f, neck, body.mix("Bip01 Head", 0.7f, "Bip01 Neck"),
             {C::skin}, ECap::round, ECap::round, 1.0f, 10);
        for (const float sx : {-1.0f, 1.0f}) {
            blob(m, onSide({0.32f, 5.62f, 0.0f}, sx), {0.05f, 0.1f, 0.07f}, head, {C::skin}, 6, 4);
        }
        // Hair cropped short at the back.
        blob(m, body.at("Bip01 Hair_B01"), {0.24f, 0.16f, 0.06f}, body.mix("Bip01 Hair_B01", 0.5f, "Bip01 Head"),
             {C::hair}, 8, 5);
    }
    // Both moods are built in the same place under separate names, "eye" and "eye-evil", "mouth"
    // and "mouth-evil", so one can stand in for the other.
    for (const bool evil : {false, true}) {
        const std::string eye = evil ? "eye-evil" : "eye";
        if (body.wants(eye)) {
            SLookMesh& m = body.part(eye, "Bip01 Head");
            for (const float sx : {-1.0f, 1.0f}) {
                blob(m, onSide({0.12f, 5.68f, 0.3f}, sx), {0.05f, 0.04f, 0.03f}, head,
                     {evil ? C::beastEye : C::lens}, 8, 5);
            }
        }
        const std::string mouth = evil ? "mouth-evil" : "mouth";
        if (body.wants(mouth)) {
            SLookMesh& m = body.part(mouth, "Bip01 Lowlip");
            // Half the weight goes to each lip bone, so the mouth keeps between them when they
            // part.
            const SSkin lip = body.mix("Bip01 Lowlip", 0.5f, "Bip01 Uplip");
            tube(m, {-0.1f, 5.38f, 0.33f}, {0.1f, 5.38f, 0.33f}, evil ? 0.045f : 0.025f, evil ? 0.045f : 0.025f, lip, lip,
                 {evil ? C::orifice : C::face, 0.35f, 0.72f, 0.65f, 0.8f}, ECap::round, ECap::round, 0.6f, 8);
            if (evil) {
                for (const float x : {-0.06f, 0.06f}) {
                    tube(m, {x, 5.41f, 0.36f}, {x, 5.33f, 0.37f}, 0.015f, 0.003f, lip, lip, {C::claw}, ECap::flat,
                         ECap::round, 1.0f, 5);
                }
            }
        }
    }
    if (body.wants("officerhat")) {
        SLookMesh& m = body.part("officerhat", "Bip01 Head");
        tube(m, {0.0f, 5.88f, 0.02f}, {0.0f, 6.02f, 0.04f}, 0.34f, 0.35f, head, head, {C::cap, 0.0f, 0.5f, 1.0f, 1.0f},
             ECap::flat, ECap::flat, 1.05f, 14);
        tube(m, {0.0f, 6.02f, 0.04f}, {0.0f, 6.16f, 0.08f}, 0.35f, 0.42f, head, head, {C::cap, 0.0f, 0.0f, 1.0f, 0.4f},
             ECap::flat, ECap::round, 1.05f, 14);
        // The peak has its own axes, tilted about 20 degrees: it drops 0.34 for each 0.94 it goes
        // forward. The second and third axes must stay at right angles, as 0.94 * -0.34 + 0.34 *
        // 0.94 = 0, or the box would be skewed.
        box(m, {0.0f, 5.9f, 0.42f}, {{SVec{1.0f, 0.0f, 0.0f}, unit({0.0f, 0.94f, 0.34f}), unit({0.0f, -0.34f, 0.94f})}},
            {0.26f, 0.015f, 0.1f}, head, {C::leather});
        box(m, {0.0f, 6.08f, 0.44f}, {0.05f, 0.04f, 0.015f}, head, {C::gold});
    }
    if (body.wants("monocle")) {
        SLookMesh& m = body.part("monocle", "Bip01 Head");
        // The right eye is at the same x and y and at z 0.3, so the ring stands 0.05 in front of
        // it. The glass, 0.06 in radius, fits within the ring's 0.065.
        torus(m, {0.12f, 5.68f, 0.35f}, {0.0f, 0.0f, 1.0f}, 0.065f, 0.012f, head, {C::gold}, 10, 5);
        blob(m, {0.12f, 5.68f, 0.35f}, {0.06f, 0.06f, 0.008f}, head, {C::lens}, 8, 4);
    }
    // The cigarette at the corner of his mouth, and the spare in his hand.
    if (body.wants("cig1")) {
        tube(body.part("cig1", "Bip01 Corners"), {0.06f, 5.37f, 0.34f}, {0.15f, 5.34f, 0.6f}, 0.018f, 0.018f,
             body.on("Bip01 Corners"), body.on("Bip01 Corners"), {C::paper}, ECap::flat, ECap::flat, 1.0f, 6);
    }
    if (body.wants("cig4")) {
        const SVec at = body.at("Bip01 L Hand");
        tube(body.part("cig4", "Bip01 L Hand"), add(at, {0.0f, 0.1f, 0.05f}), add(at, {0.0f, 0.12f, 0.3f}), 0.018f,
             0.018f, body.on("Bip01 L Hand"), body.on("Bip01 L Hand"), {C::paper}, ECap::flat, ECap::flat, 1.0f, 6);
    }
    // The belt's load: the knife in its sheath, the holster and three stick grenades.
    const SSkin sheathL = body.mix("Bip01 SheathL", 0.5f, "Bip01 Pelvis");
    const SVec sheath = body.at("Bip01 SheathL");
    if (body.wants("knife1")) {
        tube(body.part("knife1", "Bip01 SheathL"), add(sheath, {0.0f, 0.15f, 0.0f}), add(sheath, {0.0f, -0.45f, 0.05f}),
             0.06f, 0.03f, sheathL, sheathL, {C::leather}, ECap::flat, ECap::round, 0.4f, 8);
    }
    if (body.wants("knife2")) {
        // The blade runs from 0.1 to -0.4 about the sheath bone, within the sheath's 0.15 to
        // -0.45. Sheath, blade and hilt are separate parts with the same skin, so they move as
        // one.
        tube(body.part("knife2", "Bip01 SheathL"), add(sheath, {-0.03f, 0.1f, 0.0f}), add(sheath, {-0.03f, -0.4f, 0.05f}),
             0.045f, 0.005f, sheathL, sheathL, {C::steel}, ECap::flat, ECap::round, 0.2f, 6);
    }
    if (body.wants("knifehilt")) {
        tube(body.part("knifehilt", "Bip01 SheathL"), add(sheath, {0.0f, 0.15f, 0.0f}), add(sheath, {0.0f, 0.38f, -0.01f}),
             0.035f, 0.035f, sheathL, sheathL, {C::metal}, ECap::round, ECap::round, 1.0f, 8);
    }
    if (body.wants("holster")) {
        SLookMesh& m = body.part("holster", "Bip01 SheathR");
        const SSkin s = body.mix("Bip01 SheathR", 0.5f, "Bip01 Pelvis");
        box(m, body.at("Bip01 SheathR"), {0.07f, 0.2f, 0.14f}, s, {C::leather});
        box(m, add(body.at("Bip01 SheathR"), {0.0f, 0.2f, 0.0f}), {0.08f, 0.03f, 0.15f}, s, {C::leather});
    }
    for (int32_t i = 0; i < 3; ++i) {
        const std::string part = "grenade" + std::to_string(i + 1);
        if (!body.wants(part)) {
            continue;
        }
        SLookMesh& m = body.part(part, "Bip01 beltR");
        // Each grenade sits 0.16 further back and 0.06 further out than the one before. That puts
        // their centres about 0.17 apart, more than the 0.14 width of a head, so they don't run
        // into each other.
        const SVec at = add(body.at("Bip01 beltR"), {0.06f * static_cast<float>(i), 0.0f, -0.15f - 0.16f * static_cast<float>(i)});
        const SSkin s = body.mix("Bip01 beltR", 0.5f, "Bip01 Spine");
        tube(m, add(at, {0.0f, -0.25f, 0.0f}), add(at, {0.0f, 0.05f, 0.0f}), 0.07f, 0.07f, s, s, {C::metal}, ECap::flat,
             ECap::flat, 1.0f, 8);
        tube(m, add(at, {0.0f, 0.05f, 0.0f}), add(at, {0.0f, 0.4f, 0.0f}), 0.025f, 0.025f, s, s, {C::leather},
             ECap::flat, ECap::round, 1.0f, 6);
    }
    if (body.wants("heart")) {
        // The heart is placed at the second heart bone but moves with the first. At its rest place
        // its front reaches z 0.4, inside the chest, whose front there is near 0.48.
        blob(body.part("heart", "Bip01 Heart1"), body.at("Bip01 Heart2"), {0.12f, 0.15f, 0.1f}, body.on("Bip01 Heart1"),
             {C::flesh}, 8, 5);
    }
    // The bones under the flesh.
    if (body.wants("headbone")) {
        // A little smaller than the skull blob in head1 in all three directions, so the face
        // covers it: its top is at 5.97 and the head's at 6.05. Shrinking the head means shrinking
        // this too.
        blob(body.part("headbone", "Bip01 Head"), {0.0f, 5.63f, 0.04f}, {0.28f, 0.34f, 0.31f}, head, {C::claw}, 10, 6);
    }
    if (body.wants("torsobone")) {
        SLookMesh& m = body.part("torsobone", "Bip01 Spine2");
        // The backbone is a single tube held by the lower spine at one end and the upper spine at
        // the other. The four ribs sit at heights 4.1, 4.3, 4.5 and 4.7 and follow the upper spine
        // alone.
        tube(m, {0.0f, 3.0f, -0.1f}, {0.0f, 5.0f, -0.1f}, 0.06f, 0.05f, spine, spine2, {C::claw}, ECap::round, ECap::round,
             1.0f, 6);
        for (int32_t i = 0; i < 4; ++i) {
            torus(m, {0.0f, 4.1f + 0.2f * static_cast<float>(i), 0.05f}, {0.0f, 1.0f, 0.0f}, 0.38f, 0.03f, spine2,
                  {C::claw}, 12, 4);
        }
    }
    // Arms: the sleeve to the elbow, the forearm with its cuff, the gloved fist with its fingers.
    for (const float sx : {-1.0f, 1.0f}) {
        const std::string upper = boneOf("UpperArm", sx);
        const std::string fore = boneOf("Forearm", sx);
        const std::string hand = boneOf("Hand", sx);
        const SVec shoulder = body.at(upper);
        const SVec elbow = body.at(fore);
        // The sleeve stops at 82 percent of the way from elbow to hand, which leaves the rest for
        // the fist. The forearm's bone ends at the same point.
        const SVec wrist = lerp(elbow, body.at(hand), 0.82f);
        if (body.wants(sidePart(sx, "arm"))) {
            SLookMesh& m = body.part(sidePart(sx, "arm"), upper);
            // The elbow end is shared evenly by upper arm and forearm, and the forearm part starts
            // from a similar mix. With both ends rounded, the joint stays filled when the arm
            // bends.
            tube(m, add(shoulder, onSide({-0.05f, 0.05f, 0.0f}, sx)), elbow, 0.2f, 0.16f, body.mix(upper, 0.7f, "Bip01 Spine2"),
                 body.mix(upper, 0.5f, fore), {C::tunic}, ECap::round, ECap::round, 1.0f, 10);
            const std::string flap = sx < 0.0f ? "bip01 Larmflap" : "bip01 Rarmflap";
            blob(m, body.at(flap), {0.05f, 0.08f, 0.08f}, body.mix(flap, 0.5f, upper), {C::gold}, 6, 4);
        }
        if (body.wants(sidePart(sx, "forearm"))) {
            SLookMesh& m = body.part(sidePart(sx, "forearm"), fore);
            tube(m, elbow, wrist, 0.16f, 0.12f, body.mix(fore, 0.6f, upper), body.mix(fore, 0.6f, hand), {C::tunic},
                 ECap::round, ECap::flat, 1.0f, 10);
            tube(m, lerp(elbow, wrist, 0.8f), wrist, 0.14f, 0.14f, body.mix(fore, 0.6f, hand), body.mix(fore, 0.6f, hand),
                 {C::tunic, 0.0f, 0.0f, 1.0f, 0.1f}, ECap::flat, ECap::flat, 1.0f, 10);
        }
        if (body.wants(sidePart(sx, "hand"))) {
            SLookMesh& m = body.part(sidePart(sx, "hand"), hand);
            blob(m, body.at(hand), {0.11f, 0.12f, 0.13f}, body.on(hand), {C::gloves}, 8, 5);
            for (const char* const finger : {"Finger01", "Finger11", "Finger21"}) {
                const std::string bone = boneOf(finger, sx);
                // A finger whose bone the rig lacks is left out, so the fist may have fewer than
                // three.
                if (body.hasBone(bone)) {
                    tube(m, add(body.at(hand), onSide({0.0f, 0.0f, 0.05f}, sx)), body.at(bone), 0.035f, 0.025f,
                         body.mix(bone, 0.3f, hand), body.on(bone), {C::gloves}, ECap::round, ECap::round, 1.0f, 6);
                }
            }
            const std::string thumb = boneOf("Finger0", sx);
            tube(m, body.at(hand), add(body.at(hand), onSide({-0.1f, 0.06f, 0.12f}, sx)), 0.035f, 0.028f, body.on(hand),
                 body.mix(thumb, 0.5f, hand), {C::gloves}, ECap::round, ECap::round, 1.0f, 6);
        }
        // Bones of the arm.
        if (body.wants(sidePart(sx, "armbone"))) {
            // The bones of arm and leg run between the same joints as the flesh but are much
            // thinner, here 0.05 against the sleeve's 0.2 at the shoulder, so they stay buried
            // while the flesh is shown.
            tube(body.part(sidePart(sx, "armbone"), upper), shoulder, elbow, 0.05f, 0.04f, body.on(upper),
                 body.mix(upper, 0.5f, fore), {C::claw}, ECap::round, ECap::round, 1.0f, 6);
        }
        if (body.wants(sidePart(sx, "forearmbone"))) {
            tube(body.part(sidePart(sx, "forearmbone"), fore), elbow, wrist, 0.04f, 0.035f, body.on(fore),
                 body.mix(fore, 0.5f, hand), {C::claw}, ECap::round, ECap::round, 1.0f, 6);
        }
        // Legs: the breeches flaring over the thigh, the riding boot to the knee.
        const std::string thigh = boneOf("Thigh", sx);
        const std::string calf = boneOf("Calf", sx);
        const std::string foot = boneOf("Foot", sx);
        const std::string toe = boneOf("Toe0", sx);
        const SVec hip = body.at(thigh);
        const SVec knee = body.at(calf);
        const SVec ankle = body.at(foot);
        if (body.wants(sidePart(sx, "thigh"))) {
            SLookMesh& m = body.part(sidePart(sx, "thigh"), thigh);
            // The breeches swell from 0.24 at the hip to 0.3 about a third of the way down, then
            // narrow to 0.17 at the knee so that they fit into the boot.
            lathe(m, {{hip, 0.24f, 0.26f, 0.0f, body.mix(thigh, 0.7f, "Bip01 Pelvis")},
                      {lerp(hip, knee, 0.35f), 0.3f, 0.28f, 0.35f, body.on(thigh)},
                      {lerp(hip, knee, 0.75f), 0.22f, 0.21f, 0.75f, body.mix(thigh, 0.7f, calf)},
                      {knee, 0.17f, 0.17f, 1.0f, body.mix(calf, 0.5f, thigh)}},
                  {C::trousers}, ECap::round, ECap::round, 10);
        }
        if (body.wants(sidePart(sx, "shin"))) {
            SLookMesh& m = body.part(sidePart(sx, "shin"), calf);
            // The boot starts 0.12 above the knee and is wider there, 0.19 by 0.2, than the
            // breeches' end at 0.17, so it covers that end. Its top ring is partly held by the
            // thigh and follows it when the knee bends.
            lathe(m, {{add(knee, {0.0f, 0.12f, 0.02f}), 0.19f, 0.2f, 0.0f, body.mix(calf, 0.6f, thigh)},
                      {lerp(knee, ankle, 0.3f), 0.18f, 0.19f, 0.3f, body.on(calf)},
                      {lerp(knee, ankle, 0.85f), 0.13f, 0.14f, 0.85f, body.mix(foot, 0.5f, calf)},
                      {ankle, 0.13f, 0.14f, 1.0f, body.on(foot)}},
                  {C::boots}, ECap::flat, ECap::round, 10);
            // The foot runs from behind and below the ankle to just past the toe bone. The tip is
            // shared between toe and foot, so a lifted toe bends the boot instead of pulling it
            // apart.
            tube(m, add(ankle, {0.0f, -0.1f, -0.15f}), add(body.at(toe), {0.0f, 0.02f, 0.08f}), 0.14f, 0.1f,
                 body.on(foot), body.mix(toe, 0.5f, foot), {C::boots, 0.0f, 0.6f, 1.0f, 1.0f}, ECap::round, ECap::round,
                 0.75f, 10);
        }
        if (body.wants(sidePart(sx, "thighbone"))) {
            tube(body.part(sidePart(sx, "thighbone"), thigh), hip, knee, 0.06f, 0.05f, body.on(thigh),
                 body.mix(thigh, 0.5f, calf), {C::claw}, ECap::round, ECap::round, 1.0f, 6);
        }
        if (body.wants(sidePart(sx, "shinbone"))) {
            tube(body.part(sidePart(sx, "shinbone"), calf), knee, ankle, 0.05f, 0.04f, body.on(calf),
                 body.mix(calf, 0.5f, foot), {C::claw}, ECap::round, ECap::round, 1.0f, 6);
        }
    }
}

}  // namespace creaturerig::look
