// The daemite: registration, set-up, severing, dispositions, its block, wounds and bleeding.
#include "tests/core/creatures/DaemiteFixture.h"
#include "NewerClassVersion.h"
#include "TestActors.h"
#include "core/actors/actorType.h"
#include "core/actors/damage.h"
#include "core/characters/enemyNames.h"
#include "core/characters/harpoonRequest.h"
#include "support/CInStreamMemory.h"
#include "support/COutStreamMemory.h"
#include "tools/mission/daemitewriter.h"
#include "tools/mission/missionwriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using D = CDaemite;

// A character of any class name, for the disposition chain.
class Named : public CCharacter {
public:
    explicit Named(const SActorType& t) : type(&t) {}
    const SActorType* getActorType() const override { return type; }
    const SActorType* type;
};

class DaemiteTest : public DaemiteFixture {
protected:
    // A blow of the amount, type and code on the class part (-1 none) from the hit point ahead.
    static SDamageInfo blow(const CDaemite& d, const int32_t part, const float amount, const int32_t type,
                            const int32_t code = 0, const float chance = 0.0f) {
        SDamageInfo b;
        b.amount = amount;
        b.damageType = type;
        b.damageCode = code;
        b.severChance = chance;
        // Translates the class part into the model's index. The daemite must have been set up, as
        // an unbound part would turn the blow into one on no part.
        b.hitPart = part >= 0 ? d.partIndex[part] : -1;
        b.hitPoint = CVector{0.0f, 1.0f, 3.0f};
        b.direction = CVector{0.0f, 0.0f, -1.0f};
        return b;
    }
    static std::string daemiteBlock(const int32_t version, const missionwriter::SDaemiteProps& props) {
        // Writes the four levels from the base class down to the daemite, the order in which a
        // block is laid out. The parents stay at their current versions, so a difference between
        // versions comes from the daemite's own lines.
        missionwriter::CBlock lines;
        missionwriter::baseProps(lines, kActorVersion, missionwriter::SBaseProps{});
        missionwriter::characterProps(lines, CCharacter::actorType.currentVersion, missionwriter::SCharacterProps{});
        missionwriter::enemyProps(lines, CEnemy::kVersion, missionwriter::SEnemyProps{});
        missionwriter::daemiteProps(lines, version, props);
        return missionwriter::actorBlock("CDaemite", "Daemite", lines);
    }
    static void load(CDaemite& d, const int32_t version, const std::string& block) {
        // The version has to be in place before the load, since the block text does not carry it.
        // The reset afterwards keeps an old version from leaking into the next load.
        D::loadedVersion = version;
        CInStreamMemory in(block.data(), static_cast<int32_t>(block.size()));
        CBraskActor::load(&d, in);
        resetLoadedVersions();
    }
    static std::string save(CDaemite& d) {
        COutStreamMemory out;
        CBraskActor::save(&d, out);
        // The stream's position gives the length of the text, so the result does not depend on a
        // terminating zero in the buffer.
        return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.tell()));
    }
};

// ---------------------------------------------------------------------------------------------
// Record, construction, set-up

TEST_F(DaemiteTest, RegistersAndIsMadeWithItsDefaults) {
    const SActorType* const record = findActorType("CDaemite");
    ASSERT_EQ(record, &D::actorType);
    EXPECT_EQ(record->parent, &CEnemy::actorType);
    EXPECT_EQ(record->currentVersion, 4);
    CBraskActor* const made = createActorByClassName("CDaemite");
    CDaemite* const d = castActor<CDaemite>(made);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->motion.getModelName(), "daemite.dfm");
    EXPECT_FLOAT_EQ(d->radius, 0.9f);
    EXPECT_FLOAT_EQ(d->height, 4.0f);
    EXPECT_FLOAT_EQ(d->victimHeight, 200.0f);
    EXPECT_FLOAT_EQ(d->hitPoints, 100.0f);
    EXPECT_EQ(d->voiceLetter, 'a');
    EXPECT_EQ(d->host.get(), nullptr);
    EXPECT_EQ(d->decisionThrottle, 0);
    destroyActor(made);
}

TEST_F(DaemiteTest, SetupShowsEveryPartAndSeversAlongTheHierarchy) {
    CDaemite& d = daemite();
    EXPECT_TRUE(missingParts(d).empty());
    EXPECT_EQ(d.pathRequest.getCellMask(), 0x2c0);
    EXPECT_FLOAT_EQ(d.loquaciousness, 1.0f);
    // Morale starts as the sum of two traits and is worn down by blows. Tests about other effects
    // set it to 100 so that the daemite does not break and play dead halfway.
    EXPECT_FLOAT_EQ(d.morale, d.courage + d.loyalty);
    EXPECT_EQ(d.alertInfo.heardState, 2);
    EXPECT_EQ(d.headPart, d.partIndex[D::kPartHead1]);
    // Which parts go with a severed one.
    struct Row {
        int32_t part;
        std::vector<int32_t> gone;
    };
    // A cut takes the part and what hangs below it, not what holds it. Cutting head2 takes head1
    // and the jaw but leaves the neck, while cutting torso1 takes the neck, both head parts, the
    // jaw and the left arm.
    const Row rows[] = {
        {D::kPartHead2, {D::kPartHead1, D::kPartHead2, D::kPartJaw}},
        {D::kPartTail3, {D::kPartTail6, D::kPartTail3, D::kPartTail4, D::kPartTail5}},
        {D::kPartLArm, {D::kPartL4Arm, D::kPartLArm}},
        {D::kPartTorso1,
         {D::kPartHead1, D::kPartHead2, D::kPartL4Arm, D::kPartLArm, D::kPartTorso1, D::kPartJaw, D::kPartNeck}},
    };
    for (const Row& row : rows) {
        // One daemite serves all rows, so its parts are brought back before each cut.
        d.motion.showAllParts();
        d.severPartTree(nullptr, d.partIndex[row.part]);
        // The rows list the parts in any order. Sorting a copy lets it be compared with
        // missingParts as a whole, so an extra missing part fails as well as one that stayed.
        std::vector<int32_t> expected = row.gone;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(missingParts(d), expected) << row.part;
    }
}

