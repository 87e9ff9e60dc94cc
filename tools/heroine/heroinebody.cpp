// The heroine's body: her bones in a T-pose, her parts, her skinned figure and her hair.
#include "tools/heroine/heroinebody.h"

#include "tools/models/modelwriter.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace heroinegame {
namespace {

// Builds the heroine as plain data for the model, skeleton and hair writers. Bones sit in one
// table as offsets from their parents, and restPoints sums these into model-space points. The
// figure is made of closed boxes, each a pair of four-cornered sections with its own bone weights.
// Left limbs are built by hand and mirrored to the right. heroBodyModel walks the parts in table
// order, and addPiece turns each box into vertices held in the space of the bones that move them.
// Bone numbers are positions in the table, so the skeleton, the vertices and the attach points all
// depend on its order.
constexpr const char* kBodyBones = "core/characters/heroine/mainchar.cpp: kBodyBoneNames (CMainCharacter::setupBodyBones)";
constexpr const char* kArmChains = "core/characters/heroine/mainchar.cpp: kArmChainNames (CMainCharacter::setup)";
constexpr const char* kBlades = "core/characters/heroine/mainchar.cpp: kHeroTypes blade bones (CMainCharacter::setupBodyBones)";
constexpr const char* kLips = "core/characters/character.cpp: kLipBoneNames (CCharacter::setup)";
constexpr const char* kHairJug = "models/kessa.jug: hair joints and collide bones (CBoneSim::load)";
constexpr const char* kGrips = "core/characters/heroine/mainchar.cpp: kAttachPoints by bone number (CMainCharacter::setupAttachPoints)";
constexpr const char* kMeshOnly = "";

// Her skeleton. Heights: soles 0, ankles 0.35, knees 1.7, hips 3.15, shoulders 4.85, top of the
// head 6.0; the arms reach to x = -/+2.7 and the blades 1.7 past the knuckles.
const std::vector<SHeroBone> kHeroBones = {
    {"Bip01 Pelvis", nullptr, {0.0f, 3.25f, 0.0f}, kBodyBones},                           // 0
    {"Bip01 Spine", "Bip01 Pelvis", {0.0f, 0.25f, 0.0f}, kBodyBones},                      // 1
    {"Bip01 L Thigh", "Bip01 Pelvis", {-0.33f, -0.1f, 0.0f}, kBodyBones},                  // 2
    {"Bip01 R Thigh", "Bip01 Pelvis", {0.33f, -0.1f, 0.0f}, kBodyBones},                   // 3
    {"Bip01 L Calf", "Bip01 L Thigh", {0.0f, -1.45f, 0.02f}, kBodyBones},                  // 4
    {"Bip01 R Calf", "Bip01 R Thigh", {0.0f, -1.45f, 0.02f}, kBodyBones},                  // 5
    {"Bip01 Spine1", "Bip01 Spine", {0.0f, 0.45f, 0.0f}, kBodyBones},                      // 6
    {"Bip01 Spine2", "Bip01 Spine1", {0.0f, 0.45f, 0.0f}, kBodyBones},                     // 7
    {"Bip01 Neck", "Bip01 Spine2", {0.0f, 0.65f, 0.0f}, kBodyBones},                       // 8
    {"Bip01 head", "Bip01 Neck", {0.0f, 0.25f, 0.0f}, kBodyBones},                         // 9
    {"Bip01 Jaw", "Bip01 head", {0.0f, 0.05f, 0.12f}, kBodyBones},                         // 10
    {"Bip01 L Foot", "Bip01 L Calf", {0.0f, -1.35f, -0.02f}, kBodyBones},                  // 11
    {"Bip01 R Foot", "Bip01 R Calf", {0.0f, -1.35f, -0.02f}, kBodyBones},                  // 12
    {"Bip01 L Toe0", "Bip01 L Foot", {0.0f, -0.25f, 0.42f}, kBodyBones},                   // 13
    {"Bip01 R Toe0", "Bip01 R Foot", {0.0f, -0.25f, 0.42f}, kBodyBones},                   // 14
    {"Bip01 L Clavicle", "Bip01 Spine2", {-0.1f, 0.5f, 0.0f}, kBodyBones},                 // 15
    {"Bip01 R Clavicle", "Bip01 Spine2", {0.1f, 0.5f, 0.0f}, kBodyBones},                  // 16
    {"Bip01 L Breast", "Bip01 Spine2", {-0.22f, 0.0f, 0.22f}, kBodyBones},                 // 17
    {"Bip01 R Breast", "Bip01 Spine2", {0.22f, 0.0f, 0.22f}, kBodyBones},                  // 18
    {"Bip01 HeadNub", "Bip01 head", {0.0f, 0.7f, 0.0f}, kHairJug},                         // 19
    {"Bip01 L Toe0Nub", "Bip01 L Toe0", {0.0f, 0.0f, 0.2f}, kMeshOnly},                    // 20
    {"Bip01 R Toe0Nub", "Bip01 R Toe0", {0.0f, 0.0f, 0.2f}, kMeshOnly},                    // 21
    {"Bip01 UpLip", "Bip01 head", {0.0f, 0.15f, 0.27f}, kLips},                            // 22
    {"Bip01 LowLip", "Bip01 Jaw", {0.0f, 0.05f, 0.15f}, kLips},                            // 23
    {"Bip01 Corners", "Bip01 head", {0.0f, 0.13f, 0.26f}, kLips},                          // 24
    {"Bip01 L Eye", "Bip01 head", {-0.12f, 0.32f, 0.27f}, kMeshOnly},                      // 25
    {"Bip01 R Eye", "Bip01 head", {0.12f, 0.32f, 0.27f}, kMeshOnly},                       // 26
    {"Bip01 Ponytail1", "Bip01 head", {0.0f, 0.55f, -0.32f}, kHairJug},                    // 27
    {"Bip01 Ponytail2", "Bip01 Ponytail1", {0.0f, -0.45f, -0.12f}, kHairJug},              // 28
    {"Bip01 Ponytail3", "Bip01 Ponytail2", {0.0f, -0.45f, -0.04f}, kHairJug},              // 29
    {"Bip01 PonytailNub", "Bip01 Ponytail3", {0.0f, -0.45f, 0.0f}, kMeshOnly},             // 30
    {"Bip01 R UpperArm", "Bip01 R Clavicle", {0.42f, -0.05f, 0.0f}, kBodyBones},           // 31
    {"Bip01 R ForeArm", "Bip01 R UpperArm", {0.95f, 0.0f, 0.0f}, kBodyBones},              // 32
    {"Bip01 R Hand", "Bip01 R ForeArm", {0.85f, 0.0f, 0.0f}, kBodyBones},                  // 33
    {"Bip01 R Finger0", "Bip01 R Hand", {0.1f, -0.03f, 0.1f}, kArmChains},                 // 34
    {"Bip01 R Finger01", "Bip01 R Finger0", {0.1f, 0.0f, 0.06f}, kArmChains},              // 35
    {"Bip01 R Finger02", "Bip01 R Finger01", {0.08f, 0.0f, 0.03f}, kMeshOnly},             // 36
    {"Bip01 R Finger0Nub", "Bip01 R Finger02", {0.06f, 0.0f, 0.0f}, kMeshOnly},            // 37
    {"Bip01 R Finger1", "Bip01 R Hand", {0.27f, 0.0f, 0.05f}, kArmChains},                 // 38
    {"Bip01 R Finger11", "Bip01 R Finger1", {0.1f, 0.0f, 0.0f}, kArmChains},               // 39
    {"Bip01 R Finger12", "Bip01 R Finger11", {0.08f, 0.0f, 0.0f}, kMeshOnly},              // 40
    {"Bip01 R Finger1Nub", "Bip01 R Finger12", {0.06f, 0.0f, 0.0f}, kMeshOnly},            // 41
    {"Bip01 R Finger2", "Bip01 R Hand", {0.27f, 0.0f, -0.05f}, kArmChains},                // 42
    {"Bip01 R Finger21", "Bip01 R Finger2", {0.1f, 0.0f, 0.0f}, kArmChains},               // 43
    {"Bip01 R Finger22", "Bip01 R Finger21", {0.08f, 0.0f, 0.0f}, kMeshOnly},              // 44
    {"Bip01 R Finger2Nub", "Bip01 R Finger22", {0.06f, 0.0f, 0.0f}, kMeshOnly},            // 45
    {"Bip01 R Blade00", "Bip01 R Hand", {0.05f, 0.06f, 0.05f}, kArmChains},                // 46
    {"Bip01 R Blade01", "Bip01 R Blade00", {0.08f, 0.0f, 0.0f}, kArmChains},               // 47
    {"Bip01 R Blade02", "Bip01 R Blade01", {0.08f, 0.0f, 0.0f}, kArmChains},               // 48
    {"Bip01 R Blade03", "Bip01 R Blade02", {0.08f, 0.0f, 0.0f}, kBlades},                  // 49
    {"Bip01 R Blade04", "Bip01 R Blade03", {0.08f, 0.0f, 0.0f}, kBlades},                  // 50
    {"Bip01 R BladeNub", "Bip01 R Blade04", {1.6847f, -0.0084f, 0.2149f}, kMeshOnly},      // 51
    {"Bip01 L UpperArm", "Bip01 L Clavicle", {-0.42f, -0.05f, 0.0f}, kBodyBones},          // 52
    {"Bip01 L ForeArm", "Bip01 L UpperArm", {-0.95f, 0.0f, 0.0f}, kBodyBones},             // 53
    {"Bip01 L Hand", "Bip01 L ForeArm", {-0.85f, 0.0f, 0.0f}, kBodyBones},                 // 54
    {"Bip01 L Finger0", "Bip01 L Hand", {-0.1f, -0.03f, 0.1f}, kArmChains},                // 55
    {"Bip01 L Finger01", "Bip01 L Finger0", {-0.1f, 0.0f, 0.06f}, kArmChains},             // 56
    {"Bip01 L Finger02", "Bip01 L Finger01", {-0.08f, 0.0f, 0.03f}, kMeshOnly},            // 57
    {"Bip01 L Finger0Nub", "Bip01 L Finger02", {-0.06f, 0.0f, 0.0f}, kMeshOnly},           // 58
    {"Bip01 L Finger1", "Bip01 L Hand", {-0.27f, 0.0f, 0.05f}, kArmChains},                // 59
    {"Bip01 L Finger11", "Bip01 L Finger1", {-0.1f, 0.0f, 0.0f}, kArmChains},              // 60
    {"Bip01 L Finger12", "Bip01 L Finger11", {-0.08f, 0.0f, 0.0f}, kMeshOnly},             // 61
    {"Bip01 L Finger1Nub", "Bip01 L Finger12", {-0.06f, 0.0f, 0.0f}, kMeshOnly},           // 62
    {"Bip01 L Finger2", "Bip01 L Hand", {-0.27f, 0.0f, -0.05f}, kArmChains},               // 63
    {"Bip01 L Finger21", "Bip01 L Finger2", {-0.1f, 0.0f, 0.0f}, kArmChains},              // 64
    {"Bip01 L Finger22", "Bip01 L Finger21", {-0.08f, 0.0f, 0.0f}, kMeshOnly},             // 65
    {"Bip01 L Finger2Nub", "Bip01 L Finger22", {-0.06f, 0.0f, 0.0f}, kMeshOnly},           // 66
    {"Bip01 L Blade00", "Bip01 L Hand", {-0.05f, 0.06f, 0.05f}, kArmChains},               // 67
    {"Bip01 L Blade01", "Bip01 L Blade00", {-0.08f, 0.0f, 0.0f}, kArmChains},              // 68
    {"Bip01 L Blade02", "Bip01 L Blade01", {-0.08f, 0.0f, 0.0f}, kArmChains},              // 69
    {"Bip01 L Grip", "Bip01 L Hand", {0.0f, 0.0f, 0.0f}, kGrips},                          // 70
    {"Bip01 L Blade03", "Bip01 L Blade02", {-0.08f, 0.0f, 0.0f}, kBlades},                 // 71
    {"Bip01 L Blade04", "Bip01 L Blade03", {-0.08f, 0.0f, 0.0f}, kBlades},                 // 72
    {"Bip01 L BladeNub", "Bip01 L Blade04", {-1.6891f, -0.0084f, 0.2149f}, kMeshOnly},     // 73
    {"Bip01 L ForeTwist", "Bip01 L ForeArm", {-0.45f, 0.0f, 0.0f}, kMeshOnly},             // 74
    {"Bip01 R ForeTwist", "Bip01 R ForeArm", {0.45f, 0.0f, 0.0f}, kMeshOnly},              // 75
    {"Bip01 R Grip", "Bip01 R Hand", {0.0f, 0.0f, 0.0f}, kGrips},                          // 76
};

// Source tag carried by the part rows below, as the tags above are carried by the bone rows.
constexpr const char* kPartSetup = "core/characters/heroine/mainchar.cpp: CMainCharacter::setupParts";

// Row order matters: heroBodyModel pairs row p with entry p of figure() by position, so a part
// must be added, moved or removed in both lists together. The bone in each row is also the point
// the part's bounds are measured from. Two parts may share a bone, as rhand and evilhand share the
// right hand.
const std::vector<SHeroPart> kHeroParts = {
    {"waist", "Bip01 Pelvis", kPartSetup},      {"rhand", "Bip01 R Hand", kPartSetup},
    {"lhand", "Bip01 L Hand", kPartSetup},      {"larm", "Bip01 L UpperArm", kPartSetup},
    {"rarm", "Bip01 R UpperArm", kPartSetup},   {"lshin", "Bip01 L Calf", kPartSetup},
    {"rshin", "Bip01 R Calf", kPartSetup},      {"lthigh", "Bip01 L Thigh", kPartSetup},
    {"rthigh", "Bip01 R Thigh", kPartSetup},    {"eye_LEFT", "Bip01 L Eye", kPartSetup},
    {"eye_RIGHT", "Bip01 R Eye", kPartSetup},   {"mouth", "Bip01 Jaw", kPartSetup},
    {"l4arm", "Bip01 L ForeArm", kPartSetup},   {"r4arm", "Bip01 R ForeArm", kPartSetup},
    {"head", "Bip01 head", kPartSetup},         {"torso", "Bip01 Spine1", kPartSetup},
    {"evileye_LEFT", "Bip01 L Eye", kPartSetup}, {"evileye_RIGHT", "Bip01 R Eye", kPartSetup},
    {"evilhand", "Bip01 R Hand", kPartSetup},   {"mouth_evil", "Bip01 Jaw", kPartSetup},
};

// The numbers are positions in kHeroBones, written by hand: 7 is Spine2, 0 the pelvis, 2 and 3 the
// left and right thighs. The name beside each number says which bone is meant, so both must be
// updated if the bone table is reordered. The two hands take their numbers from named constants.
const std::vector<SHeroAttachPoint> kHeroAttachPoints = {
    {"BACK_RIGHT", 7, "Bip01 Spine2"},     {"BACK_LEFT", 7, "Bip01 Spine2"},    {"BACK_TOP", 7, "Bip01 Spine2"},
    {"LEFT_THIGH", 2, "Bip01 L Thigh"},    {"RIGHT_HIP", 0, "Bip01 Pelvis"},    {"LEFT_HIP", 0, "Bip01 Pelvis"},
    {"RIGHT_THIGH", 3, "Bip01 R Thigh"},   {"RIGHT_GRENADE", 0, "Bip01 Pelvis"}, {"LEFT_GRENADE", 0, "Bip01 Pelvis"},
    {"RIGHT_HAND", kRightGripBone, "Bip01 R Grip"}, {"LEFT_HAND", kLeftGripBone, "Bip01 L Grip"},
};

using SVec = std::array<float, 3>;

SVec add(const SVec& a, const SVec& b) {
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}

SVec sub(const SVec& a, const SVec& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

// Order matters, since swapping a and b negates the result: x cross y gives +z here. addPiece
// relies on that sign when it compares a face's winding with its normal.
SVec cross(const SVec& a, const SVec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

float dot(const SVec& a, const SVec& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// A zero vector comes back as zero instead of dividing by zero. A face collapsed to a line or
// point therefore gets a zero normal, which addPiece neither flips nor picks as the front.
SVec unit(const SVec& v) {
    const float length = std::sqrt(dot(v, v));
    return length > 0.0f ? SVec{v[0] / length, v[1] / length, v[2] / length} : SVec{0.0f, 0.0f, 0.0f};
}

// ---- mesh pieces ----

struct SInfluence {
    // A borrowed pointer, not a copy. It must outlive the piece, which holds because the names are
    // string literals or names held by kHeroBones.
    const char* bone;
    // The share of this bone in moving the vertex. The skins of this figure come from only() and
    // blend(), whose weights add up to one.
    float weight;
};
using SSkin = std::vector<SInfluence>;

// A rectangle of the skin picture: a cell and the part of it used, as fractions across and down.
struct SSkinRect {
    // Has no default of its own, so a rectangle must name its cell; the four fractions may be left
    // out and then cover the whole cell.
    ESkinCell cell;
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 1.0f;
    float v1 = 1.0f;
};

// A closed six-sided piece between two four-cornered sections; corner i of the start section is
// joined to corner i of the end section. The start section's corners take startSkin, the end's
// endSkin. The face looking most along +z may take its own rectangle (a face, an open coat).
struct SPiece {
    std::array<SVec, 4> start;
    std::array<SVec, 4> end;
    SSkin startSkin;
    SSkin endSkin;
    SSkinRect sides;
    bool hasFront = false;
    SSkinRect front{ESkinCell::skin};
};

// Sections across y (a vertical piece): x0..x1 by z0..z1 at the height.
std::array<SVec, 4> sectionY(const float y, const float x0, const float x1, const float z0, const float z1) {
    // The corners go round the rectangle, not row by row, so corners i and i + 1 share an edge.
    // addPiece builds its sides from those neighbours, and a crossed order would twist them. The
    // edge from corner 2 to corner 3 lies at z1, which makes it the front of a vertical piece.
    return {SVec{x0, y, z0}, SVec{x1, y, z0}, SVec{x1, y, z1}, SVec{x0, y, z1}};
}

// Sections across x (an arm): y0..y1 by z0..z1 at x.
std::array<SVec, 4> sectionX(const float x, const float y0, const float y1, const float z0, const float z1) {
    return {SVec{x, y0, z0}, SVec{x, y1, z0}, SVec{x, y1, z1}, SVec{x, y0, z1}};
}

// Sections across z (a foot): x0..x1 by y0..y1 at z.
std::array<SVec, 4> sectionZ(const float z, const float x0, const float x1, const float y0, const float y1) {
    return {SVec{x0, y0, z}, SVec{x1, y0, z}, SVec{x1, y1, z}, SVec{x0, y1, z}};
}

// Each rectangle reads x0, x1, z0, z1. yStart may lie above yEnd, as in the thighs and the
// ponytail, because addPiece works out the outward direction itself. Direction does affect the
// picture: the start edge takes the bottom of the cell and the end edge the top.
SPiece vertical(const float yStart, const float yEnd, const std::array<float, 4>& startRect,
                const std::array<float, 4>& endRect, const SSkin& startSkin, const SSkin& endSkin,
                const SSkinRect& sides) {
    SPiece piece;
    piece.start = sectionY(yStart, startRect[0], startRect[1], startRect[2], startRect[3]);
    piece.end = sectionY(yEnd, endRect[0], endRect[1], endRect[2], endRect[3]);
    piece.startSkin = startSkin;
    piece.endSkin = endSkin;
    piece.sides = sides;
    return piece;
}

// Each rectangle reads y0, y1, z0, z1. The left arm runs from the shoulder toward smaller x, so
// xStart is the greater value there.
SPiece alongX(const float xStart, const float xEnd, const std::array<float, 4>& startRect,
              const std::array<float, 4>& endRect, const SSkin& startSkin, const SSkin& endSkin,
              const SSkinRect& sides) {
    SPiece piece;
    piece.start = sectionX(xStart, startRect[0], startRect[1], startRect[2], startRect[3]);
    piece.end = sectionX(xEnd, endRect[0], endRect[1], endRect[2], endRect[3]);
    piece.startSkin = startSkin;
    piece.endSkin = endSkin;
    piece.sides = sides;
    return piece;
}

// Each rectangle reads x0, x1, y0, y1. The two sections face along z, but addPiece does not
// consider end sections for the front rectangle, so withFront would not paint the toe cap of such
// a piece.
SPiece alongZ(const float zStart, const float zEnd, const std::array<float, 4>& startRect,
              const std::array<float, 4>& endRect, const SSkin& startSkin, const SSkin& endSkin,
              const SSkinRect& sides) {
    SPiece piece;
    piece.start = sectionZ(zStart, startRect[0], startRect[1], startRect[2], startRect[3]);
    piece.end = sectionZ(zEnd, endRect[0], endRect[1], endRect[2], endRect[3]);
    piece.startSkin = startSkin;
    piece.endSkin = endSkin;
    piece.sides = sides;
    return piece;
}

// Works on its own copy of the piece and returns it, so it can wrap a builder call directly. The
// face that gets the rectangle is chosen later, in addPiece.
SPiece withFront(SPiece piece, const SSkinRect& front) {
    piece.hasFront = true;
    piece.front = front;
    return piece;
}

// A piece mirrored left to right: x negated and every "L" bone swapped for its "R" twin.
const char* mirroredBone(const char* const bone) {
    const std::string name = bone;
    std::string twin = name;
    // Tests the start of the name only, including the space after the side letter. "Bip01 L " puts
    // that letter at index 6, so "Bip01 L Calf" becomes "Bip01 R Calf", while "Bip01 Pelvis" has
    // no side and is returned unchanged.
    if (name.rfind("Bip01 L ", 0) == 0) {
        twin[6] = 'R';
    } else if (name.rfind("Bip01 R ", 0) == 0) {
        twin[6] = 'L';
    } else {
        return bone;
    }
    for (const SHeroBone& row : kHeroBones) {
        if (twin == row.name) {
            // Returns the table's own name and not the local twin, whose characters are gone once
            // the function returns. The influence keeps this pointer.
            return row.name;
        }
    }
    // No twin in the table: the bone keeps its own side, so a mirrored piece would still follow
    // the original limb. A sided bone used in a mirrored piece therefore needs rows for both
    // sides.
    return bone;
}

// Negating x turns the box inside out as far as corner order goes, and x0 may now exceed x1. That
// does no harm, since addPiece derives normals and winding from the box's centre. Corner numbers
// are kept, so the picture is mirrored along with the shape.
SPiece mirrored(const SPiece& piece) {
    SPiece out = piece;
    for (int32_t i = 0; i < 4; ++i) {
        out.start[i][0] = -piece.start[i][0];
        out.end[i][0] = -piece.end[i][0];
    }
    for (SSkin* const skin : {&out.startSkin, &out.endSkin}) {
        for (SInfluence& influence : *skin) {
            influence.bone = mirroredBone(influence.bone);
        }
    }
    return out;
}

// ---- the figure, model space, rest pose ----

const SSkinRect kCoat{ESkinCell::coat};
// Like kCoat, these name a cell and leave the fractions at their defaults, so each takes the whole
// cell.
const SSkinRect kTrim{ESkinCell::coatTrim};
const SSkinRect kSkinRect{ESkinCell::skin};
const SSkinRect kHair{ESkinCell::hair};
const SSkinRect kBoots{ESkinCell::boots};
const SSkinRect kGloves{ESkinCell::gloves};
const SSkinRect kBlade{ESkinCell::blade};
const SSkinRect kTrousers{ESkinCell::trousers};
const SSkinRect kBelt{ESkinCell::belt};
const SSkinRect kCorset{ESkinCell::corset};

SSkin only(const char* const bone) {
    return {{bone, 1.0f}};
}

// The second bone takes whatever the first leaves: blend(a, 0.6, b) gives 0.6 and 0.4. weightA
// should stay within 0 to 1, or the remainder goes negative or above one.
SSkin blend(const char* const a, const float weightA, const char* const b) {
    return {{a, weightA}, {b, 1.0f - weightA}};
}

// The left side's pieces of one limb part; the right side is the mirror.
std::vector<SPiece> leftThigh() {
    return {
        // Trousers, hip to knee.
        vertical(3.2f, 1.7f, {-0.6f, -0.08f, -0.27f, 0.3f}, {-0.5f, -0.17f, -0.2f, 0.21f},
                 blend("Bip01 L Thigh", 0.6f, "Bip01 Pelvis"), blend("Bip01 L Thigh", 0.5f, "Bip01 L Calf"),
                 kTrousers),
        // The coat's skirt on this side, hanging past the knee and swinging with the leg.
        vertical(3.2f, 1.2f, {-0.64f, 0.0f, -0.38f, 0.37f}, {-0.8f, -0.02f, -0.52f, 0.42f},
                 only("Bip01 Pelvis"), blend("Bip01 L Thigh", 0.7f, "Bip01 Pelvis"), kCoat),
    };
}

// The shaft starts at 1.75, a little above the trousers' end at 1.7, with the same rectangle and
// the same half calf, half thigh weights. The two overlap and bend together at the knee, so no gap
// opens there. The two foot pieces also share a section and a bone where they meet, at z = 0.45.
std::vector<SPiece> leftShin() {
    return {
        // Boot shaft, knee to ankle.
        vertical(1.75f, 0.35f, {-0.5f, -0.17f, -0.2f, 0.21f}, {-0.45f, -0.21f, -0.16f, 0.15f},
                 blend("Bip01 L Calf", 0.5f, "Bip01 L Thigh"), only("Bip01 L Foot"), kBoots),
        // Foot, heel to toe cap.
        alongZ(-0.22f, 0.45f, {-0.47f, -0.19f, 0.0f, 0.45f}, {-0.46f, -0.2f, 0.0f, 0.32f}, only("Bip01 L Foot"),
               only("Bip01 L Toe0"), kBoots),
        alongZ(0.45f, 0.7f, {-0.46f, -0.2f, 0.0f, 0.32f}, {-0.43f, -0.23f, 0.0f, 0.2f}, only("Bip01 L Toe0"),
               only("Bip01 L Toe0Nub"), kBoots),
    };
}

// The elbow end matches the start of leftForearm exactly: x = -1.47, the same rectangle and the
// same even split between upper arm and forearm. Change one and the other must follow, or the
// sleeve splits when the arm bends.
std::vector<SPiece> leftUpperArm() {
    return {
        // Coat sleeve, shoulder to elbow.
        alongX(-0.45f, -1.47f, {4.6f, 5.08f, -0.24f, 0.24f}, {4.7f, 4.99f, -0.16f, 0.16f},
               blend("Bip01 L UpperArm", 0.6f, "Bip01 L Clavicle"), blend("Bip01 L UpperArm", 0.5f, "Bip01 L ForeArm"),
               kCoat),
    };
}

// The bracer ends at x = -2.34, just past the hand bone at -2.32 where the glove begins, so the
// glove's open-looking edge stays tucked inside it. Its last section follows the hand, the first
// the forearm.
std::vector<SPiece> leftForearm() {
    return {
        alongX(-1.47f, -2.1f, {4.7f, 4.99f, -0.16f, 0.16f}, {4.74f, 4.96f, -0.13f, 0.13f},
               blend("Bip01 L ForeArm", 0.5f, "Bip01 L UpperArm"), only("Bip01 L ForeArm"), kCoat),
        // The blade's bracer.
        alongX(-2.1f, -2.34f, {4.72f, 4.98f, -0.14f, 0.14f}, {4.73f, 4.97f, -0.12f, 0.12f},
               only("Bip01 L ForeArm"), only("Bip01 L Hand"), kTrim),
    };
}

std::vector<SPiece> leftHand() {
    return {
        // Gloved palm and fingers.
        alongX(-2.32f, -2.6f, {4.74f, 4.94f, -0.11f, 0.13f}, {4.76f, 4.92f, -0.11f, 0.12f},
               only("Bip01 L Hand"), only("Bip01 L Finger1"), kGloves),
        alongX(-2.6f, -2.8f, {4.76f, 4.92f, -0.11f, 0.12f}, {4.78f, 4.89f, -0.09f, 0.1f},
               only("Bip01 L Finger11"), only("Bip01 L Finger12"), kGloves),
        alongZ(0.06f, 0.3f, {-2.5f, -2.4f, 4.76f, 4.86f}, {-2.62f, -2.55f, 4.77f, 4.84f}, only("Bip01 L Finger0"),
               only("Bip01 L Finger02"), kGloves),
        // The blade over the knuckles, its edge where the trails run.
        alongX(-2.55f, -2.8f, {4.92f, 4.96f, 0.04f, 0.2f}, {4.92f, 4.96f, 0.06f, 0.22f}, only("Bip01 L Blade03"),
               only("Bip01 L Blade04"), kBlade),
        alongX(-2.8f, -4.38f, {4.92f, 4.96f, 0.06f, 0.22f}, {4.935f, 4.945f, 0.25f, 0.28f},
               only("Bip01 L Blade04"), only("Bip01 L BladeNub"), kBlade),
    };
}

// A clawed hand over the right glove, never shown on her.
std::vector<SPiece> evilHand() {
    std::vector<SPiece> pieces = {
        alongX(2.3f, 2.66f, {4.72f, 4.96f, -0.13f, 0.15f}, {4.74f, 4.94f, -0.13f, 0.14f}, only("Bip01 R Hand"),
               only("Bip01 R Finger1"), SSkinRect{ESkinCell::evilHand}),
    };
    // Three claws side by side across the palm, each tapering from 0.06 to 0.01 in depth. All
    // three use the same two finger bones, so they bend as one.
    for (const float z : {-0.1f, 0.0f, 0.1f}) {
        pieces.push_back(alongX(2.66f, 3.0f, {4.8f, 4.9f, z - 0.03f, z + 0.03f}, {4.84f, 4.86f, z - 0.005f, z + 0.005f},
                                only("Bip01 R Finger11"), only("Bip01 R Finger12"), SSkinRect{ESkinCell::evilHand}));
    }
    return pieces;
}

// The belt overlaps the hips from 3.5 to 3.55 and the torso from 3.7 to 3.72, which hides the
// seams. Its sides use the first 0.3 of the belt cell and its front the whole cell, so the buckle
// does not repeat round her.
std::vector<SPiece> waist() {
    return {
        // Hips in the coat.
        vertical(2.95f, 3.55f, {-0.64f, 0.64f, -0.36f, 0.38f}, {-0.55f, 0.55f, -0.31f, 0.33f},
                 only("Bip01 Pelvis"), blend("Bip01 Spine", 0.5f, "Bip01 Pelvis"), kCoat),
        // Belt, its buckle in front.
        withFront(vertical(3.5f, 3.72f, {-0.57f, 0.57f, -0.33f, 0.35f}, {-0.54f, 0.54f, -0.31f, 0.33f},
                           blend("Bip01 Spine", 0.5f, "Bip01 Pelvis"), only("Bip01 Spine"),
                           SSkinRect{ESkinCell::belt, 0.0f, 0.0f, 0.3f, 1.0f}),
                  kBelt),
    };
}

// This part spans both sides and is not mirrored by figure(), so its left and right pieces are
// written out in full and must be edited in pairs. The two chest pieces meet at 4.3 with one
// rectangle and one bone, and the corset cell is cut at half its height to run on across that
// seam.
std::vector<SPiece> torso() {
    return {
        // Waist to chest: the coat open over the corset in front.
        withFront(vertical(3.7f, 4.3f, {-0.53f, 0.53f, -0.3f, 0.31f}, {-0.58f, 0.58f, -0.3f, 0.3f},
                           only("Bip01 Spine"), only("Bip01 Spine1"), kCoat),
                  SSkinRect{ESkinCell::corset, 0.0f, 0.5f, 1.0f, 1.0f}),
        withFront(vertical(4.3f, 4.98f, {-0.58f, 0.58f, -0.3f, 0.3f}, {-0.62f, 0.62f, -0.27f, 0.26f},
                           only("Bip01 Spine1"), only("Bip01 Spine2"), kCoat),
                  SSkinRect{ESkinCell::corset, 0.0f, 0.0f, 1.0f, 0.5f}),
        // Breasts under the corset.
        vertical(4.15f, 4.55f, {-0.42f, -0.06f, 0.24f, 0.34f}, {-0.4f, -0.08f, 0.22f, 0.3f},
                 only("Bip01 L Breast"), only("Bip01 L Breast"), kCorset),
        vertical(4.15f, 4.55f, {0.06f, 0.42f, 0.24f, 0.34f}, {0.08f, 0.4f, 0.22f, 0.3f}, only("Bip01 R Breast"),
                 only("Bip01 R Breast"), kCorset),
        // Shoulders of the coat.
        alongX(-0.62f, -0.1f, {4.7f, 5.06f, -0.26f, 0.25f}, {4.8f, 5.02f, -0.22f, 0.2f},
               blend("Bip01 L Clavicle", 0.5f, "Bip01 L UpperArm"), only("Bip01 Spine2"), kCoat),
        alongX(0.62f, 0.1f, {4.7f, 5.06f, -0.26f, 0.25f}, {4.8f, 5.02f, -0.22f, 0.2f},
               blend("Bip01 R Clavicle", 0.5f, "Bip01 R UpperArm"), only("Bip01 Spine2"), kCoat),
        // The high collar.
        vertical(4.95f, 5.25f, {-0.3f, 0.3f, -0.27f, 0.14f}, {-0.26f, 0.26f, -0.25f, 0.1f}, only("Bip01 Spine2"),
                 blend("Bip01 Neck", 0.7f, "Bip01 Spine2"), kTrim),
    };
}

// The heights here are model space. Neighbouring ponytail links share a section and a bone where
// they meet, so the hair bends at each joint without coming apart.
std::vector<SPiece> head() {
    const float faceTop = 6.0f;
    const float faceSplit = 5.55f;
    const float faceBottom = 5.25f;
    // The face picture runs from the top of the head to the chin.
    const float split = (faceTop - faceSplit) / (faceTop - faceBottom);
    return {
        // Neck.
        vertical(4.95f, 5.32f, {-0.13f, 0.13f, -0.13f, 0.11f}, {-0.12f, 0.12f, -0.12f, 0.1f}, only("Bip01 Neck"),
                 only("Bip01 head"), kSkinRect),
        // Chin and cheeks framed by her hair: the chin drops with the jaw.
        withFront(vertical(faceBottom, faceSplit, {-0.19f, 0.19f, -0.18f, 0.24f}, {-0.29f, 0.29f, -0.3f, 0.3f},
                           only("Bip01 Jaw"), only("Bip01 head"), kHair),
                  SSkinRect{ESkinCell::face, 0.0f, split, 1.0f, 1.0f}),
        // Brow and skull, its hair all round the face.
        withFront(vertical(faceSplit, faceTop, {-0.29f, 0.29f, -0.3f, 0.3f}, {-0.26f, 0.26f, -0.28f, 0.26f},
                           only("Bip01 head"), only("Bip01 head"), kHair),
                  SSkinRect{ESkinCell::face, 0.0f, 0.0f, 1.0f, split}),
        // Ponytail, three links from the crown.
        vertical(5.95f, 5.4f, {-0.11f, 0.11f, -0.42f, -0.2f}, {-0.09f, 0.09f, -0.54f, -0.34f},
                 only("Bip01 Ponytail1"), only("Bip01 Ponytail2"), kHair),
        vertical(5.4f, 4.95f, {-0.09f, 0.09f, -0.54f, -0.34f}, {-0.07f, 0.07f, -0.56f, -0.4f},
                 only("Bip01 Ponytail2"), only("Bip01 Ponytail3"), kHair),
        vertical(4.95f, 4.45f, {-0.07f, 0.07f, -0.56f, -0.4f}, {-0.02f, 0.02f, -0.5f, -0.46f},
                 only("Bip01 Ponytail3"), only("Bip01 PonytailNub"), kHair),
    };
}

// Eyes stand just proud of the face, which shows none of its own.
SPiece eyePiece(const float xOuter, const float xInner, const ESkinCell cell, const char* const bone) {
    // The face slopes back from z = 0.3 at 5.55 to 0.26 at 6.0, so it is at about 0.297 by the
    // eye's lower edge. A box from 0.285 to 0.318 has its back inside the head and its front about
    // 0.02 clear. The x values are passed in rising order on both sides, so for the right eye the
    // first is the one nearer the nose.
    return vertical(5.585f, 5.655f, {xOuter, xInner, 0.285f, 0.318f}, {xOuter, xInner, 0.285f, 0.318f}, only(bone),
                    only(bone), SSkinRect{cell});
}

std::vector<SPiece> mouthPieces(const ESkinCell cell, const float widen) {
    // Upper lip on the upper lip bone, lower on the lower: the mouth opens with the jaw.
    return {vertical(5.36f - widen, 5.42f + widen, {-0.08f - widen, 0.08f + widen, 0.26f, 0.292f},
                     {-0.08f - widen, 0.08f + widen, 0.272f, 0.3f}, only("Bip01 LowLip"), only("Bip01 UpLip"),
                     SSkinRect{cell})};
}

struct SPartPieces {
    const char* part;
    std::vector<SPiece> pieces;
};

// Keeps the order of the pieces and leaves the input as it was, so one left-hand builder can serve
// both sides.
std::vector<SPiece> mirroredAll(const std::vector<SPiece>& pieces) {
    std::vector<SPiece> out;
    for (const SPiece& piece : pieces) {
        out.push_back(mirrored(piece));
    }
    return out;
}

// In the order of kHeroParts.
std::vector<SPartPieces> figure() {
    return {
        {"waist", waist()},
        {"rhand", mirroredAll(leftHand())},
        {"lhand", leftHand()},
        {"larm", leftUpperArm()},
        {"rarm", mirroredAll(leftUpperArm())},
        {"lshin", leftShin()},
        {"rshin", mirroredAll(leftShin())},
        {"lthigh", leftThigh()},
        {"rthigh", mirroredAll(leftThigh())},
        {"eye_LEFT", {eyePiece(-0.2f, -0.05f, ESkinCell::eyeOpen, "Bip01 L Eye")}},
        {"eye_RIGHT", {eyePiece(0.05f, 0.2f, ESkinCell::eyeOpen, "Bip01 R Eye")}},
        {"mouth", mouthPieces(ESkinCell::mouth, 0.0f)},
        {"l4arm", leftForearm()},
        {"r4arm", mirroredAll(leftForearm())},
        {"head", head()},
        {"torso", torso()},
        {"evileye_LEFT", {eyePiece(-0.2f, -0.05f, ESkinCell::eyeClosed, "Bip01 L Eye")}},
        {"evileye_RIGHT", {eyePiece(0.05f, 0.2f, ESkinCell::eyeClosed, "Bip01 R Eye")}},
        {"evilhand", evilHand()},
        {"mouth_evil", mouthPieces(ESkinCell::mouthEvil, 0.01f)},
    };
}

// ---- packets ----

std::array<float, 4> cellTexCoords(const SSkinRect& rect) {
    const std::array<int32_t, 2> origin = skinCellOrigin(rect.cell);
    const float usable = static_cast<float>(kSkinCellSize) - 2.0f * kSkinCellInset;
    const float size = static_cast<float>(kSkinSize);
    const auto u = [&](const float f) { return (static_cast<float>(origin[0]) + kSkinCellInset + f * usable) / size; };
    const auto v = [&](const float f) { return (static_cast<float>(origin[1]) + kSkinCellInset + f * usable) / size; };
    return {u(rect.u0), v(rect.v0), u(rect.u1), v(rect.v1)};
}

// A skinned vertex: each influence holds the point in its own bone's space.
std::string skinnedVertex(const SVec& point, const SVec& normal, const float u, const float v, const SSkin& skin) {
    std::string out;
    // The layout has room for four influences. Later ones would be dropped without rescaling the
    // rest, so a skin with more than four would no longer add up to one; those built here have one
    // or two.
    const int32_t count = static_cast<int32_t>(std::min<size_t>(skin.size(), 4));
    modelwriter::appendInt(out, count);
    std::array<int32_t, 4> bones = {0, 0, 0, 0};
    std::array<float, 4> weights = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < 4; ++i) {
        SVec local = {0.0f, 0.0f, 0.0f};
        if (i < count) {
            bones[i] = heroBoneIndex(skin[i].bone);
            weights[i] = skin[i].weight;
            // Bones have no rotation at rest, so subtracting the bone's rest point is enough. The
            // knee corner (-0.5, 1.7, -0.2) becomes (-0.17, 0, -0.22) for the left calf and
            // (-0.17, -1.45, -0.2) for the left thigh. An unknown bone name gives index -1, and
            // heroRestPoint throws on it.
            local = sub(point, heroRestPoint(bones[i]));
        }
        // Written for unused slots too, as zeros, because the vertex has a fixed size. Such a slot
        // ends up naming bone 0 with no weight.
        for (const float c : local) {
            modelwriter::appendFloat(out, c);
        }
    }
    for (const float weight : weights) {
        modelwriter::appendFloat(out, weight);
    }
    for (const float c : normal) {
        modelwriter::appendFloat(out, c);
    }
    for (const int32_t bone : bones) {
        modelwriter::appendInt(out, bone);
    }
    modelwriter::appendFloat(out, u);
    modelwriter::appendFloat(out, v);
    // Zero bytes close the record. With four-byte ints and floats the vertex is 4 + 48 + 16 + 12 +
    // 16 + 8 + 24 = 128 bytes, and the order of the appends above is the layout itself.
    out.append(24, '\0');
    return out;
}

// Adds the piece's six faces, four vertices each with the face's own normal, wound so that the
// faces turn their fronts outward.
void addPiece(modelwriter::SPacketDesc& packet, int32_t& vertexCount, const SPiece& piece,
              deformablewriter::SBox& bounds, const SVec& boneOrigin) {
    SVec centre = {0.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < 4; ++i) {
        centre = add(centre, add(piece.start[i], piece.end[i]));
    }
    // The mean of the eight corners serves as a point inside the box, against which each face's
    // outward side is judged. This needs pieces that are roughly convex; a strongly bent one could
    // have its centre outside.
    centre = {centre[0] / 8.0f, centre[1] / 8.0f, centre[2] / 8.0f};

    struct SCorner {
        SVec point;
        // Points into the piece passed by the caller, so corners are valid only during this call.
        const SSkin* skin;
        float u;
        float v;
    };
    std::vector<std::array<SCorner, 4>> faces;
    std::vector<bool> isSide;
    for (int32_t i = 0; i < 4; ++i) {
        // Wraps round, so the fourth side joins corner 3 back to corner 0.
        const int32_t j = (i + 1) % 4;
        faces.push_back({SCorner{piece.start[i], &piece.startSkin, 0.0f, 1.0f},
                         SCorner{piece.start[j], &piece.startSkin, 1.0f, 1.0f},
                         SCorner{piece.end[j], &piece.endSkin, 1.0f, 0.0f},
                         SCorner{piece.end[i], &piece.endSkin, 0.0f, 0.0f}});
        isSide.push_back(true);
    }
    // The two end caps follow the four sides. They take the side rectangle and are marked as not
    // being sides, which keeps them from being chosen as the front.
    faces.push_back({SCorner{piece.start[0], &piece.startSkin, 0.0f, 0.0f},
                     SCorner{piece.start[1], &piece.startSkin, 1.0f, 0.0f},
                     SCorner{piece.start[2], &piece.startSkin, 1.0f, 1.0f},
                     SCorner{piece.start[3], &piece.startSkin, 0.0f, 1.0f}});
    faces.push_back({SCorner{piece.end[0], &piece.endSkin, 0.0f, 0.0f},
                     SCorner{piece.end[1], &piece.endSkin, 1.0f, 0.0f},
                     SCorner{piece.end[2], &piece.endSkin, 1.0f, 1.0f},
                     SCorner{piece.end[3], &piece.endSkin, 0.0f, 1.0f}});
    isSide.push_back(false);
    isSide.push_back(false);

    // The side that faces most along +z takes the front rectangle.
    int32_t frontFace = -1;
    // Starting at zero means a side must lean forward at all to qualify. If none does, frontFace
    // stays -1 and the whole piece uses its side rectangle. On equal values the earlier side wins.
    float mostForward = 0.0f;
    std::vector<SVec> normals;
    for (size_t f = 0; f < faces.size(); ++f) {
        const auto& q = faces[f];
        // The cross product of the diagonals gives one average normal even when tapering leaves
        // the four corners slightly out of plane. Its sign depends on corner order, hence the test
        // against the centre below.
        SVec normal = unit(cross(sub(q[2].point, q[0].point), sub(q[3].point, q[1].point)));
        SVec faceCentre = {0.0f, 0.0f, 0.0f};
        for (const SCorner& c : q) {
            faceCentre = add(faceCentre, c.point);
        }
        faceCentre = {faceCentre[0] / 4.0f, faceCentre[1] / 4.0f, faceCentre[2] / 4.0f};
        if (dot(normal, sub(faceCentre, centre)) < 0.0f) {
            normal = {-normal[0], -normal[1], -normal[2]};
        }
        normals.push_back(normal);
        if (isSide[f] && normal[2] > mostForward) {
            mostForward = normal[2];
            frontFace = static_cast<int32_t>(f);
        }
    }

    // A second pass is needed because the front face is known only after all normals have been
    // compared. Vertices are not shared between faces, since each face has its own normal and
    // texture position, so a piece adds 24 vertices and 12 triangles.
    for (size_t f = 0; f < faces.size(); ++f) {
        const SSkinRect& rect = piece.hasFront && static_cast<int32_t>(f) == frontFace ? piece.front : piece.sides;
        const std::array<float, 4> uv = cellTexCoords(rect);
        const auto& q = faces[f];
        for (const SCorner& c : q) {
            const float u = uv[0] + c.u * (uv[2] - uv[0]);
            const float v = uv[1] + c.v * (uv[3] - uv[1]);
            packet.vertexBytes += skinnedVertex(c.point, normals[f], u, v, *c.skin);
            // Bounds are kept relative to the part's own bone, whichever bones move the vertex.
            // The first three entries hold the minimum and the last three the maximum.
            const SVec local = sub(c.point, boneOrigin);
            for (int32_t axis = 0; axis < 3; ++axis) {
                bounds[axis] = std::min(bounds[axis], local[axis]);
                bounds[axis + 3] = std::max(bounds[axis + 3], local[axis]);
            }
        }
        // Fronts: (b - a) x (c - a) points out of the piece.
        const int32_t base = vertexCount;
        // Takes the direction of the corners as listed and reverses both triangles if it opposes
        // the outward normal. For the front of a unit box built upward, the first edges are (-1,
        // 0, 0) and (-1, 1, 0); their product points to -z, so the second branch is used. Mirrored
        // and downward pieces come out right by the same test.
        const SVec winding = cross(sub(q[1].point, q[0].point), sub(q[2].point, q[0].point));
        if (dot(winding, normals[f]) >= 0.0f) {
            packet.faces.push_back({base, base + 1, base + 2});
            packet.faces.push_back({base, base + 2, base + 3});
        } else {
            packet.faces.push_back({base, base + 2, base + 1});
            packet.faces.push_back({base, base + 3, base + 2});
        }
        // Carried on by the caller across all pieces of a part, so the next piece's indices follow
        // this one's vertices in the same packet.
        vertexCount += 4;
    }
}

const std::vector<SVec>& restPoints() {
    // Built on the first call and then kept. Callers run once per vertex influence, so summing the
    // chain each time would be wasteful.
    static const std::vector<SVec> points = [] {
        std::vector<SVec> out;
        for (const SHeroBone& bone : kHeroBones) {
            const int32_t parent = bone.parent != nullptr ? heroBoneIndex(bone.parent) : -1;
            // A parent's point must already be in the list, so parents have to come before their
            // children in kHeroBones. The left calf, for example, is (0, 3.25, 0) + (-0.33, -0.1,
            // 0) + (0, -1.45, 0.02) = (-0.33, 1.7, 0.02). A misspelt parent gives -1 and the bone
            // would be placed as if it were a root.
            out.push_back(parent < 0 ? bone.offset : add(out[static_cast<size_t>(parent)], bone.offset));
        }
        return out;
    }();
    return points;
}

}  // namespace

const std::vector<SHeroBone>& heroBones() {
    return kHeroBones;
}

// A plain search in table order, and case counts: the head bone is spelt with a small h. Returns
// -1 for an unknown name, which callers must not use as an index.
int32_t heroBoneIndex(const std::string& name) {
    for (size_t i = 0; i < kHeroBones.size(); ++i) {
        if (name == kHeroBones[i].name) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// The checked access throws std::out_of_range for a bad number; -1 becomes a huge value in the
// cast and is caught the same way.
std::array<float, 3> heroRestPoint(const int32_t bone) {
    return restPoints().at(static_cast<size_t>(bone));
}

const std::vector<SHeroPart>& heroParts() {
    return kHeroParts;
}

const std::vector<SHeroAttachPoint>& heroAttachPoints() {
    return kHeroAttachPoints;
}

// Cells fill the picture row by row in the order of the enum, so moving an enumerator moves its
// cell. Were there four columns, cell 6 would start two cells across and one down. The result is
// in pixels from the picture's first corner.
std::array<int32_t, 2> skinCellOrigin(const ESkinCell cell) {
    const int32_t index = static_cast<int32_t>(cell);
    return {(index % kSkinColumns) * kSkinCellSize, (index / kSkinColumns) * kSkinCellSize};
}

// Keeps the order of kHeroBones, so the numbers written into vertices by skinnedVertex mean the
// same bones in this skeleton. The root gets parent -1.
std::vector<skeletonwriter::SBoneDesc> heroSkeletonBones() {
    std::vector<skeletonwriter::SBoneDesc> bones;
    for (const SHeroBone& bone : kHeroBones) {
        bones.push_back({bone.name, bone.parent != nullptr ? heroBoneIndex(bone.parent) : -1});
    }
    return bones;
}

// Fills the per-bone lists first, one entry per row of the table, then one part and one packet for
// each entry of figure(). The caller supplies the skeleton's name and should pair the model with
// bones in the same order.
deformablewriter::SDeformableDesc heroBodyModel(const std::string& skeletonName, const std::string& texture) {
    deformablewriter::SDeformableDesc model;
    model.skeletonName = skeletonName;
    model.material.baseTexture = texture;
    const int32_t boneCount = static_cast<int32_t>(kHeroBones.size());
    for (int32_t b = 0; b < boneCount; ++b) {
        model.boneOffsets.push_back(kHeroBones[static_cast<size_t>(b)].offset);
        model.boneWords.push_back(0);
        // The child that gives the bone its direction: the one farthest from it.
        int32_t child = -1;
        float farthest = 0.0f;
        // Starting after b is enough because children come later in the table than their parents.
        for (int32_t c = b + 1; c < boneCount; ++c) {
            const SHeroBone& row = kHeroBones[static_cast<size_t>(c)];
            const float length = std::sqrt(dot(row.offset, row.offset));
            // Being strictly longer, a later child of equal length does not replace an earlier
            // one: both thighs lie 0.345 from the pelvis, beating the spine's 0.25, and the left,
            // listed first, is kept. A child at zero distance, such as a grip, is not chosen, and
            // a bone without a usable child keeps -1.
            if (row.parent != nullptr && heroBoneIndex(row.parent) == b && length > farthest) {
                child = c;
                farthest = length;
            }
        }
        model.childBones.push_back(child);
    }
    // Gives each bone an empty box, so bones that carry no part still have an entry; the loop
    // below fills in those that do.
    model.boneBounds.assign(static_cast<size_t>(boneCount), deformablewriter::SBox{0, 0, 0, 0, 0, 0});

    const std::vector<SPartPieces> parts = figure();
    for (size_t p = 0; p < parts.size(); ++p) {
        const SHeroPart& row = kHeroParts[p];
        const int32_t bone = heroBoneIndex(row.bone);
        const SVec origin = heroRestPoint(bone);
        // Starts inside out, with minimum above maximum, so the first vertex sets both ends. A
        // part with no pieces would keep these values.
        deformablewriter::SBox bounds = {1e9f, 1e9f, 1e9f, -1e9f, -1e9f, -1e9f};
        modelwriter::SPacketDesc packet;
        // Labels the bytes that skinnedVertex writes, so the number and that layout have to change
        // together.
        packet.vertexType = 4;
        int32_t vertexCount = 0;
        for (const SPiece& piece : parts[p].pieces) {
            addPiece(packet, vertexCount, piece, bounds, origin);
        }
        model.parts.push_back({row.name, bone, bounds});
        model.boneBounds[static_cast<size_t>(bone)] = bounds;
        // The part was pushed in the same pass, so p is its index in model.parts as well.
        model.packets.push_back({static_cast<int32_t>(p), -1, packet});
    }
    return model;
}

jugwriter::SJugDesc heroHair(const skeletonwriter::SSkeletonDesc& skeleton) {
    // Looks bones up in the skeleton that was passed in, not in kHeroBones, so joints are numbered
    // to suit that skeleton. A missing bone gives -1, which is stored in the joint as it is.
    const auto index = [&](const char* const name) {
        for (size_t i = 0; i < skeleton.bones.size(); ++i) {
            if (skeleton.bones[i].name == name) {
                return static_cast<int32_t>(i);
            }
        }
        return -1;
    };
    jugwriter::SJugDesc hair;
    hair.version = 7;
    // Each link's point is the next link's origin; the last one swings the tip.
    const char* const links[3][2] = {{"Bip01 Ponytail1", "Bip01 Ponytail2"},
                                     {"Bip01 Ponytail2", "Bip01 Ponytail3"},
                                     {"Bip01 Ponytail3", "Bip01 PonytailNub"}};
    for (const auto& link : links) {
        jugwriter::SJointDesc joint;
        joint.bone = index(link[0]);
        joint.stiffness = 160.0f;
        joint.damping = 0.92f;
        joint.gravity = 32.0f;
        joint.inertiaWeight = 0.5f;
        joint.collides = 1;
        // The offset is read from kHeroBones, where the child's offset from its parent is the
        // link's own vector: (0, -0.45, -0.12) for the first link. The names in links must exist
        // in that table, as the index is not checked here.
        joint.offset = kHeroBones[static_cast<size_t>(heroBoneIndex(link[1]))].offset;
        hair.joints.push_back(joint);
    }
    // Round her back, neck and skull, each along the bone toward its farthest child.
    jugwriter::SCollideBoneDesc back;
    // Collide bones are given by name, while joints use numbers. The radii follow the drawn body:
    // 0.58 is the torso's half width at height 4.3, 0.16 is a little over the neck's 0.13, and the
    // skull's 0.3 and 0.33 are a little over its 0.29 and 0.3. If the figure is reshaped, these
    // need adjusting too.
    back.name = "Bip01 Spine2";
    back.radiusX = 0.58f;
    back.radiusY = 0.34f;
    jugwriter::SCollideBoneDesc neck;
    neck.name = "Bip01 Neck";
    neck.radiusX = 0.16f;
    neck.radiusY = 0.16f;
    jugwriter::SCollideBoneDesc skull;
    skull.name = "Bip01 head";
    skull.radiusX = 0.3f;
    skull.radiusY = 0.33f;
    hair.collideBones = {back, neck, skull};
    return hair;
}

}  // namespace heroinegame
