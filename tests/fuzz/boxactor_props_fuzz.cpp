// A box actor's property block on any input: the first byte picks the class version (1 to 36), the
// rest is the block. What loads is set up and stepped a few frames with a break condition true,
// then saved; loading what was saved and saving again gives the same text.
#include "tests/fuzz/propsfuzz.h"

#include "core/actors/actorProperty.h"
#include "core/actors/actorType.h"
#include "core/actors/event.h"
#include "core/anim/dmodel.h"
#include "core/props/boxActor.h"
#include "engine/texture.h"
#include "support/CInStreamMemory.h"
#include "support/COutStreamMemory.h"
#include "tests/common/TestModels.h"
#include "tools/models/modelwriter.h"

#include <cstdlib>
#include <string>

namespace {

void loadModels() {
    static const bool loaded = [] {
        initTextureCache(16);
        for (const char* const texture : {"white", "streetlite.tif", "slit.tif"}) {
            addColourTexture(texture, 0xFFFFFFFF);
        }
        // Looks, loose pieces and eight keyframes; the models every seed names.
        modelwriter::SModelDesc crate;
        crate.parts.push_back({"crate_intact", 1, modelwriter::boxMesh(1.0f, "white", 8, 0.0f)});
        crate.parts.push_back({"crate_damaged", 1, modelwriter::boxMesh(1.0f, "white")});
        crate.parts.push_back({"crate_broken", 1, modelwriter::boxMesh(0.5f, "white")});
        crate.parts.push_back({"lid", 1, modelwriter::boxMesh(0.25f, "white")});
        const std::string bytes = modelwriter::smbBinary(crate);
        for (const char* const name : {"question.smf", "crate.smf"}) {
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
        CBoxActor::loadedVersion = 1 + data[0] % CBoxActor::kVersion;
        CInStreamMemory in(data + 1, static_cast<int32_t>(size - 1));
        CBoxActor box;
        CBraskActor::load(&box, in);
        // Another model is the model cache's fatal error, covered by its own tests.
        box.model.setName("crate.smf");
        box.setup();
        std::snprintf(box.breakEvent, sizeof(box.breakEvent), "%s", "true");
        for (int32_t frame = 0; frame < 4; ++frame) {
            box.process(0.1f);
        }
        if (box.name[0] == '\0') {
            return;
        }
        resetLoadedVersions();
        checkSavedBlockReloads(box);
    });
    setPropertyState(SPropertyState{});
    resetLoadedVersions();
    return 0;
}