TEST_F(DaemiteTest, DispositionFollowsTheChainAndFavoursTakenCharacters) {
    CDaemite& d = daemite();
    struct Row {
        const char* name;
        int32_t score;
    };
    const Row rows[] = {{"CBatCreature", 0},   {"CButcheress", -80},    {"CDaemite", 100},  {"CDaemiteCluster", 100},
                        {"CDaemWar", 100},     {"CHeinrich", -80},      {"CMainCharacter", -90}, {"CMutate", -25},
                        {"CQueen", -50},       {"CSoldier", -90},       {"CStalker", -90},  {"CUnknownThing", 0}};
    for (const Row& row : rows) {
        const SActorType type = unregisteredTypeRecord(row.name, &CCharacter::actorType);
        Named other(type);
        EXPECT_EQ(d.dispositionToward(&other), row.score) << row.name;
        // Being controlled outranks the class. Even the main character, at -90 when free, becomes
        // a friend at 100. This is wider than what the warrior's test shows, where a controlled
        // soldier is tried.
        other.whoIsControllingMe = &d;
        EXPECT_EQ(d.dispositionToward(&other), 100) << row.name << " taken";
    }
}

// ---------------------------------------------------------------------------------------------
// Properties

TEST_F(DaemiteTest, BlocksOfEveryVersionLoadAndSaveTheirRows) {
    // The soldier has to exist before the block is read, because the host row holds just a name
    // that is looked up among the actors.
    TestHost& soldier = host();
    for (int32_t version = 1; version <= 4; ++version) {
        SCOPED_TRACE(version);
        missionwriter::SDaemiteProps props;
        props.speed = 1.5f;
        // Index 2 is the courage in the daemite's props, while in the warrior's props courage is
        // index 0. The two persona arrays cannot be swapped.
        props.persona[2] = 0.8f;
        props.host = "Grunt";
        props.decisionThrottle = 1;
        CDaemite d;
        load(d, version, daemiteBlock(version, props));
        EXPECT_EQ(d.host.get(), &soldier);
        // Up to version 2 the daemite's own lines set speed and courage. Later blocks leave them
        // to the enemy, whose values are 1.0 and 0.5. The throttle is read from version 4 on and
        // is 0 before that.
        EXPECT_FLOAT_EQ(d.speed, version <= 2 ? 1.5f : 1.0f);
        EXPECT_FLOAT_EQ(d.courage, version <= 2 ? 0.8f : 0.5f);
        EXPECT_EQ(d.decisionThrottle, version >= 4 ? 1 : 0);
        const std::string saved = save(d);
        EXPECT_NE(saved.find("\"Grunt\"\t\t// host"), std::string::npos) << saved;
        // The throttle is saved as a bare number on the row after the host, so the test can find
        // it only by its place behind the host row.
        const std::string throttle = std::string("\"Grunt\"\t\t// host\n\t") + (version >= 4 ? "1" : "0") + "\n";
        EXPECT_NE(saved.find(throttle), std::string::npos) << "the throttle has no description:\n" << saved;
        // The link is dropped at the end of each round, as the soldier lives on into the next one
        // while this daemite does not.
        d.host.clear();
    }
}

TEST_F(DaemiteTest, ABadHostOrThrottleIsClearedWithAWarning) {
    TestWalker& walker = prey<TestWalker>({10.0f, 0.0f, 10.0f});
    std::snprintf(walker.name, sizeof walker.name, "Walker");
    struct Row {
        const char* host;
        int32_t throttle;
    };
    // The rows give a host that exists but is no soldier, a host that bears a daemite's name with
    // a throttle above the range, and no host with a throttle below it.
    for (const Row& row : {Row{"Walker", 0}, Row{"Daemite", 7}, Row{"(none)", -1}}) {
        SCOPED_TRACE(row.host);
        missionwriter::SDaemiteProps props;
        props.host = row.host;
        props.decisionThrottle = row.throttle;
        CDaemite& d = daemite();
        load(d, 4, daemiteBlock(4, props));
        EXPECT_EQ(d.host.get(), nullptr);
        EXPECT_EQ(d.decisionThrottle, 0);
        // A second set-up must not bring the refused host back.
        d.setup();
        EXPECT_EQ(d.host.get(), nullptr);
    }
    const std::string log = debugText();
    EXPECT_NE(log.find("host 'Walker' is not a soldier"), std::string::npos) << log;
    EXPECT_NE(log.find("decisionThrottle 7 is neither 0 nor 1"), std::string::npos) << log;
    EXPECT_NE(log.find("decisionThrottle -1"), std::string::npos) << log;
}

