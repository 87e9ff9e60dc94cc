// A breakable's property block on any input: the first byte picks the class version (1 to 12) and
// one of four models (one part, looks and pieces, pieces and a hull, more pieces than flags), the
// rest is the block. What loads is set up, hit (with part indices from the input), grabbed, tested
// against a segment and stepped a few frames; loading what was saved and saving again gives the
// same text.
#include "tests/fuzz/propsfuzz.h"

#include "core/actors/actorProperty.h"
#include "core/actors/actorType.h"
#include "core/anim/dmodel.h"
#include "core/props/breakable.h"
#include "core/world/setcolid.h"
#include "engine/texture.h"
#include "support/CInStreamMemory.h"
#include "support/COutStreamMemory.h"
#include "tests/common/TestModels.h"
#include "tools/models/modelwriter.h"

#include <cstdlib>
#include <string>

namespace {

const char* const kModels[] = {"block.smf", "crate.smf", "hullwall.smf", "heap.smf"};

modelwriter::SMeshDesc box(const float half, const float x) {
    modelwriter::SMeshDesc mesh = modelwriter::boxMesh(half, "white");
    for (auto& frame : mesh.frames) {
        for (modelwriter::SVertexDesc& v : frame) {
            v.x += x;
        }
    }
    return mesh;
}

void addModel(const char* const name, const modelwriter::SModelDesc& model) {
    const std::string bytes = modelwriter::smbBinary(model);
    CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
    getKeyFramedModelFromPackage(kKeyFramedModelPackageTag, name, &in);
}

void loadModels() {
    static const bool loaded = [] {
        initTextureCache(16);
        addColourTexture("white", 0xFFFFFFFF);
        modelwriter::SModelDesc block;
        block.parts.push_back({"block", 1, box(1.0f, 0.0f)});
        addModel(kModels[0], block);
        addModel("question.smf", block);
        modelwriter::SModelDesc crate;
        crate.parts.push_back({"crate_intact", 1, box(2.0f, 0.0f)});
        crate.parts.push_back({"crate_damaged", 1, box(1.9f, 0.0f)});
        crate.parts.push_back({"crate_broken", 1, box(1.0f, 0.0f)});
        crate.parts.push_back({"plank", 1, box(0.5f, -1.5f)});
        crate.parts.push_back({"plank", 1, box(0.5f, 1.5f)});
        addModel(kModels[1], crate);
        modelwriter::SModelDesc wall;
        for (int32_t i = 0; i < 4; ++i) {
            wall.parts.push_back({"brick", 1, box(0.5f, -3.0f + 2.0f * i)});
        }
        modelwriter::SMeshDesc hull = box(1.0f, 0.0f);
        hull.isCollision = 1;
        wall.parts.push_back({"hull", 1, hull});
        addModel(kModels[2], wall);
        modelwriter::SModelDesc heap;
        for (int32_t i = 0; i < 102; ++i) {
            heap.parts.push_back({"stone", 1, box(0.25f, 0.1f * i)});
        }
        addModel(kModels[3], heap);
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
        CBreakable::loadedVersion = 1 + data[0] % CBreakable::kVersion;
        CInStreamMemory in(data + 1, static_cast<int32_t>(size - 1));
        CBreakable prop;
        CBraskActor::load(&prop, in);
        resetLoadedVersions();
        checkSavedBlockReloads(prop);
        // A model name the cache lacks is the model table's fatal error, tested with it.
        prop.model.setName(kModels[(data[0] / CBreakable::kVersion) % 4]);
        prop.setup();
        for (size_t i = 1; i < size && i < 8; ++i) {
            SDamageInfo hit;
            hit.amount = static_cast<float>(data[i] % 16);
            hit.hitPart = static_cast<int32_t>(static_cast<int8_t>(data[i])) * 41;
            hit.damageType = (data[i] & 1) != 0 ? 111 : 100;
            hit.direction = {1.0f, 2.0f, 3.0f};
            prop.takeDamage(hit);
        }
        prop.grabAt(CVector{0.0f, 1.0f, 0.0f}, 1);
        CCollisionInfo query;
        query.setSegment(prop.position + CVector{-5.0f, 0.0f, -5.0f}, prop.position + CVector{5.0f, 0.0f, 5.0f});
        prop.hitTest(query);
        for (int32_t frame = 0; frame < 4; ++frame) {
            prop.process(1.0f / 30.0f);
        }
        prop.releaseGrab();
    });
    setPropertyState(SPropertyState{});
    resetLoadedVersions();
    return 0;
}
