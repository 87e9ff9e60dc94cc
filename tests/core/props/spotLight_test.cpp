// The spot light prop: its box, its block, aiming at its target and forgetting a destroyed one.
#include "core/props/spotLight.h"
#include "core/world/set.h"
#include "support/angles.h"
#include "tests/core/props/PropFixture.h"
#include "tools/models/modelwriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <new>

namespace {

// Checks a lamp prop made of a post model and a head model that turns towards a tracked actor. The
// fixture writes both models, loads a CSpotLight from a block and runs setup. Tests then set
// trackedActor and call process, which works out the aim afresh on each call. The aim is compared
// with angles that aimAt derives from the target's box, and other tests destroy the target between
// two calls to see that the lamp lets go of it and keeps its last aim.
class SpotLightPropTest : public PropFixture {
protected:
    void SetUp() override {
        PropFixture::SetUp();
        folder.write("models/post.smb", modelwriter::smbBinary(gunfixture::boxModel()));
        modelwriter::SModelDesc head;
        head.parts.push_back({"lamp", 1, modelwriter::boxMesh(1.0f, "white")});
        folder.write("models/head.smb", modelwriter::smbBinary(head));
    }

    // Only position and heading vary, as the two model names are fixed to the files written in
    // SetUp.
    static missionwriter::CBlock lines(const CVector& at, const float heading = 0.0f) {
        missionwriter::CBlock block = propBaseLines(at.x, at.y, at.z, heading);
        missionwriter::spotLightProps(block, "post.smf", "head.smf");
        return block;
    }
    CSpotLight& lamp(const CVector& at = {32.0f, 2.0f, 32.0f}, const float heading = 0.0f) {
        CSpotLight& s = loadProp<CSpotLight>("CSpotLight", lines(at, heading));
        s.setup();
        return s;
    }
    // The target's box centre as seen from the lamp, as angles.
    static CVector aimAt(const CSpotLight& s, const CBraskActor& target) {
        CVector centre;
        // Uses the middle of the box taken into the world, not the actor's position, so a lamp
        // aiming at the actor's origin would fail.
        target.localToWorld(centre, (target.box.min + target.box.max) * 0.5f);
        CVector out;
        directionToAngles(out, centre - s.position);
        return out;
    }
};

TEST_F(SpotLightPropTest, BoxIsTheUnionOfBothModels) {
    const CSpotLight& s = lamp();
    // The head is a box from -1 to 1 and supplies each bound but the largest z, which comes from
    // the post. Using one model alone would get a side wrong.
    EXPECT_TRUE(vectorNear(s.box.min, CVector{-1.0f, -1.0f, -1.0f}));
    EXPECT_TRUE(vectorNear(s.box.max, CVector{1.0f, 1.0f, gunfixture::kBoxMax[2]}));
}

TEST_F(SpotLightPropTest, BlockSavesBackUnchanged) {
    const CVector at = {10.0f, 1.0f, 12.0f};
    // Loaded without setup, so the saved text reflects just what was read.
    CSpotLight& s = loadProp<CSpotLight>("CSpotLight", lines(at, 0.5f));
    EXPECT_STREQ(s.postModel.modelName, "post.smf");
    EXPECT_STREQ(s.topModel.modelName, "head.smf");
    EXPECT_EQ(savedBlock(s), missionwriter::actorBlock("CSpotLight", "Prop", lines(at, 0.5f)));
}

TEST_F(SpotLightPropTest, WithoutATargetKeepsItsOrientation) {
    // A heading other than 0 is needed, or a lamp wrongly reset to zero angles would pass.
    CSpotLight& s = lamp({32.0f, 2.0f, 32.0f}, 0.75f);
    const CVector before = s.angles;
    s.process(0.1f);
    EXPECT_TRUE(vectorNear(s.angles, before));
}

TEST_F(SpotLightPropTest, AimsAtTheTargetsCentreEveryFrameAsItMoves) {
    CSpotLight& s = lamp();
    TestWalker& walker = prey(CVector{32.0f, 0.0f, 40.0f});
    s.trackedActor = &walker;
    const CVector places[] = {{32.0f, 0.0f, 40.0f}, {40.0f, 0.0f, 32.0f}, {20.0f, 6.0f, 20.0f}, {32.0f, 20.0f, 32.0f}};
    for (const CVector& place : places) {
        SCOPED_TRACE(describe(place));
        walker.setPositionAndOrientation(place, CVector{0.0f, 0.0f, 0.0f});
        s.process(0.1f);
        const CVector expected = aimAt(s, walker);
        EXPECT_NEAR(s.angles.x, expected.x, 1e-5f);
        // Wrapped, because yaws near pi and -pi are almost the same direction but differ by nearly
        // a full turn.
        EXPECT_NEAR(wrapAngle(s.angles.y - expected.y), 0.0f, 1e-5f);
        EXPECT_EQ(s.angles.z, 0.0f);
        EXPECT_TRUE(vectorNear(s.position, CVector{32.0f, 2.0f, 32.0f})) << "it only turns";
    }
    // Straight above: looking up, yaw 0.
    EXPECT_NEAR(s.angles.x, -kHalfPi, 1e-5f);
    // The last place is right above the lamp, so the direction has no horizontal part to take a
    // yaw from, and 0 is the defined result.
    EXPECT_NEAR(s.angles.y, 0.0f, 1e-5f);
}

TEST_F(SpotLightPropTest, ForgetsATargetThatWasDestroyed) {
    CSpotLight& s = lamp();
    auto doomed = std::make_unique<TestWalker>();
    doomed->setPositionAndOrientation(CVector{40.0f, 0.0f, 32.0f}, CVector{0.0f, 0.0f, 0.0f});
    s.trackedActor = doomed.get();
    s.process(0.1f);
    // Copied before the target goes, to show that the next process leaves the aim where it was.
    const CVector aimed = s.angles;
    doomed.reset();
    s.process(0.1f);
    EXPECT_EQ(s.trackedActor.get(), nullptr);
    EXPECT_TRUE(vectorNear(s.angles, aimed));
}

// A new actor built where the tracked one was is not followed.
TEST_F(SpotLightPropTest, DoesNotFollowANewActorInTheTargetsPlace) {
    CSpotLight& s = lamp();
    // Aligned raw storage lets the second actor be built at exactly the address of the first. A
    // tracker that kept only an address would take it for the old target.
    alignas(TestWalker) unsigned char storage[sizeof(TestWalker)];
    TestWalker* const doomed = new (storage) TestWalker;
    doomed->setPositionAndOrientation(CVector{40.0f, 0.0f, 32.0f}, CVector{0.0f, 0.0f, 0.0f});
    s.trackedActor = doomed;
    s.process(0.1f);
    const CVector aimed = s.angles;
    // Called by hand because placement new does not own the storage, so delete must not be used on
    // it.
    doomed->~TestWalker();
    TestWalker* const stranger = new (storage) TestWalker;
    // Lies in a quite different direction, so following it would visibly change the angles.
    stranger->setPositionAndOrientation(CVector{20.0f, 30.0f, 10.0f}, CVector{0.0f, 0.0f, 0.0f});
    s.process(0.1f);
    // Read while the stranger still exists. Its destructor could clear the reference too and hide
    // that the lamp had followed it.
    const CBraskActor* const followed = s.trackedActor.get();
    stranger->~TestWalker();
    EXPECT_EQ(followed, nullptr);
    EXPECT_TRUE(vectorNear(s.angles, aimed));
}

TEST_F(SpotLightPropTest, DrawsBothModelsWhileInViewInEveryPass) {
    const struct {
        CVector at;
        int32_t intoTexture;
        int32_t drawn;
    } rows[] = {{{0.0f, 0.0f, 10.0f}, 0, 1}, {{0.0f, 0.0f, 10.0f}, 1, 1}, {{0.0f, 0.0f, -10.0f}, 0, 0}};
    // A lamp at z = 10 is in view and draws in the main pass and into a texture alike. At z = -10
    // it is out of view, and render returns 0.
    for (const auto& row : rows) {
        SCOPED_TRACE(describe(row.at));
        CSpotLight& s = lamp(row.at);
        // Aimed straight up: the head pitched, the post not.
        s.setPositionAndOrientation(row.at, CVector{-kHalfPi, 0.0f, 0.0f});
        gSet->renderingToTexture = row.intoTexture;
        vyxnull::clearCalls();
        EXPECT_EQ(s.render(), row.drawn);
        gSet->renderingToTexture = 0;
        // One list for each of the two models, or none at all when the lamp is out of view.
        EXPECT_EQ(vyxnull::lists().size(), row.drawn == 1 ? 2u : 0u);
    }
}

}  // namespace