// A marker in the host row names no host; a save writes it back until the daemite takes one.
TEST_F(DaemiteTest, AMarkerForAHostIsNoHostAndIsWrittenBack) {
    TestHost& soldier = host();
    missionwriter::SDaemiteProps props;
    props.host = "MARKER";
    std::string block = daemiteBlock(4, props);
    // The quoted word is 8 characters long, 6 letters and 2 quotes. Replacing the quotes too
    // leaves a bare marker where a quoted name would stand, and that is what tells a marker from a
    // name.
    block.replace(block.find("\"MARKER\""), 8, "ff0000ab");
    CDaemite& d = daemite();
    load(d, 4, block);
    EXPECT_EQ(d.host.get(), nullptr);
    EXPECT_NE(save(d).find("ff0000ab\t\t// host"), std::string::npos) << save(d);
    d.setup();
    EXPECT_EQ(d.host.get(), nullptr);
    EXPECT_NE(save(d).find("ff0000ab\t\t// host"), std::string::npos) << "set-up keeps it";
    // A real host replaces the remembered marker, so from here on the save writes the soldier's
    // quoted name.
    d.takeHost(&soldier);
    EXPECT_NE(save(d).find("\"Grunt\"\t\t// host"), std::string::npos) << save(d);
    // Both ends of the link are undone by hand, the daemite's host and the soldier's controller.
    d.host.clear();
    soldier.whoIsControllingMe = nullptr;
}

TEST_F(DaemiteTest, ANewerVersionIsRefused) {
    // One above the current version 4 checked at the top of these tests; the two have to be raised
    // together.
    expectNewerClassVersionRefused("CDaemite", 5);
}

// ---------------------------------------------------------------------------------------------
// Wounds and bleeding

TEST_F(DaemiteTest, MissingPartsSetTheWoundLevelAndTheBleeding) {
    struct Row {
        std::vector<int32_t> cut;
        int32_t level;
        // Hit points after one check at 100 with level 0 before and after a second check.
        float afterSecond;
    };
    // The level is not a scale of how fast it bleeds. Level 3 costs nothing, level 2 costs 80 per
    // second and level 4 costs 99, so checks of 0.1 s leave 100, 92 and 90.1.
    const Row rows[] = {
        {{}, 0, 100.0f},
        {{D::kPartL4Arm}, 3, 100.0f},
        {{D::kPartTail6}, 3, 100.0f},
        {{D::kPartTail3}, 2, 100.0f - 80.0f * 0.1f},
        {{D::kPartHead1}, 4, 100.0f - 99.0f * 0.1f},
    };
    for (const Row& row : rows) {
        CDaemite& d = daemite();
        for (const int32_t part : row.cut) {
            cut(d, part);
        }
        EXPECT_EQ(d.checkWounds(0.1f), row.level);
        EXPECT_FLOAT_EQ(d.hitPoints, 100.0f) << "the first check bleeds by the level before it";
        // Bleeding follows the stored level, not the one just worked out. The test stores the
        // result itself, so the second check is the first one that can cost hit points.
        d.woundLevel() = row.level;
        d.checkWounds(0.1f);
        EXPECT_FLOAT_EQ(d.hitPoints, row.afterSecond) << row.level;
    }
}

TEST_F(DaemiteTest, FewHitPointsBleedTenAtOnceAndDie) {
    CDaemite& d = daemite();
    cut(d, D::kPartHead1);
    d.woundLevel() = 4;
    // At 99 per second a step of 0.01 s would take less than 1 and leave about 9. That the daemite
    // dies shows the minimum loss of 10 that applies when few hit points are left.
    d.hitPoints = 10.0f;
    d.checkWounds(0.01f);
    EXPECT_LE(d.hitPoints, 0.0f);
    // States 32 to 35 are the death falls: 32 and 33 for a blow from the front, 34 and 35 for one
    // from behind.
    EXPECT_TRUE(d.motion.desiredState >= 32 && d.motion.desiredState <= 35) << d.motion.desiredState;
}

TEST_F(DaemiteTest, AMissingTorsoBleedsButNotWhileHosted) {
    CDaemite& d = daemite();
    cut(d, D::kPartTorso2);
    // The first check already costs 80 x 0.1 = 8 although the stored level is still 0. A missing
    // torso does not wait for the level, unlike the parts in the table test above.
    d.checkWounds(0.1f);
    EXPECT_FLOAT_EQ(d.hitPoints, 92.0f);
    const int32_t sprays = gore.sprays;
    EXPECT_GT(sprays, 0) << "the stumps spray";
    TestHost& soldier = host();
    // Set on the daemite's side alone, which is enough to stop both the loss and the spray.
    d.host = &soldier;
    d.checkWounds(0.1f);
    EXPECT_FLOAT_EQ(d.hitPoints, 92.0f);
    EXPECT_EQ(gore.sprays, sprays);
}

// ---------------------------------------------------------------------------------------------
// Damage

