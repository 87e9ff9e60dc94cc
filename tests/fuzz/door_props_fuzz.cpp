// A door's property block on any input: the first byte picks the class version (1 to 21), the rest
// is the block. What loads is set up, walked into by a character and run for a few frames; its
// saved block loads back to the same text.
#include "tests/fuzz/propsfuzz.h"

#include "core/actors/actorProperty.h"
#include "core/actors/actorType.h"
#include "core/anim/dmodel.h"
#include "core/props/door.h"
#include "core/world/setcolid.h"
#include "engine/texture.h"
#include "support/CInStreamMemory.h"
#include "support/COutStreamMemory.h"
#include "tests/common/TestMissionActors.h"
#include "tests/common/TestModels.h"
#include "tools/models/modelwriter.h"

#include <cstdlib>
#include <string>

namespace {

void loadModel() {
    static const bool loaded = [] {
        initTextureCache(16);
        addColourTexture("white", 0xFFFFFFFF);
        modelwriter::SModelDesc model;
        model.parts.push_back({"leaf", 1, modelwriter::boxMesh(2.0f, "white")});
        const std::string bytes = modelwriter::smbBinary(model);
        CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
        getKeyFramedModelFromPackage(kKeyFramedModelPackageTag, "door.smf", &in);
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
    runGuarded([&] { loadModel(); });
    runGuarded([&] {
        resetLoadedVersions();
        CDoor::loadedVersion = 1 + data[0] % CDoor::kVersion;
        CInStreamMemory in(data + 1, static_cast<int32_t>(size - 1));
        CDoor door;
        CBraskActor::load(&door, in);
        resetLoadedVersions();
        checkSavedBlockReloads(door);
        // The file's model name is the model cache's business; its own tests cover it.
        door.model.setName("door.smf");
        door.setup();
        TestWalker walker;
        walker.position = door.position + CVector{0.0f, 0.0f, -3.0f};
        for (int32_t frame = 0; frame < 4; ++frame) {
            CCollisionInfo query;
            query.purpose = kPurposeMovement;
            query.setSegment(walker.position + CVector{0.0f, 1.0f, 0.0f}, door.position + CVector{0.0f, 1.0f, 3.0f});
            gProcessingActor = &walker;
            door.hitTest(query);
            gProcessingActor = nullptr;
            door.process(1.0f / 30.0f);
        }
        CVector out;
        door.getOpenStandPos(out, CVector{0.0f, 0.0f, 2.0f}, walker.position);
    });
    gProcessingActor = nullptr;
    setPropertyState(SPropertyState{});
    resetLoadedVersions();
    return 0;
}
