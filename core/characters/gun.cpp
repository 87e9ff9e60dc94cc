// Guns: the stats of each type, firing, damage, reloading and their sounds.
#include "core/characters/gun.h"

#include "core/actors/actorProperty.h"
#include "core/actors/mission.h"
#include "core/anim/bonesim.h"
#include "core/anim/dmodel.h"
#include "core/characters/character.h"
#include "core/characters/heroine/mainchar.h"
#include "core/effects/fire.h"
#include "core/effects/grenade.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "engine/CMini3D.h"
#include "support/fatal.h"
#include "support/newmsg.h"
#include "support/random.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

SActorType CGun::actorType;
// Registered by address below; exchangeProperties tests it to know which properties the data
// holds.
int32_t CGun::loadedVersion = 2;

namespace {

const SActorTypeRegistrar registerGun(CGun::actorType, "CGun", newActorOfClass<CGun>, &CGun::loadedVersion, 2,
                                      &CWeapon::actorType, sizeof(CGun));

// Setup leaves ammoType alone for such a type.
constexpr int32_t kKeepAmmoType = -1000;
// Row 2 is a one-handed pistol with 8 rounds; gunStats and typeRow both fall back to it, so stats
// and muzzle stay matched.
constexpr int32_t kFallbackType = 2;
// The throttle slot of every type outside the table.
constexpr int32_t kOutsideSlot = kGunTypeCount;

// What a type gives beside its stats.
struct SGunType {
    const char* displayName;
    const char* model;
    const char* soundStem;
    int32_t gunClass;
    // Decides in fire() whether the gun sends out pellets, a grenade, an unscattered shot or a
    // scattered bullet.
    int32_t ammoType;
    // The muzzle in the weapon's frame, or the front centre of the model's box.
    bool muzzleAtBoxFront;
    float muzzle[3];
    // Indexed by weapon mode 0 to 3; the four shares of each row add up to 100.
    int32_t modeShares[4];
};

// clang-format off
const SGunType kGunTypes[kGunTypeCount] = {
    {"Greaser SMG", "GREASEGUN.SMF", "Waxgun-Sub", 4, 12, false, {0.0f, 0.24f, 1.29f}, {50, 50, 0, 0}},
    {"Mauz 9mm Pistol", "MAUSER.SMF", "Mauz9mmPistol", 1, 13, false, {0.0f, 0.2f, 0.83f}, {20, 80, 0, 0}},
    {"Leug P08 Pistol", "luger.SMF", "Leug-Pistol", 1, 13, false, {0.0f, 0.15f, 0.5f}, {30, 70, 0, 0}},
    {"SMP34 SMG", "MP34.SMF", "SMP-Sub", 4, 12, false, {0.0f, 0.25f, 1.51f}, {60, 40, 0, 0}},
    {"ZZG33 SMG", "SG44.SMF", "ZZG33-Rifle", 4, 11, false, {0.0f, 0.3f, 1.95f}, {99, 1, 0, 0}},
    {"G33 Rifle", "G43.SMF", "g43", 3, 16, false, {0.0f, 0.24f, 2.1f}, {0, 0, 0, 100}},
    {"Kaxik Mg08 MG", "MAXIMMG08.SMF", "kaxik", 4, 11, false, {0.12f, -0.09f, 3.01f}, {0, 0, 0, 100}},
    {"Gun", "FORGOT_GUN.SMF", "luger", 1, kKeepAmmoType, false, {0.0f, 0.19f, 0.77f}, {0, 0, 0, 100}},
    {"PumpShotgun", "G43.SMF", "45", 2, 14, true, {0.0f, 0.0f, 0.0f}, {0, 0, 0, 100}},
    {"Doublebarreled Shotgun", "DOUBLEBARREL.SMF", "DoubleShotgun", 2, 14, false, {-0.05f, 0.24f, 1.63f}, {0, 0, 0, 100}},
    {"FlameThrower", "G43.SMF", "45", 0, 5, true, {0.0f, 0.0f, 0.0f}, {0, 0, 0, 100}},
    {"Panzershreck", "AR_PANZERSHRECK.SMF", "Shrek", 3, 10, false, {0.0f, 0.34f, 2.09f}, {0, 0, 0, 100}},
    {"MG32 MG", "MG42.SMF", "MG32", 4, 11, false, {0.0f, 0.21f, 2.89f}, {0, 0, 0, 100}},
    {"Kennings Rifle", "JENNINGSRIFLE.SMF", "JenningsRifle", 3, 11, false, {0.0f, 0.18f, 2.22f}, {60, 40, 0, 0}},
    {"Cole 44 Revolver", "COLT.SMF", "cole44", 1, 13, false, {0.0f, 0.25f, 0.95f}, {30, 70, 0, 0}},
    {"Grenade", "TATERMASHER.SMF", "45", 0, -1, true, {0.0f, 0.0f, 0.0f}, {0, 0, 100, 0}},
    {"W&S M1917 Revolver", "SW1917.SMF", "cole44", 1, 13, false, {0.0f, 0.21f, 0.62f}, {10, 90, 0, 0}},
    {"Blitzgewehr 32 SMG", "FALLSHIRMG42.SMF", "Blitz-Rifle", 4, 11, false, {0.0f, 0.24f, 1.88f}, {95, 5, 0, 0}},
    {"Winkesler Rifle", "WINCHESTER.SMF", "WinkeslerRifle", 3, 11, false, {0.0f, 0.2f, 1.97f}, {50, 50, 0, 0}},
    {"W&S Double action revolver", "SWDOUBLEACTION.SMF", "Double-Action", 1, 13, false, {0.0f, 0.21f, 0.52f}, {20, 80, 0, 0}},
    {"Deerhunter rifle", "DEERHUNTER.SMF", "DeerHunterRifle", 3, 16, false, {0.0f, 0.21f, 2.32f}, {0, 0, 0, 100}},
    {"Dynamite", "DYNAMITE.SMF", "45", 0, -1, true, {0.0f, 0.0f, 0.0f}, {0, 0, 100, 0}},
    {"Walthurm PP Pistol", "WALTHER.SMF", "Walthurm-Pistol", 1, 13, false, {0.0f, 0.16f, 0.4f}, {10, 90, 0, 0}},
    {"Springbrook Rifle", "SPRINGFIELD.SMF", "SpringbrookRifle", 3, 11, false, {0.0f, 0.19f, 2.2f}, {40, 60, 0, 0}},
    {"Breaning A5 Shotgun", "BROWNING.SMF", "BreaningShotgun", 3, 14, false, {0.0f, 0.24f, 2.07f}, {0, 0, 0, 100}},
    {"Ethica 33 Shotgun", "ITHICA.SMF", "Ethica33-Shotgun", 3, 14, false, {0.0f, 0.26f, 2.23f}, {0, 0, 0, 100}},
    {"Leug P08 Artil Pistol", "LUGER_ARTIL.SMF", "Leug-Artil-Pistol", 1, 13, false, {0.0f, 0.15f, 0.79f}, {40, 60, 0, 0}},
    {"Greaser Artil SMG", "GREASEGUN_ARTIL.SMF", "Waxgun-Large", 4, 12, false, {0.0f, 0.24f, 1.29f}, {70, 30, 0, 0}},
    {"SMP34 Artil SMG", "MP34_ARTIL.SMF", "SMP-Sub", 4, 12, false, {0.0f, 0.25f, 1.51f}, {80, 20, 0, 0}},
    {"Bergstein MP28 SMG", "BERGMANN.SMF", "Bergstein", 4, 11, false, {0.0f, 0.21f, 1.4f}, {90, 10, 0, 0}},
    {"MG06 MG", "MG08.SMF", "MG06", 4, 11, false, {0.0f, 0.36f, 2.98f}, {0, 0, 0, 100}},
    {"Granatewurf", "GRENADELAUNCHER.SMF", "grenade-launcher", 3, 15, false, {0.0f, 0.38f, 1.54f}, {0, 0, 0, 100}},
    {"Panzerfaust", "PANZERFAUST.SMF", "Faust", 3, 10, false, {0.0f, 0.38f, 0.47f}, {0, 0, 0, 100}},
    {"Head", "OFFICERHEAD.SMF", "g43", 1, 14, false, {-0.01f, 0.24f, 0.03f}, {85, 15, 0, 0}},
    {"M1918 GAR", "M1918BAR.SMF", "gar", 4, 11, false, {0.0f, 0.3f, 2.5f}, {0, 0, 0, 100}},
};
// clang-format on

// A type outside the table: type 2's stats and muzzle, with these words.
constexpr const char* kFallbackName = "Gun";
constexpr const char* kFallbackModel = "G43.SMF";
constexpr const char* kFallbackStem = "45";
// Given separately because typeRow would hand out the words and class of row 2 for a type outside
// the table.
constexpr int32_t kFallbackGunClass = 1;

constexpr float kFullRange = 1000.0f;
// The wait in seconds after pulling the trigger on an empty gun, which replaces the delay from the
// fire rate.
constexpr float kDryRefireDelay = 0.666f;
constexpr float kShotForce = 20.0f;
constexpr float kShotBloodFactor = 0.4f;
constexpr float kShotSeverChance = 0.05f;
constexpr float kZoomDamageFactor = 1.5f;
constexpr float kZoomSeverChance = 0.75f;
constexpr float kPelletSpread = 0.2617994f;
constexpr float kPelletSeverChance = 0.45f;
constexpr float kHeavySeverChance = 1.0f;
constexpr float kBulletSpread = 0.017453292f;
constexpr float kGrenadeSpeed = 50.0f;
constexpr float kShellTurn = 0.3926991f;

constexpr int32_t kAmmoRocket = 10;
constexpr int32_t kAmmoShell = 14;
constexpr int32_t kAmmoLaunchedGrenade = 15;
constexpr int32_t kAmmoHeavyRifle = 16;
constexpr int32_t kAmmoNoDamage = 6;
constexpr int32_t kTypeRocketLauncher = 11;
constexpr int32_t kTypeBrowning = 24;

constexpr int32_t kRumbleHeavyShot = 7;
constexpr int32_t kRumbleGunFire = 8;
constexpr int32_t kRumbleShotgun = 9;

// gunType is a stored property and may hold any number, so it has to pass this test before it
// indexes a table.
bool inTable(const int32_t type) {
    return type >= 0 && type < kGunTypeCount;
}

// The type's row; type 2's for a type outside the table (callers take the words from the
// fallbacks above).
const SGunType& typeRow(const int32_t type) {
    return kGunTypes[inTable(type) ? type : kFallbackType];
}

bool isAnyOf(const int32_t type, std::initializer_list<int32_t> types) {
    for (const int32_t t : types) {
        if (t == type) {
            return true;
        }
    }
    return false;
}

// Seconds between repeats of an automatic type's shot sound; 0 for the others.
float repeatInterval(const int32_t type) {
    switch (type) {
    case 0:
    case 27:
        return 0.105f;
    case 3:
    case 12:
    case 28:
        return 0.089f;
    case 4:
        return 0.102f;
    case 6:
    case 30:
        return 0.1f;
    default:
        return 0.0f;
    }
}

// The null test matters: without it a gun nobody carries would match an empty gHeroes[0].
bool carriedByPlayerHeroine(const CBraskActor* const carrier) {
    return carrier != nullptr && carrier == gHeroes[0];
}

// Seconds between shots; a fire rate of 0 or less (or one so small that its delay is not finite)
// puts no delay between shots rather than blocking the gun for good.
float refireDelay(const float fireRate) {
    // Written as a negation so that a rate that is not a number also gives no delay. A rate of 4
    // gives 0.25 seconds, 0.5 gives 2 seconds.
    if (!(fireRate > 0.0f)) {
        return 0.0f;
    }
    const float delay = 1.0f / fireRate;
    return std::isfinite(delay) ? delay : 0.0f;
}

// Static ranges of the types that keep theirs; start-up gives every other type the full range.
struct SGunStatsInit {
    SGunStatsInit() {
        for (int32_t type = 0; type < kGunTypeCount; ++type) {
            // The listed types are the ones whose rows carry a range of their own, 30 or 40; the
            // other rows hold 0 until this loop writes 1000. A new short-range type must be added
            // to the list or its range is overwritten.
            if (!isAnyOf(type, {8, 9, 10, 24, 25, 33})) {
                gGunStats[type].range = kFullRange;
            }
        }
    }
};

}  // namespace

