// The soldier's dress by model and seed: body tree, hands, gear, hats, grenades, missing parts.
#include "tests/core/creatures/soldier/SoldierFixture.h"
#include "core/anim/skeleton.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

using S = CSoldier;

// Seeds far apart, so that their first draws are not alike.
uint32_t spread(const uint32_t i) {
    // The product wraps around at 32 bits, which is well defined for unsigned numbers. Seed 1
    // becomes 2654435778 and seed 2 becomes 1013904243. The multiplier is odd, so different inputs
    // never give the same seed.
    return i * 2654435761u + 17u;
}

class SoldierDressTest : public SoldierFixture {
protected:
    // Whether the slot's part hangs, through any number of parents, from the ancestor slot's part.
    static bool hangsFrom(const CSoldier& s, const int32_t slot, const int32_t ancestor) {
        // Slots are turned into part indexes first, and an empty slot on either side gives false.
        // The climb moves to the parent before comparing, so a part does not hang from itself. The
        // step limit ends the walk even if the parents formed a ring.
        const int32_t target = s.soldierParts[ancestor];
        int32_t part = s.soldierParts[slot];
        for (int32_t steps = 0; part >= 0 && target >= 0 && steps < kMaxCharacterParts; ++steps) {
            part = s.partParent[part];
            if (part == target) {
                return true;
            }
        }
        return false;
    }
    // Gives the index into carryHands, or -1 when no hand has that name.
    static int32_t handNamed(CSoldier& s, const char* const name) {
        int32_t hand = -1;
        return s.findCarryHand(name, &hand) ? hand : -1;
    }
};

// A part, and the part it hangs from directly.
struct SLink {
    // Both fields are slot numbers, which mean the same on every model. They must go through
    // soldierParts before they can be compared with partParent, which works on the part indexes of
    // one model.
    int32_t slot;
    int32_t parent;
};
// The torso is a chain, 3 on 2 on 1, with the waist also on 1. The sides are not alike: the left
// arm hangs from torso 2, but the right arm and the head hang from torso 3. Bones hang from the
// part whose stump they are.
const SLink kBodyTree[] = {
    {S::kPartTorso2, S::kPartTorso1},   {S::kPartWaist, S::kPartTorso1},        {S::kPartTorso3, S::kPartTorso2},
    {S::kPartLArm, S::kPartTorso2},     {S::kPartHead1, S::kPartTorso3},        {S::kPartRArm, S::kPartTorso3},
    {S::kPartHead2, S::kPartHead1},     {S::kPartHead3, S::kPartHead2},         {S::kPartLForeArm, S::kPartLArm},
    {S::kPartLHand, S::kPartLForeArm},  {S::kPartRForeArm, S::kPartRArm},       {S::kPartRHand, S::kPartRForeArm},
    {S::kPartLThigh, S::kPartWaist},    {S::kPartRThigh, S::kPartWaist},        {S::kPartLShin, S::kPartLThigh},
    {S::kPartRShin, S::kPartRThigh},    {S::kPartHeadBone, S::kPartHead1},      {S::kPartTorsoBone, S::kPartTorso1},
    {S::kPartLArmBone, S::kPartLArm},   {S::kPartRForeArmBone, S::kPartRForeArm}, {S::kPartLShinBone, S::kPartLShin},
    {S::kPartRThighBone, S::kPartRThigh}};

// The bones that are hidden on a whole body and bared by a cut. The model test wants them present
// but not shown, and the test of missing parts wants the same slots empty.
const int32_t kStumpSlots[] = {S::kPartHeadBone,     S::kPartTorsoBone,     S::kPartLArmBone,  S::kPartRArmBone,
                               S::kPartLForeArmBone, S::kPartRForeArmBone, S::kPartRShinBone, S::kPartRThighBone,
                               S::kPartLShinBone,    S::kPartLThighBone};

