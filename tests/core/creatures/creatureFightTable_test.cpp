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
#include "core/characters/gun.h"
#include "core/effects/explosion.h"
#include "core/effects/fire.h"
#include "core/props/emitter.h"
#include "tools/mission/batwriter.h"
#include "tools/mission/beliarwriter.h"
#include "tools/mission/daemitewriter.h"
#include "tools/mission/daemwarwriter.h"
#include "tools/mission/emitterwriter.h"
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
#include <memory>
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

// Her pistol play in the long hall: she starts `room` farther down it than her start (room to back
// away), it starts `gap` ahead of her, and she backs away to keep at least `least` between them.
// No room: the column's own play.
struct SStandOff {
    float room = 0.0f;
    float gap = 0.0f;
    float least = 0.0f;
};

enum class EMeet {
    comes,    // takes her as its victim and closes in
    follows,  // closes in without taking a victim
    holds,    // keeps its place
};

// Why a column leaves a class out, shared by the rows it fits.
constexpr const char* kNoFeed = "it has no feeding of its own: it refuses her bite";
constexpr const char* kNoHarpoon = "it refuses the harpoon's hook: the chain comes back from it as from a wall";
constexpr const char* kUnkillable = "nothing of hers kills it here, so it never dies to come back";

struct SRow {
    const char* className;
    // Where it stands ahead of her start, and how it is written into the mission.
    float gap;
    std::function<void(missionwriter::SMission&, const Point&)> place;
    // 1: how it meets her, and why when it does not come for her as its victim.
    EMeet meets;
    const char* meetReason = "";
    // 2: she is hurt standing before it.
    SColumn hurtsHer = yes();
    // 3: her blade kills it; her pistol kills it.
    SColumn bladeKills = yes();
    SColumn pistolKills = yes();
    // Where her pistol does not kill it: the most of a round's damage its hit points lose.
    float bulletShare = 0.0f;
    // How far the blasts of its death reach: she steps out of them while its body is watched.
    float blastReach = 0.0f;
    // Where blasts meant for her would reach it too, her pistol play keeps it out of them.
    SStandOff pistolStandOff = {};
    // 4: once dead it has let go of its victim.
    SColumn dropsVictim = keepsVictim();
    // 5: her bite feeds on it to the feed's end.
    SColumn feeds = no(kNoFeed);
    // 6: her harpoon catches it, pulls it in and lets it go.
    SColumn harpooned = no(kNoHarpoon);
    // 7: an emitter brings it back whole after its death.
    SColumn respawns = yes();
    // 7: a word in the names of the parts each life dresses at random, or none.
    const char* dressParts = "";
    // 7: her blade kills it in its new life; why not when it does not.
    SColumn bladeKillsAgain = yes();
    // Script lines run once at the mission's start.
    const char* script = "";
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
        {.className = "CSoldier",
         .gap = 10.0f,
         .place =
             [](SMission& m, const Point& at) {
                 CBlock b = facingHer(at, 100.0f);
                 SSoldierProps s;
                 s.grenadeCount = 0;
                 soldierProps(b, CSoldier::kVersion, s);
                 addActor(m, "CSoldier", kCreatureName, b);
             },
         .meets = EMeet::comes,
         .dropsVictim = yes(),
         .feeds = yes(),
         .harpooned = yes()},
        {.className = "CVampire",
         .gap = 10.0f,
         .place =
             [](SMission& m, const Point& at) {
                 CBlock b = facingHer(at, 300.0f);
                 vampireProps(b, CVampire::kVersion, SVampireProps{});
                 addActor(m, "CVampire", kCreatureName, b);
             },
         .meets = EMeet::comes,
         .feeds = yes(),
         .harpooned = yes(),
         // Its jewellery, pins and sticks through its skin, is chosen anew for each life.
         .dressParts = "stick"},
        {.className = "CDaemite",
         .gap = 10.0f,
         .place =
             [](SMission& m, const Point& at) {
                 CBlock b = facingHer(at, 60.0f);
                 daemiteProps(b, CDaemite::kVersion, SDaemiteProps{});
                 addActor(m, "CDaemite", kCreatureName, b);
             },
         .meets = EMeet::comes,
         .pistolKills = no("a round does a tenth of its damage to it: played on for five minutes it outlasted all "
                           "400 of her rounds, its 60 hit points falling to 52"),
         .bulletShare = 0.1f,
         .harpooned = no("it takes the hook but refuses the catch (tearing its head off half the time): it is never "
                         "pulled in")},
        {.className = "CMaraisreq",
         .gap = 12.0f,
         .place =
             [](SMission& m, const Point& at) {
                 CBlock b = facingHer(at, 200.0f);
                 maraisreqProps(b, CMaraisreq::kVersion, SMaraisreqProps{});
                 addActor(m, "CMaraisreq", kCreatureName, b);
             },
         .meets = EMeet::comes,
         .harpooned = yes()},
        {.className = "CMauler",
         .gap = 12.0f,
         .place =
             [](SMission& m, const Point& at) {
                 CBlock b = facingHer(at, 300.0f);
                 maulerProps(b, CMauler::kVersion, SMaulerProps{});
                 addActor(m, "CMauler", kCreatureName, b);
             },
         .meets = EMeet::comes,
         .pistolKills = no("a round takes one of its 7000 hit points for every 30 of damage: it outlasts her "
                           "400 rounds"),
         .bulletShare = 1.0f / 30.0f},
        {.className = "CDaemWar",
         .gap = 12.0f,
         .place =
             [](SMission& m, const Point& at) {
                 CBlock b = facingHer(at, 150.0f);
                 daemWarProps(b, CDaemWar::kVersion, SDaemWarProps{});
                 addActor(m, "CDaemWar", kCreatureName, b);
             },
         .meets = EMeet::comes,
         .pistolKills = no("a round does a tenth of its damage to its 2750 hit points: it outlasts her 400 rounds"),
         .bulletShare = 0.1f},
        {.className = "CMutate",
         .gap = 10.0f,
         .place =
             [](SMission& m, const Point& at) {
                 CBlock b = facingHer(at, 100.0f);
                 mutateProps(b, CMutate::kVersion, SMutateProps{});
                 addActor(m, "CMutate", kCreatureName, b);
             },
         .meets = EMeet::comes,
         .feeds = yes(),
         .harpooned = yes()},
        {.className = "CBatCreature",
         .gap = 12.0f,
         .place =
             [](SMission& m, const Point& at) {
                 CBlock b = facingHer(at, 60.0f);
                 batProps(b, CBatCreature::kVersion, SBatProps{});
                 addActor(m, "CBatCreature", kCreatureName, b);
             },
         .meets = EMeet::comes,
         .harpooned = yes()},
        {.className = "CNest",
         .gap = 8.0f,
         .place =
             [](SMission& m, const Point& at) {
                 CBlock b = facingHer(at, 500.0f);
                 nestProps(b, SNestProps{});
                 addActor(m, "CNest", kCreatureName, b);
             },
         .meets = EMeet::holds,
         .meetReason = "a fixed growth: it never moves",
         .hurtsHer = no("it has no AI and no strike")},
        {.className = "CDaemiteCluster",
         .gap = 8.0f,
         .place =
             [](SMission& m, const Point& at) {
                 CBlock b = facingHer(at, 30.0f);
                 daemiteClusterProps(b, SDaemiteClusterProps{});
                 addActor(m, "CDaemiteCluster", kCreatureName, b);
             },
         .meets = EMeet::holds,
         .meetReason = "daemites grown into one body: it does not think or move",
         .hurtsHer = no("it does not attack"),
         .bladeKills = no("blows never lower its hit points: it dies only when asked for its aim points with none "
                          "left, and her blade work never asks (bearing her no ill will, it is no target of her "
                          "blows)"),
         .respawns = no("the column kills it with her blade, which never kills it; her pistol takes some 360 of "
                        "her 400 rounds to kill it once")},
        {.className = "CTVBat",
         .gap = 10.0f,
         .place =
             [](SMission& m, const Point& at) {
                 CBlock b = facingHer(at, 10.0f);
                 STVBatProps bat;
                 bat.homePos[0] = at[0];
                 bat.homePos[1] = at[1] + 4.0f;
                 bat.homePos[2] = at[2];
                 tvBatProps(b, bat);
                 addActor(m, "CTVBat", kCreatureName, b);
             },
         .meets = EMeet::follows,
         .meetReason = "it flies after her over its home, taking no victim",
         .hurtsHer = no("a tethered bat has no attack"),
         .bladeKillsAgain = no("brought back in the air, it hovers over her head, above her blade's sweep")},
        {.className = "CHeinrich",
         .gap = 12.0f,
         .place =
             [](SMission& m, const Point& at) {
                 CBlock b = facingHer(at, 1000.0f);
                 heinrichProps(b, CHeinrich::kVersion, 1);
                 addActor(m, "CHeinrich", kCreatureName, b);
             },
         .meets = EMeet::comes,
         .bladeKills = no("outside Dorid Ored her blows take none of his hit points"),
         .pistolKills = no("only Beliar and her Dorid Ored strikes hurt him: her bullets take none of his hit points"),
         .dropsVictim = no("he does not die here"),
         .respawns = no(kUnkillable)},
        {.className = "CGemini",
         .gap = 12.0f,
         .place =
             [](SMission& m, const Point& at) {
                 for (int32_t twin = 0; twin < 2; ++twin) {
                     CBlock b = facingHer(
                         {at[0] + (twin == 0 ? 0.0f : 6.0f), at[1], at[2] + (twin == 0 ? 0.0f : 4.0f)}, 300.0f);
                     SGeminiProps g;
                     g.twinIndex = twin;
                     geminiProps(b, CGemini::kVersion, g);
                     addActor(m, "CGemini", twin == 0 ? kCreatureName : "foe_twin", b);
                 }
             },
         .meets = EMeet::comes,
         .pistolKills = no("the twin she aims at passes every wound on to its partner, whom her aim does not "
                           "pick: the twin she shoots loses nothing"),
         .bladeKillsAgain = no("a respawn clears a twin's script victim, and twins are untouchable until the "
                               "script gives them the heroine"),
         // Untouchable until the script gives them the heroine, as the act's script does.
         .script = "setVictim(foe, $)\nsetVictim(foe_twin, $)"},
        {.className = "CBeliar",
         .gap = 14.0f,
         .place =
             [](SMission& m, const Point& at) {
                 CBlock b = facingHer(at, 1000.0f);
                 beliarProps(b, CBeliar::kVersion, SBeliarProps{});
                 addActor(m, "CBeliar", kCreatureName, b);
             },
         .meets = EMeet::comes},
        {.className = "CQueen",
         .gap = 40.0f,
         .place =
             [](SMission& m, const Point& at) {
                 CBlock b = facingHer(at, 1000.0f);
                 queenProps(b, CQueen::kVersion, SQueenProps{});
                 addActor(m, "CQueen", kCreatureName, b);
             },
         .meets = EMeet::comes,
         .pistolKills = no("a round does a quarter of its damage to her (a sixteenth through her armour), 5 hit "
                           "points on average: her 2500 outlast her 400 rounds"),
         .bulletShare = 0.25f,
         // Hidden until the script's command reveals her.
         .script = "revealQueen(foe)"},
        {.className = "CMech",
         .gap = 16.0f,
         .place =
             [](SMission& m, const Point& at) {
                 CBlock b = facingHer(at, 1000.0f);
                 mechProps(b, CMech::kVersion, SMechProps{});
                 addActor(m, "CMech", kCreatureName, b);
             },
         .meets = EMeet::holds,
         .meetReason = "within 100 of her it stands and fires",
         .blastReach = 20.0f,
         // Its grenades, launched at her once she is more than 15 off, burst 15 around her, and
         // its box reaches 9 ahead of it; their blasts throw her back, and it closes in while its
         // guns reload. In the short hall it corners her within their reach.
         .pistolStandOff = {.room = 60.0f, .gap = 60.0f, .least = 30.0f}},
        {.className = "CThule",
         .gap = 10.0f,
         .place =
             [](SMission& m, const Point& at) {
                 CBlock b = facingHer(at, 300.0f);
                 thuleProps(b, SThuleProps{});
                 addActor(m, "CThule", kCreatureName, b);
                 actmission::addWayPoint(m, "WPPulpitStart", at);
                 actmission::addWayPoint(m, "WPPulpitEnd", {at[0] + 12.0f, at[1], at[2]});
                 actmission::addPistol(m, "ThuleGun", {at[0], at[1] + 3.0f, at[2]}, 200);
             },
         .meets = EMeet::holds,
         .meetReason = "a priest on his pulpit",
         .bladeKills = no("he can be hurt only from behind"),
         .pistolKills = no("he can be hurt only from behind, and she shoots at him from before his pulpit"),
         .dropsVictim = no("he does not die here"),
         .respawns = no(kUnkillable)},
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
    float hitPointsLeft = 0.0f;
    float hitPointsAtBlade = 0.0f;
    // Her health the frame before, and the most she has lost in one frame.
    float herLast = -1.0f;
    float heaviestBlow = 0.0f;
};

