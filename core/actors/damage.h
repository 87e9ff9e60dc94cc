#pragma once
#include "support/CVector.h"

#include <cstdint>

class CBraskActor;

// Damage type codes; the named ones are those event commands and scripts can give.
constexpr int32_t kDamageExplode = 3;
constexpr int32_t kDamageWater = 12;
constexpr int32_t kDamageSunlight = 13;
constexpr int32_t kDamageGeneric = 100;
constexpr int32_t kDamageBullet = 101;
constexpr int32_t kDamageFire = 102;
constexpr int32_t kDamageBlade = 103;
constexpr int32_t kDamageStake = 104;
constexpr int32_t kDamageGas = 105;
constexpr int32_t kDamageElectrocute = 106;

// damageCode values the creature classes read: the blows that burst a body apart, hack, chop, flick
// off fingers, knock back and spin.
constexpr int32_t kDamageCodeBurst = 10;
constexpr int32_t kDamageCodeHack = 11;
constexpr int32_t kDamageCodeChop = 12;
constexpr int32_t kDamageCodeFlick = 13;
constexpr int32_t kDamageCodeKnockBack = 14;
constexpr int32_t kDamageCodeSpin = 16;

struct SDamageTypeName {
    int32_t code;
    const char* name;
};
constexpr int32_t kDamageTypeNameCount = 10;
extern const SDamageTypeName kDamageTypeNames[kDamageTypeNameCount];

// The code of a damage type name, letter case ignored; -1 when none has it.
int32_t findDamageType(const char* name);
// The name of a code; null for a code without one.
const char* damageTypeName(int32_t code);

// The next serial number of an attack; never 0, also after the counter wraps.
uint32_t newDamageSerial();
// Sets the serial counter, so that tests can reach the wrap.
void setDamageSerialCounter(uint32_t value);

// One hit, handed to the victim's takeDamage and then to the source's damageDealt.
struct SDamageInfo {
    int32_t damageType = kDamageGeneric;
    // Identifies the attack; a victim counts one serial once.
    uint32_t serial;
    // The caller sets it; zero until then.
    float amount = 0.0f;
    int32_t reserved0 = 0;
    // Where the damage came from; area damage writes the start or centre of its shape here.
    CVector position = {0.0f, 0.0f, 0.0f};
    int32_t reserved1 = 0;
    CBraskActor* source = nullptr;
    // In the victim's own frame.
    CVector hitPoint = {0.0f, 0.0f, 0.0f};
    // Model part hit, -1 for none.
    int32_t hitPart = -1;
    // No push when <= 0.
    float impulse = 0.0f;
    // A zero vector means no direction.
    CVector direction = {0.0f, 0.0f, 0.0f};
    float force = 20.0f;
    int32_t reserved2[3] = {0, 0, 0};
    // What the victim reports having taken.
    float dealtAmount = 0.0f;
    // Written by the victim: the hit struck something solid (a blade stops on it).
    uint8_t struck = 0;
    uint8_t reserved3 = 0;
    // ---- melee hits ----
    // 3 for a blade sweep.
    int32_t hitStyle = 0;
    float bloodFactor = 1.0f;
    // Chance that the hit takes a part off.
    float severChance = 0.0f;
    // The EGroundType of the surface hit.
    int32_t hitMaterial = 0;
    // Written by the victim: a part came off.
    uint8_t severed = 0;
    // ---- gun shots ----
    // The gun's ammunition type.
    int32_t subtype = 0;
    // Who carries the gun that fired; the source is the gun.
    CBraskActor* owner = nullptr;
    // Rockets and launched grenades.
    uint8_t explosive = 0;
    // ---- read by the creature classes ----
    // Which parts the blow may sever; each class reads its own codes. 0 none.
    int32_t damageCode = 0;
    // Written by the victim: a cut that took nothing off.
    uint8_t cutFlag = 0;
    // Written by the victim: 5 when it blocked the blow; 0 otherwise.
    int32_t response = 0;

    SDamageInfo() : serial(newDamageSerial()) {}

    // The source's damageDealt(victim, this) when both are set; else 0.
    int32_t notifySource(CBraskActor* victim);
};

constexpr int32_t kFeedDataSize = 128;

// A feeding or harpoon request; the callee answers in handled.
struct SFeedInfo {
    CBraskActor* requester = nullptr;
    int32_t kind = 0;
    uint8_t handled = 0;
    // Room for the fields of the feeding code of the heroine and the creatures; their layout is theirs.
    alignas(8) uint8_t feedData[kFeedDataSize] = {};

    // Every field to zero.
    void clear() { *this = SFeedInfo{}; }
};

// ---- feeding requests and replies ----
// What a feed request (SFeedInfo::kind) asks of the victim: may I feed (the victim also gives the
// alignment), mount, the hold's stab, the drink's bite, the two drinks, the blood storm, the release.
enum EFeedState : int32_t {
    eFeedStateQuery,
    eFeedStateMount,
    eFeedStateStab,
    eFeedStateBite,
    eFeedStateDrink1,
    eFeedStateDrink2,
    eFeedStateBloodStorm,
    eFeedStateRelease,
};
// A victim's mount types, 0 .. kMountTypeCount - 1, and the one that says it cannot be fed on.
constexpr int32_t kMountTypeCount = 4;
constexpr int32_t kNoMount = 5;

// The fields the heroine and her victims exchange in SFeedInfo::feedData.
struct SFeedFields {
    // Asked: the feeder stands behind the victim; the hold's motion frame; the drink's drain and
    // button-mash rate (0..1).
    uint8_t fromBehind = 0;
    float frame = 0.0f;
    float drain = 0.0f;
    float mashRate = 0.0f;
    // Answered by the victim. The accept byte is the record's own handled byte: read and written
    // through it, so that a victim answering only handled is understood.
    uint8_t accepted = 0;
    uint8_t ended = 0;
    uint8_t stopSounds = 0;
    uint8_t bloodDrawn = 0;
    // 0 seized from the front, 1 from behind.
    int32_t seizeAnimation = 0;
    // Where the feeder's pelvis goes while she holds the victim (world).
    CVector alignPosition = {0.0f, 0.0f, 0.0f};
    CVector alignAngles = {0.0f, 0.0f, 0.0f};
    // Asked (the drinks of a mounted feed): the turn the feeder gives the victim, radians.
    float yawChange = 0.0f;
    // Asked (the blood storm): the world point the blood of the wounds flies to.
    CVector bloodTarget = {0.0f, 0.0f, 0.0f};
    // Answered: 1 for a standing mount, 0 for one on the ground.
    int32_t standingMountFlag = 0;
    // Answered (the mount): the mount was taken; clear when the victim resists.
    uint8_t mountAccepted = 0;
};
// Copied in and out, so that the byte room needs no particular alignment or type.
SFeedFields readFeedFields(const SFeedInfo& feed);
void writeFeedFields(SFeedInfo& feed, const SFeedFields& fields);
