#pragma once
// Guns on disk and everything they call observed: small keyframed models under every type's file
// name with one known box, "bullet.smf", a projectile pool that records, the sound call log, the
// heroine's rumble and the frame counter of the sound throttle.
#include "TestFolder.h"
#include "TestModels.h"
#include "TestRenderers.h"
#include "TestSounds.h"
#include "core/actors/damage.h"
#include "core/actors/mission.h"
#include "core/anim/dmodel.h"
#include "core/characters/character.h"
#include "core/characters/gun.h"
#include "core/characters/heroine/mainchar.h"
#include "core/effects/fire.h"
#include "core/game/game.h"
#include "core/game/inivar.h"
#include "engine/CMini3D.h"
#include "engine/package.h"
#include "engine/texture.h"
#include "tools/models/modelwriter.h"
#include "wincore/rendererBinding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gunfixture {

// Every gun model is this box, so muzzle and rear offsets derive from it by hand.
constexpr float kBoxMin[3] = {-0.1f, -0.2f, -0.5f};
constexpr float kBoxMax[3] = {0.1f, 0.4f, 1.5f};

inline modelwriter::SModelDesc boxModel() {
    modelwriter::SMeshDesc mesh = modelwriter::boxMesh(1.0f, "white");
    for (std::vector<modelwriter::SVertexDesc>& frame : mesh.frames) {
        for (modelwriter::SVertexDesc& v : frame) {
            v.x = kBoxMin[0] + (v.x + 1.0f) * 0.5f * (kBoxMax[0] - kBoxMin[0]);
            v.y = kBoxMin[1] + (v.y + 1.0f) * 0.5f * (kBoxMax[1] - kBoxMin[1]);
            v.z = kBoxMin[2] + (v.z + 1.0f) * 0.5f * (kBoxMax[2] - kBoxMin[2]);
        }
    }
    modelwriter::SModelDesc model;
    model.parts.push_back({"body", 1, mesh});
    return model;
}

struct SBullet {
    CVector start;
    CVector direction;
    SDamageInfo hit;
};
struct SGrenade {
    CVector start;
    CVector launch;
    SDamageInfo hit;
    float fuse;
    int32_t kind;
};
struct SFlash {
    CVector position;
    CMatrix rotation;
    CBraskActor* owner;
};
struct SShell {
    CVector position;
    CVector angles;
    CVector launch;
    C3DModel* model;
};

// Installed in gFire while it lives.
class ProjectileLog : public CFire {
public:
    ProjectileLog() : saved(gFire) { gFire = this; }
    ~ProjectileLog() override { gFire = saved; }
    ProjectileLog(const ProjectileLog&) = delete;
    ProjectileLog& operator=(const ProjectileLog&) = delete;
    void createBullet(const CVector& start, const CVector& direction, const SDamageInfo& hit) override {
        bullets.push_back({start, direction, hit});
    }
    void createGrenade(const CVector& start, const CVector& launch, const void* const hit, const float fuse,
                       const int32_t kind) override {
        grenades.push_back({start, launch, *static_cast<const SDamageInfo*>(hit), fuse, kind});
    }
    void createMuzzleFlash(const CVector& position, const CMatrix& rotation, CWeapon* const owner) override {
        flashes.push_back({position, rotation, owner});
    }
    void createShell(const CVector& position, const CVector& angles, const CVector& launch,
                     C3DModel* const model) override {
        shells.push_back({position, angles, launch, model});
    }
    std::vector<SBullet> bullets;
    std::vector<SGrenade> grenades;
    std::vector<SFlash> flashes;
    std::vector<SShell> shells;

private:
    CFire* saved;
};

// The call log that also keeps the cached sounds and says which handles still play.
class GunSoundLog : public CSoundCallLog {
public:
    void cacheSamples(const char* const sound) override { cached.emplace_back(sound); }
    bool isPlaying(const int32_t handle) override { return handle != 0 && handle == playingHandle; }
    std::vector<std::string> cached;
    int32_t playingHandle = -1;
};