// What it was once its death had been watched.
struct SDeathLog {
    int32_t deathState = 0;
    std::string deadStateName;
    int32_t pools = 0;
    bool victimKept = false;
    bool handsHeld = false;
    float movedWhileDead = 0.0f;
    std::set<std::string> statesWhileDead;
    bool stillHostile = false;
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

bool dead(CEnemy& e) {
    return e.hitPoints <= 0.0f || e.deathState() != 0;
}

bool feeding(CMainCharacter& her) {
    const int32_t state = her.currentMotionState();
    return state >= 67 && state <= 75;
}

// Her health given back when low, as a flask would: the columns ask what she does to it, not how
// long she lasts. Low is under 30 % of it, or no more than the heaviest frame of blows she has
// taken (a war machine's rocket takes more than that 30 %).
void flask(CMainCharacter& her, SFightLog& log) {
    if (log.herLast > her.hitPoints) {
        log.heaviestBlow = std::max(log.heaviestBlow, log.herLast - her.hitPoints);
    }
    if (her.hitPoints < 0.3f * her.maxHitPoints || her.hitPoints <= log.heaviestBlow) {
        her.hitPoints = her.maxHitPoints;
        ++log.topUps;
    }
    log.herLast = her.hitPoints;
}

// One frame of blade work: she closes in and swings twice in every ten frames while it is in reach.
void bladeFrame(CHerDriver& driver, CMainCharacter& her, CEnemy& e, const int32_t since, SFightLog& log) {
    CVector at = e.position;
    const bool swing = since % 10 < 2 && flatGap(e.position, her.position) < e.radius + 3.0f;
    log.strikes += swing && since % 10 == 0 ? 1 : 0;
    driver.drive(her, &at, e.radius + 1.5f, swing ? 1u << kBladeButton : 0u, kFrame);
}

// Watches a body from its death: it settles, then it must lie still in one state. The pools are
// counted from the count given, taken before its death.
class CDeathWatch {
public:
    void start(CEnemy& e, const int32_t frame, const int32_t poolsBefore) {
        begun = frame;
        ringBefore = poolsBefore;
        deadAt = e.position;
    }
    // False once the watch is over and the log filled.
    bool frame(CMainCharacter& her, CEnemy& e, const int32_t frame, SDeathLog& log) {
        const int32_t since = frame - begun;
        if (since == kAfterFrames - 60) {
            deadAt = e.position;
        }
        if (since > kAfterFrames - 60) {
            log.movedWhileDead = std::max(log.movedWhileDead, (e.position - deadAt).length());
            log.statesWhileDead.insert(e.motion.getCurrentStateName());
        }
        if (since < kAfterFrames) {
            return true;
        }
        log.deathState = e.deathState();
        log.deadStateName = e.motion.getCurrentStateName();
        log.pools = bloodPoolCount() - ringBefore;
        log.victimKept = e.victimInfo.victim != nullptr;
        log.handsHeld = heldSomething(e);
        log.stillHostile = her.findNearestHostile() == &e;
        return false;
    }

private:
    int32_t begun = 0;
    int32_t ringBefore = 0;
    CVector deadAt;
};

// Counts the blasts that go off with it in their reach: the nearest point of its box within their
// radius, as an explosion's damage pass finds its victims.
class CBlastWatch {
public:
    int32_t frame(const CEnemy& e) {
        int32_t reached = 0;
        for (int32_t i = 0; i < kMaxExplosions; ++i) {
            const CExplosion& blast = CFire::explosions[i];
            // A blast set up since the last frame starts brighter than its entry was.
            if (blast.intensity > intensity[i]) {
                CVector local;
                e.rotation.transformTransposed(local, blast.centre - e.position);
                CVector nearest;
                e.box.clampPoint(local, nearest);
                reached += (local - nearest).length() <= blast.radius ? 1 : 0;
            }
            intensity[i] = blast.intensity;
        }
        return reached;
    }

private:
    float intensity[kMaxExplosions] = {};
};

// What her pistol did.
struct SPistolLog {
    // Read while the mission lives: the gun goes with it (-1: never found).
    int32_t roundsLeft = -1;
    float maxDamage = 0.0f;
    bool armed = false;
    int32_t shots = 0;
    int32_t diedAt = -1;
    float hitPointsAtFirst = 0.0f;
    float hitPointsLeft = 0.0f;
    int32_t topUps = 0;
    // Blasts that went off with it in their reach, and its nearest gap to her.
    int32_t blastsOnIt = 0;
    float nearest = 1e30f;
};

// What her bite did.
struct SFeedLog {
    int32_t fedAt = -1;
    int32_t endedAt = -1;
    std::set<int32_t> herStates;
    float herHealthAtBite = 0.0f;
    float herHealthAtEnd = 0.0f;
    float foeHealthAtBite = 0.0f;
    float foeHealthAtEnd = 0.0f;
    bool otherVictim = false;
    int32_t deathStateAfter = 0;
    std::string stateAtEnd;
    std::string stateAfter;
};

// What her harpoon did.
struct SHarpoonLog {
    bool thrown = false;
    bool caught = false;
    bool broughtIn = false;
    float gapAtCatch = 0.0f;
    float gapNearestHeld = 1e30f;
    std::string heldStateName;
    bool letGo = false;
    bool hurtHerAfter = false;
    int32_t harpoonStateAfter = -1;
    bool targetAfter = false;
    int32_t deathStateAfter = 0;
    std::string stateAfter;
};

// What the emitter brought back.
struct SRespawnLog {
    int32_t firstDeath = -1;
    int32_t respawnedAt = -1;
    float hitPointsAtRespawn = 0.0f;
    float maxHitPoints = 0.0f;
    int32_t deathStateAtRespawn = -1;
    std::vector<std::string> partsMissing;
    float fromEmitter = 1e30f;
    int32_t livedFrames = 0;
    SFightLog second;
    SDeathLog firstDead;
    SDeathLog secondDead;
};

// The emitter that brings its class back, far down the hall from where it dies, and the point
// she walks to so that the body lies out of the pool's sight.
constexpr float kEmitterZ = 64.0f;
constexpr float kAwayZ = 90.0f;
constexpr int32_t kRespawnFrames = 900;
// Her pistol, its rounds, and the frames allowed to kill with it.
constexpr const char* kPistolName = "herPistol";
constexpr int32_t kPistolRounds = 400;
static_assert(kPistolRounds == 400, "the rows' reasons name her 400 rounds");
constexpr int32_t kPistolFrames = 9000;
constexpr int32_t kPistolRuleFrames = 600;
constexpr int32_t kModeForwardButton = 11;
// It starts farther off for her pistol, and she steps back from it to keep her muzzle outside it.
constexpr float kPistolGap = 30.0f;
constexpr float kPistolRoom = 7.0f;
// Frames allowed to come to a bite, to feed, and watched after.
constexpr int32_t kBiteFrames = 600;
constexpr int32_t kFeedFrames = 1200;
constexpr int32_t kReleaseWatchFrames = 600;
// Frames she holds the harpoon's button, and watched after she lets go.
constexpr int32_t kHoldFrames = 150;
constexpr int32_t kAfterHoldFrames = 300;
// Where it stands at least, ahead of her, for her throw: out of her bite's reach and its leaps'.
constexpr float kHarpoonGap = 20.0f;

class CreatureFightTableTest : public CFightArenaTest, public ::testing::WithParamInterface<SRow> {
protected:
    void SetUp() override {
        CFightArenaTest::SetUp();
        const SRow& row = GetParam();
        if (*row.dataFault != '\0') {
            GTEST_SKIP() << row.className << ": " << row.dataFault;
        }
    }

