// An emitter's or a camera path's property block on any input. The first byte picks the class
// (odd: the camera path) and the emitter's class version (1 to 23); the rest is the block. What
// loads is set up (with a model the cache holds) and run for a few frames against effect pools that start nothing; the path is
// sampled across and beyond its length.
#include "tests/fuzz/fuzzfatal.h"

#include "core/actors/actorProperty.h"
#include "core/actors/actorType.h"
#include "core/anim/dmodel.h"
#include "core/effects/fire.h"
#include "core/effects/gore.h"
#include "core/game/sound.h"
#include "core/props/cameraPath.h"
#include "core/props/emitter.h"
#include "engine/texture.h"
#include "support/CInStreamMemory.h"
#include "tests/common/TestModels.h"
#include "tools/models/modelwriter.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>

namespace {

// The pools' create operations do nothing; the legacy ones are the real ones.
class QuietFire : public CFire {
public:
    void createExplosion(const CVector&, float, float, float, int32_t, const CVector&) override {}
    void createDebris(const CVector*, const CVector*, int32_t, float, int32_t, float, uint32_t, float,
                      int32_t) override {}
    void createGrenade(const CVector&, const CVector&, const void*, float, int32_t) override {}
    void createSteamJet(const CVector&, const void*, int32_t, float, float) override {}
    void addLightningBolt(const CVector&, const CVector&, int32_t, float, float) override {}
};

class QuietGore : public CGore {
public:
    void sprayBlood(const CVector&, const CVector&, int32_t, int32_t) override {}
};

class QuietSound : public CSoundCallListener {
public:
    int32_t play(const void*, const char*, const CVector&, const CVector*, float) override { return 1; }
    void stopOwnerSounds(const void*) override {}
    void killSfx(int32_t) override {}
    bool isNearListener(const CVector&, float) override { return true; }
    bool isPlaying(int32_t) override { return false; }
    void lock() override {}
    void unlock() override {}
};

// The model a type-12 emitter loads, held by the model cache.
void loadModel() {
    static const bool loaded = [] {
        initTextureCache(16);
        addColourTexture("white", 0xFFFFFFFF);
        modelwriter::SModelDesc model;
        model.parts.push_back({"body", 1, modelwriter::boxMesh(0.5f, "white")});
        const std::string bytes = modelwriter::smbBinary(model);
        CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
        getKeyFramedModelFromPackage(kKeyFramedModelPackageTag, "question.smf", &in);
        return true;
    }();
    (void)loaded;
}

void runEmitter(const uint8_t version, const uint8_t* const data, const size_t size) {
    CEmitter::loadedVersion = 1 + version % CEmitter::kVersion;
    CInStreamMemory in(data, static_cast<int32_t>(size));
    CEmitter emitter;
    CBraskActor::load(&emitter, in);
    resetLoadedVersions();
    // A name the model cache lacks is its fatal error (its own tests cover it).
    emitter.modelName.setName("question.smf");
    emitter.setup();
    for (const float step : {0.1f, 0.0f, 1.0f / 30.0f, 2.5f, 1e6f}) {
        emitter.process(step);
    }
}

void runPath(const uint8_t* const data, const size_t size) {
    CInStreamMemory in(data, static_cast<int32_t>(size));
    CCameraPathActor path;
    CBraskActor::load(&path, in);
    resetLoadedVersions();
    path.setup();
    const float total = path.path.getDuration();
    for (const float time : {-1.0f, 0.0f, 0.5f, total * 0.25f, total * 0.5f, total, total + 1.0f, 1e30f}) {
        CVector position;
        CVector angles;
        float focalLength = 0.0f;
        if (path.getCameraAt(time, position, angles, focalLength) && std::isnan(focalLength)) {
            fuzzCheckFailed("the camera's focal length is not a number");
        }
    }
    path.path.insertKeyAtTime(total * 0.5f);
    path.path.removeKey(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size < 1 || size > (1u << 16)) {
        return 0;
    }
    setenv("VYX_NONINTERACTIVE", "1", 0);
    static QuietFire fire;
    static QuietGore gore;
    static QuietSound sound;
    CFire* const savedFire = gFire;
    CGore* const savedGore = gGore;
    gFire = &fire;
    gGore = &gore;
    setSoundCallListener(&sound);
    runGuarded([&] { loadModel(); });
    runGuarded([&] {
        resetLoadedVersions();
        if (data[0] % 2 == 1) {
            runPath(data + 1, size - 1);
        } else {
            runEmitter(static_cast<uint8_t>(data[0] / 2), data + 1, size - 1);
        }
    });
    setSoundCallListener(nullptr);
    gFire = savedFire;
    gGore = savedGore;
    setPropertyState(SPropertyState{});
    resetLoadedVersions();
    return 0;
}
