// The soldier's dress: part slots by type, accessories hung from each other, carry hands, lip sync.
#include "core/creatures/soldier/soldier.h"

#include "core/anim/lipsync.h"
#include "core/anim/skeleton.h"
#include "core/creatures/soldier/soldierNames.h"
#include "engine/CPod.h"
#include "support/fatal.h"
#include "support/random.h"

#include <cstdio>
#include <strings.h>

namespace {

using S = CSoldier;

// Names for the bare bool in the lookups below; findPart receives them as 1 and 0.
constexpr bool kFatal = true;
constexpr bool kOptional = false;

// The slots the bone stumps go into, with the stump parts of the types other than 10.
struct SSlotName {
    int32_t slot;
    const char* part;
};
// Used twice: fillStumps looks these parts up, and dressBody goes through the same rows at the end
// to hide them.
constexpr SSlotName kStumps[] = {
    {S::kPartHeadBone, "headbone"},         {S::kPartTorsoBone, "torsobone"},       {S::kPartLArmBone, "larmbone"},
    {S::kPartRArmBone, "rarmbone"},         {S::kPartLForeArmBone, "lforearmbone"}, {S::kPartRForeArmBone, "rforearmbone"},
    {S::kPartRShinBone, "rshinbone"},       {S::kPartRThighBone, "rthighbone"},     {S::kPartLShinBone, "lshinbone"},
    {S::kPartLThighBone, "lthighbone"}};

// A part and the part it hangs from.
struct SSlotLink {
    int32_t slot;
    int32_t parent;
};
// Every chain leads up to torso1, which has no row itself. The left arm hangs from torso2 but the
// right arm from torso3, and each stump hangs from the body part it belongs to.
constexpr SSlotLink kBodyLinks[] = {
    {S::kPartTorso2, S::kPartTorso1},     {S::kPartWaist, S::kPartTorso1},      {S::kPartTorso3, S::kPartTorso2},
    {S::kPartLArm, S::kPartTorso2},       {S::kPartJetpack, S::kPartTorso2},    {S::kPartHead1, S::kPartTorso3},
    {S::kPartRArm, S::kPartTorso3},       {S::kPartHead2, S::kPartHead1},       {S::kPartHead3, S::kPartHead2},
    {S::kPartHat, S::kPartHead3},         {S::kPartLForeArm, S::kPartLArm},     {S::kPartLHand, S::kPartLForeArm},
    {S::kPartRForeArm, S::kPartRArm},     {S::kPartRHand, S::kPartRForeArm},    {S::kPartLThigh, S::kPartWaist},
    {S::kPartRThigh, S::kPartWaist},      {S::kPartLShin, S::kPartLThigh},      {S::kPartRShin, S::kPartRThigh},
    {S::kPartHeadBone, S::kPartHead1},    {S::kPartTorsoBone, S::kPartTorso1},  {S::kPartLArmBone, S::kPartLArm},
    {S::kPartRArmBone, S::kPartRArm},     {S::kPartLForeArmBone, S::kPartLForeArm},
    {S::kPartRForeArmBone, S::kPartRForeArm},                                   {S::kPartRThighBone, S::kPartRThigh},
    {S::kPartLThighBone, S::kPartLThigh}, {S::kPartRShinBone, S::kPartRShin},   {S::kPartLShinBone, S::kPartLShin},
    {S::kPartKnifeDrawn, S::kPartLHand},  {S::kPartKnifeSheathed, S::kPartLShin},
    {S::kPartKnifeHilt, S::kPartLShin}};

// Things held hang from the left hand, while the same things when worn hang from the body:
// binoculars1 from torso3 but binoculars2 from the hand. Phone2 hangs from phone1 and so follows
// it.
constexpr SSlotLink kAccessoryLinks[] = {
    {S::kPartBinoculars1, S::kPartTorso3}, {S::kPartBinoculars2, S::kPartLHand}, {S::kPartBullets, S::kPartTorso3},
    {S::kPartCanteen, S::kPartWaist},      {S::kPartGasmask, S::kPartTorso1},    {S::kPartEyewear, S::kPartHead2},
    {S::kPartGrenade1, S::kPartWaist},     {S::kPartGrenade2, S::kPartWaist},    {S::kPartGrenadePouch, S::kPartWaist},
    {S::kPartGrenade3, S::kPartLHand},     {S::kPartHolster, S::kPartWaist},     {S::kPartPhone1, S::kPartWaist},
    {S::kPartPhone2, S::kPartPhone1},      {S::kPartPhone3, S::kPartLHand},      {S::kPartCigarette, S::kPartHead2},
    {S::kPartGoatee, S::kPartHead1},       {S::kPartMoustache, S::kPartHead2},   {S::kPartBeltPouch, S::kPartWaist},
    {S::kPartSmallPouch, S::kPartWaist},   {S::kPartPouch, S::kPartTorso1},      {S::kPartHandCigarette, S::kPartLHand},
    {S::kPartBadge, S::kPartTorso1}};

constexpr SSlotLink kBarrockLinks[] = {
    {S::kPartCigarette, S::kPartHead2}, {S::kPartMoustache, S::kPartHead2}, {S::kPartGoatee, S::kPartHead1},
    {S::kPartGrenade1, S::kPartWaist},  {S::kPartGrenade2, S::kPartWaist},  {S::kPartGrenade3, S::kPartLHand}};

// The first three are for the mouth and the last three for the hand; the partner of entry i is
// entry i + 3.
const char* const kCigarettes[] = {"cig1", "cig2", "cig3", "cig4", "cig5", "cig6"};

// The default carry hands: what the soldier holds, and where.
constexpr SCarryHandEntry kDefaultHands[] = {
    {"HAND_LEFT", -1, {-0.327735f, -0.23932f, -0.180405f}, {-0.469048f, -0.155009f, 0.070519f}},
    {"HAND_RIGHT", -1, {0.30762f, -0.132751f, 0.130422f}, {0.015896f, 1.559018f, 1.426523f}}};

// The fed-on lines' tracks; the one that tells they are cached already.
constexpr const char* kFedOnPattern = "sound\\soldier-*fedon*.lip";
constexpr const char* kFedOnFirstLine = "soldier-fedon-a-01";

// Looks parts up in the soldier's model and shows or hides them; -1 parts are ignored.
class CDresser {
public:
    // Takes the model by reference, so the soldier must have one before a dresser is made, and
    // both must outlive it.
    explicit CDresser(CSoldier& soldier) : s(soldier), model(*soldier.motion.getModelPtr()) {}

