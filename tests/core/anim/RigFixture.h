#pragma once
#include "TestFolder.h"
#include "TestModels.h"
#include "TestRenderers.h"
#include "core/anim/dmodel.h"
#include "core/anim/skeleton.h"
#include "engine/scratch.h"
#include "engine/texture.h"
#include "renderers/null/vyxnull.h"
#include "tools/deformable/deformablewriter.h"
#include "wincore/rendererBinding.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A folder holding the test rig ("data/rig.skb", "models/rig.bfm"), made current, with the
// scratch stack ready; the keyframed models are emptied before and afterwards, the managers
// afterwards.
class RigFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(bindNullRenderer(), 1);
        hardwareActive = 1;
        initTextureCache(16);
        addColourTexture("white", 0xFFFFFFFF);
        // Models of an earlier folder must not stand in for this folder's files.
        releaseKeyFramedModels();
        initScratchMemory();
        writeRigFiles(folder);
        inFolder = std::make_unique<ScopedCurrentDir>(folder.path());
    }

    void TearDown() override {
        releaseKeyFramedModels();
        resetSkeletonAndModelManagers();
        freeScratchMemory();
        inFolder.reset();
        killTextureCache();
        hardwareActive = 0;
        resetRendererBinding();
    }

public:
    // "data/rig.skb" and "models/rig.bfm" in the folder.
    static void writeRigFiles(const TestFolder& into) {
        const std::vector<uint8_t> skb = skeletonwriter::skeletonFile(deformablewriter::rigSkeleton());
        into.write("data/rig.skb", std::string(skb.begin(), skb.end()));
        into.write("models/rig.bfm", deformablewriter::deformableFile(deformablewriter::rigModel()));
    }

protected:
    TestFolder folder;
    std::unique_ptr<ScopedCurrentDir> inFolder;
};

inline CVector vec3(const float x, const float y, const float z) {
    CVector v;
    v.set(x, y, z);
    return v;
}