    // Plays the row with the extra placements given and the frame function, which returns false
    // once the play is over. She starts at her start, or at the point given in the hall named.
    void playRow(const std::function<void(missionwriter::SMission&)>& extra,
                 const std::function<bool(CMainCharacter&, CEnemy&, int32_t)>& frame, const float leastGap = 0.0f,
                 const Point& herStart = {kStartX, 0.0f, kStartZ}, const char* const root = kRoot) {
        const SRow& row = GetParam();
        SFightPlay playing;
        playing.frame = [&](CMainCharacter& her, const int32_t f) {
            CEnemy* const e = foe();
            if (e == nullptr) {
                return false;
            }
            if (std::getenv("VYX_FIGHT_TRACE") != nullptr && f % 10 == 0) {
                std::fprintf(stderr, "FT %d foe %s goal %d hp %.1f gap %.2f her %d hp %.1f harpoon %d pooled %d at %.1f %.1f\n", f,
                             e->motion.getCurrentStateName(), e->goal, e->hitPoints,
                             flatGap(e->position, her.position), her.currentMotionState(), her.hitPoints,
                             her.harpoonState, e->isPooled() ? 1 : 0, e->position.x, e->position.z);
            }
            return frame(her, *e, f);
        };
        play(
            [&](missionwriter::SMission& m) {
                row.place(m, {herStart[0], herStart[1], herStart[2] + std::max(row.gap, leastGap)});
                if (extra) {
                    extra(m);
                }
            },
            row.script, playing, herStart, root);
    }

