// Every creature class the game registers against the heroine as the game ships her, on the rig and
// look the game data makes for it, in a hall made by the level builder and played on the game loop:
// one row a class, one column an ability. A column the class's abilities leave out says why.
#include "tests/core/creatures/FightArena.h"

#include "core/actors/actorType.h"
#include "core/creatures/batCreature.h"
#include "core/creatures/beliar.h"
#include "core/creatures/daemite.h"
#include "core/creatures/daemiteCluster.h"
#include "core/creatures/daemiteWarrior.h"
#include "core/creatures/gemini.h"
#include "core/creatures/heinrich.h"
#include "core/creatures/maraisreq.h"
#include "core/creatures/mauler.h"
#include "core/creatures/mech.h"
#include "core/creatures/mutate.h"
#include "core/creatures/nest.h"
#include "core/creatures/queen.h"
#include "core/creatures/soldier/soldier.h"
#include "core/creatures/thule.h"
#include "core/creatures/tvBat.h"
#include "core/creatures/vampire/vampire.h"
#include "tools/mission/batwriter.h"
#include "tools/mission/beliarwriter.h"
#include "tools/mission/daemitewriter.h"
#include "tools/mission/daemwarwriter.h"
#include "tools/mission/geminiwriter.h"
#include "tools/mission/heinrichwriter.h"
#include "tools/mission/maraisreqwriter.h"
#include "tools/mission/maulerwriter.h"
#include "tools/mission/mechwriter.h"
#include "tools/mission/mutatewriter.h"
#include "tools/mission/nestwriter.h"
#include "tools/mission/soldierwriter.h"
#include "tools/mission/thulewriter.h"
#include "tools/mission/tvbatwriter.h"
#include "tools/mission/vampirewriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace fightarena;
using missionwriter::CBlock;
using Point = actmission::Point;

constexpr float kFrame = 1.0f / 30.0f;
// Frames she stands before it, waiting to be hurt: "within a few seconds".
constexpr int32_t kMeetFrames = 300;
// Frames of blade work allowed to kill it (the mauler takes at most 50 a blow of its 7000), frames
// of blade work that show a blade cannot kill it, and frames watched after its death.
constexpr int32_t kBladeFrames = 18000;
constexpr int32_t kBladeRuleFrames = 1800;
constexpr int32_t kAfterFrames = 150;

// Whether a column applies to the class, and why not when it does not.
struct SColumn {
    bool applies = true;
    const char* reason = "";
};
SColumn yes() {
    return {};
}
SColumn no(const char* const reason) {
    return {false, reason};
}

// The creatures whose Parts leave the victim word alone at their death.
SColumn keepsVictim() {
    return no("its Parts forget a victim only when the victim dies, and a dead body stops thinking");
}

enum class EMeet {
    comes,    // takes her as its victim and closes in
    follows,  // closes in without taking a victim
    holds,    // keeps its place
};

struct SRow {
    const char* className;
    // Where it stands ahead of her start, and how it is written into the mission.
    float gap;
    std::function<void(missionwriter::SMission&, const Point&)> place;
    // 1: how it meets her, and why when it does not come for her as its victim.
    EMeet meets;
    const char* meetReason;
    // 2: she is hurt standing before it.
    SColumn hurtsHer;
    // 3: her blade kills it.
    SColumn bladeKills;
    // 4: once dead it has let go of its victim.
    SColumn dropsVictim = keepsVictim();
    // Script lines run once at the mission's start.
    const char* script = "";
    // A row without a way to place it names the model the game data would have to ship.
    const char* missingModel = "";
    // A fault of the game data that keeps the row from being played yet, said in full.
    const char* dataFault = "";
};

// The lines every enemy starts with, facing her (-z), and the class's own.
CBlock facingHer(const Point& at, const float hitPoints) {
    return actmission::enemyAt(at, 3.14159265f, hitPoints, "");
}

