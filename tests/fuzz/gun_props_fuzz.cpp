// A gun's property block on any input: the first byte picks the gun class version (0 to 3), the rest
// is the block. What loads is set up and fires once; every model name of the type table is held by
// the model cache, so a typed gun of any type reaches its shot.
#include "tests/fuzz/fuzzfatal.h"

#include "core/actors/actorProperty.h"
#include "core/actors/actorType.h"
#include "core/anim/dmodel.h"
#include "core/characters/gun.h"
#include "engine/texture.h"
#include "support/CInStreamMemory.h"
#include "tests/common/TestModels.h"
#include "tools/models/modelwriter.h"

#include <cstdlib>
#include <string>

namespace {

void loadModels() {
    static const bool loaded = [] {
        initTextureCache(16);
        addColourTexture("white", 0xFFFFFFFF);
        modelwriter::SModelDesc model;
        model.parts.push_back({"body", 1, modelwriter::boxMesh(0.5f, "white")});
        const std::string bytes = modelwriter::smbBinary(model);
        // The models a typed gun, its fallback or its shell may ask for.
        const char* const names[] = {"GREASEGUN.SMF", "MAUSER.SMF", "luger.SMF", "MP34.SMF", "SG44.SMF",
                                     "G43.SMF", "MAXIMMG08.SMF", "FORGOT_GUN.SMF", "DOUBLEBARREL.SMF",
                                     "AR_PANZERSHRECK.SMF", "MG42.SMF", "JENNINGSRIFLE.SMF", "COLT.SMF",
                                     "TATERMASHER.SMF", "SW1917.SMF", "FALLSHIRMG42.SMF", "WINCHESTER.SMF",
                                     "SWDOUBLEACTION.SMF", "DEERHUNTER.SMF", "DYNAMITE.SMF", "WALTHER.SMF",
                                     "SPRINGFIELD.SMF", "BROWNING.SMF", "ITHICA.SMF", "LUGER_ARTIL.SMF",
                                     "GREASEGUN_ARTIL.SMF", "MP34_ARTIL.SMF", "BERGMANN.SMF", "MG08.SMF",
                                     "GRENADELAUNCHER.SMF", "PANZERFAUST.SMF", "OFFICERHEAD.SMF",
                                     "M1918BAR.SMF", "bullet.smf", "gat.smf"};
        for (const char* const name : names) {
            CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
            getKeyFramedModelFromPackage(kKeyFramedModelPackageTag, name, &in);
        }
        return true;
    }();
    (void)loaded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size < 1 || size > (1u << 16)) {
        return 0;
    }
    setenv("VYX_NONINTERACTIVE", "1", 0);
    runGuarded([&] { loadModels(); });
    runGuarded([&] {
        resetLoadedVersions();
        CGun::loadedVersion = data[0] % 4;
        CInStreamMemory in(data + 1, static_cast<int32_t>(size - 1));
        CGun gun;
        CBraskActor::load(&gun, in);
        // A custom gun keeps the file's model; a name the cache lacks is its fatal error (its own
        // tests cover it), which would end the input before the shot.
        gun.model.setName("G43.SMF");
        gun.setup();
        gun.fire();
        gun.process(0.1f);
    });
    setPropertyState(SPropertyState{});
    resetLoadedVersions();
    return 0;
}
