#pragma once
#include "tests/core/characters/EnemyFixture.h"
#include "TestActors.h"
#include "core/anim/motion.h"
#include "core/creatures/vampire/vampire.h"
#include "support/random.h"
#include "tools/creatures/vampirerig.h"

#include <cstdio>
#include <memory>

// The enemy fixture's room with the three vampire models written.
class VampireTest : public EnemyFixture {
protected:
    using V = CVampire;
    void SetUp() override {
        EnemyFixture::SetUp();
        for (const int32_t kind : {1, 2, 3}) {
            for (const auto& [path, bytes] : creaturerig::vampireFiles(kind)) {
                folder.write(path, bytes);
            }
        }
        addColourTexture("white", 0xFFFFFFFF);
        seedRandom(7);
    }
    void TearDown() override {
        actors.clear();
        resetLoadedVersions();
        EnemyFixture::TearDown();
    }

    // A vampire of the model set up at the point.
    V& vampire(const char* const model = "vamp.dfm", const CVector& at = {32.0f, 0.0f, 10.0f}) {
        auto v = std::make_unique<V>();
        std::snprintf(v->name, sizeof(v->name), "Vampire");
        v->motion.setModelName(model);
        v->setPositionAndOrientation(at, CVector{0.0f, 0.0f, 0.0f});
        v->setup();
        v->motion.updatePose();
        v->updateBoundingBox();
        return place(std::move(v));
    }
    // Plays the first motion of the state from its first frame; false when the rig has none.
    static bool playState(V& v, const int32_t state) {
        CMotionList* const list = v.motion.getMotionList();
        for (int32_t i = 0; list != nullptr && i < list->getMotionCount(); ++i) {
            if (list->motion(i)->state == state) {
                v.motion.setMotionByName(list->motion(i)->name, 0.0f);
                return true;
            }
        }
        return false;
    }
    static int32_t parentOf(V& v, const int32_t slot) {
        const int32_t part = v.partIndex[slot];
        return part >= 0 ? v.partParent[part] : -2;
    }
};