std::vector<SRow> rows() {
    using namespace missionwriter;
    return {
        {"CSoldier", 10.0f,
         [](SMission& m, const Point& at) {
             CBlock b = facingHer(at, 100.0f);
             SSoldierProps s;
             s.grenadeCount = 0;
             soldierProps(b, CSoldier::kVersion, s);
             addActor(m, "CSoldier", kCreatureName, b);
         },
         EMeet::comes, "", yes(), yes(), yes()},
        {"CVampire", 10.0f,
         [](SMission& m, const Point& at) {
             CBlock b = facingHer(at, 300.0f);
             vampireProps(b, CVampire::kVersion, SVampireProps{});
             addActor(m, "CVampire", kCreatureName, b);
         },
         EMeet::comes, "", yes(), yes()},
        {"CDaemite", 10.0f,
         [](SMission& m, const Point& at) {
             CBlock b = facingHer(at, 60.0f);
             daemiteProps(b, CDaemite::kVersion, SDaemiteProps{});
             addActor(m, "CDaemite", kCreatureName, b);
         },
         EMeet::comes, "", yes(), yes()},
        {"CMaraisreq", 12.0f,
         [](SMission& m, const Point& at) {
             CBlock b = facingHer(at, 200.0f);
             maraisreqProps(b, CMaraisreq::kVersion, SMaraisreqProps{});
             addActor(m, "CMaraisreq", kCreatureName, b);
         },
         EMeet::comes, "", yes(), yes()},
        {"CMauler", 12.0f,
         [](SMission& m, const Point& at) {
             CBlock b = facingHer(at, 300.0f);
             maulerProps(b, CMauler::kVersion, SMaulerProps{});
             addActor(m, "CMauler", kCreatureName, b);
         },
         EMeet::comes, "", yes(), yes()},
        {"CDaemWar", 12.0f,
         [](SMission& m, const Point& at) {
             CBlock b = facingHer(at, 150.0f);
             daemWarProps(b, CDaemWar::kVersion, SDaemWarProps{});
             addActor(m, "CDaemWar", kCreatureName, b);
         },
         EMeet::comes, "", yes(), yes()},
        {"CMutate", 10.0f,
         [](SMission& m, const Point& at) {
             CBlock b = facingHer(at, 100.0f);
             mutateProps(b, CMutate::kVersion, SMutateProps{});
             addActor(m, "CMutate", kCreatureName, b);
         },
         EMeet::comes, "", yes(), yes()},
        {"CBatCreature", 12.0f,
         [](SMission& m, const Point& at) {
             CBlock b = facingHer(at, 60.0f);
             batProps(b, CBatCreature::kVersion, SBatProps{});
             addActor(m, "CBatCreature", kCreatureName, b);
         },
         EMeet::comes, "", yes(), yes()},
        {"CNest", 8.0f,
         [](SMission& m, const Point& at) {
             CBlock b = facingHer(at, 500.0f);
             nestProps(b, SNestProps{});
             addActor(m, "CNest", kCreatureName, b);
         },
         EMeet::holds, "a fixed growth: it never moves", no("it has no AI and no strike"), yes()},
        // The game data ships no model for the cluster: nothing of it can be placed.
        {"CDaemiteCluster", 8.0f, nullptr, EMeet::holds, "daemites grown into one body: it does not think or move",
         no("it does not attack"), yes(), keepsVictim(), "", "pure_cluster"},
        {"CTVBat", 10.0f,
         [](SMission& m, const Point& at) {
             CBlock b = facingHer(at, 10.0f);
             STVBatProps bat;
             bat.homePos[0] = at[0];
             bat.homePos[1] = at[1] + 4.0f;
             bat.homePos[2] = at[2];
             tvBatProps(b, bat);
             addActor(m, "CTVBat", kCreatureName, b);
         },
         EMeet::follows, "it flies after her over its home, taking no victim", no("a tethered bat has no attack"),
         yes()},
        {"CHeinrich", 12.0f,
         [](SMission& m, const Point& at) {
             CBlock b = facingHer(at, 1000.0f);
             heinrichProps(b, CHeinrich::kVersion, 1);
             addActor(m, "CHeinrich", kCreatureName, b);
         },
         EMeet::comes, "", yes(), no("outside Dorid Ored her blows take none of his hit points")},
        {"CGemini", 12.0f,
         [](SMission& m, const Point& at) {
             for (int32_t twin = 0; twin < 2; ++twin) {
                 CBlock b = facingHer({at[0] + (twin == 0 ? 0.0f : 6.0f), at[1], at[2] + (twin == 0 ? 0.0f : 4.0f)},
                                      300.0f);
                 SGeminiProps g;
                 g.twinIndex = twin;
                 geminiProps(b, CGemini::kVersion, g);
                 addActor(m, "CGemini", twin == 0 ? kCreatureName : "foe_twin", b);
             }
         },
         // Untouchable until the script gives them the heroine, as the act's script does.
         EMeet::comes, "", yes(), yes(), keepsVictim(), "setVictim(foe, $)\nsetVictim(foe_twin, $)"},
        {"CBeliar", 14.0f,
         [](SMission& m, const Point& at) {
             CBlock b = facingHer(at, 1000.0f);
             beliarProps(b, CBeliar::kVersion, SBeliarProps{});
             addActor(m, "CBeliar", kCreatureName, b);
         },
         EMeet::comes, "", yes(), yes()},
        {"CQueen", 16.0f,
         [](SMission& m, const Point& at) {
             CBlock b = facingHer(at, 1000.0f);
             queenProps(b, CQueen::kVersion, SQueenProps{});
             addActor(m, "CQueen", kCreatureName, b);
         },
         // Hidden until the script's command reveals her.
         EMeet::comes, "", yes(), yes(), keepsVictim(), "revealQueen(foe)", "",
         "her look stands about 12 tall while her radius-15 body and her attack distances (claws from 45 "
         "to 65, both claws under 30) ask for one three to four times that size: her claws never reach "
         "her foe, whose blade reaches nothing of her"},
        {"CMech", 16.0f,
         [](SMission& m, const Point& at) {
             CBlock b = facingHer(at, 1000.0f);
             mechProps(b, CMech::kVersion, SMechProps{});
             addActor(m, "CMech", kCreatureName, b);
         },
         EMeet::comes, "", yes(), yes(), keepsVictim(), "", "",
         "its legs stand within 2 of its centre, inside its radius-5 body and below her blade's sweep, "
         "so her blade never meets it; and it holds and fires within 100 rather than closing in"},
        {"CThule", 10.0f,
         [](SMission& m, const Point& at) {
             CBlock b = facingHer(at, 300.0f);
             thuleProps(b, SThuleProps{});
             addActor(m, "CThule", kCreatureName, b);
             actmission::addWayPoint(m, "WPPulpitStart", at);
             actmission::addWayPoint(m, "WPPulpitEnd", {at[0] + 12.0f, at[1], at[2]});
             actmission::addPistol(m, "ThuleGun", {at[0], at[1] + 3.0f, at[2]}, 200);
         },
         EMeet::holds, "a priest on his pulpit", yes(), no("he can be hurt only from behind")},
    };
}