// clang-format off
SGunStats gGunStats[kGunTypeCount] = {
    {20, 60, 30, 4, 0, 60, 1},      {20, 60, 10, 2, 0, 80, 1},       {30, 70, 8, 1.5f, 0, 80, 1},
    {20, 60, 32, 5, 0, 60, 1},      {50, 90, 30, 12, 0, 120, 0},     {180, 220, 10, 0.5f, 0, 200, 3},
    {30, 70, 50, 15, 0, 160, 3},    {17, 25, 300, 5, 0, 200, 4},     {20, 60, 7, 1, 40, 30, 3},
    {20, 60, 2, 1, 40, 30, 3},      {100, 150, 1000, 50, 30, 40, 3}, {299, 300, 3, 0.5f, 0, 200, 3},
    {50, 90, 50, 13, 0, 200, 3},    {60, 120, 20, 1, 0, 200, 0},     {30, 70, 6, 1.5f, 0, 80, 1},
    {100, 200, 1, 5, 0, 200, 2},    {10, 50, 6, 2, 0, 80, 1},        {50, 90, 20, 10, 0, 120, 0},
    {50, 100, 16, 1, 0, 200, 0},    {20, 60, 6, 2, 0, 80, 1},        {180, 220, 5, 0.5f, 0, 200, 3},
    {299, 300, 1, 5, 0, 200, 2},    {10, 50, 7, 2, 0, 80, 1},        {40, 90, 5, 1, 0, 200, 0},
    {20, 60, 5, 0.5f, 40, 30, 3},   {20, 60, 8, 1, 40, 30, 3},       {30, 70, 32, 1.5f, 0, 80, 1},
    {30, 70, 30, 5, 0, 60, 0},      {30, 70, 32, 6, 0, 60, 0},       {40, 80, 50, 8, 0, 120, 0},
    {50, 90, 50, 15, 0, 160, 3},    {199, 200, 10, 0.5f, 0, 200, 3}, {299, 300, 1, 1, 0, 200, 3},
    {20, 60, 8, 1, 40, 30, 1},      {40, 80, 40, 13, 0, 200, 3},
};
// clang-format on