    int32_t find(const char* const name, const bool fatal) const { return model.findPart(name, fatal ? 1 : 0); }
    void show(const int32_t part, const bool shown) const { s.motion.setPartStatus(part, shown ? 1 : 0); }
    void showSlot(const int32_t slot, const bool shown) const { show(s.soldierParts[slot], shown); }
    void hide(const char* const name, const bool fatal) const { show(find(name, fatal), false); }
    // Overwrites the slot even when the part is not found, so an absent optional part leaves -1
    // there, which link later skips.
    void fill(const int32_t slot, const char* const name, const bool fatal) const {
        s.soldierParts[slot] = find(name, fatal);
    }
    void fillShown(const int32_t slot, const char* const name, const bool fatal, const bool shown) const {
        fill(slot, name, fatal);
        showSlot(slot, shown);
    }
    // Every candidate hidden; the chosen one (1-based, 0 none) into the slot and shown.
    template <size_t N>
    void choose(const int32_t slot, const char* const (&candidates)[N], const int32_t chosen, const bool fatal) const {
        // Hiding comes first so that at most one candidate ends up shown. With 0, or a number past
        // the list, the slot is not written and keeps what it held.
        for (const char* const name : candidates) {
            hide(name, fatal);
        }
        if (chosen >= 1 && chosen <= static_cast<int32_t>(N)) {
            fillShown(slot, candidates[chosen - 1], fatal, true);
        }
    }
    void link(const SSlotLink& l) const {
        const int32_t part = s.soldierParts[l.slot];
        const int32_t parent = s.soldierParts[l.parent];
        // Linking needs both slots filled already; a pair with either one missing is passed over,
        // so one table can serve models with different parts.
        if (part >= 0 && parent >= 0) {
            s.setPartParent(part, parent);
        }
    }