void PrintTo(const SRow& row, std::ostream* out) {
    *out << row.className;
}

// What one row's play showed.
struct SFightLog {
    // Meeting her.
    bool sawHer = false;
    float startGap = 0.0f;
    float nearest = 1e30f;
    std::vector<float> blows;
    // The blade.
    int32_t strikes = 0;
    int32_t topUps = 0;
    int32_t diedAt = -1;
    float herLowest = 1e30f;
    bool herDied = false;
    // After its death.
    int32_t deathState = 0;
    std::string deadStateName;
    int32_t poolsAfterDeath = 0;
    bool victimKept = false;
    bool handsHeld = false;
    float movedWhileDead = 0.0f;
    std::set<std::string> statesWhileDead;
    bool stillHostile = false;
    float hitPointsLeft = 0.0f;
    float hitPointsAtBlade = 0.0f;
};

CEnemy* foe() {
    CBraskActor* const actor = gMission.findActor(kCreatureName);
    return actor != nullptr ? castActor<CEnemy>(actor) : nullptr;
}

float flatGap(const CVector& a, const CVector& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
}

bool heldSomething(CEnemy& e) {
    for (int32_t hand = 0; hand < e.handCount(); ++hand) {
        if (e.handItem(hand) != nullptr) {
            return true;
        }
    }
    return false;
}