namespace {
// Has to stay below the definition of gGunStats. Its constructor runs at start-up and changes the
// table in place.
const SGunStatsInit initGunStats;
}  // namespace

SGunSoundState gGunSoundState;

const SGunStats& gunStats(const int32_t type) {
    return gGunStats[inTable(type) ? type : kFallbackType];
}

// gunType is still 0 here, so the gun starts with type 0's 30 rounds. applyWeaponType, and setup
// in edit mode, fill the clip again for the type then set.
CGun::CGun() {
    refillClip();
}

CGun::~CGun() = default;

void CGun::setup() {
    // The model name goes in before the base setup, so that setup already sees the type's model. A
    // custom gun keeps the name it has.
    if (isCustomGun == 0) {
        model.setName(inTable(gunType) ? kGunTypes[gunType].model : kFallbackModel);
    }
    CWeapon::setup();
    // A custom gun keeps its own damage, rate, range, class and carry kind. Its muzzle, sounds,
    // mode shares and clip refills still come from gunType.
    if (isCustomGun == 0) {
        loopSoundTimer = 0.0f;
        gunClass = inTable(gunType) ? kGunTypes[gunType].gunClass : kFallbackGunClass;
        // Type 7 and types outside the table leave the ammunition as it was stored.
        if (inTable(gunType) && kGunTypes[gunType].ammoType != kKeepAmmoType) {
            ammoType = kGunTypes[gunType].ammoType;
        }
        const SGunStats& stats = gunStats(gunType);
        minDamage = stats.minDamage;
        maxDamage = stats.maxDamage;
        fireRate = stats.fireRate;
        forwardLength = stats.range;
        effectiveRange = stats.effectiveRange;
        carryKind = stats.carryKind;
        ammoCapacity = stats.clip;
        // Outside edit mode the rounds the gun already has are kept, so setting up a half-empty
        // gun does not refill it.
        if (gMission.editMode != 0) {
            refillClip();
        }
    }
    // Also catches a rate that is not a number. It only reports; refireDelay turns such a rate
    // into no delay.
    if (!(fireRate > 0.0f)) {
        debugPrintf("CGun %s: fire rate %g; its shots follow each other without delay\n", name,
                    static_cast<double>(fireRate));
    }
    // The same name playSound builds for a shot, so a change to the pattern must be made in both
    // places.
    char sound[CSound::kPatternSize];
    std::snprintf(sound, sizeof(sound), "%s-single.wav", getSoundStem());
    gSound.cacheSamples(sound);
}