    CSoldier& s;
    const CDeformableModel& model;
};

bool isModel(const CSoldier& s, const char* const model) {
    // Compares the whole file name, extension included, without regard to case.
    return strcasecmp(s.motion.modelName, model) == 0;
}

// ---------------------------------------------------------------------------------------------
// Slot filling

void fillBodySlots(const CDresser& d, const int32_t type) {
    // Type 7 numbers its heads differently: its head3 is the one that sits on the torso. Putting
    // it in the Head1 slot lets the same links serve all types, with Head2 on Head1 and Head3 on
    // Head2.
    if (type == 7) {
        d.fill(S::kPartHead2, "head1", kFatal);
        d.fill(S::kPartHead3, "head2", kFatal);
        d.fill(S::kPartHead1, "head3", kFatal);
    } else {
        d.fill(S::kPartHead1, "head1", kFatal);
        d.fill(S::kPartHead2, "head2", kFatal);
        d.fill(S::kPartHead3, "head3", kFatal);
    }
    const SSlotName body[] = {{S::kPartLHand, "lhand"},       {S::kPartRHand, "rhand"},   {S::kPartLForeArm, "lforearm"},
                              {S::kPartRForeArm, "rforearm"}, {S::kPartLShin, "lshin"},   {S::kPartRShin, "rshin"},
                              {S::kPartLArm, "larm"},         {S::kPartRArm, "rarm"},     {S::kPartLThigh, "lthigh"},
                              {S::kPartRThigh, "rthigh"},     {S::kPartTorso3, "torso3"}, {S::kPartWaist, "waist"},
                              {S::kPartTorso1, "torso1"},     {S::kPartTorso2, "torso2"}};
    for (const SSlotName& row : body) {
        d.fill(row.slot, row.part, kFatal);
    }
}

// One of the letters' parts into the slots; the other letters' parts of the same names hidden.
void fillLetter(const CDresser& d, const char* const letters, const int32_t chosen, const int32_t* const slots,
                const char* const* const names, const int32_t count) {
    // The longest name built here, such as A_rforearm, has 10 characters and fits easily; a longer
    // one would be cut off and looked up wrongly.
    char part[32];
    // The chosen letter is an index from 0. With letters AB, chosen 1 and the name rhand, A_rhand
    // is hidden and B_rhand goes into the slot.
    for (int32_t letter = 0; letters[letter] != '\0'; ++letter) {
        for (int32_t i = 0; i < count; ++i) {
            std::snprintf(part, sizeof(part), "%c_%s", letters[letter], names[i]);
            if (letter == chosen) {
                // This only fills the slot. Showing the part is left to dressBody, which shows the
                // body slots afterwards.
                d.fill(slots[i], part, kFatal);
            } else {
                d.hide(part, kFatal);
            }
        }
    }
}

// Heads, torso, right arm and left arm are drawn separately, so 3 x 2 x 2 x 2 = 24 mixtures are
// possible. Waist and legs have no letters and are the same for all.
void fillDiseasedSlots(const CDresser& d) {
    const bool threeHeads = isModel(d.s, "mutatelitev2.dfm");
    const int32_t headSlots[] = {S::kPartHead1, S::kPartHead2, S::kPartHead3};
    const char* const headNames[] = {"head1", "head2", "head3"};
    // The roll of 1 to 3 is brought down to the index 0 to 2. With a count of 2 the third head is
    // neither looked up nor hidden, and its slot is not written.
    fillLetter(d, "ABC", randomInt(1, 3) - 1, headSlots, headNames, threeHeads ? 3 : 2);

    // The second letter's torso parts 2 and 3 fill the slots the other way round.
    const int32_t torsoSlots[] = {S::kPartTorso1, S::kPartTorso3, S::kPartTorso2};
    const char* const torsoNamesA[] = {"torso1", "torso3", "torso2"};
    const char* const torsoNamesB[] = {"torso1", "torso2", "torso3"};
    if (randomChance(0.5f)) {
        fillLetter(d, "AB", 0, torsoSlots, torsoNamesA, 3);
    } else {
        // The names run 1, 2, 3 against the slots 1, 3, 2, so B_torso2 goes into the Torso3 slot
        // and B_torso3 into Torso2. The links then hang the arms and head from the right pieces.
        fillLetter(d, "AB", 1, torsoSlots, torsoNamesB, 3);
    }

    const int32_t rightSlots[] = {S::kPartRHand, S::kPartRForeArm, S::kPartRArm};
    const char* const rightNames[] = {"rhand", "rforearm", "rarm"};
    fillLetter(d, "AB", randomChance(0.5f) ? 0 : 1, rightSlots, rightNames, 3);
    const int32_t leftSlots[] = {S::kPartLHand, S::kPartLForeArm, S::kPartLArm};
    const char* const leftNames[] = {"lhand", "lforearm", "larm"};
    fillLetter(d, "AB", randomChance(0.5f) ? 0 : 1, leftSlots, leftNames, 3);

    d.fill(S::kPartWaist, "waist", kFatal);
    // This model calls the thighs legs; fillStumps makes the same change for the thigh stumps.
    d.fill(S::kPartLThigh, "lleg", kFatal);
    d.fill(S::kPartRThigh, "rleg", kFatal);
    d.fill(S::kPartLShin, "lshin", kFatal);
    d.fill(S::kPartRShin, "rshin", kFatal);
    d.fillShown(S::kPartGrenade3, "grenade3", kFatal, false);
}

// The stumps are optional, so a model without them gets -1 in these slots and the later hiding and
// linking do nothing for them.
void fillStumps(const CDresser& d, const int32_t type) {
    for (const SSlotName& row : kStumps) {
        const char* name = row.part;
        if (type == kTypeDiseased && row.slot == S::kPartRThighBone) {
            name = "rlegbone";
        } else if (type == kTypeDiseased && row.slot == S::kPartLThighBone) {
            name = "llegbone";
        }
        d.fill(row.slot, name, kOptional);
    }
}

// Drawn and sheathed knives are separate parts, and he starts with the drawn one hidden. This must
// run before dressBody links the body, since the knife, hat and jetpack rows are in that table.
void fillTypeExtras(const CDresser& d, const int32_t type) {
    if (type == 3 || type == 7 || type == 8) {
        d.fillShown(S::kPartKnifeDrawn, "knife2", kOptional, false);
        d.fillShown(S::kPartKnifeSheathed, "knife1", kOptional, true);
        d.fillShown(S::kPartKnifeHilt, "knifehilt", kOptional, true);
    }
    if (type == 3) {
        d.fillShown(S::kPartHat, "helmet", kOptional, true);
    }
    if (type == 9) {
        // For type 9 the hilt takes the sheathed slot itself, and the KnifeHilt slot is not
        // written.
        d.fillShown(S::kPartKnifeSheathed, "hilt", kOptional, true);
        d.fillShown(S::kPartKnifeDrawn, "dagger", kOptional, false);
    }
    if (type == kTypeJetpack) {
        d.fillShown(S::kPartJetpack, "jetpack", kFatal, true);
        d.fillShown(S::kPartHat, "helmet", kOptional, true);
    }
}

// ---------------------------------------------------------------------------------------------
// Dress by model and type

// One or two grenades on the belt by the count; the one in the hand hidden.
void beltGrenades(const CDresser& d, const int32_t count) {
    // Counts other than 1 and 2 end in the last branch with nothing on the belt, which covers both
    // zero and a count of three or more.
    d.fillShown(S::kPartGrenade3, "grenade3", kFatal, false);
    if (count == 1) {
        d.fillShown(S::kPartGrenade1, "grenade1", kFatal, true);
        d.hide("grenade2", kFatal);
    } else if (count == 2) {
        d.fillShown(S::kPartGrenade1, "grenade1", kFatal, true);
        d.fillShown(S::kPartGrenade2, "grenade2", kFatal, true);
    } else {
        d.hide("grenade1", kFatal);
        d.hide("grenade2", kFatal);
    }
}

// Three or more grenades make the pouch, which holds five.
void grenadesOrPouch(const CDresser& d, const char* const pouch) {
    // Below three the belt shows the exact number and the pouch is hidden; from three up it is the
    // other way round.
    if (d.s.grenadeCount < 3) {
        d.hide(pouch, kFatal);
        beltGrenades(d, d.s.grenadeCount);
        return;
    }
    d.fillShown(S::kPartGrenadePouch, pouch, kFatal, true);
    d.fillShown(S::kPartGrenade3, "grenade3", kFatal, false);
    d.hide("grenade1", kFatal);
    d.hide("grenade2", kFatal);
    // The count is set to the pouch's five whatever it was, so 3 grows to 5 and 8 shrinks to 5.
    // Code that reads grenadeCount after dressing sees the new number.
    d.s.grenadeCount = 5;
}

// Only the worn pair follows the flag; the pair in the hand starts hidden but has its slot filled,
// so it can be shown later.
void binoculars(const CDresser& d, const bool shown) {
    d.fillShown(S::kPartBinoculars1, "binoculars1", kFatal, shown);
    d.fillShown(S::kPartBinoculars2, "binoculars2", kFatal, false);
}

// Phone1 and phone2 are shown or hidden together, while phone3, the one in the hand, starts hidden
// in every case.
void phones(const CDresser& d, const bool shown, const bool fatal) {
    d.fillShown(S::kPartPhone1, "phone1", fatal, shown);
    d.fillShown(S::kPartPhone2, "phone2", fatal, shown);
    d.fillShown(S::kPartPhone3, "phone3", fatal, false);
}

// Cigarette 1..3 in the mouth, the same number's hand cigarette hidden; the rest hidden first.
void officerCigarette(const CDresser& d, const int32_t chosen) {
    for (const char* const cig : kCigarettes) {
        d.hide(cig, kFatal);
    }
    // For chosen 2 the mouth gets cig2 and the hand cig5, at index 2 + 2 = 4. Callers roll 0 to 6,
    // so four rolls out of seven leave him without a cigarette.
    if (chosen >= 1 && chosen <= 3) {
        d.fillShown(S::kPartCigarette, kCigarettes[chosen - 1], kFatal, true);
        d.fillShown(S::kPartHandCigarette, kCigarettes[chosen + 2], kFatal, false);
    }
}

// Links its own few accessories here and does not call linkAccessoryParts. The hat is not in its
// table because dressBody links it with the body.
void dressBarrock(const CDresser& d) {
    d.fillShown(S::kPartHat, "ballcap", kOptional, randomChance(0.5f));
    beltGrenades(d, d.s.grenadeCount);
    d.fillShown(S::kPartMoustache, "moustache1", kFatal, randomChance(0.5f));
    d.fillShown(S::kPartGoatee, "goatee1", kFatal, randomChance(0.5f));
    officerCigarette(d, randomInt(0, 6));
    for (const SSlotLink& l : kBarrockLinks) {
        d.link(l);
    }
}

void dressPlainSoldier(const CDresser& d) {
    const int32_t outfit = d.s.outfit;
    // An outfit outside 0 to 3 skips hat, eyewear, binoculars, phones, bullets and cigarette, but
    // still gets facial hair, belt, grenades and pouches below.
    if (outfit >= 0 && outfit <= 3) {
        // Hat numbers are 0 for none, 1 helmet, 2 ballcap and 3 sidecap. Outfit 1 always has the
        // helmet and outfit 2 one of the two caps.
        int32_t hat = 0;
        if (outfit == 0) {
            hat = randomInt(0, 3);
        } else if (outfit == 1) {
            hat = 1;
        } else if (outfit == 2) {
            hat = randomInt(1, 2) + 1;
        } else {
            hat = randomInt(0, 2);
            // The step over 1 keeps the helmet out of outfit 3: rolls of 0, 1, 2 become none,
            // ballcap and sidecap.
            hat = hat > 0 ? hat + 1 : 0;
        }
        const char* const hats[] = {"helmet", "ballcap", "sidecap"};
        d.choose(S::kPartHat, hats, hat, kFatal);

        // Outfit 3 goes without goggles, binoculars and phones. The parts are still looked up and
        // hidden, since the model may otherwise show them.
        const bool gear = outfit != 3;
        d.fillShown(S::kPartEyewear, "goggles", kFatal, gear && randomInt(0, 1) == 1);
        binoculars(d, gear && randomInt(0, 1) == 1);
        // Phones may be absent only in outfit 1, so the lookup is fatal for the other three.
        phones(d, gear && randomInt(0, 1) == 1, outfit != 1);
        d.fillShown(S::kPartBullets, "bullets", kFatal, randomInt(0, 1) == 1);
        const int32_t cigarette = outfit == 0 || outfit == 3 ? randomInt(0, 6) : 0;
        const char* const cigarettes[] = {"cig1", "cig2", "cig3"};
        // Rolls of 4 to 6 count as no cigarette, so he smokes on three rolls out of seven.
        d.choose(S::kPartCigarette, cigarettes, cigarette <= 3 ? cigarette : 0, kFatal);
    }

    // A moustache is worn alone or with the goatee of the same number, so moustache1 does not meet
    // goatee2. Without a moustache either goatee, or none, may come up.
    const int32_t u = randomInt(0, 2);
    if (u > 0) {
        const char* const moustaches[] = {"moustache1", "moustache2"};
        d.choose(S::kPartMoustache, moustaches, u, kFatal);
        const char* const goatees[] = {"goatee1", "goatee2"};
        d.choose(S::kPartGoatee, goatees, randomInt(0, 1) == 1 ? u : 0, kFatal);
    } else {
        d.hide("moustache1", kFatal);
        d.hide("moustache2", kFatal);
        const char* const goatees[] = {"goatee1", "goatee2"};
        d.choose(S::kPartGoatee, goatees, randomInt(0, 2), kFatal);
    }

    // He has a belt pouch, a holster or neither. Both are hidden first, so the one not drawn does
    // not stay visible.
    const int32_t belt = randomInt(0, 2);
    d.hide("smallpouch1", kFatal);
    d.hide("holster", kFatal);
    if (belt == 1) {
        d.fillShown(S::kPartBeltPouch, "smallpouch1", kFatal, true);
    } else if (belt == 2) {
        d.fillShown(S::kPartHolster, "holster", kFatal, true);
    }
    d.fillShown(S::kPartCanteen, "canteen", kFatal, randomChance(0.5f));
    d.fillShown(S::kPartSmallPouch, "smallpouch3", kFatal, randomChance(0.5f));
    // The part name is passed in because it is spelled differently here and in the officers'
    // models; it has to match the model exactly.
    grenadesOrPouch(d, "granadepouch");
    d.fillShown(S::kPartGasmask, "gasmask", kFatal, randomChance(0.5f));
    const char* const pouches[] = {"smallpouch2", "pouch1", "pouch2"};
    d.choose(S::kPartPouch, pouches, randomInt(0, 3), kFatal);
    // Comes last, because link passes over any slot not yet filled.
    d.s.linkAccessoryParts();
}

void officerFacialHair(const CDresser& d, const int32_t type) {
    // These officers wear a goatee only together with a moustache, and then the one with the same
    // number.
    if (type != 7) {
        const char* const moustaches[] = {"moustache1", "moustache2"};
        const char* const goatees[] = {"goatee1", "goatee2"};
        for (const char* const name : goatees) {
            d.hide(name, kOptional);
        }
        const int32_t u = randomInt(0, 2);
        const int32_t v = randomInt(0, 1);
        d.choose(S::kPartMoustache, moustaches, u, kOptional);
        if (u > 0 && v == 1) {
            d.fillShown(S::kPartGoatee, goatees[u - 1], kOptional, true);
        }
        return;
    }
    const char* const all[] = {"moustache1", "moustache2", "moustache3", "moustacheG1", "moustacheG2",
                               "moustacheG3", "goatee1",    "goatee2",    "goateeG1",    "goateeG2"};
    for (const char* const name : all) {
        d.hide(name, kFatal);
    }
    const int32_t u = randomInt(0, 3);
    // This one roll picks the set for both moustache and goatee, so they match: 1 gives the plain
    // parts, 0 the G parts. With u 3, v 0 and w 2 he gets moustacheG3 and goateeG2.
    const int32_t v = randomInt(0, 1);
    const char* moustache = nullptr;
    if (u == 3) {
        moustache = v == 1 ? "moustache3" : "moustacheG3";
    } else if (u > 0 && v == 1) {
        moustache = u == 1 ? "moustache1" : "moustache2";
    }
    if (moustache != nullptr) {
        d.fillShown(S::kPartMoustache, moustache, kFatal, true);
    }
    // With u at 0 he is clean-shaven; a goatee is not rolled at all.
    if (u > 0) {
        const int32_t w = randomInt(0, 2);
        if (w > 0) {
            const char* const plain[] = {"goatee1", "goatee2"};
            const char* const grey[] = {"goateeG1", "goateeG2"};
            d.fillShown(S::kPartGoatee, v == 1 ? plain[w - 1] : grey[w - 1], kFatal, true);
        }
    }
}

// Outfit 1 is the plain officer, who gets no hat, eyewear, facial hair or cigarette. Badge,
// binoculars, grenades, phones and pouches are dealt out to both kinds.
void dressOfficer(const CDresser& d, const int32_t type) {
    const bool plain = d.s.outfit == 1;
    const bool seven = type == 7;
    d.fillShown(S::kPartBadge, "badge", kOptional, randomChance(0.5f));
    binoculars(d, randomInt(0, 1) == 1);

    const char* const hats5[] = {"sidecap", "ballcap", "officerhat"};
    const char* const hats7[] = {"sidecap", "sidecapR", "ballcap", "ballcapR", "officerhat", "officerhatR"};
    const char* const eyewear5[] = {"goggles", "glasses"};
    const char* const eyewear7[] = {"eyepatch", "glasses", "goggles"};
    if (plain) {
        // A plain officer shows none of these, whatever the model shows.
        officerCigarette(d, 0);
        const char* const hair5[] = {"moustache1", "moustache2", "goatee1", "goatee2"};
        const char* const hair7[] = {"moustache1", "moustache2", "moustache3", "moustacheG1", "moustacheG2",
                                     "moustacheG3", "goatee1",    "goatee2",    "goateeG1",    "goateeG2"};
        if (seven) {
            d.choose(S::kPartHat, hats7, 0, kFatal);
            d.choose(S::kPartEyewear, eyewear7, 0, kFatal);
            // Choosing 0 only hides the candidates and leaves the slot alone, so the goatees can
            // share this list though they have a slot of their own.
            d.choose(S::kPartMoustache, hair7, 0, kFatal);
        } else {
            d.choose(S::kPartHat, hats5, 0, kOptional);
            d.choose(S::kPartEyewear, eyewear5, 0, kOptional);
            d.choose(S::kPartMoustache, hair5, 0, kOptional);
        }
    } else {
        officerCigarette(d, randomInt(0, 6));
        if (seven) {
            // Adding 1 rules out the bare head, so he always draws a hat. The eyewear roll starts
            // at 0 and may give none.
            d.choose(S::kPartHat, hats7, randomInt(0, 5) + 1, kFatal);
            d.choose(S::kPartEyewear, eyewear7, randomInt(0, 3), kFatal);
        } else {
            d.choose(S::kPartHat, hats5, randomInt(0, 2) + 1, kOptional);
            d.choose(S::kPartEyewear, eyewear5, randomInt(0, 2), kOptional);
        }
        officerFacialHair(d, type);
    }

    grenadesOrPouch(d, "grenadepouch");
    // Type 5 never shows a phone, but the parts are still looked up so that they get hidden.
    phones(d, randomInt(0, 1) == 1 && type != 5, kOptional);

    const char* const belts[] = {"pouch1", "holster", "smallpouch1", "smallpouch2"};
    for (const char* const name : belts) {
        d.hide(name, kOptional);
    }
    const int32_t belt = randomInt(1, 4);
    // There is always something on the belt. Roll 2 is the holster with its own slot; the other
    // three pouches share the BeltPouch slot, as only one of them is drawn.
    d.fillShown(belt == 2 ? S::kPartHolster : S::kPartBeltPouch, belts[belt - 1], kOptional, true);
    d.fillShown(S::kPartPouch, "pouch2", kOptional, randomChance(0.5f));
    if (seven) {
        const char* const small[] = {"smallpouch3", "smallpouch4"};
        d.choose(S::kPartSmallPouch, small, randomInt(0, 2), kOptional);
    } else if (randomChance(0.5f)) {
        d.fillShown(S::kPartPouch, "smallpouch3", kOptional, true);
    } else {
        d.hide("smallpouch3", kOptional);
    }
    d.s.linkAccessoryParts();
}

// Type 4, and anything outside 1 to 10, is left as its model comes: dressBody returns before
// touching a slot.
bool takesParts(const int32_t type) {
    return (type >= 1 && type <= 3) || (type >= 5 && type <= 10);
}

}  // namespace

