#pragma once
#include "tools/creatures/creaturerig.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The game looks of the creature rigs: the same bones, parts, states and motions as a class's
// stand-in rig, with a body a player can look at. Each part is built of closed, smooth pieces
// (tubes with rounded or flat ends, rounded heads, boxes) shaped around the bones at an
// anatomical rest pose, skinned to its bones with blended weights at the joints, and textured
// from one skin picture of 64-pixel cells that the game data's painter draws ("art/<look>_skin.tif").
// A rig takes a look with withGameLook; creatureSkeleton, creatureModel and creatureFiles then
// write the looked model instead of the test boxes.
namespace creaturerig {

// The skin picture: an 8 x 8 grid of 64-pixel cells in a 512-pixel square.
constexpr int32_t kLookSkinSize = 512;
constexpr int32_t kLookCellSize = 64;
constexpr int32_t kLookColumns = kLookSkinSize / kLookCellSize;
// Texture coordinates keep this many pixels clear of a cell's edges.
constexpr float kLookCellInset = 2.0f;

// One material a cell; the painter draws each in the look's colours.
enum class ELookCell : int32_t {
    skin,        // bare skin
    face,        // a head's wrap: hair or scalp behind, the face (eyes, brows, nose, mouth) in the middle
    hair,        // hair or scalp seen from above
    tunic,       // the uniform's cloth
    tunicFront,  // the uniform's front: buttons, pockets, collar
    trousers,
    boots,
    gloves,
    helmet,
    cap,         // soft caps and the officer's hat
    metal,       // gun metal, jetpack, binoculars, phone, canteen
    leather,     // belts, holsters, pouches, straps
    canvas,      // webbing and small pouches
    stump,       // a severed limb's bone in raw flesh
    lens,        // goggles, glasses, gas-mask eyes
    paper,       // cigarettes
    beard,       // moustaches and goatees
    gold,        // badges, rings, studs, jewellery
    rubber,      // gas masks, hazard suits
    steel,       // knife blades
    paleSkin,    // a vampire's skin
    vampFace,    // a vampire's head wrap
    wing,        // leathery wing membrane
    fur,         // a bat's fur
    batFace,     // a bat's head wrap
    claw,        // horn, claws, teeth
    flesh,       // the nest's raw body
    tentacle,    // the nest's tentacles
    orifice,     // the nest's birth opening
    sore,        // the diseased's rotting skin
    sick,        // the diseased's head wrap
    shirt,       // a slave's shirt
    armour,      // a war machine's painted plates
    mutantFace,  // a mutant's head wrap
    carapace,    // a queen's horny shell
    sac,         // a queen's veined brood sacks
    demonHide,   // Beliar's dark hide, the twins' grafted arms
    demonFace,   // Beliar's head wrap
    demonEmber,  // glowing heart, eyes and sigil
    demonPlate,  // black iron and carapace plates
    priestRobe,  // the priest's robe with its embroidered border
    hide,        // the maraisreq's mottled hide
    beastEye,    // a creature's glowing eye
    count
};

// The top-left pixel of a cell.
std::array<int32_t, 2> lookCellOrigin(ELookCell cell);

// Every look there is: the soldier models (soldierModelBases), "vampette", "vamp", "hedrox",
// "bigbat", "nest", "mauler", "daemite" and "pure_cluster" (the daemite cluster); the machine "mech", the mutants "mutate" and "mutate_2"
// and the brood queen "Queen"; the demons "beliar", "twin" and "daem_war" and the priest "thule";
// "marai3" (the maraisreq), "heinrich" and "bat" (the tethered bat).
const std::vector<std::string>& gameLooks();
bool hasGameLook(const std::string& look);

// The rig given the look: the look's name, its bones' rest places (the rig's own offsets kept),
// and for the soldiers the measured hand and pelvis keys re-expressed at those places (the hands
// reach the rig's measured points in the model's space). An unknown look leaves the rig as it is.
SCreatureRigDesc withGameLook(SCreatureRigDesc rig, const std::string& look);

// The picture the looked model names: "<look>_skin.tif" in "art".
std::string lookSkinName(const std::string& look);

// A bone's rest point in model space in a looked rig (the root is the origin).
std::array<float, 3> lookRestPoint(const SCreatureRigDesc& rig, int32_t bone);

// The looked model (creatureModel calls it for a rig with a look).
deformablewriter::SDeformableDesc lookModel(const SCreatureRigDesc& rig, const std::string& skeletonName);

}  // namespace creaturerig