void CGun::process(const float step) {
    // fire() sets triggerHeld and stopFiring() clears it; in between, each step asks for the shot
    // sound and playSound decides whether the interval has passed. A gun that has lost its carrier
    // lets go by itself, since nobody is left to release the trigger.
    if (triggerHeld != 0 && isAutomaticSoundType(gunType)) {
        if (getCarrier() != nullptr) {
            playSound(kShotSound);
        } else {
            triggerHeld = 0;
        }
    }
    CWeapon::process(step);
}

void CGun::onPickedUp(CBraskActor* const newCarrier) {
    // The base call comes first because it stores the carrier, and playRinged picks the ring of
    // handles by carrier.
    CWeapon::onPickedUp(newCarrier);
    playSound(kLoadSound);
}

int32_t CGun::getCarryType() const {
    switch (carryKind) {
    case 0:
        return 2;
    case 1:
        return 1;
    case 2:
        return 8;
    case 3:
        return 4;
    default:
        return 0;
    }
}

void CGun::exchangeProperties() {
    CWeapon::exchangeProperties();
    // Older data has neither property, so both members keep the values they had.
    if (loadedVersion >= 2) {
        propertyInt(&gunType, "gunType");
        propertyInt(&isCustomGun, "isCustomGun");
    }
}

// A mode outside 0 to 3 has no share. A type outside the table answers with row 2, that is 30, 70,
// 0, 0.
int32_t CGun::getWeaponModeShare(const int32_t mode) {
    if (mode < 0 || mode > 3) {
        return 0;
    }
    return typeRow(gunType).modeShares[mode];
}