// The order matters: slots are filled, then shown, then dressed by model and type, and only then
// linked, because showing and linking both read the part numbers out of the slots.
void CSoldier::dressBody() {
    const int32_t type = soldierType;
    if (!takesParts(type)) {
        return;
    }
    const CDresser d(*this);
    if (type == kTypeDiseased) {
        fillDiseasedSlots(d);
    } else {
        fillBodySlots(d, type);
    }
    // Counts on the body slots lying in one run from LArm to Torso3, so a slot added between them
    // would be shown as well. The hat is left out because the steps below decide whether he wears
    // one.
    for (int32_t slot = kPartLArm; slot <= kPartTorso3; ++slot) {
        if (slot != kPartHat) {
            d.showSlot(slot, true);
        }
    }
    fillStumps(d, type);
    fillTypeExtras(d, type);

    if (isModel(*this, "nazi_barrock.dfm")) {
        dressBarrock(d);
    }
    if (isModel(*this, "soldier.dfm")) {
        dressPlainSoldier(d);
    }
    // This test goes by type and the ones around it by model name. They are not exclusive, so more
    // than one kind of dress can be applied to the same soldier.
    if (type == 5 || type == 7 || type == 8) {
        dressOfficer(d, type);
    }
    if (isModel(*this, "argslave.dfm") || isModel(*this, "argslaveshirt.dfm")) {
        // Soldiers with these models carry no grenades, whatever count they were given.
        grenadeCount = 0;
    }

    // Has to follow the dressing, which may fill the hat, knife and jetpack slots named in this
    // table.
    for (const SSlotLink& l : kBodyLinks) {
        d.link(l);
    }
    for (const SSlotName& row : kStumps) {
        d.showSlot(row.slot, false);
    }
}