// Every model gives its type, a shown body hanging together, hidden stumps and hands on the
// forearms.
TEST_F(SoldierDressTest, EveryModelYieldsItsTypeBodyTreeAndHands) {
    // Several models share a type: the first four are all type 1 and the last two are both type
    // 10.
    const struct {
        const char* model;
        int32_t type;
    } rows[] = {{"soldier.dfm", 1},   {"nazi_barrock.dfm", 1}, {"argslave.dfm", 1},    {"argslaveshirt.dfm", 1},
                {"ggg_hazmat.dfm", 2}, {"ggg_elite.dfm", 3},   {"ggg_jetpack.dfm", 6}, {"ggg_officer.dfm", 7},
                {"ss_soldier.dfm", 5}, {"ss_officer.dfm", 8},  {"stalker.dfm", 9},     {"diseased.dfm", 10},
                {"mutatelitev2.dfm", 10}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.model);
        CSoldier& s = soldierWith(row.model, {});
        EXPECT_EQ(s.soldierType, row.type);
        for (int32_t slot = S::kPartLArm; slot <= S::kPartTorso3; ++slot) {
            // The hat is skipped because a dress may leave the head bare, and the third head
            // because diseased.dfm has none. The name is read from the loaded model and not from
            // the row, since the two diseased models can stand in for each other.
            if (slot == S::kPartHat || (slot == S::kPartHead3 && std::string(s.motion.modelName) == "diseased.dfm")) {
                continue;
            }
            EXPECT_TRUE(s.hasPart(slot)) << "body slot " << slot << " shown";
        }
        for (const SLink& link : kBodyTree) {
            // A slot the model leaves empty has no parent to look up, and indexing partParent with
            // -1 would read outside the array.
            if (s.soldierParts[link.slot] >= 0) {
                EXPECT_EQ(s.partParent[s.soldierParts[link.slot]], s.soldierParts[link.parent])
                    << "slot " << link.slot << " hangs from slot " << link.parent;
            }
        }
        for (const int32_t slot : kStumpSlots) {
            // Being hidden is not enough: the stump must also exist, because a cut can only bare a
            // bone that the model has.
            EXPECT_GE(s.soldierParts[slot], 0) << "stump " << slot;
            EXPECT_FALSE(s.hasPart(slot)) << "stump " << slot << " hidden";
        }
        // The hand indexes are asserted before carryHands is read, as the checks below take 0 for
        // left and 1 for right.
        ASSERT_EQ(handNamed(s, "HAND_LEFT"), 0);
        ASSERT_EQ(handNamed(s, "HAND_RIGHT"), 1);
        EXPECT_EQ(s.leftHand, 0);
        EXPECT_EQ(s.rightHand, 1);
        // The part a hand depends on is the forearm and not the hand itself, so losing the forearm
        // is what puts the hand out of use.
        EXPECT_EQ(s.carryHands[0].requiredPart, s.soldierParts[S::kPartLForeArm]);
        EXPECT_EQ(s.carryHands[1].requiredPart, s.soldierParts[S::kPartRForeArm]);
        EXPECT_EQ(s.carryHands[0].bone, s.soldierBones[S::kBoneLHand]);
        EXPECT_EQ(s.carryHands[1].bone, s.soldierBones[S::kBoneRHand]);
        EXPECT_FLOAT_EQ(s.carryHands[1].orientation.y, 1.559018f);
    }
}

// A left forearm cut takes the hand and all that is held in it.
TEST_F(SoldierDressTest, TheLeftHandsGearHangsFromTheForearm) {
    for (const char* const model : {"ggg_officer.dfm", "ss_officer.dfm", "soldier.dfm"}) {
        SCOPED_TRACE(model);
        CSoldier& s = soldierWith(model, {});
        for (const int32_t slot : {S::kPartLHand, S::kPartGrenade3, S::kPartBinoculars2, S::kPartPhone3,
                                   S::kPartKnifeDrawn, S::kPartHandCigarette}) {
            // Not all of these models have all of this gear, so empty slots are passed over. The
            // checks on the officer after the loop make sure that at least the drawn knife and the
            // grenade were really there to test.
            if (s.soldierParts[slot] >= 0) {
                EXPECT_TRUE(hangsFrom(s, slot, S::kPartLForeArm)) << "slot " << slot;
            }
        }
        EXPECT_TRUE(hangsFrom(s, S::kPartPhone2, S::kPartWaist));
        // Eyewear may be missing altogether, but if there is any it must go with the head. The
        // telephone on the waist has no such way out: hangsFrom is false for an empty slot, so it
        // must be present.
        EXPECT_TRUE(hangsFrom(s, S::kPartEyewear, S::kPartHead1) || s.soldierParts[S::kPartEyewear] < 0);
    }
    CSoldier& officer = soldierWith("ggg_officer.dfm", {});
    EXPECT_GE(officer.soldierParts[S::kPartKnifeDrawn], 0);
    EXPECT_GE(officer.soldierParts[S::kPartGrenade3], 0);
    EXPECT_TRUE(hangsFrom(officer, S::kPartKnifeSheathed, S::kPartLThigh));
}