    // Columns 1 to 4: she stands before it until hurt, then goes at it with her blade until it is
    // dead, then stands and watches the body. The blade work alone when `meet` is false.
    std::function<bool(CMainCharacter&, CEnemy&, int32_t)> meetAndBlade(SFightLog& log, SDeathLog& death,
                                                                         const bool meet, const bool bladeKills,
                                                                         int32_t& doneAt) {
        struct SState {
            enum EPhase { kMeet, kBlade, kAfter, kOver } phase = kMeet;
            int32_t phaseStart = 0;
            int32_t hurtAt = -1;
            float lastHealth = -1.0f;
            int32_t ringBefore = 0;
            CHerDriver driver;
            CDeathWatch watch;
        };
        auto st = std::make_shared<SState>();
        const float reach = GetParam().blastReach;
        return [st, &log, &death, meet, bladeKills, reach, &doneAt](CMainCharacter& her, CEnemy& e,
                                                                    const int32_t frame) {
            SState& s = *st;
            const float gap = flatGap(e.position, her.position);
            if (s.lastHealth < 0.0f) {
                log.startGap = gap;
                s.lastHealth = her.hitPoints;
                s.phaseStart = frame;
                s.phase = meet ? SState::kMeet : SState::kBlade;
                log.hitPointsAtBlade = e.hitPoints;
            }
            log.herLowest = std::min(log.herLowest, her.hitPoints);
            if (her.hitPoints <= 0.0f) {
                log.herDied = true;
                return false;
            }
            switch (s.phase) {
                case SState::kMeet: {
                    log.nearest = std::min(log.nearest, gap);
                    log.sawHer = log.sawHer || e.victimInfo.victim == &her;
                    if (her.hitPoints < s.lastHealth) {
                        log.blows.push_back(s.lastHealth - her.hitPoints);
                        s.hurtAt = s.hurtAt < 0 ? frame : s.hurtAt;
                    }
                    CVector at = e.position;
                    s.driver.drive(her, &at, 1e9f, 0, kFrame);
                    const bool enough = s.hurtAt >= 0 && frame - s.hurtAt > 45;
                    if (enough || frame - s.phaseStart >= kMeetFrames) {
                        s.phase = SState::kBlade;
                        s.phaseStart = frame;
                        log.hitPointsAtBlade = e.hitPoints;
                        // A fresh start for the blade work: what the meeting took is given back.
                        her.hitPoints = her.maxHitPoints;
                    }
                    break;
                }
                case SState::kBlade:
                    flask(her, log);
                    bladeFrame(s.driver, her, e, frame - s.phaseStart, log);
                    if (dead(e)) {
                        log.diedAt = frame;
                        s.phase = SState::kAfter;
                        s.watch.start(e, frame, s.ringBefore);
                    } else if (frame - s.phaseStart >= (bladeKills ? kBladeFrames : kBladeRuleFrames)) {
                        log.hitPointsLeft = e.hitPoints;
                        doneAt = frame;
                        s.phase = SState::kOver;
                        return false;
                    } else {
                        s.ringBefore = bloodPoolCount();
                    }
                    break;
                case SState::kAfter: {
                    // A twin outlives its partner and fights on: the flask as in the blade work.
                    flask(her, log);
                    CVector at = e.position;
                    s.driver.drive(her, reach > 0.0f ? &at : nullptr, 1e9f, 0, kFrame, reach);
                    if (!s.watch.frame(her, e, frame, death)) {
                        doneAt = frame;
                        s.phase = SState::kOver;
                        return false;
                    }
                    break;
                }
                case SState::kOver:
                    return false;
            }
            s.lastHealth = her.hitPoints;
            return true;
        };
    }
};

std::string describe(const SFightLog& log) {
    std::ostringstream out;
    out << "saw her " << log.sawHer << ", gap " << log.startGap << " -> nearest " << log.nearest << ", blows";
    for (const float b : log.blows) {
        out << " " << b;
    }
    out << "; " << log.strikes << " strikes (" << log.topUps << " top-ups), died at " << log.diedAt << " ("
        << log.hitPointsLeft << " hit points left), her lowest " << log.herLowest << (log.herDied ? " (she died)" : "");
    return out.str();
}

std::string describe(const SDeathLog& log) {
    std::ostringstream out;
    out << "death state " << log.deathState << " in " << log.deadStateName << ", pools after " << log.pools
        << ", victim kept " << log.victimKept << ", hands held " << log.handsHeld << ", moved while dead "
        << log.movedWhileDead << ", states while dead " << log.statesWhileDead.size() << ", still hostile "
        << log.stillHostile;
    return out.str();
}

// Column 4's checks on a watched body.
void expectLiesDead(const SRow& row, const SDeathLog& log, const std::string& what) {
    EXPECT_EQ(log.deathState, 2) << what;
    EXPECT_LE(log.pools, 1) << what;
    if (row.dropsVictim.applies) {
        EXPECT_FALSE(log.victimKept) << what;
    }
    EXPECT_FALSE(log.handsHeld) << what;
    EXPECT_LT(log.movedWhileDead, 0.5f) << what;
    EXPECT_LE(log.statesWhileDead.size(), 1u) << what;
    EXPECT_FALSE(log.stillHostile) << what;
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

// Columns 1 to 4, and column 3's blade.
TEST_P(CreatureFightTableTest, MeetsHerFightsAndDiesAsItsPartsSay) {
    const SRow& row = GetParam();
    SFightLog log;
    SDeathLog death;
    int32_t doneAt = -1;
    playRow(nullptr, meetAndBlade(log, death, true, row.bladeKills.applies, doneAt));
    const std::string what = describe(log) + "; " + describe(death);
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
    expectLiesDead(row, death, what);
}

// Column 3's pistol: a pistol lies at her feet; she picks it up as she picks up any gun, draws it
// with her weapon mode button and fires it at it with her weapon button, her guns taking aim.
TEST_P(CreatureFightTableTest, HerPistolKillsItWhereItsPartsLetIt) {
    const SRow& row = GetParam();
    SPistolLog log;
    SFightLog flasks;
    CHerDriver driver;
    CBlastWatch blasts;
    int32_t armedAt = -1;
    CGun* gun = nullptr;
    const SStandOff& standOff = row.pistolStandOff;
    const bool longHall = standOff.room > 0.0f;
    const float room = std::max(kPistolRoom, standOff.least);
    const Point herStart = {kStartX, 0.0f, kStartZ + standOff.room};
    playRow(
        [&herStart](missionwriter::SMission& m) { actmission::addPistol(m, kPistolName, herStart, kPistolRounds); },
        [&](CMainCharacter& her, CEnemy& e, const int32_t frame) {
            if (gun == nullptr) {
                gun = castActor<CGun>(gMission.findActor(kPistolName));
                if (gun == nullptr) {
                    return false;
                }
                log.hitPointsAtFirst = e.hitPoints;
                log.maxDamage = gun->maxDamage;
            }
            log.roundsLeft = gun->ammoCount;
            log.blastsOnIt += blasts.frame(e);
            log.nearest = std::min(log.nearest, flatGap(e.position, her.position));
            flask(her, flasks);
            CVector at = e.position;
            uint32_t pressed = 0;
            if (armedAt < 0) {
                // Picked up: the mode button draws it.
                if (gun->getCarrier() == &her) {
                    armedAt = frame;
                    pressed = 1u << kModeForwardButton;
                }
                if (frame > 90) {
                    return false;
                }
            } else {
                log.armed = log.armed || her.handItem(her.leftWeaponHand.carryHand) == gun ||
                            her.handItem(her.rightWeaponHand.carryHand) == gun;
                const int32_t since = frame - armedAt;
                if (log.armed && since % 6 == 0) {
                    pressed = 1u << kWeaponButton;
                    ++log.shots;
                }
                if (dead(e)) {
                    log.diedAt = frame;
                    log.hitPointsLeft = e.hitPoints;
                    return false;
                }
                if (since >= (row.pistolKills.applies ? kPistolFrames : kPistolRuleFrames) || gun->ammoCount <= 0) {
                    log.hitPointsLeft = e.hitPoints;
                    return false;
                }
            }
            log.topUps = flasks.topUps;
            driver.drive(her, &at, 1e9f, pressed, kFrame, room);
            return true;
        },
        longHall ? standOff.gap : kPistolGap, herStart, longHall ? kLongRoot : kRoot);
    std::ostringstream out;
    out << "armed " << log.armed << ", " << log.shots << " presses, " << log.roundsLeft
        << " rounds left, died at " << log.diedAt << ", hit points " << log.hitPointsAtFirst << " -> "
        << log.hitPointsLeft << " (" << log.topUps << " top-ups), nearest her " << log.nearest << ", "
        << log.blastsOnIt << " blasts reached it";
    const std::string what = out.str();
    std::printf("%s pistol: %s\n", row.className, what.c_str());
    ASSERT_TRUE(log.armed) << "she never drew the pistol: " << what;
    ASSERT_GE(log.roundsLeft, 0) << "the pistol was never found: " << what;
    const int32_t fired = kPistolRounds - log.roundsLeft;
    EXPECT_GT(fired, 0) << "she never fired: " << what;
    if (row.pistolKills.applies) {
        EXPECT_GE(log.diedAt, 0) << "her pistol never killed it: " << what;
        // Her rounds alone: no blast had a share in its death.
        EXPECT_EQ(log.blastsOnIt, 0) << "blasts reached it: " << what;
        return;
    }
    EXPECT_LT(log.diedAt, 0) << row.pistolKills.reason << ": " << what;
    // Its rule: a round's damage reaches it only by its share.
    const float lost = log.hitPointsAtFirst - log.hitPointsLeft;
    EXPECT_LE(lost, row.bulletShare * log.maxDamage * static_cast<float>(fired) + 1e-3f)
        << row.pistolKills.reason << ": " << what;
    if (row.bulletShare > 0.0f) {
        EXPECT_GT(lost, 0.0f) << "her rounds never reached it: " << what;
    }
}

// Column 5: she walks up to it and bites (her Harpoon/Bite button with it in reach), mashing the
// button while she drinks, until her feed is over; the body is watched after.
TEST_P(CreatureFightTableTest, HerBiteFeedsOnItToTheEnd) {
    const SRow& row = GetParam();
    SFeedLog log;
    SFightLog flasks;
    CHerDriver driver;
    int32_t watchUntil = -1;
    playRow(nullptr, [&](CMainCharacter& her, CEnemy& e, const int32_t frame) {
        CVector at = e.position;
        uint32_t pressed = 0;
        if (log.fedAt < 0) {
            flask(her, flasks);
            if (feeding(her)) {
                log.otherVictim = her.feedVictim != &e;
                log.fedAt = frame;
                log.herHealthAtBite = her.hitPoints;
                log.foeHealthAtBite = e.hitPoints;
            } else if (frame >= (row.feeds.applies ? kBiteFrames : kBiteFrames / 2)) {
                return false;
            } else if (flatGap(e.position, her.position) < e.radius + 3.0f && frame % 8 == 0) {
                pressed = 1u << kHarpoonBiteButton;
            }
            driver.drive(her, &at, e.radius + 1.0f, pressed, kFrame);
            return true;
        }
        if (log.endedAt < 0) {
            log.herStates.insert(her.currentMotionState());
            if (!feeding(her)) {
                log.endedAt = frame;
                log.herHealthAtEnd = her.hitPoints;
                log.foeHealthAtEnd = e.hitPoints;
                log.stateAtEnd = e.motion.getCurrentStateName();
                watchUntil = frame + (e.hitPoints > 0.0f ? kReleaseWatchFrames : kAfterFrames);
            } else if (frame - log.fedAt > kFeedFrames) {
                return false;
            }
            driver.drive(her, nullptr, 0.0f, frame % 4 == 0 ? 1u << kHarpoonBiteButton : 0u, kFrame);
            return true;
        }
        flask(her, flasks);
        driver.drive(her, nullptr, 0.0f, 0, kFrame);
        // Let go alive, it is watched until it moves on from where she left it (a stagger may
        // last seconds); drained, until it has settled dead.
        const bool movedOn = e.hitPoints > 0.0f && e.motion.getCurrentStateName() != log.stateAtEnd;
        if (frame >= watchUntil || movedOn) {
            log.deathStateAfter = e.deathState();
            log.stateAfter = e.motion.getCurrentStateName();
            return false;
        }
        return true;
    });
    std::ostringstream out;
    out << "bit at " << log.fedAt << ", ended at " << log.endedAt << ", her states";
    for (const int32_t s : log.herStates) {
        out << " " << s;
    }
    out << ", her health " << log.herHealthAtBite << " -> " << log.herHealthAtEnd << ", its health "
        << log.foeHealthAtBite << " -> " << log.foeHealthAtEnd << ", its state " << log.stateAtEnd << " -> "
        << log.stateAfter << " (death state " << log.deathStateAfter << ")";
    const std::string what = out.str();
    std::printf("%s feed: %s\n", row.className, what.c_str());
    if (!row.feeds.applies) {
        EXPECT_LT(log.fedAt, 0) << row.feeds.reason << ": " << what;
        return;
    }
    ASSERT_GE(log.fedAt, 0) << "her bite never took it: " << what;
    EXPECT_FALSE(log.otherVictim) << what;
    ASSERT_GE(log.endedAt, 0) << "the feed never ended: " << what;
    // She drank: its blood went to her.
    EXPECT_LT(log.foeHealthAtEnd, log.foeHealthAtBite) << what;
    EXPECT_GE(log.herHealthAtEnd, log.herHealthAtBite) << what;
    // Its end: drained, it lies dead; released or broken free, it lives on out of her hold.
    if (log.foeHealthAtEnd <= 0.0f) {
        EXPECT_EQ(log.deathStateAfter, 2) << "drained: " << what;
    } else {
        EXPECT_EQ(log.deathStateAfter, 0) << "let go alive: " << what;
        EXPECT_NE(log.stateAfter, log.stateAtEnd) << "let go alive, it stays as she left it: " << what;
    }
}

// Column 6: from her start, 20 ahead of her and so farther than her bite reaches, she throws her
// harpoon at it (the same button) and holds the button while the chain pulls, then lets go.
TEST_P(CreatureFightTableTest, HerHarpoonHooksPullsAndReleasesIt) {
    const SRow& row = GetParam();
    SHarpoonLog log;
    SFightLog flasks;
    CHerDriver driver;
    int32_t letGoAt = -1;
    float healthAtLetGo = 0.0f;
    playRow(nullptr, [&](CMainCharacter& her, CEnemy& e, const int32_t frame) {
        CVector at = e.position;
        const float gap = flatGap(e.position, her.position);
        flask(her, flasks);
        log.thrown = log.thrown || her.harpoonState != 0;
        if (letGoAt < 0) {
            if (her.harpoonTarget == &e) {
                if (!log.caught) {
                    log.gapAtCatch = gap;
                    log.heldStateName = e.motion.getCurrentStateName();
                }
                log.caught = true;
                log.gapNearestHeld = std::min(log.gapNearestHeld, gap);
            }
            log.broughtIn = log.broughtIn || her.harpoonPulled == &e;
            // Held down, the button throws again after a throw that missed.
            if (frame >= kHoldFrames || log.broughtIn) {
                letGoAt = frame;
                healthAtLetGo = her.hitPoints;
            }
            driver.drive(her, &at, 1e9f, 1u << kHarpoonBiteButton, kFrame);
            return true;
        }
        // Let go, it fights on: it hurts her again.
        log.hurtHerAfter = log.hurtHerAfter || her.hitPoints < healthAtLetGo;
        healthAtLetGo = her.hitPoints;
        driver.drive(her, nullptr, 0.0f, 0, kFrame);
        if (frame - letGoAt >= kAfterHoldFrames || (log.hurtHerAfter && frame - letGoAt >= 60)) {
            log.letGo = true;
            log.harpoonStateAfter = her.harpoonState;
            log.targetAfter = her.harpoonTarget != nullptr;
            log.deathStateAfter = e.deathState();
            log.stateAfter = e.motion.getCurrentStateName();
            return false;
        }
        return true;
    }, kHarpoonGap);
    std::ostringstream out;
    out << "thrown " << log.thrown << ", caught " << log.caught << " at gap " << log.gapAtCatch << " in "
        << log.heldStateName << ", nearest held " << log.gapNearestHeld << ", brought in " << log.broughtIn
        << "; after letting go: hurt her " << log.hurtHerAfter << ", harpoon state " << log.harpoonStateAfter << ", target kept " << log.targetAfter
        << ", its state " << log.stateAfter << " (death state " << log.deathStateAfter << ")";
    const std::string what = out.str();
    std::printf("%s harpoon: %s\n", row.className, what.c_str());
    ASSERT_TRUE(log.thrown) << "she never threw: " << what;
    ASSERT_TRUE(log.letGo) << what;
    EXPECT_EQ(log.harpoonStateAfter, 0) << "the chain is back: " << what;
    EXPECT_FALSE(log.targetAfter) << what;
    if (!row.harpooned.applies) {
        EXPECT_FALSE(log.caught) << row.harpooned.reason << ": " << what;
        return;
    }
    EXPECT_TRUE(log.caught) << "never caught: " << what;
    EXPECT_LT(log.gapNearestHeld, log.gapAtCatch - 2.0f) << "never pulled in: " << what;
    EXPECT_EQ(log.deathStateAfter, 0) << what;
    EXPECT_TRUE(log.hurtHerAfter) << "let go, it never came for her again: " << what;
}

// Column 7: killed by her blade, it lies dead while she walks away down the hall; an emitter of its
// class brings it back, and its new life is whole: full health, alive, every part it had at the
// start, and a second death like the first.
TEST_P(CreatureFightTableTest, RespawnedThroughAnEmitterItStartsItsNewLifeWhole) {
    const SRow& row = GetParam();
    if (!row.respawns.applies) {
        GTEST_SKIP() << row.className << " does not apply: " << row.respawns.reason;
    }
    SRespawnLog log;
    SFightLog first;
    // Every part shown at its start; once dead, those it lost.
    CHerDriver driver;
    std::vector<int32_t> shownAtStart;
    int32_t firstDone = -1;
    int32_t secondDone = -1;
    auto firstLife = meetAndBlade(first, log.firstDead, false, true, firstDone);
    std::function<bool(CMainCharacter&, CEnemy&, int32_t)> secondLife;
    CVector emitterAt = {kStartX, 0.0f, kEmitterZ};
    playRow(
        [&](missionwriter::SMission& m) {
            missionwriter::CBlock b = actmission::placedAt({emitterAt.x, emitterAt.y, emitterAt.z}, 3.14159265f);
            missionwriter::SEmitterProps emitter;
            emitter.emitterType = 19;
            emitter.enemyClassName = row.className;
            emitter.emitPeriod = 0.5f;
            missionwriter::emitterProps(b, CEmitter::kVersion, emitter);
            missionwriter::addActor(m, "CEmitter", "pool", b);
        },
        [&](CMainCharacter& her, CEnemy& e, const int32_t frame) {
            if (frame == 0) {
                for (int32_t part = 0; part < e.partCount(); ++part) {
                    if (e.motion.isPartShown(part)) {
                        shownAtStart.push_back(part);
                    }
                }
            }
            if (firstDone < 0) {
                firstLife(her, e, frame);
                if (firstDone >= 0 && first.diedAt < 0) {
                    return false;
                }
                // The parts it lost in its first life.
                if (firstDone >= 0) {
                    std::erase_if(shownAtStart, [&e](const int32_t part) { return e.motion.isPartShown(part); });
                }
                return true;
            }
            if (log.respawnedAt < 0) {
                // She walks off down the hall until the emitter has brought it back.
                flask(her, first);
                CVector away = {kStartX, 0.0f, kAwayZ};
                driver.drive(her, &away, 1.0f, 0, kFrame);
                if (e.hitPoints > 0.0f && flatGap(e.position, emitterAt) < 3.0f) {
                    log.respawnedAt = frame;
                    log.hitPointsAtRespawn = e.hitPoints;
                    log.maxHitPoints = e.maxHitPoints;
                    log.deathStateAtRespawn = e.deathState();
                    log.fromEmitter = flatGap(e.position, emitterAt);
                    for (const int32_t part : shownAtStart) {
                        const std::string partName = e.motion.getModelPtr()->getPartName(part);
                        const bool dress = *row.dressParts != '\0' && partName.find(row.dressParts) != std::string::npos;
                        if (!e.motion.isPartShown(part) && !dress) {
                            log.partsMissing.push_back(partName);
                        }
                    }
                    secondLife = meetAndBlade(log.second, log.secondDead, false, row.bladeKillsAgain.applies, secondDone);
                } else if (frame - firstDone > kRespawnFrames) {
                    return false;
                }
                return true;
            }
            if (!dead(e) && log.second.diedAt < 0) {
                log.livedFrames = frame - log.respawnedAt;
            }
            return secondLife(her, e, frame);
        });
    std::ostringstream out;
    out << "first life: " << describe(first) << "; " << describe(log.firstDead) << "; respawned at "
        << log.respawnedAt << " (" << log.fromEmitter << " from the emitter) with " << log.hitPointsAtRespawn << " of "
        << log.maxHitPoints << " hit points, death state " << log.deathStateAtRespawn << ", parts cut before and missing:";
    for (const std::string& part : log.partsMissing) {
        out << " " << part;
    }
    out << "; second life: " << describe(log.second) << "; " << describe(log.secondDead);
    const std::string what = out.str();
    std::printf("%s respawn: %s\n", row.className, what.c_str());
    ASSERT_GE(first.diedAt, 0) << "her blade never killed it: " << what;
    ASSERT_GE(log.respawnedAt, 0) << "the emitter never brought it back: " << what;
    EXPECT_LT(log.fromEmitter, 3.0f) << what;
    EXPECT_FLOAT_EQ(log.hitPointsAtRespawn, log.maxHitPoints) << what;
    EXPECT_EQ(log.deathStateAtRespawn, 0) << what;
    EXPECT_TRUE(log.partsMissing.empty()) << "parts cut in its first life are still gone: " << what;
    EXPECT_GT(log.livedFrames, 30) << "it died as it came back: " << what;
    if (!row.bladeKillsAgain.applies) {
        EXPECT_LT(log.second.diedAt, 0) << row.bladeKillsAgain.reason << ": " << what;
        EXPECT_FLOAT_EQ(log.second.hitPointsLeft, log.second.hitPointsAtBlade) << row.bladeKillsAgain.reason << ": " << what;
        return;
    }
    ASSERT_GE(log.second.diedAt, 0) << "her blade never killed it again: " << what;
    expectLiesDead(row, log.secondDead, what);
    EXPECT_EQ(log.secondDead.pools, log.firstDead.pools) << "its second death pools as its first: " << what;
}

INSTANTIATE_TEST_SUITE_P(EveryClass, CreatureFightTableTest, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<SRow>& info) { return std::string(info.param.className); });

}  // namespace