struct SRumble {
    int32_t type;
    int32_t selection;
    float parameter;
    float duration;
};
inline std::vector<SRumble>& rumbles() {
    static std::vector<SRumble> log;
    return log;
}
inline void recordRumble(const int32_t type, const int32_t selection, const float parameter, const float duration) {
    rumbles().push_back({type, selection, parameter, duration});
}

class GunFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(bindNullRenderer(), 1);
        hardwareActive = 1;
        initTextureCache(16);
        addColourTexture("white", 0xFFFFFFFF);
        const std::string bytes = modelwriter::smbBinary(boxModel());
        for (int32_t type = -1; type < kGunTypeCount; ++type) {
            folder.write("models/" + modelBase(type) + ".smb", bytes);
        }
        folder.write("models/bullet.smb", bytes);
        savedRumble = gHeroineRumble;
        gHeroineRumble = recordRumble;
        rumbles().clear();
        savedHero = gHeroes[0];
        gHeroes[0] = nullptr;
        gGunSoundState = SGunSoundState{};
        savedStep = gGame->frameStep;
        savedLetterbox = gGame->letterboxMode;
        ++CMini3D::frameCount;
    }
    void TearDown() override {
        gGame->frameStep = savedStep;
        gGame->letterboxMode = savedLetterbox;
        gHeroes[0] = savedHero;
        gHeroineRumble = savedRumble;
        gMission.editMode = 0;
        releaseKeyFramedModels();
        killTextureCache();
        hardwareActive = 0;
        resetRendererBinding();
    }

public:
    // The file a type's model is read from: its model name with ".smb" in place of the extension.
    static std::string modelBase(const int32_t type);

protected:
    // A gun of the type set up at the position, facing +z.
    static void setUpGun(CGun& gun, const int32_t type, const CVector& at = {1.0f, 2.0f, 3.0f}) {
        gun.gunType = type;
        gun.position = at;
        gun.applyOrientation();
        gun.setup();
    }
    // The next presented frame: the throttle lets every type sound again.
    static void nextFrame() { ++CMini3D::frameCount; }

    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    ProjectileLog projectiles;
    GunSoundLog sounds;

private:
    void (*savedRumble)(int32_t, int32_t, float, float) = nullptr;
    CBraskActor* savedHero = nullptr;
    float savedStep = 0.0f;
    int32_t savedLetterbox = 0;
};

inline std::string GunFixture::modelBase(const int32_t type) {
    static const char* const kModels[kGunTypeCount] = {
        "GREASEGUN", "MAUSER",       "luger",        "MP34",       "SG44",      "G43",          "MAXIMMG08",
        "FORGOT_GUN", "G43",         "DOUBLEBARREL", "G43",        "AR_PANZERSHRECK", "MG42",   "JENNINGSRIFLE",
        "COLT",      "TATERMASHER",  "SW1917",       "FALLSHIRMG42", "WINCHESTER", "SWDOUBLEACTION", "DEERHUNTER",
        "DYNAMITE",  "WALTHER",      "SPRINGFIELD",  "BROWNING",   "ITHICA",    "LUGER_ARTIL",  "GREASEGUN_ARTIL",
        "MP34_ARTIL", "BERGMANN",    "MG08", "GRENADELAUNCHER", "PANZERFAUST", "OFFICERHEAD", "M1918BAR"};
    return type >= 0 && type < kGunTypeCount ? kModels[type] : "G43";
}

// The box model into the folder's models/ under the model name of each gun type; texture, when
// given, replaces its base texture.
inline void writeBoxGunModels(const TestFolder& folder, const std::vector<int32_t>& types,
                              const char* const texture = nullptr) {
    modelwriter::SModelDesc model = boxModel();
    if (texture != nullptr) {
        model.parts[0].mesh.material.baseTexture = texture;
    }
    const std::string bytes = modelwriter::smbBinary(model);
    for (const int32_t type : types) {
        folder.write("models/" + GunFixture::modelBase(type) + ".smb", bytes);
    }
}

// Every gun type's model name.
inline std::vector<int32_t> allGunTypes() {
    std::vector<int32_t> types;
    for (int32_t type = 0; type < kGunTypeCount; ++type) {
        types.push_back(type);
    }
    return types;
}

}  // namespace gunfixture