// One seed dresses a soldier the same way every time; seeds differ in what they give.
TEST_F(SoldierDressTest, TheSeedMakesTheDress) {
    for (const char* const model : {"soldier.dfm", "nazi_barrock.dfm", "ggg_officer.dfm", "ss_officer.dfm",
                                    "ss_soldier.dfm", "mutatelitev2.dfm"}) {
        SCOPED_TRACE(model);
        std::vector<std::vector<std::string>> dresses;
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            // Two soldiers are made from the same seed and their shown parts compared, so any draw
            // that did not come from the seed would show up as a difference.
            const std::vector<std::string> first = shownParts(soldierWith(model, {.seed = spread(seed)}));
            EXPECT_EQ(shownParts(soldierWith(model, {.seed = spread(seed)})), first) << "seed " << seed;
            dresses.push_back(first);
        }
        // unique only drops equal neighbours, so the dresses have to be sorted first. More than
        // one must be left; six different ones are not asked for, since two seeds may well agree.
        std::sort(dresses.begin(), dresses.end());
        EXPECT_GT(std::unique(dresses.begin(), dresses.end()) - dresses.begin(), 1) << "six seeds, one dress";
    }
}

TEST_F(SoldierDressTest, GrenadesOnTheBeltOrThePouchOfFive) {
    // One or two grenades hang singly on the belt. From three up they become a pouch and the count
    // is set to five, so 4 turns into 5, and so does 3 on the SS officer. A negative count shows
    // nothing and is kept. The barracks model shows neither for 4 but keeps the 4, and the slaves
    // always end with none.
    const struct {
        const char* model;
        int32_t grenades;
        bool first, second, pouch;
        int32_t after;
    } rows[] = {
        {"soldier.dfm", 0, false, false, false, 0},      {"soldier.dfm", 1, true, false, false, 1},
        {"soldier.dfm", 2, true, true, false, 2},        {"soldier.dfm", 4, false, false, true, 5},
        {"soldier.dfm", -3, false, false, false, -3},    {"nazi_barrock.dfm", 2, true, true, false, 2},
        {"nazi_barrock.dfm", 4, false, false, false, 4}, {"ss_officer.dfm", 3, false, false, true, 5},
        {"ggg_officer.dfm", 1, true, false, false, 1},   {"argslave.dfm", 4, false, false, false, 0},
        {"argslaveshirt.dfm", 2, false, false, false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.model) + " with " + std::to_string(row.grenades));
        CSoldier& s = soldierWith(row.model, {.grenades = row.grenades});
        // The plain soldier's model spells this part differently from the others. Both spellings
        // are lookup names and have to match the models letter for letter.
        const char* const pouch = std::string(row.model) == "soldier.dfm" ? "granadepouch" : "grenadepouch";
        EXPECT_EQ(shows(s, "grenade1"), row.first);
        EXPECT_EQ(shows(s, "grenade2"), row.second);
        EXPECT_FALSE(shows(s, "grenade3")) << "the grenade in the hand";
        EXPECT_EQ(shows(s, pouch), row.pouch);
        EXPECT_EQ(s.grenadeCount, row.after);
    }
}

// Outfits of the plain soldier: the hats each may wear, cigarettes only for 0 and 3, no gear for 3.
TEST_F(SoldierDressTest, OutfitsChooseHatsAndGear) {
    // The hats are the complete set each outfit may draw, with an empty name for a bare head. The
    // two flags say whether a cigarette or any of goggles, binoculars and telephone may turn up at
    // all.
    const struct {
        int32_t outfit;
        std::vector<std::string> hats;
        bool cigarette, gear;
    } rows[] = {{0, {"", "helmet", "ballcap", "sidecap"}, true, true},
                {1, {"helmet"}, false, true},
                {2, {"ballcap", "sidecap"}, false, true},
                {3, {"", "ballcap", "sidecap"}, true, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.outfit);
        std::vector<std::string> hats;
        bool cigarette = false;
        bool gear = false;
        // Thirty seeds are there to bring up each permitted hat at least once. The sets are
        // compared exactly, so a hat that never came up fails the test just as a forbidden one
        // does.
        for (uint32_t seed = 1; seed <= 30; ++seed) {
            CSoldier& s = soldierWith("soldier.dfm", {.outfit = row.outfit, .seed = spread(seed)});
            const std::string hat = slotPart(s, S::kPartHat);
            hats.push_back(hat);
            // The slot names one hat, but the model carries all three, so the shown ones are
            // counted as well. That catches a second hat left visible beside the chosen one.
            int32_t hatsShown = 0;
            for (const char* const name : {"helmet", "ballcap", "sidecap"}) {
                hatsShown += shows(s, name) ? 1 : 0;
            }
            EXPECT_EQ(hatsShown, hat.empty() ? 0 : 1);
            // Once true these stay true over all the seeds. A row that expects false thus demands
            // that not one of the thirty soldiers had the thing.
            cigarette = cigarette || s.hasPart(S::kPartCigarette);
            gear = gear || shows(s, "goggles") || shows(s, "binoculars1") || shows(s, "phone1");
            EXPECT_FALSE(shows(s, "binoculars2")) << "no binoculars in the hand";
            EXPECT_FALSE(shows(s, "phone3")) << "no receiver in the hand";
            EXPECT_EQ(shows(s, "moustache1") && shows(s, "moustache2"), false);
        }
        // Sorting brings equal names together so that unique and erase leave one of each. The
        // expected list is sorted too, which lets the table be written in any order.
        std::sort(hats.begin(), hats.end());
        hats.erase(std::unique(hats.begin(), hats.end()), hats.end());
        std::vector<std::string> expected = row.hats;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(hats, expected);
        EXPECT_EQ(cigarette, row.cigarette);
        EXPECT_EQ(gear, row.gear);
    }
}

