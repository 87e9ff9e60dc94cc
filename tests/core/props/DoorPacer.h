#pragma once
// A walker that paces along +z toward a goal and dies when told, and a door leaf model: the door
// scenes run the game loop with them.
#include "TestMissionActors.h"
#include "core/actors/actorType.h"
#include "tools/models/modelwriter.h"

constexpr float kDoorPace = 0.3f;

class TestDoorPacer : public TestWalker {
public:
    static inline SActorType actorType;
    static inline int32_t loadedVersion = 1;
    const SActorType* getActorType() const override { return &actorType; }
    int32_t deathState() override { return death; }
    void process(const float) override {
        if (death == 0 && position.z < goalZ) {
            CVector move = {0.0f, 0.0f, kDoorPace};
            moveWithCollision(&move);
        }
    }
    float goalZ = -1.0e9f;
    int32_t death = 0;
};

inline const SActorTypeRegistrar registerDoorPacer(TestDoorPacer::actorType, "TestDoorPacer",
                                                   newActorOfClass<TestDoorPacer>, &TestDoorPacer::loadedVersion, 1,
                                                   &TestWalker::actorType, sizeof(TestDoorPacer));

// A leaf 4 wide, 8 high and half a unit thick, hinged at its origin.
inline modelwriter::SModelDesc doorLeafModel() {
    modelwriter::SMeshDesc mesh = modelwriter::boxMesh(1.0f, "white");
    for (modelwriter::SVertexDesc& v : mesh.frames[0]) {
        v.x = (v.x + 1.0f) * 2.0f;
        v.y = (v.y + 1.0f) * 4.0f;
        v.z *= 0.25f;
    }
    modelwriter::SModelDesc model;
    model.parts.push_back({"leaf", 1, mesh});
    return model;
}