// Leaves model, damage and fire rate alone; those follow gunType only through setup().
void CGun::applyWeaponType() {
    playSound(kLoadSound);
    refillClip();
}

CVector& CGun::getMuzzleOffset(CVector& out) {
    const SGunType& row = typeRow(gunType);
    // A box reaching from -0.1 to 0.1 in x, from 0 to 0.4 in y and up to 0.6 in z gives (0, 0.2,
    // 0.6). The result is in the gun's own frame, and fire() turns and moves it into the world.
    if (row.muzzleAtBoxFront) {
        return out.set((model.boundsMin[0] + model.boundsMax[0]) * 0.5f,
                       (model.boundsMin[1] + model.boundsMax[1]) * 0.5f, model.boundsMax[2]);
    }
    return out.set(row.muzzle[0], row.muzzle[1], row.muzzle[2]);
}

bool CGun::fire() {
    // The carrier throws its own grenade or dynamite; this one is spent.
    if (carryKind == kCarryThrown) {
        ammoCount = 0;
        gMission.activateActor(this, false);
        return true;
    }
    // Nothing has changed at this point, so a refused call neither spends a round nor restarts the
    // delay.
    if (!isReadyToFire()) {
        return false;
    }
    CVector offset;
    CVector muzzle;
    // Two world points are worked out: the muzzle places the flash, the dry click and the hit's
    // position, while the projectiles start from the shot origin.
    rotation.transform(muzzle, getMuzzleOffset(offset));
    muzzle = muzzle + position;
    CVector origin;
    rotation.transform(origin, getShotOrigin(offset));
    origin = origin + position;
    // Set ahead of the base call, which may still refuse the shot; the dry path then overwrites it
    // with its own delay.
    refireTimer = refireDelay(fireRate);
    if (!CWeapon::fire()) {
        gSound.playAt(this, "45-dry-!.wav", muzzle);
        refireTimer = kDryRefireDelay;
        // An empty gun ends the burst, so an automatic type's shot sound stops repeating.
        triggerHeld = 0;
        return false;
    }
    // From here on process() repeats an automatic type's sound until stopFiring, an empty clip or
    // the loss of the carrier clears the flag. shotFired tells stopFiring that the sound timer
    // needs a reset.
    triggerHeld = 1;
    shotFired = 1;
    CVector forward;
    const CVector direction = unitOrZero(getForwardVector(forward));

    CBraskActor* const carrier = getCarrier();
    const bool byHeroine = carriedByPlayerHeroine(carrier);
    SDamageInfo hit;
    hit.damageType = kDamageBullet;
    // One roll serves the whole shot: type 0, with 20 to 60 in the table, gives 10 to 30 here.
    hit.amount = rollDamage();
    hit.subtype = ammoType;
    hit.position = muzzle;
    hit.source = this;
    hit.owner = carrier;
    hit.direction = direction * kShotForce;
    hit.bloodFactor = kShotBloodFactor;
    hit.severChance = kShotSeverChance;
    hit.explosive = ammoType == kAmmoRocket || ammoType == kAmmoLaunchedGrenade ? 1 : 0;
    const CCharacter* const character = castActor<CCharacter>(carrier);
    // Holds for any character in zoom mode, not just the heroine: 10 to 30 becomes 15 to 45. The
    // raised sever chance lasts only for single bullets and launched grenades, because the shell,
    // heavy rifle and rocket cases below set their own.
    if (character != nullptr && character->controls.viewModeRequest == kViewModeZoom) {
        hit.amount *= kZoomDamageFactor;
        hit.severChance = kZoomSeverChance;
    }

    switch (ammoType) {
    case kAmmoShell: {
        // The player's heroine gets three times the pellets of other carriers; type 24 fires 10
        // whoever holds it.
        int32_t pellets = byHeroine ? 15 : 5;
        if (gunType == kTypeBrowning) {
            pellets = 10;
        }
        for (int32_t i = 0; i < pellets; ++i) {
            // Every pellet carries the full rolled amount, not a share of it. At 30 damage, 15
            // pellets that all hit add up to 450.
            SDamageInfo pellet = hit;
            // The pellets are copies of one hit, so without this they would all carry the same
            // serial.
            pellet.serial = newDamageSerial();
            pellet.severChance = kPelletSeverChance;
            CVector spread;
            gFire->createBullet(origin, randomDirectionInCone(spread, direction, kPelletSpread), pellet);
        }
        if (byHeroine) {
            gHeroineRumble(kRumbleShotgun, 0, 0.0f, 0.0f);
        }
        break;
    }
    case kAmmoLaunchedGrenade:
        // Leaves along the exact aim with no scatter, and takes the hit along for its damage.
        gFire->createGrenade(origin, direction * kGrenadeSpeed, &hit, kGrenadeFuse, 0);
        break;
    case kAmmoHeavyRifle:
    case kAmmoRocket:
        // Replaces any chance set above, zoom included. These shots also fly without scatter.
        hit.severChance = kHeavySeverChance;
        gFire->createBullet(origin, direction, hit);
        if (byHeroine) {
            gHeroineRumble(ammoType == kAmmoRocket ? kRumbleHeavyShot : kRumbleShotgun, 0, 0.0f, 0.0f);
        }
        break;
    default: {
        CVector spread;
        gFire->createBullet(origin, randomDirectionInCone(spread, direction, kBulletSpread), hit);
        if (byHeroine) {
            // Unlike the other cases this one passes the damage on, already raised by zoom.
            gHeroineRumble(kRumbleGunFire, 0, hit.amount, 0.0f);
        }
        break;
    }
    }

    gFire->createMuzzleFlash(muzzle, rotation, this);
    playSound(kShotSound);
    // The rocket launcher ejects no case.
    if (gunType != kTypeRocketLauncher) {
        // Two turns of up to 22.5 degrees either way vary the ejection. They act on the fixed
        // velocity (3, 3, -4), so the direction changes while the speed stays near 5.8; the gun's
        // rotation then brings it into the world.
        const float a = randomFloat(-kShellTurn, kShellTurn);
        const float b = randomFloat(-kShellTurn, kShellTurn);
        CMatrix turn;
        turn.setAngles(CVector{a, b, 0.0f});
        CVector turned;
        turn.transform(turned, CVector{3.0f, 3.0f, -4.0f});
        CVector launch;
        rotation.transform(launch, turned);
        gFire->createShell(position, angles, launch, getKeyFramedModel("bullet.smf"));
    }
    return true;
}