// A plain officer keeps a bare face and head; a type 5 officer never carries the telephone.
TEST_F(SoldierDressTest, OfficersByTypeAndPlainness) {
    // Everything that would spoil a bare face and head, hats included. A plain officer may show
    // none of it under any seed; for the others one showing among thirty is enough.
    const char* const face[] = {"sidecap",     "ballcap",    "officerhat", "goggles", "glasses", "moustache1",
                                "moustache2",  "goatee1",    "goatee2",    "cig1",    "cig2",    "cig3"};
    const struct {
        const char* model;
        int32_t outfit;
        bool faceShown, phone;
    } rows[] = {{"ss_soldier.dfm", 1, false, false}, {"ss_soldier.dfm", 0, true, false},
                {"ss_officer.dfm", 1, false, true},  {"ss_officer.dfm", 0, true, true},
                {"ggg_officer.dfm", 1, false, true}, {"ggg_officer.dfm", 2, true, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.model) + " outfit " + std::to_string(row.outfit));
        bool faceShown = false;
        bool phone = false;
        bool badge = false;
        for (uint32_t seed = 1; seed <= 30; ++seed) {
            CSoldier& s = soldierWith(row.model, {.outfit = row.outfit, .seed = spread(seed)});
            for (const char* const part : face) {
                faceShown = faceShown || shows(s, part);
            }
            phone = phone || shows(s, "phone1");
            badge = badge || s.hasPart(S::kPartBadge);
            // When this pouch is seen it must also be the part in the pouch slot, so that the slot
            // follows what is shown. The rule is not asked of ggg_officer.dfm.
            if (shows(s, "smallpouch3") && std::string(row.model) != "ggg_officer.dfm") {
                EXPECT_EQ(slotPart(s, S::kPartPouch), "smallpouch3") << "seed " << seed;
            }
            if (s.hasPart(S::kPartHandCigarette)) {
                ADD_FAILURE() << "a hand cigarette shown at set-up, seed " << seed;
            }
        }
        EXPECT_EQ(faceShown, row.faceShown);
        EXPECT_EQ(phone, row.phone);
        // Unlike the two flags above, the badge has no column in the table: all rows need it at
        // least once, and no single officer has to wear it.
        EXPECT_TRUE(badge) << "thirty officers, none with a badge";
    }
}