class CreatureFightTableTest : public CFightArenaTest, public ::testing::WithParamInterface<SRow> {
protected:
    // The play of a row: she stands before it until hurt, then goes at it with her blade until it
    // is dead, then stands and watches the body.
    SFightLog fight(const SRow& row) {
        SFightLog log;
        CHerDriver driver;
        enum EPhase { kMeet, kBlade, kAfter } phase = kMeet;
        int32_t phaseStart = 0;
        int32_t hurtAt = -1;
        float lastHealth = -1.0f;
        int32_t ringBefore = 0;
        CVector deadAt;
        SFightPlay playing;
        playing.frame = [&](CMainCharacter& her, const int32_t frame) {
            CEnemy* const e = foe();
            if (e == nullptr) {
                return false;
            }
            const float gap = flatGap(e->position, her.position);
            if (frame == 0) {
                log.startGap = gap;
                lastHealth = her.hitPoints;
            }
            log.herLowest = std::min(log.herLowest, her.hitPoints);
            if (std::getenv("VYX_FIGHT_TRACE") != nullptr && frame % 10 == 0) {
                std::fprintf(stderr, "FT %d phase %d foe %s goal %d hp %.1f gap %.2f her %d hp %.1f\n", frame,
                             static_cast<int>(phase), e->motion.getCurrentStateName(), e->goal, e->hitPoints, gap,
                             her.currentMotionState(), her.hitPoints);
            }
            if (her.hitPoints <= 0.0f) {
                log.herDied = true;
                return false;
            }
            switch (phase) {
                case kMeet: {
                    log.nearest = std::min(log.nearest, gap);
                    log.sawHer = log.sawHer || e->victimInfo.victim == &her;
                    if (her.hitPoints < lastHealth) {
                        log.blows.push_back(lastHealth - her.hitPoints);
                        hurtAt = hurtAt < 0 ? frame : hurtAt;
                    }
                    CVector at = e->position;
                    driver.drive(her, &at, 1e9f, 0, kFrame);
                    const bool enough = hurtAt >= 0 && frame - hurtAt > 45;
                    if (enough || frame - phaseStart >= kMeetFrames) {
                        phase = kBlade;
                        phaseStart = frame;
                        log.hitPointsAtBlade = e->hitPoints;
                        // A fresh start for the blade work: what the meeting took is given back.
                        her.hitPoints = her.maxHitPoints;
                    }
                    break;
                }
                case kBlade: {
                    CVector at = e->position;
                    const bool swing = (frame - phaseStart) % 10 < 2 && gap < e->radius + 3.0f;
                    // Her health given back when low, as a flask would: the column asks what her
                    // blade does to it, not how long she lasts.
                    if (her.hitPoints < 0.3f * her.maxHitPoints) {
                        her.hitPoints = her.maxHitPoints;
                        ++log.topUps;
                    }
                    log.strikes += swing && (frame - phaseStart) % 10 == 0 ? 1 : 0;
                    driver.drive(her, &at, e->radius + 1.5f, swing ? 1u << kBladeButton : 0u, kFrame);
                    if (e->hitPoints <= 0.0f || e->deathState() != 0) {
                        log.diedAt = frame;
                        phase = kAfter;
                        phaseStart = frame;
                        deadAt = e->position;
                    } else if (frame - phaseStart >= (row.bladeKills.applies ? kBladeFrames : kBladeRuleFrames)) {
                        log.hitPointsLeft = e->hitPoints;
                        return false;
                    } else {
                        ringBefore = bloodPoolCount();
                    }
                    break;
                }
                case kAfter: {
                    // A twin outlives its partner and fights on: the flask as in the blade work.
                    if (her.hitPoints < 0.3f * her.maxHitPoints) {
                        her.hitPoints = her.maxHitPoints;
                        ++log.topUps;
                    }
                    driver.drive(her, nullptr, 0.0f, 0, kFrame);
                    // Fallen and settled, it stays where it lies.
                    if (frame - phaseStart == kAfterFrames - 60) {
                        deadAt = e->position;
                    }
                    if (frame - phaseStart > kAfterFrames - 60) {
                        log.movedWhileDead = std::max(log.movedWhileDead, (e->position - deadAt).length());
                        log.statesWhileDead.insert(e->motion.getCurrentStateName());
                    }
                    if (frame - phaseStart >= kAfterFrames) {
                        log.deathState = e->deathState();
                        log.deadStateName = e->motion.getCurrentStateName();
                        log.poolsAfterDeath = bloodPoolCount() - ringBefore;
                        log.victimKept = e->victimInfo.victim != nullptr;
                        log.handsHeld = heldSomething(*e);
                        log.stillHostile = her.findNearestHostile() == e;
                        return false;
                    }
                    break;
                }
            }
            lastHealth = her.hitPoints;
            return true;
        };
        play(
            [&](missionwriter::SMission& m) {
                row.place(m, {kStartX, 0.0f, kStartZ + row.gap});
            },
            row.script, playing);
        return log;
    }
};