float CGun::rollDamage() {
    if (ammoType == kAmmoNoDamage) {
        return 0.0f;
    }
    // Type 5, listed with 180 to 220, deals 90 to 110 before zoom.
    return 0.5f * randomFloat(minDamage, maxDamage);
}

CVector& CGun::getRearOffset(CVector& out) {
    return out.set(0.0f, 0.0f, model.boundsMin[2]);
}

void CGun::stopFiring() {
    triggerHeld = 0;
    // With the timer at 0, the next shot's first frame step takes it below zero, so that shot
    // sounds at once instead of waiting out the rest of the last interval.
    if (shotFired != 0) {
        loopSoundTimer = 0.0f;
        shotFired = 0;
    }
}

void CGun::refillClip() {
    // Takes the size from the type table, not from ammoCapacity, so a custom gun is also filled to
    // its type's clip.
    ammoCount = gunStats(gunType).clip;
}

const char* CGun::getDisplayName() const {
    return translateMessage(inTable(gunType) ? kGunTypes[gunType].displayName : kFallbackName);
}

const char* CGun::getSoundStem() const {
    return inTable(gunType) ? kGunTypes[gunType].soundStem : kFallbackStem;
}

bool CGun::isSmallArmType(const int32_t type) {
    // This list and the ones below hold row numbers of kGunTypes; inserting or moving a row means
    // changing them all, along with repeatInterval and the range list.
    return isAnyOf(type, {0, 1, 2, 3, 14, 16, 19, 22, 26});
}