// Called at the end of the plain soldier's and the officer's dress. Accessories he did not get
// have no part number and are skipped.
void CSoldier::linkAccessoryParts() {
    const CDresser d(*this);
    for (const SSlotLink& l : kAccessoryLinks) {
        d.link(l);
    }
}

// Needs soldierParts and soldierBones filled, so it belongs after the body is dressed; otherwise
// the hands would be tied to old or empty numbers.
void CSoldier::setupCarryHands() {
    // The defaults go in only when the first hand has no name, so hands set up earlier keep their
    // places.
    if (numCarryHands >= 2 && carryHands[0].name[0] == '\0') {
        setCarryHands(kDefaultHands, 2);
        const int32_t parts[2] = {soldierParts[kPartLHand], soldierParts[kPartRHand]};
        for (int32_t i = 0; i < 2; ++i) {
            carryHands[i].hideCarried = 0;
            carryHands[i].carryMask = 0;
            carryHands[i].requiredPart = parts[i];
        }
    }
    leftHand = -1;
    rightHand = -1;
    if (!findCarryHand(kDefaultHands[0].name, &leftHand)) {
        // Set again after a failed search, since the call was given the address and -1 is what the
        // code below takes as no such hand.
        leftHand = -1;
        debugPrintf("WARNING: %s has no carry hand %s\n", name, kDefaultHands[0].name);
    }
    if (!findCarryHand(kDefaultHands[1].name, &rightHand)) {
        rightHand = -1;
        debugPrintf("WARNING: %s has no carry hand %s\n", name, kDefaultHands[1].name);
    }
    // The hands go on this skeleton's hand bones: a respawn may have brought another skeleton.
    if (leftHand >= 0) {
        carryHands[leftHand].bone = soldierBones[kBoneLHand];
        // The forearm replaces the hand part as the required part, also for hands that did not
        // come from the defaults.
        carryHands[leftHand].requiredPart = soldierParts[kPartLForeArm];
    }
    if (rightHand >= 0) {
        carryHands[rightHand].bone = soldierBones[kBoneRHand];
        carryHands[rightHand].requiredPart = soldierParts[kPartRForeArm];
    }
}

// A first line that is already there stands for the whole set, so the archives are searched once
// and not for every soldier. The check asks with 0, while the lines found are requested with 1.
void CSoldier::cacheFedOnLipSync() {
    // Without mounted archives there is nothing to search.
    if (gPods == nullptr || getLipSyncData(kFedOnFirstLine, 0) != nullptr) {
        return;
    }
    SPodFindInfo info;
    for (int32_t found = gPods->findFirst(&info, kFedOnPattern); found != 0; found = gPods->findNext(&info)) {
        // A match with an empty path has nothing to load and is passed over without ending the
        // search.
        if (info.path[0] != '\0') {
            getLipSyncData(info.path, 1);
        }
    }
}