TEST_F(DaemiteTest, SeveringFollowsCodesChancesAndSwitches) {
    struct Row {
        const char* what;
        int32_t part;
        int32_t type;
        int32_t code;
        float chance;
        bool blood;
        bool always;
        bool invulnerable;
        bool severs;
        // Dealt from 100.
        float dealt;
    };
    // The amount of 100 is scaled by part: the jaw and tail take half, head1 double, the torso all
    // of it. A bullet then takes a tenth, so 50 on the tail becomes 5. Severing does not change
    // what is dealt, unlike with the warrior. The always switch makes an allowed sever certain,
    // but it does not open a part or code that is barred.
    const Row rows[] = {
        {"blade on the jaw", D::kPartJaw, kDamageBlade, 0, 0.0f, true, false, false, true, 50.0f},
        {"blade, blood off", D::kPartJaw, kDamageBlade, 0, 0.0f, false, false, false, false, 50.0f},
        {"blade, invulnerable", D::kPartJaw, kDamageBlade, 0, 0.0f, true, false, true, false, 50.0f},
        {"bullet code 0 never", D::kPartTail3, kDamageBullet, 0, 0.1f, true, true, false, false, 5.0f},
        {"bullet code 11 always", D::kPartTail3, kDamageBullet, 11, 0.1f, true, true, false, true, 5.0f},
        {"code 13 not on the tail", D::kPartTail3, 100, 13, 1.0f, true, true, false, false, 50.0f},
        {"code 13 on the jaw", D::kPartJaw, 100, 13, 1.0f, true, false, false, true, 50.0f},
        {"code 12 on head1", D::kPartHead1, 100, 12, 1.0f, true, false, false, true, 200.0f},
        {"code 11 never torso1", D::kPartTorso1, 100, 11, 1.0f, true, true, false, false, 100.0f},
        {"code 5 never", D::kPartJaw, 100, 5, 1.0f, true, true, false, false, 50.0f},
        {"torso3 is never cut", D::kPartTorso3, kDamageBlade, 0, 1.0f, true, true, false, false, 100.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Both switches are global and outlast the daemite, so each row sets them anew.
        gGame->bloodFlag = row.blood ? 1 : 0;
        gGame->gratuitousDismemberment = row.always ? 1 : 0;
        CDaemite& d = daemite();
        // High enough that the strongest row, 200 on the head, does not kill. A death would bring
        // in rules of its own.
        d.hitPoints = 1000.0f;
        d.maxHitPoints = 1000.0f;
        d.morale = 100.0f;
        // The flag stops the sever but not the loss: its row still expects 50 hit points to go.
        d.invulnerableFlag = row.invulnerable ? 1 : 0;
        SDamageInfo b = blow(d, row.part, 100.0f, row.type, row.code, row.chance);
        d.takeDamage(b);
        EXPECT_EQ(!d.hasPart(row.part), row.severs);
        EXPECT_EQ(b.severed != 0, row.severs);
        EXPECT_FLOAT_EQ(b.dealtAmount, row.dealt);
        EXPECT_FLOAT_EQ(d.hitPoints, 1000.0f - row.dealt);
    }
}

TEST_F(DaemiteTest, ABulletSeversOnTheTailWithAFifthOfItsChance) {
    // 5 x (0.1 x 0.1): about one in twenty over many daemites.
    int32_t severed = 0;
    constexpr int32_t kTries = 400;
    for (int32_t i = 0; i < kTries; ++i) {
        CDaemite& d = daemite();
        d.morale = 100.0f;
        SDamageInfo b = blow(d, D::kPartTail3, 10.0f, kDamageBullet, 11, 0.1f);
        d.takeDamage(b);
        severed += d.hasPart(D::kPartTail3) ? 0 : 1;
        // Takes away the daemite just made, which is the last in the list, so that 400 of them do
        // not pile up in the room.
        actors.pop_back();
    }
    // One in twenty of 400 is about 20. The bounds are wide so that chance rarely fails the test,
    // yet they still catch a chance of 0 or one more than twice as large.
    EXPECT_GT(severed, 5);
    EXPECT_LT(severed, 45);
}

TEST_F(DaemiteTest, ABurstTakesEveryPartOff) {
    // The two ways to burst are code 10 on an ordinary type 100 blow and type 111 with code 0.
    for (const int32_t code : {10, 0}) {
        CDaemite& d = daemite();
        parts().clear();
        d.morale = 100.0f;
        d.hitPoints = 1000.0f;
        // An amount of 1 against 1000 hit points is far from deadly, and still all parts come off.
        // A daemite's burst does not depend on a kill, while the warrior's does.
        SDamageInfo b = blow(d, D::kPartTail1, 1.0f, code == 10 ? 100 : 111, code, 1.0f);
        d.takeDamage(b);
        EXPECT_EQ(missingParts(d).size(), static_cast<size_t>(D::kPartCount)) << code;
        EXPECT_GE(parts().size(), code == 10 ? 4u : 3u) << "head, arms, tail (and torso) fly";
        EXPECT_FLOAT_EQ(b.bloodFactor, 7.0f);
        d.woundLevel() = d.checkWounds(0.0f);
        EXPECT_EQ(d.woundLevel(), 4);
    }
}

TEST_F(DaemiteTest, BlowsFromItsHostOrADaemiteChangeNothing) {
    CDaemite& d = daemite();
    TestHost& soldier = host();
    CDaemite& other = daemite({20.0f, 0.0f, 10.0f});
    d.host = &soldier;
    for (CBraskActor* const source : {static_cast<CBraskActor*>(&soldier), static_cast<CBraskActor*>(&other)}) {
        // A refused blow leaves the last seen serial as it was, so it does not use up the number:
        // the same blow could still count if it came from another source.
        const uint32_t serial = d.lastDamageSerialSeen;
        SDamageInfo b = blow(d, D::kPartHead1, 50.0f, kDamageBlade);
        b.source = source;
        // -1 is a value no blow deals. If it is still there afterwards, the call returned without
        // writing a result, which a 0 could not show.
        b.dealtAmount = -1.0f;
        d.takeDamage(b);
        EXPECT_FLOAT_EQ(d.hitPoints, 100.0f);
        EXPECT_EQ(d.lastDamageSerialSeen, serial);
        EXPECT_FLOAT_EQ(b.dealtAmount, -1.0f);
    }
}

TEST_F(DaemiteTest, WhileHostedOnlyTheHeadOrGasHurts) {
    struct Row {
        int32_t part;
        int32_t type;
        float dealt;
    };
    // On the tail an ordinary blow deals nothing, while gas passes with the tail's half factor, 10
    // to 5. The head stays open to blows and doubles them, 10 to 20.
    for (const Row& row : {Row{D::kPartTail2, 100, 0.0f}, Row{D::kPartTail2, kDamageGas, 5.0f},
                           Row{D::kPartHead1, 100, 20.0f}}) {
        CDaemite& d = daemite();
        TestHost& soldier = host();
        d.host = &soldier;
        // Far above a fifth of the maximum of 100, so the daemite does not leave its host during
        // the blow.
        d.hitPoints = 350.0f;
        d.maxHitPoints = 100.0f;
        SDamageInfo b = blow(d, row.part, 10.0f, row.type);
        d.takeDamage(b);
        EXPECT_FLOAT_EQ(b.dealtAmount, row.dealt) << row.part << " " << row.type;
        EXPECT_TRUE(d.hasPart(row.part));
    }
}

TEST_F(DaemiteTest, ARidingHostOfKindNineSkipsTheSever) {
    CDaemite& d = daemite();
    TestHost& soldier = host();
    soldier.soldierType = 9;
    d.host = &soldier;
    d.hitPoints = 350.0f;
    // With the switch on, a blade on head1 would otherwise sever for certain. The head staying on
    // can only come from the kind of host.
    gGame->gratuitousDismemberment = 1;
    SDamageInfo b = blow(d, D::kPartHead1, 10.0f, kDamageBlade);
    d.takeDamage(b);
    EXPECT_TRUE(d.hasPart(D::kPartHead1));
    EXPECT_FLOAT_EQ(b.dealtAmount, 10.0f) << "no part factor either";
}

TEST_F(DaemiteTest, AHostedDaemiteLeavesBelowAFifthOfItsHitPoints) {
    CDaemite& d = daemite();
    TestHost& soldier = host();
    d.host = &soldier;
    soldier.whoIsControllingMe = &d;
    d.maxHitPoints = 100.0f;
    // A fifth of 100 is 20. It starts above that at 25, the blow of 5 counts double on the head,
    // and the remaining 15 is below the limit, so it leaves.
    d.hitPoints = 25.0f;
    SDamageInfo b = blow(d, D::kPartHead2, 5.0f, 100);
    d.takeDamage(b);
    EXPECT_FLOAT_EQ(d.hitPoints, 15.0f);
    EXPECT_EQ(d.host.get(), nullptr);
    EXPECT_EQ(soldier.whoIsControllingMe, nullptr);
}

TEST_F(DaemiteTest, BrokenMoralePlaysDeadWhileWholeAndReactsOtherwise) {
    struct Row {
        bool whole;
        int32_t goal;
    };
    for (const Row& row : {Row{true, kGoalPlayingDead}, Row{false, kGoalRelaxed}}) {
        CDaemite& d = daemite();
        if (!row.whole) {
            cut(d, D::kPartL4Arm);
        }
        // Just above the limit of 0.5, so a blow worth a tenth of its hit points is enough to
        // break it. A whole daemite then plays dead, while one with an arm missing keeps its goal.
        d.morale = 0.55f;
        SDamageInfo b = blow(d, D::kPartTorso1, 10.0f, 100);
        d.takeDamage(b);
        EXPECT_LT(d.morale, 0.5f);
        EXPECT_EQ(d.goal, row.goal);
        if (row.whole) {
            EXPECT_GE(d.playDeadTimer, 15.0f);
            EXPECT_LE(d.playDeadTimer, 20.0f);
        }
    }
}

TEST_F(DaemiteTest, NoHitPointsLeftMakesNoNaNMorale) {
    CDaemite& d = daemite();
    d.hitPoints = 0.0f;
    d.morale = 1.0f;
    // The blow of 0 against 0 hit points would make the share of health lost 0 / 0. Morale has to
    // come through unchanged instead of turning into NaN, which would fail every later comparison.
    SDamageInfo b = blow(d, D::kPartTorso1, 0.0f, 100);
    d.takeDamage(b);
    EXPECT_FALSE(std::isnan(d.morale));
    EXPECT_FLOAT_EQ(d.morale, 1.0f);
}

TEST_F(DaemiteTest, HitReactionsComeFromTheBlowsSide) {
    CDaemite& d = daemite();
    struct Row {
        float yaw;
        int32_t first;
        int32_t last;
    };
    // Front and back have one motion each, the left 55 or 56 and the right 57 or 58. The last row
    // lies 18 degrees off straight behind on the left and still has to count as behind, which
    // catches a wrong wrap of the angle.
    const Row rows[] = {{0.0f, 53, 53}, {kPi, 54, 54}, {-kPi / 2.0f, 55, 56}, {kPi / 2.0f, 57, 58},
                        {-0.9f * kPi, 54, 54}};
    for (const Row& row : rows) {
        SDamageInfo b;
        b.hitPoint = CVector{std::sin(row.yaw) * 3.0f, 0.0f, std::cos(row.yaw) * 3.0f};
        // The sides choose between two motions, so several draws are taken to have a good chance
        // of seeing both.
        for (int32_t i = 0; i < 8; ++i) {
            const int32_t state = d.chooseHitReaction(b);
            EXPECT_GE(state, row.first) << row.yaw;
            EXPECT_LE(state, row.last) << row.yaw;
        }
    }
}

TEST_F(DaemiteTest, DeathFallsByTheBlowLeavesTheHostAndPoolsOnce) {
    struct Row {
        float z;
        int32_t first;
    };
    // A hit point in front gives a fall in state 32 or 33, one behind gives 34 or 35.
    for (const Row& row : {Row{3.0f, 32}, Row{-3.0f, 34}}) {
        CDaemite& d = daemite();
        TestHost& soldier = host();
        d.host = &soldier;
        // The link has two ends, and dying has to clear both; otherwise the soldier would stay
        // controlled by a dead daemite.
        soldier.whoIsControllingMe = &d;
        SDamageInfo b;
        b.hitPoint = CVector{0.0f, 0.0f, row.z};
        d.die(b);
        EXPECT_EQ(d.host.get(), nullptr);
        EXPECT_EQ(soldier.whoIsControllingMe, nullptr);
        EXPECT_GE(d.currentState(), row.first);
        EXPECT_LE(d.currentState(), row.first + 1);
        EXPECT_EQ(d.deathState(), 1);
    }
    CDaemite& d = daemite();
    putInState(d, 36);
    EXPECT_EQ(d.deathState(), 2);
    const size_t pools = gore.pools.size();
    // Three frames of lying dead have to add exactly one pool.
    for (int32_t i = 0; i < 3; ++i) {
        d.process(1.0f / 30.0f);
    }
    EXPECT_EQ(gore.pools.size(), pools + 1);
    EXPECT_EQ(d.poolMe, 1);
}

// ---------------------------------------------------------------------------------------------
// Playing dead, rendering, feeding

TEST_F(DaemiteTest, PlayingDeadGetsUpOnlyWhenTheVictimLeavesOrTheTimeRunsOut) {
    struct Row {
        float victimDistance;
        float timer;
        bool getsUp;
    };
    // The first row is the one that stays down: the victim is near and time is left. Each other
    // row changes a single condition, the distance to 15 or the timer to 0, and either one is
    // enough to get up.
    for (const Row& row : {Row{5.0f, 10.0f, false}, Row{15.0f, 10.0f, true}, Row{5.0f, 0.0f, true}}) {
        CDaemite& d = daemite();
        TestVictim& victim = prey<TestVictim>({32.0f, 0.0f, 10.0f + row.victimDistance});
        victim.hitPoints = 1000.0f;
        d.victimInfo.victim = &victim;
        d.goal = kGoalPlayingDead;
        putInState(d, 42);
        d.playDeadTimer = row.timer;
        d.process(1.0f / 30.0f);
        // State 42 is lying still and 44 is getting up. The goal has to change in the same frame,
        // or the daemite would rise while still meant to play dead.
        EXPECT_EQ(d.currentState() == 44, row.getsUp) << row.victimDistance << " " << row.timer;
        EXPECT_EQ(d.goal, row.getsUp ? kGoalRelaxed : kGoalPlayingDead);
    }
}

TEST_F(DaemiteTest, TheBellyWaitIsNotDrawn) {
    CDaemite& d = daemite();
    putInState(d, D::kStateBelly);
    EXPECT_EQ(d.render(), 0);
}

// ---------------------------------------------------------------------------------------------
// Harpoon

TEST_F(DaemiteTest, HarpoonStepsHoldPullReelStrikeReleaseAndCut) {
    CDaemite& d = daemite();
    TestVictim& heroine = hero({32.0f, 0.0f, 30.0f});
    // One request object serves the whole exchange: kind selects the step, handled carries the yes
    // or no back, and the other answers are read out of the same object. Values left from one step
    // are therefore still there in the next.
    SFeedInfo feed;
    feed.requester = &heroine;
    feed.kind = 0;
    d.harpoonMe(feed);
    EXPECT_EQ(feed.handled, 1);
    SHarpoonExchange answer = readHarpoonExchange(feed);
    EXPECT_TRUE(answer.hasPoint());
    EXPECT_FLOAT_EQ(answer.harpoonParams[0], -2.901f);
    EXPECT_FLOAT_EQ(answer.harpoonParams[5], -0.30418f);
    // Being hooked turns the daemite on the one holding the harpoon, as if it had already seen
    // her.
    EXPECT_EQ(d.victimInfo.victim, &heroine);
    EXPECT_EQ(d.victimInfo.sightState, 2);

    // No step of kind 1 has come yet, so the side it was hooked from has not been worked out. It
    // plays the motions of the back although the heroine stands in front; the next test sends kind
    // 1 first.
    feed.kind = 2;
    d.harpoonMe(feed);
    EXPECT_EQ(d.currentState(), D::kStateHarpoonBack);
    feed.kind = 4;
    d.harpoonMe(feed);
    EXPECT_EQ(d.currentState(), D::kStateHitBehind);
    feed.kind = 5;
    // Tilted on purpose, to show that the release levels the pitch but keeps the yaw of 1.
    d.setPositionAndOrientation(d.position, CVector{0.3f, 1.0f, 0.2f});
    d.harpoonMe(feed);
    EXPECT_EQ(d.currentState(), D::kStateStand);
    EXPECT_FLOAT_EQ(d.angles.x, 0.0f);
    EXPECT_FLOAT_EQ(d.angles.y, 1.0f);

    // Pulls until the head tears off; the answer is always "not held".
    int32_t pulls = 0;
    // The head comes off at some pull that is not known beforehand. The limit of 50 keeps the loop
    // from running forever if it does not.
    while (d.hasPart(D::kPartHead1) && pulls < 50) {
        feed.kind = 1;
        // Set to 1 before each pull so that the 0 afterwards is known to come from the call.
        feed.handled = 1;
        d.harpoonMe(feed);
        EXPECT_EQ(feed.handled, 0);
        ++pulls;
    }
    EXPECT_FALSE(d.hasPart(D::kPartHead1));
    // The torn-off head is handed back in the answer, which is how the requester gets hold of it.
    EXPECT_NE(readHarpoonExchange(feed).severedPart, nullptr);
    feed.kind = 0;
    d.harpoonMe(feed);
    EXPECT_EQ(feed.handled, 0) << "no head, no hold";

    // A cut on the torso cannot sever: a blow of 65.
    SHarpoonExchange cutRequest;
    // The part to cut travels in the exchange as a model index, so it goes through partIndex like
    // the part of a blow.
    cutRequest.part = d.partIndex[D::kPartTorso2];
    writeHarpoonExchange(feed, cutRequest);
    feed.kind = 6;
    const float before = d.hitPoints;
    d.harpoonMe(feed);
    EXPECT_FLOAT_EQ(d.hitPoints, before - 65.0f);
    EXPECT_TRUE(d.hasPart(D::kPartTorso2));
    // Weak: a cut on the tail severs for sure.
    cutRequest.part = d.partIndex[D::kPartTail5];
    writeHarpoonExchange(feed, cutRequest);
    // The kind is still 6 from the cut before; only the part has changed. The 65 just lost is what
    // makes the daemite weak enough.
    d.harpoonMe(feed);
    EXPECT_FALSE(d.hasPart(D::kPartTail5));
}

// Hooked from before it, it plays the held and struck motions of the front; from behind, those
// of the back.
TEST_F(DaemiteTest, TheSideItIsHookedFromPicksItsHeldAndStruckMotions) {
    const struct {
        const char* what;
        float heroineZ;
        int32_t held;
        int32_t struck;
    } rows[] = {
        {"in front", 30.0f, D::kStateHarpoonFront, D::kStateHitFront},
        {"behind", -10.0f, D::kStateHarpoonBack, D::kStateHitBehind},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        CDaemite& d = daemite();
        TestVictim& heroine = hero({32.0f, 0.0f, r.heroineZ});
        SFeedInfo feed;
        feed.requester = &heroine;
        // This first pull is what fixes the side. The motions for being held and struck then both
        // follow it.
        feed.kind = 1;
        d.harpoonMe(feed);
        feed.kind = 2;
        d.harpoonMe(feed);
        EXPECT_EQ(d.currentState(), r.held);
        feed.kind = 4;
        d.harpoonMe(feed);
        EXPECT_EQ(d.currentState(), r.struck);
    }
}

}  // namespace