bool CGun::isRifleType(const int32_t type) {
    // Two automatic types, 27 and 28, count as rifles here although their gun class is 4.
    return isAnyOf(type, {13, 18, 23, 27, 28});
}

bool CGun::isExplosiveType(const int32_t type) {
    // The rocket launchers, the grenade launcher and the two thrown types; the grouping is
    // separate from the explosive flag fire() sets from the ammunition.
    return isAnyOf(type, {11, 15, 21, 31, 32});
}

bool CGun::isAutomaticSoundType(const int32_t type) {
    return repeatInterval(type) > 0.0f;
}

void CGun::playSound(const ESoundRequest request) {
    // One request per type per presented frame, whatever it then does.
    int32_t& lastFrame = gGunSoundState.lastSoundFrame[inTable(gunType) ? gunType : kOutsideSlot];
    if (lastFrame == CMini3D::frameCount) {
        return;
    }
    lastFrame = CMini3D::frameCount;
    const char* const stem = getSoundStem();
    char sound[CSound::kPatternSize];
    if (request == kLoadSound) {
        // A load sound still playing is not started again, so a pickup followed by a reload does
        // not double it.
        if (!gSound.isPlaying(loadSoundHandle)) {
            std::snprintf(sound, sizeof(sound), "%s%s", stem, "-load.wav");
            // Load sounds are held back while the letterbox is on; shot sounds are not.
            if (gGame == nullptr || gGame->letterboxMode == 0) {
                loadSoundHandle = playRinged(sound);
            }
        }
        return;
    }
    if (isAutomaticSoundType(gunType)) {
        // For type 0 at 0.016 seconds a frame, the timer starts at 0.105, stands at 0.009 after
        // six frames and falls below zero on the seventh, which plays the next shot. What it
        // overshoots is dropped, not carried over.
        loopSoundTimer -= gGame != nullptr ? gGame->frameStep : 0.0f;
        if (!(loopSoundTimer < 0.0f)) {
            return;
        }
        loopSoundTimer = repeatInterval(gunType);
    }
    std::snprintf(sound, sizeof(sound), "%s-single.wav", stem);
    // Two handles take turns: a new shot cuts off the one before the last, so the latest sound can
    // ring out beneath it. Masking with 1 keeps the index inside the array.
    int32_t& handle = shotSoundHandles[shotHandleIndex & 1];
    if (handle != 0) {
        gSound.killSfx(handle);
    }
    handle = playRinged(sound);
    shotHandleIndex = shotHandleIndex == 0 ? 1 : 0;
}

int32_t CGun::playRinged(const char* const sound) {
    const bool player = carriedByPlayerHeroine(getCarrier());
    int32_t* const ring = player ? gGunSoundState.playerRing : gGunSoundState.otherRing;
    int32_t& index = player ? gGunSoundState.playerIndex : gGunSoundState.otherIndex;
    // Must match the array sizes in SGunSoundState, 4 and 5. Separate rings keep the shots of
    // others from cutting off those of the player's heroine.
    const int32_t size = player ? 4 : 5;
    if (index < 0 || index >= size) {
        index = 0;
    }
    // The index stays on the slot used last and moves on only if that slot holds a handle. The
    // player's first four sounds fill slots 0 to 3, and the fifth returns to slot 0 and kills the
    // oldest. A sound that gave handle 0 leaves its slot to be used next.
    if (ring[index] != 0) {
        index = (index + 1) % size;
    }
    if (ring[index] != 0) {
        gSound.killSfx(ring[index]);
    }
    ring[index] = playSoundFollow(sound);
    return ring[index];
}