// The diseased get one letter's heads (three only on the model that has them), and torsos and
// arms of a letter each.
TEST_F(SoldierDressTest, DiseasedHeadsTorsosAndArmsByLetter) {
    // Gathered over both models and all the seeds, 24 soldiers in all, so the last check can ask
    // for each of the three letters.
    std::vector<char> letters;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        for (const char* const model : {"diseased.dfm", "mutatelitev2.dfm"}) {
            CSoldier& s = soldierWith(model, {.seed = spread(seed)});
            // Asked of the model that was loaded, since the one requested may have been replaced
            // by the other, and only this one has third heads.
            const bool three = std::string(s.motion.modelName) == "mutatelitev2.dfm";
            const std::string head = slotPart(s, S::kPartHead1);
            // A name such as A_head1 has seven characters. The assertion also guards the next
            // line, which would find no letter in an empty name.
            ASSERT_EQ(head.size(), 7u);
            const char letter = head[0];
            letters.push_back(letter);
            EXPECT_EQ(slotPart(s, S::kPartHead2), std::string(1, letter) + "_head2");
            EXPECT_EQ(slotPart(s, S::kPartHead3), three ? std::string(1, letter) + "_head3" : "");
            for (const char other : {'A', 'B', 'C'}) {
                if (other != letter) {
                    EXPECT_FALSE(shows(s, (std::string(1, other) + "_head1").c_str()));
                }
            }
            const std::string torso = slotPart(s, S::kPartTorso1);
            // The two sets are not numbered alike: with an A torso the second slot holds A_torso2,
            // but with a B torso it holds B_torso3.
            const std::string expected2 = torso[0] == 'A' ? "A_torso2" : "B_torso3";
            EXPECT_EQ(slotPart(s, S::kPartTorso2), expected2);
            // The arm's letter is read from the right hand, and the upper arm must carry the same
            // one. It is drawn apart from the letters of head and torso, so it is not compared
            // with them.
            const char right = slotPart(s, S::kPartRHand)[0];
            EXPECT_EQ(slotPart(s, S::kPartRArm), std::string(1, right) + "_rarm");
            EXPECT_FALSE(shows(s, right == 'A' ? "B_rarm" : "A_rarm"));
            // These models have a single leg part, so the thigh slots hold the leg and its bone.
            EXPECT_EQ(slotPart(s, S::kPartLThigh), "lleg");
            EXPECT_EQ(slotPart(s, S::kPartRThighBone), "rlegbone");
            EXPECT_FALSE(s.hasPart(S::kPartGrenade3));
        }
    }
    std::sort(letters.begin(), letters.end());
    EXPECT_EQ(std::unique(letters.begin(), letters.end()) - letters.begin(), 3) << "every letter comes up";
}

// Without the parts a model may lack the soldier still dresses, with those slots empty (the plain
// soldier may lack its telephones in outfit 1 only).
TEST_F(SoldierDressTest, OptionalPartsMayBeMissing) {
    // All written first: the diseased models stand in for each other.
    for (const std::string& base : creaturerig::soldierModelBases()) {
        creaturerig::SCreatureRigDesc rig = creaturerig::soldierRig(base);
        // All optional parts are left out at once, so the dress has to cope with every gap
        // together and not just one at a time.
        rig.withoutParts = creaturerig::soldierOptionalParts(base);
        writeSoldierModel(base, rig);
    }
    for (const std::string& base : creaturerig::soldierModelBases()) {
        SCOPED_TRACE(base);
        // Different seeds make different draws, so more of the choices get to meet a part that is
        // not there.
        for (uint32_t seed = 1; seed <= 4; ++seed) {
            CSoldier& s = soldierWith((base + ".dfm").c_str(), {.outfit = 1, .seed = spread(seed)});
            for (const int32_t slot : kStumpSlots) {
                // An empty slot reads -1, and the soldier must still come through the dress with
                // its first torso in place.
                EXPECT_EQ(s.soldierParts[slot], -1);
            }
            EXPECT_GE(s.soldierParts[S::kPartTorso1], 0);
        }
    }
}

TEST_F(SoldierDressTest, AMissingRequiredPartIsFatalNamingIt) {
    // One required part for each kind of dress. B_torso2 has to exist even though a B torso puts
    // B_torso3 in the second torso slot.
    const struct {
        const char* base;
        const char* part;
    } rows[] = {{"soldier", "gasmask"}, {"ggg_jetpack", "jetpack"}, {"ggg_officer", "eyepatch"}, {"diseased", "B_torso2"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.part);
        creaturerig::SCreatureRigDesc rig = creaturerig::soldierRig(row.base);
        // Only this one part is removed, so the message can name no other.
        rig.withoutParts = {row.part};
        writeSoldierModel(row.base, rig);
        // Either diseased model may be loaded for the other, so both are written without the part.
        // If one were left whole, the soldier could dress from it and never fail.
        if (std::string(row.base) == "diseased") {
            rig = creaturerig::soldierRig("mutatelitev2");
            rig.withoutParts = {row.part};
            writeSoldierModel("mutatelitev2", rig);
        }
        const std::string model = std::string(row.base) + ".dfm";
        // The soldier is made in a child process, which must end with exit code 1 and print the
        // message to the error stream. The test itself lives on and goes to the next row.
        EXPECT_EXIT(soldierWith(model.c_str(), {}), ExitedWithCode(1),
                    HasSubstr(std::string("Can't find part ") + row.part));
    }
}

}  // namespace
