// The daemite cluster: its heads, the parts it sheds and its death.
#include "core/creatures/daemiteCluster.h"

#include "core/actors/actorType.h"
#include "core/actors/attackTypes.h"
#include "core/actors/damage.h"
#include "core/characters/enemyNames.h"
#include "core/creatures/daemite.h"
#include "core/effects/bodyPart.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/world/setcolid.h"
#include "support/random.h"

#include <algorithm>
#include <iterator>
#include <string_view>

SActorType CDaemiteCluster::actorType;
int32_t CDaemiteCluster::loadedVersion = CDaemiteCluster::kVersion;

namespace {

// Registers the type during static initialisation, with CEnemy's type as its parent.
const SActorTypeRegistrar registerDaemiteCluster(CDaemiteCluster::actorType, "CDaemiteCluster",
                                                 newActorOfClass<CDaemiteCluster>, &CDaemiteCluster::loadedVersion,
                                                 CDaemiteCluster::kVersion, &CEnemy::actorType,
                                                 sizeof(CDaemiteCluster));

// The order matters: the second number in each kTargetPoints row matches a place in this table,
// such as 4 for c_head1 and "bip01 c_head". Moving a name means changing those rows as well.
constexpr const char* kBones[] = {"bip01 a_head", "bip01 a_body", "bip01 b_head", "bip01 b_body", "bip01 c_head",
                              "bip01 c_body", "bip01 d_head", "bip01 e_head", "bip01 f_head", "bip01 g_head",
                              "bip01 h_head", "bip01 i_head", "bip01 j_head"};
constexpr const char* kParts[] = {"c_torso", "d_head1", "d_head2", "e_head1", "e_head2", "f_head1", "f_head2", "g_head1",
                              "g_head2", "h_head1", "h_head2", "i_head1", "i_head2", "j_head1", "j_head2", "a_larm",
                              "a_rarm",  "a_head1", "a_head2", "a_torso", "b_rarm",  "b_larm",  "b_head1", "b_head2",
                              "b_torso", "c_head1", "c_head2", "c_larm",  "c_rarm"};
static_assert(std::size(kBones) == CDaemiteCluster::kBoneCount);
static_assert(std::size(kParts) == CDaemiteCluster::kPartCount);

// The part index of a name in the table; -1 names no part and fails the build where it is used.
constexpr int32_t partOf(const std::string_view name) {
    for (size_t i = 0; i < std::size(kParts); ++i) {
        if (name == kParts[i]) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Parts are looked up by name, so reordering kParts can't shift them. A misspelt name gives -1 and
// stops the build at the assertion below.
constexpr STargetPointRow kTargetPoints[] = {
    {partOf("a_head1"), 0}, {partOf("a_torso"), 1}, {partOf("b_head1"), 2},  {partOf("b_torso"), 3},
    {partOf("c_head1"), 4}, {partOf("c_torso"), 5}, {partOf("d_head1"), 6},  {partOf("e_head1"), 7},
    {partOf("f_head1"), 8}, {partOf("g_head1"), 9}, {partOf("h_head1"), 10}, {partOf("i_head1"), 11},
    {partOf("j_head1"), 12},
};
static_assert(std::all_of(std::begin(kTargetPoints), std::end(kTargetPoints),
                          [](const STargetPointRow& row) { return row.part >= 0; }));

const SLegacyKey kLegacyKeys[] = {
    {"modelName", kLegacyModel, 1, CDaemiteCluster::kVersion},
    {"motion state", kLegacyMotionState, 1, CDaemiteCluster::kVersion},
};

}  // namespace

// Filled by position, so each entry must stay in the order of SCreatureClass's fields. The counts
// are taken from the tables and follow them when they grow.
const SCreatureClass CDaemiteCluster::kClass = {
    &CDaemiteCluster::actorType,
    kBones,
    static_cast<int32_t>(std::size(kBones)),
    kParts,
    static_cast<int32_t>(std::size(kParts)),
    -1,
    -1,
    0,
    {{}, {}},
    {{}, {}},
    kTargetPoints,
    static_cast<int32_t>(std::size(kTargetPoints)),
    nullptr,
    0,
    nullptr,
    0,
    kLegacyKeys,
    static_cast<int32_t>(std::size(kLegacyKeys)),
    0.0f,
    "stand",
    false,
};

CDaemiteCluster::CDaemiteCluster() : CCreatureFrame(kClass) {
    motion.setModelName("pure_cluster.dfm");
    radius = 0.9f;
    height = 2.0f;
    victimHeight = 200.0f;
    smellDist = 10.0f;
    hitPoints = 30.0f;
    renderMain = 1;
}

CDaemiteCluster::~CDaemiteCluster() = default;

// Calls CBraskActor directly, passing over whatever the classes between would do on entering a
// set.
void CDaemiteCluster::enterSet() {
    CBraskActor::enterSet();
}

void CDaemiteCluster::spawn(const CVector& newPosition, const CVector& newAngles) {
    CEnemy::spawn(newPosition, newAngles);
}

// Makes no decisions and presses no buttons; only timers and animation run. The motion is advanced
// before the pose is worked out, and the layers go on top of that pose.
void CDaemiteCluster::process(const float dt) {
    if (CCharacter::updateTimers(dt) == 0 || !motion.hasModel()) {
        return;
    }
    advanceMotion(dt * speed);
    motion.updatePose();
    applyPoseLayers(dt);
}

int32_t CDaemiteCluster::render() {
    return motion.hasModel() ? CCharacter::render() : 0;
}

// Answers damage and projectile queries only; for any other purpose it reports no hit, so such
// queries pass through it.
bool CDaemiteCluster::hitTest(CCollisionInfo& query) {
    if (query.purpose != kPurposeDamage && query.purpose != kPurposeProjectile) {
        return false;
    }
    return CCharacter::hitTest(query);
}

// More than a query: when no target points are left, it takes away the hit points, and deathState
// reports 1 from then on.
int32_t CDaemiteCluster::getTargetPoints(CVector* const points) {
    const int32_t count = CCreatureFrame::getTargetPoints(points);
    if (count == 0) {
        hitPoints = 0.0f;
    }
    return count;
}

int32_t CDaemiteCluster::deathState() {
    return hitPoints <= 0.0f ? 1 : 0;
}

// Drops a blow with the same serial as the last one, so a swing tested over several frames hurts
// once. Only the latest serial is kept, so two blows that alternate both count.
void CDaemiteCluster::takeDamage(SDamageInfo& damage) {
    if (damage.serial == lastDamageSerialSeen) {
        damage.dealtAmount = 0.0f;
        return;
    }
    lastDamageSerialSeen = damage.serial;
    const int32_t modelParts = motion.hasModel() ? partCount() : 0;
    // A blow that can sever but names no part gets a random one. It may draw a part already gone,
    // and then nothing is severed.
    if (damage.severChance > 0.0f && damage.hitPart < 0 && modelParts > 0) {
        damage.hitPart = randomInt(0, modelParts - 1);
    }
    if (damage.hitPart >= 0 && damage.hitPart < modelParts && motion.getPartStatus(damage.hitPart)) {
        // A chance of 2.5 is cut to 1. The blood flag is tested last, so with blood off nothing
        // comes away even under gratuitousDismemberment.
        float chance = std::min(damage.severChance, 1.0f);
        if (gGame->gratuitousDismemberment != 0) {
            chance = 1.0f;
        }
        if (gGame->bloodFlag == 0) {
            chance = 0.0f;
        }
        if (randomChance(chance) && damage.damageCode != kDamageCodeBurst && damage.damageType != kDamageBlast) {
            CBodyPart* const piece = spawnBodyPart(position, angles, &damage.direction, this, bloodType);
            // The part is severed whether or not a piece was spawned; only the launch depends on
            // having one.
            severPartTree(piece, damage.hitPart);
            playHitSound("limb?.wav");
            if (piece != nullptr) {
                CBodyPart::launch(piece);
            }
            damage.severed = 1;
        }
    }
    // Negative amounts are reported as zero. The source is told before the hit points change, and
    // also when the cluster is already dead.
    damage.dealtAmount = damage.amount > 0.0f ? damage.amount : 0.0f;
    damage.notifySource(this);
    // A dead cluster can still lose parts above, but it neither cries out nor passes the damage on
    // to CEnemy.
    if (deathState() == 0) {
        gSound.stop(voiceHandle);
        if (!gSound.isPlaying(urgentSpeechHandle)) {
            playSpeech(kSpeechHurt, "daemite", "CDaemite", 0);
        }
        CEnemy::takeDamage(damage);
    }
}