namespace {

using D = CDaemite;

// Adds nothing to the fixture; it gives the tests of single frames a suite name of their own.
class DaemiteFrameTest : public DaemiteFixture {};

TEST_F(DaemiteFrameTest, TheCrawlSoundPlaysNearTheListenerAndStopsOtherwise) {
    struct Row {
        int32_t state;
        bool near;
        bool plays;
    };
    for (const Row& row : {Row{D::kStateCrawl, true, true}, Row{D::kStateCrawl, false, false},
                           Row{D::kStateStand, true, false}}) {
        CDaemite& d = daemite();
        sounds.near = row.near;
        // Stands for a sound that is already playing, so that stopping it leaves a trace in the
        // list of killed sounds.
        d.crawlSound = 77;
        // With the AI off, the state put in below lasts through the frame and is not replaced by a
        // decision.
        d.aiInControl = 0;
        putInState(d, row.state);
        const size_t killed = sounds.killed.size();
        d.process(1.0f / 30.0f);
        EXPECT_EQ(playedCount("daemite-move.wav @ 3") > 0, row.plays) << row.state << " near " << row.near;
        if (!row.plays) {
            EXPECT_GT(sounds.killed.size(), killed) << "the old crawl sound is stopped";
        }
        // Both lists are emptied for the next row; a crawl sound left from the first one would
        // make the silent rows fail.
        sounds.played.clear();
        actors.clear();
    }
}

TEST_F(DaemiteFrameTest, TheEmbedEventTurnsItAboutIntoTheStruggle) {
    CDaemite& d = daemite({32.0f, 0.0f, 10.0f}, 0.5f);
    putInState(d, D::kStateApproachFront);
    const CVector at = d.position;
    // The approach motion raises the event at its last frame.
    d.motion.curFrameNumber = 8.9f;
    d.advanceMotion(0.1f);
    EXPECT_EQ(d.currentState(), D::kStateApproachFinal);
    EXPECT_EQ(d.desiredState, D::kStateApproachFinal);
    // 0.5 + kPi is beyond kPi, so the stored yaw may be about 3.64 or about -2.64. Wrapping the
    // difference accepts both as the same direction.
    EXPECT_NEAR(wrapAngle(d.angles.y - (0.5f + kPi)), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(d.position.z, at.z);
}

TEST_F(DaemiteFrameTest, TheThrottledDecisionWaitsForTheTimer) {
    for (const int32_t throttle : {0, 1}) {
        CDaemite& d = daemite();
        d.decisionThrottle = throttle;
        // Far from running out, so a throttled daemite keeps its chase. The unthrottled one
        // decides in this very frame and, with no victim about, relaxes.
        d.decisionTimer = 100.0f;
        d.goal = kGoalChase;
        d.process(1.0f / 30.0f);
        EXPECT_EQ(d.goal, throttle == 0 ? kGoalRelaxed : kGoalChase) << throttle;
    }
}

TEST_F(DaemiteFrameTest, AnEndedScriptWalkStandsCrawlsLeapsOrFallsOff) {
    TestWalker& door = prey<TestWalker>({32.0f, 0.0f, 40.0f});
    struct Row {
        int32_t walkState;
        bool airborne;
        int32_t desired;
        int32_t moveMode;
        bool clearsDestination;
        float forward;
        bool confused;
    };
    // Walk states 0 to 3 stand, crawl, leap and report confusion. In the air most of them fall off
    // instead, but state 2 jumps on with a forward speed of 40, and state 3 stays airborne and
    // stands. Numbers outside the range, 7 and -1, act like a plain end. Only state 0 on the
    // ground gives up the destination.
    const Row rows[] = {
        {0, false, D::kStateStand, 2, true, 0.0f, false},
        {0, true, D::kStateFallOff, 2, false, 0.0f, false},
        {1, false, D::kStateCrawl, 2, false, 0.0f, false},
        {1, true, D::kStateFallOff, 2, false, 0.0f, false},
        {2, false, D::kStateLatchStart, 3, false, 0.0f, false},
        {2, true, D::kStateLatchJump, 3, false, 40.0f, false},
        {3, false, D::kStateStand, 2, false, 0.0f, true},
        {3, true, D::kStateStand, 3, false, 0.0f, true},
        {7, false, D::kStateStand, 2, false, 0.0f, false},
        {7, true, D::kStateFallOff, 2, false, 0.0f, false},
        {-1, true, D::kStateFallOff, 2, false, 0.0f, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "walk state " << row.walkState << (row.airborne ? " airborne" : ""));
        CDaemite& d = daemite();
        // The console keeps its text from row to row, so without this the message of a confused
        // row would show up in the rows after it.
        gConsole->clear();
        d.scriptWalkState = row.walkState;
        d.scriptWalkDest = &door;
        // Mode 3 is being airborne and 2 is being on the ground. A leap from the ground has to
        // change it to 3, and a fall back to 2.
        d.moveMode() = row.airborne ? 3 : 2;
        // Starts at rest, so any forward speed found afterwards was given by the call.
        d.velocity = CVector{0.0f, 0.0f, 0.0f};
        d.endScriptWalk();
        EXPECT_EQ(d.desiredState, row.desired);
        EXPECT_EQ(d.motion.desiredState, row.desired) << "the motion is asked for";
        EXPECT_EQ(d.moveMode(), row.moveMode);
        EXPECT_EQ(d.scriptWalkDest == nullptr, row.clearsDestination);
        EXPECT_FLOAT_EQ(d.velocity.z, row.forward);
        EXPECT_EQ(consoleText().find("Daemite confused while walking to scriptDest!") != std::string::npos,
                  row.confused);
        d.scriptWalkDest = nullptr;
        // The door was made before the loop, so the last actor is this row's daemite and the door
        // stays for the next row.
        actors.pop_back();
    }
}

// A scripted walk takes the daemite off its host first.
TEST_F(DaemiteFrameTest, AScriptedWalkLetsTheHostGo) {
    TestHost& h = host();
    CDaemite& d = daemite();
    // Makes both ends of the link through the daemite's own code. If it failed, the checks below
    // would pass without a host ever having been held, so the test stops here.
    ASSERT_TRUE(d.infectVictim(&h, true));
    TestWalker& door = prey<TestWalker>({32.0f, 0.0f, 40.0f});
    // Giving it a destination is all that starts the scripted walk; one frame is then enough to
    // let the host go.
    d.scriptWalkDest = &door;
    d.process(1.0f / 30.0f);
    EXPECT_EQ(d.host.get(), nullptr);
    EXPECT_EQ(h.whoIsControllingMe, nullptr);
    EXPECT_EQ(d.ridingInside, 0);
    d.scriptWalkDest = nullptr;
}

TEST_F(DaemiteFrameTest, OutOfTheHeadItKeepsItsVoiceGoing) {
    CDaemite& d = daemite();
    // State 60 is put in directly, so the voice heard in this frame does not depend on the daemite
    // leaving a head first.
    putInState(d, 60);
    d.process(1.0f / 30.0f);
    EXPECT_EQ(playedCount("daemite-out?.wav"), 1);
}

}  // namespace

namespace {

class DaemiteUnboundTest : public DaemiteFixture {};

// A daemite whose model file the mission lacks is stepped by the game loop without harm.
TEST_F(DaemiteUnboundTest, AFrameWithoutItsModelDoesNothing) {
    // Built without setup, so neither object has a model, a skeleton or bound parts. process and
    // render have to notice that before they use any of them.
    CDaemite d;
    d.motion.setModelName("missing.dfm");
    d.process(1.0f / 30.0f);
    CDaemiteCluster c;
    c.process(1.0f / 30.0f);
    // -1 is the state of a motion that has not started. Together with the unchanged hit points it
    // shows that the frame neither chose a motion nor took the unbound parts for missing ones and
    // bled.
    EXPECT_EQ(d.currentState(), -1);
    EXPECT_FLOAT_EQ(d.hitPoints, 100.0f);
    EXPECT_EQ(d.render(), 0);
    EXPECT_EQ(c.render(), 0);
}

}  // namespace
