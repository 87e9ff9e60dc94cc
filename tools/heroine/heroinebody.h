#pragma once
#include "tools/deformable/deformablewriter.h"
#include "tools/physics/jugwriter.h"
#include "tools/skeleton/skeletonwriter.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The heroine's body: her bones in a T-pose (rest rotations are the identity: she faces +z with y
// up, her left arm along -x and her right along +x, her feet on y = 0, about 6 units tall), her
// parts, her skinned low-poly figure in a long coat, the cells of her skin picture and her hair.
// Every name her code looks up is a row here, with the code that asks for it.
namespace heroinegame {

struct SHeroBone {
    const char* name;
    const char* parent;  // nullptr for the root
    std::array<float, 3> offset;  // rest offset from the parent (from the model's origin for the root)
    const char* askedBy;          // the code that looks the name up; "" for bones only her mesh uses
};

// Bone i of her skeleton is row i; parents come before their children.
const std::vector<SHeroBone>& heroBones();
// -1 when she has no such bone (exact spelling).
int32_t heroBoneIndex(const std::string& name);
// The bone's origin in model space in the rest pose.
std::array<float, 3> heroRestPoint(int32_t bone);

// The carry hands "LEFT_HAND" and "RIGHT_HAND" take their bones by number.
constexpr int32_t kLeftGripBone = 70;
constexpr int32_t kRightGripBone = 76;

struct SHeroPart {
    const char* name;
    const char* bone;
    const char* askedBy;
};
// Her 20 parts in the order her set-up looks them up.
const std::vector<SHeroPart>& heroParts();

// Her built-in attach points by bone number, and the bone each number means on her skeleton.
struct SHeroAttachPoint {
    const char* name;
    int32_t bone;
    const char* boneName;
};
const std::vector<SHeroAttachPoint>& heroAttachPoints();

// The skin picture: a 4 x 4 grid of 64-pixel cells, one material each.
enum class ESkinCell : int32_t {
    coat,
    coatTrim,
    skin,
    face,
    hair,
    boots,
    gloves,
    blade,
    eyeOpen,
    eyeClosed,
    mouth,
    mouthEvil,
    evilHand,
    trousers,
    belt,
    corset,
};
constexpr int32_t kSkinSize = 256;
constexpr int32_t kSkinCellSize = 64;
constexpr int32_t kSkinColumns = kSkinSize / kSkinCellSize;
constexpr int32_t kSkinCellCount = kSkinColumns * kSkinColumns;
// The cell's top-left pixel.
std::array<int32_t, 2> skinCellOrigin(ESkinCell cell);
// Texture coordinates keep this many pixels clear of a cell's edges, so filtering never reads the
// neighbouring cell.
constexpr float kSkinCellInset = 2.0f;
// Where her face cell puts her features, as fractions of the cell across (from her right) and down.
constexpr float kFaceHairline = 0.22f;
constexpr float kFaceEyeLine = 0.5f;
constexpr float kFaceMouthLine = 0.8f;

// Her model: every part on its own bone with a box fitted to its pieces, one skinned packet per
// part, one texture.
deformablewriter::SDeformableDesc heroBodyModel(const std::string& skeletonName, const std::string& texture);
// Her bones, no states or motions yet.
std::vector<skeletonwriter::SBoneDesc> heroSkeletonBones();
// A ponytail of three simulated links that keeps clear of her back, neck and head.
jugwriter::SJugDesc heroHair(const skeletonwriter::SSkeletonDesc& skeleton);

}  // namespace heroinegame