std::string describe(const SFightLog& log) {
    std::ostringstream out;
    out << "saw her " << log.sawHer << ", gap " << log.startGap << " -> nearest " << log.nearest << ", blows";
    for (const float b : log.blows) {
        out << " " << b;
    }
    out << "; " << log.strikes << " strikes (" << log.topUps << " top-ups), died at " << log.diedAt << " (" << log.hitPointsLeft
        << " hit points left), her lowest " << log.herLowest << (log.herDied ? " (she died)" : "")
        << "; death state " << log.deathState << " in " << log.deadStateName << ", pools after "
        << log.poolsAfterDeath << ", victim kept " << log.victimKept << ", hands held " << log.handsHeld
        << ", moved while dead " << log.movedWhileDead << ", states while dead " << log.statesWhileDead.size()
        << ", still hostile " << log.stillHostile;
    return out.str();
}

// The table's rows cover every creature class the game registers.
using CreatureFightTableRowsTest = CFightArenaTest;

TEST_F(CreatureFightTableRowsTest, EveryRegisteredCreatureClassHasARow) {
    std::set<std::string> listed;
    for (const SRow& row : rows()) {
        listed.insert(row.className);
    }
    for (int32_t i = 0; i < gActorRegistry.getCount(); ++i) {
        const SActorType* const type = gActorRegistry.getType(i);
        const std::string name = type->name;
        // Test classes and the temple's carved detail (a prop that takes hits) are no creatures.
        const bool creature = typeHasHash(type, CEnemy::actorType.hash) && type != &CEnemy::actorType &&
                              name.rfind("Test", 0) != 0 && name != "CTempleDetail";
        if (creature) {
            EXPECT_EQ(listed.count(type->name), 1u) << type->name << " has no row";
        }
    }
}

TEST_P(CreatureFightTableTest, MeetsHerFightsAndDiesAsItsPartsSay) {
    const SRow& row = GetParam();
    if (*row.dataFault != '\0') {
        GTEST_SKIP() << row.className << ": " << row.dataFault;
    }
    {
        if (!row.place) {
            std::string error;
            EXPECT_TRUE(creatureLookFiles(row.missingModel, error).empty())
                << row.missingModel << " is made now: the row can place it";
            std::printf("%s: not placed, the game data has no model %s\n", row.className, row.missingModel);
            return;
        }
        const SFightLog log = fight(row);
        const std::string what = describe(log);
        std::printf("%s: %s\n", row.className, what.c_str());
        // 1: it notices her and comes for her, or holds its post.
        switch (row.meets) {
            case EMeet::comes:
                EXPECT_TRUE(log.sawHer) << what;
                EXPECT_LT(log.nearest, log.startGap - 3.0f) << "never came for her: " << what;
                break;
            case EMeet::follows:
                EXPECT_FALSE(log.sawHer) << row.meetReason << ": " << what;
                EXPECT_LT(log.nearest, log.startGap - 3.0f) << row.meetReason << ": " << what;
                break;
            case EMeet::holds:
                EXPECT_LT(std::fabs(log.nearest - log.startGap), 1.0f) << row.meetReason << ": " << what;
                break;
        }
        // 2: standing before it she is hurt within a few seconds.
        if (row.hurtsHer.applies) {
            EXPECT_FALSE(log.blows.empty()) << "never hurt her: " << what;
        } else {
            EXPECT_TRUE(log.blows.empty()) << row.hurtsHer.reason << ": " << what;
        }
        // 3: her blade kills it.
        if (row.bladeKills.applies) {
            EXPECT_GE(log.diedAt, 0) << "her blade never killed it: " << what;
        } else {
            EXPECT_LT(log.diedAt, 0) << row.bladeKills.reason << ": " << what;
            EXPECT_FLOAT_EQ(log.hitPointsLeft, log.hitPointsAtBlade) << row.bladeKills.reason << ": " << what;
        }
        if (log.diedAt < 0) {
            return;
        }
        // 4: dead, it lies in its dead state, pools at most once, lets go, stops, and is no longer
        // a living foe to her.
        EXPECT_EQ(log.deathState, 2) << what;
        EXPECT_LE(log.poolsAfterDeath, 1) << what;
        if (row.dropsVictim.applies) {
            EXPECT_FALSE(log.victimKept) << what;
        }
        EXPECT_FALSE(log.handsHeld) << what;
        EXPECT_LT(log.movedWhileDead, 0.5f) << what;
        EXPECT_LE(log.statesWhileDead.size(), 1u) << what;
        EXPECT_FALSE(log.stillHostile) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryClass, CreatureFightTableTest, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<SRow>& info) { return std::string(info.param.className); });

}  // namespace
