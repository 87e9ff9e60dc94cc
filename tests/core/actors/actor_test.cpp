// The base actor: poses, frames, attached and carried children, sounds and drawing.
#include "tests/core/world/LevelFixture.h"
#include "Mini3DDefaults.h"
#include "PlayableSamples.h"
#include "TestActors.h"
#include "TestFolder.h"
#include "TestFrame.h"
#include "TestRenderers.h"
#include "core/actors/actor.h"
#include "core/actors/mission.h"
#include "core/game/sound.h"
#include "engine/CMini3D.h"
#include "renderers/null/vyxnull.h"
#include "sound/SfxOptions.h"
#include "sound/sndmain.h"
#include "support/angles.h"
#include "support/fatal.h"
#include "support/xform.h"
#include "wincore/rendererBinding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

// Records the sound calls; plays answer 1, 2, 3, ...
class SoundRecorder : public CSoundCallListener {
public:
    // One recorded play call. The position is a copy taken at the time of the call, while follow
    // keeps the address it was given, so a test can tell a sound fixed in place from one tied to
    // an actor's own position field.
    struct SPlay {
        const void* owner;
        // Copied into a string, so the name stays readable after the caller's buffer has gone.
        std::string sound;
        CVector position;
        const CVector* follow;
        float delay;
    };

    // Installs itself as the global listener, and the destructor clears that slot instead of
    // restoring an earlier listener, so recorders must not overlap. Declared ahead of an actor on
    // the stack, it is destroyed after the actor and still receives the calls made during the
    // actor's destruction.
    SoundRecorder() { setSoundCallListener(this); }
    ~SoundRecorder() override { setSoundCallListener(nullptr); }

    int32_t play(const void* const owner, const char* const sound, const CVector& position, const CVector* const follow,
                 const float delay) override {
        plays.push_back({owner, sound, position, follow, delay});
        // The first handle is 1, so 0 stays free to mean that nothing was played. The play at
        // index i has handle i + 1.
        return ++lastHandle;
    }
    void stopOwnerSounds(const void* const owner) override {
        stopped.push_back(owner);
        // Keeps the depth at the moment of the stop, because the final depth alone could not show
        // whether the call was made inside the lock.
        lockDepthAtStop.push_back(lockDepth);
    }
    void killSfx(const int32_t handle) override { killed.push_back(handle); }
    // Answers from a real distance to the listener, which starts at the origin, and remembers the
    // radius asked for. A point exactly on the radius counts as near.
    bool isNearListener(const CVector& point, const float radius) override {
        const CVector d = point - listener;
        lastRadius = radius;
        return d.length() <= radius;
    }
    // A plain counter, not a mutex: it makes nesting and an unbalanced unlock visible to the
    // tests.
    void lock() override { ++lockDepth; }
    void unlock() override { --lockDepth; }

    CVector listener = {0.0f, 0.0f, 0.0f};
    float lastRadius = 0.0f;
    int32_t lastHandle = 0;
    int32_t lockDepth = 0;
    std::vector<SPlay> plays;
    std::vector<const void*> stopped;
    std::vector<int32_t> lockDepthAtStop;
    std::vector<int32_t> killed;
};

// Counts what its carrier tells it.
class CarriedActor : public CBraskActor {
public:
    // Notes the kind and then passes the message on, so that the base class's own handling still
    // takes place.
    void carrierMessage(const SCarrierMessage& message) override {
        kinds.push_back(message.kind);
        CBraskActor::carrierMessage(message);
    }
    std::vector<int32_t> kinds;
};

class TargetActor : public CBraskActor {
public:
    // Fills the caller's array, which must have room for three points, and returns how many were
    // written. The base class returns 0.
    int32_t getTargetPoints(CVector* const points) override {
        points[0] = {0.0f, 0.0f, 10.0f};
        points[1] = {2.0f, 1.0f, 10.0f};
        points[2] = {0.0f, 0.0f, -10.0f};  // behind the camera: not drawn
        return 3;
    }
};

// Compares by component with an absolute tolerance of 1e-4, since poses that go through sines and
// cosines do not come back bit for bit.
void expectNear(const CVector& v, const CVector& expected, const char* what) {
    EXPECT_NEAR(v.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(v.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(v.z, expected.z, 1e-4f) << what;
}

// The child's transform in its parent's frame.
SXform relativePose(const CBraskActor& parent, const CBraskActor& child) {
    SXform parentInverse;
    inverseTransformFromAngles(parentInverse, parent.position, parent.angles);
    SXform childTransform;
    transformFromAngles(childTransform, child.position, child.angles);
    // The child's transform is applied first, taking its local points to the world, and the
    // parent's inverse then takes them into the parent's frame. If both actors move rigidly
    // together the result does not change, which is what the attachment tests rely on.
    return concatTransforms(childTransform, parentInverse);
}

// Compares matrices, not angles, because different angle triples can describe the same
// orientation. The twelve entries cover both rotation and translation.
void expectSameTransform(const SXform& a, const SXform& b, const char* what) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(a.m[i][j], b.m[i][j], 1e-4f) << what << " [" << i << "][" << j << "]";
        }
    }
}

TEST(ActorTest, ANewActorIsLiveUnlinkedAndInNoList) {
    const CBraskActor actor;
    EXPECT_EQ(actor.createStatus, CREATE_LIVE);
    EXPECT_EQ(actor.worldNode, -1);
    EXPECT_EQ(actor.room, -1);
    EXPECT_EQ(actor.roomCount, 0);
    // The default box is 8 units along each axis and stands on the actor's origin, so its centre
    // is 4 above it. The bounding radius is half the diagonal: sqrt(192) / 2, about 6.93.
    expectNear(actor.worldCenter, {0.0f, 4.0f, 0.0f}, "worldCenter");
    EXPECT_FLOAT_EQ(actor.boundRadius, std::sqrt(8.0f * 8.0f * 3.0f) / 2.0f);
    EXPECT_EQ(actor.worldBackLink, nullptr);
    EXPECT_EQ(actor.missionBackLink, nullptr);
    EXPECT_EQ(actor.parent, nullptr);
    EXPECT_EQ(actor.firstChild, nullptr);
    EXPECT_EQ(actor.carrier, nullptr);
    EXPECT_EQ(actor.firstCarried, nullptr);
    EXPECT_EQ(actor.actorValue, 100);
    EXPECT_FLOAT_EQ(actor.activeRadius, 150.0f);
    EXPECT_EQ(actor.renderMain, 1);
    EXPECT_EQ(actor.renderSecond, 0);
    EXPECT_EQ(actor.lightCacheIndex, -1);
    EXPECT_STREQ(actor.name, "");
    EXPECT_FALSE(actor.rotation.isInvalid());
    EXPECT_TRUE(isLiveActor(&actor));
}

TEST(ActorTest, TheWorldSetNamesReachTheSameFields) {
    CBraskActor actor;
    // These accessors return references, so an assignment through them writes the field itself.
    // Returning a copy would leave activeRadius at its default of 150.
    actor.processRadius() = 75.0f;
    actor.updateOrder() = 3;
    EXPECT_FLOAT_EQ(actor.activeRadius, 75.0f);
    EXPECT_EQ(actor.actorValue, 3);
}

TEST(ActorTest, BaseOperationsAnswerTheirDefaults) {
    CBraskActor actor;
    actor.position = {1.0f, 2.0f, 3.0f};
    // Set directly to a value that does not fit the position, to show that getCenter answers with
    // the stored centre and does not work it out again.
    actor.worldCenter = {4.0f, 5.0f, 6.0f};
    CVector out;
    expectNear(actor.getCenter(out), {4.0f, 5.0f, 6.0f}, "getCenter");
    expectNear(actor.getEyePosition(out), {1.0f, 2.0f, 3.0f}, "getEyePosition");
    EXPECT_EQ(actor.isStatic(), 1);
    EXPECT_EQ(actor.isMover(), 0);
    EXPECT_EQ(actor.isAvailable(), 0);
    EXPECT_EQ(actor.isHidden(), 0);
    EXPECT_FALSE(actor.isPooled());
    EXPECT_FALSE(actor.isAimTarget());
    EXPECT_EQ(actor.spareQuery(), -1);
    EXPECT_EQ(actor.grabAt(out, 5), 0);
    EXPECT_EQ(actor.getCarrier(), nullptr);
    EXPECT_EQ(actor.getCarryType(), 0);
    EXPECT_EQ(actor.getInteractionType(&actor), 0);
    EXPECT_EQ(actor.render(), 0);
    EXPECT_EQ(actor.renderSecondPass(), 0);
    CVector points[kMaxTargetPoints];
    EXPECT_EQ(actor.getTargetPoints(points), 0);
    actor.grabValue = 9;
    actor.releaseGrab();
    EXPECT_EQ(actor.grabValue, 0);
    SFeedInfo feed;
    // Preset to 1 so that the clearing is visible. The base class takes no part in being fed on or
    // harpooned and reports that by setting handled to 0.
    feed.handled = 1;
    actor.feedOnMe(feed);
    EXPECT_EQ(feed.handled, 0);
    feed.handled = 1;
    actor.harpoonMe(feed);
    EXPECT_EQ(feed.handled, 0);
    actor.renderMain = 0;
    EXPECT_EQ(actor.isVisible(), 0) << "nothing to draw";
    // The base answer depends on the actor's own height: here 2 - 98 = -96.
    EXPECT_FLOAT_EQ(actor.getGroundHeight(), 2.0f - 98.0f);
}

TEST(ActorTest, TheBaseClassHasNoActorType) {
    CBraskActor actor;
    std::snprintf(actor.name, sizeof(actor.name), "lamp");
    // A class that does not override getActorType has no record to return, so asking for it ends
    // the program instead of giving null. The actor's name goes into the message to show which
    // object was asked.
    EXPECT_EXIT(actor.getActorType(), ExitedWithCode(1),
                HasSubstr("CBraskActor::getActorType called for lamp.  Should never be called for this base class!"));
}

TEST(ActorTest, PosesWrapAnglesAndMoveTheCentre) {
    CBraskActor actor;
    // The heading 3*pi/2 is stored as 3*pi/2 - 2*pi = -pi/2.
    actor.setPositionAndOrientation({10.0f, 0.0f, 0.0f}, {0.0f, 3.0f * kPi / 2.0f, 0.0f});
    EXPECT_NEAR(actor.angles.y, -kPi / 2.0f, 1e-5f);
    // A quarter turn keeps the centre above the origin of the actor; moving the box shifts it.
    expectNear(actor.worldCenter, {10.0f, 4.0f, 0.0f}, "turned");
    // This box runs from z = 0 to z = 4, so its local centre is (0, 0, 2) and its radius 2. With a
    // heading of -pi/2 local +z points along world -x, which puts the centre at (8, 0, 0).
    actor.setBoundingBox({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 4.0f});
    EXPECT_FLOAT_EQ(actor.boundRadius, 2.0f);
    CVector local;
    actor.localToWorld(local, {0.0f, 0.0f, 2.0f});
    expectNear(actor.worldCenter, local, "centre of the moved box");
    EXPECT_EQ(actor.worldNode, -1) << "an unlinked actor stays unlinked";
}

// A world point taken into the actor's frame and back lands where it was.
TEST(ActorTest, WorldToLocalUndoesLocalToWorld) {
    CBraskActor actor;
    // All three angles are non-zero, so an inverse that undid the rotations in the wrong order
    // would show up in the round trip.
    actor.setPositionAndOrientation({10.0f, 2.0f, -4.0f}, {0.3f, kPi / 2.0f, -0.2f});
    CVector local;
    actor.worldToLocal(local, {10.0f, 2.0f, -4.0f});
    expectNear(local, {0.0f, 0.0f, 0.0f}, "the actor's own position");
    const CVector world = {13.0f, -1.0f, 7.5f};
    actor.worldToLocal(local, world);
    CVector back;
    actor.localToWorld(back, local);
    expectNear(back, world, "there and back");

    CBraskActor turned;
    turned.setPositionAndOrientation({0.0f, 0.0f, 0.0f}, {0.0f, kPi / 2.0f, 0.0f});
    turned.worldToLocal(local, {5.0f, 0.0f, 0.0f});
    expectNear(local, {0.0f, 0.0f, 5.0f}, "facing +x, a point on +x lies ahead");
}

TEST(ActorTest, AttachedChildrenKeepTheirPoseRelativeToTheParent) {
    CBraskActor parent;
    CBraskActor child;
    CBraskActor grandchild;
    parent.setPositionAndOrientation({1.0f, 2.0f, 3.0f}, {0.1f, 0.4f, -0.2f});
    child.setPositionAndOrientation({5.0f, 2.0f, -1.0f}, {0.0f, -0.3f, 0.2f});
    grandchild.setPositionAndOrientation({6.0f, 4.0f, 0.0f}, {0.3f, 0.0f, 0.0f});
    // Attaching takes the child's offset from the two poses as they stand, so the poses have to be
    // set before this call.
    CBraskActor::attachActor(&parent, &child);
    CBraskActor::attachActor(&child, &grandchild);
    const SXform childRelative = relativePose(parent, child);
    const SXform grandchildRelative = relativePose(child, grandchild);

    // Moving the parent has to carry through two levels: the child is placed from the parent and
    // the grandchild from the child's new pose.
    parent.setPositionAndOrientation({-7.0f, 1.0f, 12.0f}, {-0.2f, 2.0f, 0.3f});
    expectSameTransform(relativePose(parent, child), childRelative, "child after the parent moved");
    expectSameTransform(relativePose(child, grandchild), grandchildRelative, "grandchild after the parent moved");

    // The base process places the children again from the parent's current pose.
    parent.position = {3.0f, 3.0f, 3.0f};
    // The assignment above writes the field directly and bypasses setPositionAndOrientation, so
    // the children have not followed yet. Processing the parent brings them back to their stored
    // offsets.
    parent.process(0.05f);
    expectSameTransform(relativePose(parent, child), childRelative, "child after process");

    const CVector parentBefore = parent.position;
    // Placement runs down the tree and not up: a child can be moved on its own without dragging
    // its parent along.
    child.setPositionAndOrientation({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    expectNear(parent.position, parentBefore, "moving the child alone leaves the parent");
}

TEST(ActorTest, AttachingToAnotherParentMovesTheChild) {
    CBraskActor first;
    CBraskActor second;
    CBraskActor a;
    CBraskActor b;
    CBraskActor::attachActor(&first, &a);
    CBraskActor::attachActor(&first, &b);
    EXPECT_EQ(first.firstChild, &b) << "new children go to the head";
    EXPECT_EQ(b.nextSibling, &a);
    // The child must leave its old parent's list before joining the new one. As siblings are
    // linked through the child itself, being in two lists at once would mix them.
    CBraskActor::attachActor(&second, &b);
    EXPECT_EQ(first.firstChild, &a);
    EXPECT_EQ(a.nextSibling, nullptr);
    EXPECT_EQ(second.firstChild, &b);
    EXPECT_EQ(b.parent, &second);
    EXPECT_EQ(b.nextSibling, nullptr);
    CBraskActor::attachActor(nullptr, &b);
    EXPECT_EQ(b.parent, nullptr) << "a null parent only detaches";
    EXPECT_EQ(second.firstChild, nullptr);
    // A null child is ignored, and so is detaching an actor that has no parent.
    CBraskActor::attachActor(&first, nullptr);
    CBraskActor::detachActor(&b);
    EXPECT_EQ(first.firstChild, &a);
}

TEST(ActorTest, CircularAttachesStop) {
    CBraskActor top;
    CBraskActor middle;
    CBraskActor bottom;
    std::snprintf(top.name, sizeof(top.name), "top");
    std::snprintf(middle.name, sizeof(middle.name), "middle");
    std::snprintf(bottom.name, sizeof(bottom.name), "bottom");
    CBraskActor::attachActor(&top, &middle);
    CBraskActor::attachActor(&middle, &bottom);
    // The message names the parent first and then the child. The attempt runs in a child process,
    // so the chain built above is still intact for the next check.
    EXPECT_EXIT(CBraskActor::attachActor(&top, &top), ExitedWithCode(1),
                HasSubstr("CBraskActor::attachActor - circular involving 'top' and 'top'"));
    // Bottom already hangs below top through middle, so this would close a loop, and placing
    // children from their parents would then go round without end.
    EXPECT_EXIT(CBraskActor::attachActor(&bottom, &top), ExitedWithCode(1),
                HasSubstr("CBraskActor::attachActor - circular involving 'bottom' and 'top'"));
}

TEST(ActorTest, AChildItsParentDoesNotListStops) {
    CBraskActor parent;
    CBraskActor stray;
    std::snprintf(stray.name, sizeof(stray.name), "stray");
    // Sets the child's side of the link without entering it in the parent's list, a state that
    // attachActor does not produce.
    stray.parent = &parent;
    EXPECT_EXIT(CBraskActor::detachActor(&stray), ExitedWithCode(1),
                HasSubstr("Attach list corruption detected detaching 'stray'"));
    // Destroying an attached actor detaches it, which would run into the same fatal error at the
    // end of this test, so the false link is taken away first.
    stray.parent = nullptr;
}

TEST(ActorTest, DestroyingAParentLeavesItsChildrenInPlace) {
    // Allocated on the heap because destroyActor ends its life in the middle of the test, while
    // the two children on the stack live on.
    CBraskActor* const parent = new TestDoor;
    CBraskActor first;
    CBraskActor second;
    CBraskActor* const grandparent = new TestDoor;
    parent->setPositionAndOrientation({1.0f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f});
    first.setPositionAndOrientation({2.0f, 0.0f, 0.0f}, {});
    second.setPositionAndOrientation({3.0f, 0.0f, 0.0f}, {});
    CBraskActor::attachActor(grandparent, parent);
    CBraskActor::attachActor(parent, &first);
    CBraskActor::attachActor(parent, &second);
    // Has to undo links in both directions: the grandparent must drop this actor, and the children
    // must lose their parent and sibling pointers, which would otherwise lead to a destroyed
    // object.
    destroyActor(parent);
    EXPECT_EQ(grandparent->firstChild, nullptr) << "the parent left its own parent";
    for (const CBraskActor* child : {&first, &second}) {
        EXPECT_EQ(child->parent, nullptr);
        EXPECT_EQ(child->nextSibling, nullptr);
    }
    // Losing the parent does not move a child. It keeps the world pose it had.
    expectNear(first.position, {2.0f, 0.0f, 0.0f}, "first child");
    expectNear(second.position, {3.0f, 0.0f, 0.0f}, "second child");
    destroyActor(grandparent);
    // A null actor is accepted and nothing happens.
    destroyActor(nullptr);
}

TEST(ActorTest, CarriedActorsRideAlongAndAreLetGoWhenTheCarrierGoes) {
    CBraskActor* const carrier = new TestPlatform;
    CarriedActor rider;
    CarriedActor other;
    rider.setPositionAndOrientation({2.0f, 1.0f, 0.0f}, {0.0f, 0.2f, 0.0f});
    // Unlike attached children, carried actors do not follow a pose change by themselves. They
    // move when the carrier calls moveCarriedActors.
    rider.setCarrier(carrier);
    other.setCarrier(carrier);
    EXPECT_EQ(carrier->firstCarried, &other) << "new entries go to the head";
    EXPECT_EQ(other.nextCarried, &rider);
    rider.setCarrier(carrier);  // already there: nothing changes
    EXPECT_EQ(other.nextCarried, &rider);

    // The carrier turns a quarter about its origin and rises by 5.
    const CVector oldPosition = carrier->position;
    const CVector oldAngles = carrier->angles;
    carrier->setPositionAndOrientation({0.0f, 5.0f, 0.0f}, {0.0f, kPi / 2.0f, 0.0f});
    // The rider stood at (2, 1, 0) from the carrier. The quarter turn takes that to (0, 1, -2),
    // and the new carrier position (0, 5, 0) brings it to (0, 6, -2). Its heading grows by the
    // same turn.
    carrier->moveCarriedActors(oldPosition, oldAngles);
    // Heading pi/2 turns local +x onto world -z.
    expectNear(rider.position, {0.0f, 6.0f, -2.0f}, "rider");
    EXPECT_NEAR(rider.angles.y, 0.2f + kPi / 2.0f, 1e-4f);
    // Exactly one message: setting the carrier's pose sent none, and moveCarriedActors sent one.
    EXPECT_THAT(rider.kinds, ElementsAre(kCarrierMoved));

    // The riders outlive the carrier, so they are told that they have been let go and their
    // carrier and list pointers are cleared. A pointer left behind would be followed when they are
    // destroyed themselves.
    destroyActor(carrier);
    EXPECT_THAT(rider.kinds, ElementsAre(kCarrierMoved, kCarrierLetGo));
    EXPECT_THAT(other.kinds, ElementsAre(kCarrierMoved, kCarrierLetGo));
    for (const CBraskActor* carried : {&rider, &other}) {
        EXPECT_EQ(carried->carrier, nullptr);
        EXPECT_EQ(carried->nextCarried, nullptr);
    }
}

TEST(ActorTest, ACarriedActorLeavesItsCarrierWhenDestroyed) {
    CBraskActor carrier;
    CBraskActor* const rider = new TestDoor;
    CBraskActor stays;
    stays.setCarrier(&carrier);
    rider->setCarrier(&carrier);
    // The rider was added last and heads the list, so its removal has to move firstCarried on to
    // the actor behind it.
    destroyActor(rider);
    EXPECT_EQ(carrier.firstCarried, &stays);
    EXPECT_EQ(stays.nextCarried, nullptr);
    stays.detachFromCarrier();
    EXPECT_EQ(carrier.firstCarried, nullptr);
    // Detaching an actor that has no carrier does nothing.
    stays.detachFromCarrier();
}

TEST(ActorTest, TheMissionListKeepsCreationOrder) {
    CBraskActor* head = nullptr;
    CBraskActor a;
    CBraskActor b;
    CBraskActor* const c = new TestDoor;
    a.linkToMissionList(&head);
    b.linkToMissionList(&head);
    c->linkToMissionList(&head);
    // Captures the head by reference, so each call walks the list as it is at that moment.
    const auto order = [&head] {
        std::vector<CBraskActor*> out;
        for (CBraskActor* actor = head; actor != nullptr; actor = actor->nextInMission) {
            out.push_back(actor);
        }
        return out;
    };
    EXPECT_THAT(order(), ElementsAre(&a, &b, c));
    a.linkToMissionList(&head);  // relinking moves it to the end
    EXPECT_THAT(order(), ElementsAre(&b, c, &a));
    // Destruction takes the actor out of the mission list by itself. Here it comes from the
    // middle, so b has to be joined to a.
    destroyActor(c);
    EXPECT_THAT(order(), ElementsAre(&b, &a));
    b.unlinkFromMissionList();
    EXPECT_THAT(order(), ElementsAre(&a));
    // The back link holds the address of the pointer that leads to this actor, which for the first
    // entry is the list head itself. An entry can therefore be removed without walking the list.
    EXPECT_EQ(a.missionBackLink, &head);
    EXPECT_EQ(b.missionBackLink, nullptr);
    a.unlinkFromMissionList();
    EXPECT_EQ(head, nullptr);
}

TEST(ActorTest, DestructionStopsTheActorsSoundsUnderTheLockAndMarksItDestroyed) {
    SoundRecorder sound;
    CBraskActor* const actor = new TestDoor;
    const void* const address = actor;
    actor->playSoundFollow("hum.wav");
    ASSERT_EQ(sound.plays.size(), 1u);
    // The sound engine keeps an address inside the actor, so the sound has to be stopped before
    // the actor's memory goes away.
    EXPECT_EQ(sound.plays[0].follow, &actor->position) << "the sound follows the actor's position";
    destroyActor(actor);
    EXPECT_THAT(sound.stopped, ElementsAre(address));
    // The stop was made with the lock held once, and the next check shows that the lock was
    // released again afterwards.
    EXPECT_THAT(sound.lockDepthAtStop, ElementsAre(1));
    EXPECT_EQ(sound.lockDepth, 0);
    EXPECT_FALSE(isLiveActor(static_cast<const CBraskActor*>(address)));
}

TEST(ActorTest, PlaysAreOwnedByTheActor) {
    SoundRecorder sound;
    CBraskActor actor;
    actor.position = {1.0f, 2.0f, 3.0f};
    // The recorder numbers its plays from 1, so these answers also show that the actor passes the
    // handle back unchanged.
    EXPECT_EQ(actor.playSound("a.wav"), 1);
    EXPECT_EQ(actor.playSoundDelayed("b.wav", 0.5f), 2);
    EXPECT_EQ(actor.playSoundFollowDelayed("c.wav", 1.5f), 3);
    ASSERT_EQ(sound.plays.size(), 3u);
    const struct {
        const char* sound;
        bool follows;
        float delay;
    } expected[] = {{"a.wav", false, 0.0f}, {"b.wav", false, 0.5f}, {"c.wav", true, 1.5f}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(sound.plays[i].owner, &actor);
        EXPECT_EQ(sound.plays[i].sound, expected[i].sound);
        EXPECT_EQ(sound.plays[i].follow != nullptr, expected[i].follows) << expected[i].sound;
        EXPECT_FLOAT_EQ(sound.plays[i].delay, expected[i].delay);
        // The current position is passed along even for a sound that follows the actor.
        expectNear(sound.plays[i].position, {1.0f, 2.0f, 3.0f}, expected[i].sound);
    }
    actor.stopSounds();
    // One call with the actor as owner covers all three sounds. The actor does not stop them
    // handle by handle.
    EXPECT_THAT(sound.stopped, ElementsAre(&actor));
}

TEST(ActorTest, SoundOperationsReachTheSoundEngine) {
    TestFolder folder;
    // Locals are destroyed in reverse order, so the change of directory ends before the folder
    // object does.
    ScopedCurrentDir inFolder{folder.path()};
    loadPlayableSamples(folder, {"a", "b"});
    CBraskActor actor;
    CBraskActor other;
    actor.position = {1.0f, 2.0f, 3.0f};
    // No recorder is installed here, so the calls go through to the sound engine. Names work with
    // or without the extension: "a.wav" and "a" both play sample "a".
    const int32_t handles[] = {actor.playSound("a.wav"), actor.playSoundFollow("b"),
                               actor.playSoundDelayed("a", 0.5f), actor.playSoundFollowDelayed("b", 1.5f)};
    // The same sample under another owner, to show later that stopping goes by owner and not by
    // sample.
    const int32_t others = other.playSound("a");
    const struct {
        const char* sample;
        const void* follows;
        float delay;
    } expected[] = {{"a", nullptr, 0.0f}, {"b", &actor.position.x, 0.0f}, {"a", nullptr, 0.5f},
                    {"b", &actor.position.x, 1.5f}};
    for (size_t i = 0; i < std::size(handles); ++i) {
        EXPECT_EQ(playingSampleName(handles[i]), expected[i].sample) << i;
        SfxOptions options;
        ASSERT_EQ(getSfxOptions(static_cast<uint32_t>(handles[i]), &options), 1);
        EXPECT_EQ(options.userData[0], &actor);
        // A following sound is given the address of the actor's position, from which the engine
        // can read later movement. The others have no such pointer and carry a copy of the
        // position.
        EXPECT_EQ(options.posPtr, expected[i].follows) << i;
        EXPECT_EQ(options.flags & SFX_NON_SPATIALIZED, 0u) << i;
        if (expected[i].delay > 0.0f) {
            EXPECT_FLOAT_EQ(options.delay, expected[i].delay) << i;
        }
        if (expected[i].follows == nullptr) {
            EXPECT_EQ(options.pos[2], 3.0f) << "at a copy of the actor's position";
        }
    }
    actor.stopSounds();
    for (const int32_t handle : handles) {
        EXPECT_EQ(isSfxPlaying(static_cast<uint32_t>(handle)), 0);
    }
    EXPECT_EQ(isSfxPlaying(static_cast<uint32_t>(others)), 1) << "another actor's sound plays on";
    unloadPlayableSamples();
}

TEST(ActorTest, AFifthFootstepCutsTheOldest) {
    SoundRecorder sound;
    CBraskActor actor;
    const CVector at = {3.0f, 0.0f, 4.0f};
    std::vector<int32_t> handles;
    for (int32_t i = 0; i < 5; ++i) {
        // The point (3, 0, 4) is 5 away from the listener at the origin, well inside the radius of
        // 20.
        handles.push_back(actor.playFootstepSound(at, GROUND_WOOD, 0.5f));
    }
    EXPECT_FLOAT_EQ(sound.lastRadius, 20.0f);
    // Each step kills whatever handle its slot held before it plays, so five steps make five
    // kills. With four slots used in turn, the fifth step returns to the first slot and cuts
    // handle 1.
    ASSERT_EQ(sound.killed.size(), 5u);
    EXPECT_EQ(sound.killed[4], handles[0]) << "the fifth takes the first one's slot";
    // The request string carries the ground's sound code and, after the @, the volume with six
    // decimals, so 0.5 reads 0.500000.
    EXPECT_EQ(sound.plays[0].sound, std::string("footstep-str-0-") + groundTypeSoundCode(GROUND_WOOD) +
                                        "-?.wav @ 0.500000");
    EXPECT_EQ(sound.plays[0].owner, &actor);
    // A footstep stays at the spot where the foot came down and does not move on with the actor.
    EXPECT_EQ(sound.plays[0].follow, nullptr);
    expectNear(sound.plays[0].position, at, "footstep");
}

TEST(ActorTest, FootstepsNeedAGroundAndAListenerNearby) {
    SoundRecorder sound;
    CBraskActor actor;
    // Without a ground there is nothing to hear: the answer is 0 and no play is made, even right
    // beside the listener.
    EXPECT_EQ(actor.playFootstepSound({0.0f, 0.0f, 0.0f}, GROUND_NONE, 1.0f), 0);
    // The distance 20.5 is just outside the radius of 20. The last check, at exactly 20, shows
    // that the limit itself still counts as near.
    EXPECT_EQ(actor.playFootstepSound({0.0f, 0.0f, 20.5f}, GROUND_WOOD, 1.0f), 0);
    EXPECT_TRUE(sound.plays.empty());
    EXPECT_NE(actor.playFootstepSound({0.0f, 0.0f, 20.0f}, GROUND_WOOD, 1.0f), 0) << "exactly 20 away";
}

TEST(ActorTest, DefaultGroundWarnsAndSoundsAsConcrete) {
    TestFolder folder;
    const ScopedCurrentDir inFolder(folder.path());
    SoundRecorder sound;
    CBraskActor actor;
    std::snprintf(actor.name, sizeof(actor.name), "walker");
    // The relative path puts the log in the test's own folder, which is the current directory.
    // Logging is switched off again before the file is read.
    setDebugLogFile("debug.log");
    actor.playFootstepSound({0.0f, 0.0f, 0.0f}, GROUND_DEFAULT, 1.0f);
    setDebugLogFile(nullptr);
    ASSERT_EQ(sound.plays.size(), 1u);
    // The step still sounds after the warning, with the code for concrete in place of the default
    // ground's.
    EXPECT_EQ(sound.plays[0].sound, std::string("footstep-str-0-") + groundTypeSoundCode(GROUND_CONCRETE) +
                                        "-?.wav @ 1.000000");
    std::ifstream log("debug.log");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_THAT(text.str(), HasSubstr("SOUND: **Warning** 'walker' is walking on GROUND_DEFAULT"));
}

TEST(ActorTest, SpawningWakesADormantActorAndPlacesIt) {
    CBraskActor actor;
    actor.createStatus = CREATE_DORMANT;
    // Sets both status and pose: a dormant actor becomes live, and position and angles are taken
    // from the arguments.
    actor.spawn({4.0f, 5.0f, 6.0f}, {0.0f, 1.0f, 0.0f});
    EXPECT_EQ(actor.createStatus, CREATE_LIVE);
    expectNear(actor.position, {4.0f, 5.0f, 6.0f}, "spawned");
    EXPECT_FLOAT_EQ(actor.angles.y, 1.0f);
}

TEST(ActorTest, SetupRebuildsThePoseAndReattachesToTheParent) {
    CBraskActor parent;
    CBraskActor child;
    CBraskActor::attachActor(&parent, &child);
    // Writing the fields directly leaves an unwrapped angle and an attachment offset that no
    // longer fits the pose. Setup has to put both right.
    child.angles = {0.0f, 7.0f, 0.0f};
    child.position = {1.0f, 0.0f, 0.0f};
    child.setup();
    // 7 radians is more than a full turn, so it is stored as 7 - 2*pi, about 0.717.
    EXPECT_NEAR(child.angles.y, 7.0f - 2.0f * kPi, 1e-5f);
    // Taken after setup, so the parent's next move must keep this offset and not the one from the
    // original attach.
    const SXform relative = relativePose(parent, child);
    parent.setPositionAndOrientation({0.0f, 2.0f, 0.0f}, {});
    expectSameTransform(relativePose(parent, child), relative, "the offset taken at setup");
    EXPECT_EQ(parent.firstChild, &child);
}

// Levels from the level writer: the pose operations relink a linked actor.
class ActorWorldTest : public LevelTest {
protected:
    void SetUp() override {
        // The base fixture has to be set up before a level can be loaded. The tests below use the
        // level's rooms 0 to 8.
        LevelTest::SetUp();
        loadLevel(grid(9));
    }
};

TEST_F(ActorWorldTest, PoseChangesRelinkOnlyLinkedActors) {
    CBraskActor actor;
    actor.setBoundingBox({-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f});
    // Giving an unlinked actor a pose inside the level does not link it. That takes a call to
    // linkIntoWorld.
    actor.setPositionAndOrientation(centreOf(0), {});
    EXPECT_EQ(actor.worldNode, -1);
    actor.linkIntoWorld();
    EXPECT_EQ(actor.room, 0);
    actor.setPositionAndOrientation(centreOf(4), {});
    EXPECT_EQ(actor.room, 4) << "relinked by the pose change";
    actor.position = centreOf(8);
    // The position was written directly, so the actor is still linked in room 4. Updating the
    // centre also relinks it, which brings it to room 8.
    actor.updateWorldCenter();
    EXPECT_EQ(actor.room, 8);
    actor.setBoundingBox({-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f});
    EXPECT_EQ(actor.room, 8);
    actor.relinkIfLinked();
    EXPECT_GE(actor.worldNode, 0);
    actor.unlinkFromWorld();
    // A worldNode of -1 means unlinked, and in that state relinking does nothing. Otherwise a pose
    // change could bring back an actor that had been taken out of the world.
    actor.relinkIfLinked();
    EXPECT_EQ(actor.worldNode, -1);
}

TEST_F(ActorWorldTest, DormantActorsLeaveTheWorldAndLiveOnesReturn) {
    SoundRecorder sound;
    CBraskActor actor;
    actor.setBoundingBox({-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f});
    actor.setPositionAndOrientation(centreOf(2), {});
    actor.linkIntoWorld();
    // Going dormant does three things: it changes the status, takes the actor out of the world and
    // stops its sounds.
    gMission.activateActor(&actor, false);
    EXPECT_EQ(actor.createStatus, CREATE_DORMANT);
    EXPECT_EQ(actor.worldNode, -1);
    EXPECT_THAT(sound.stopped, ElementsAre(&actor));
    gMission.activateActor(&actor, false);
    EXPECT_EQ(sound.stopped.size(), 1u) << "already dormant: nothing changes";
    // The pose was kept while the actor was dormant, so waking it links it into room 2 again
    // without a new position.
    gMission.activateActor(&actor, true);
    EXPECT_EQ(actor.createStatus, CREATE_LIVE);
    EXPECT_EQ(actor.room, 2);
    // A null actor is ignored.
    gMission.activateActor(nullptr, true);
}

TEST_F(ActorWorldTest, DestroyingALinkedActorLeavesTheNodeListSound) {
    CBraskActor kept;
    CBraskActor* const gone = new TestDoor;
    for (CBraskActor* actor : {&kept, gone}) {
        actor->setBoundingBox({-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f});
        actor->setPositionAndOrientation(centreOf(4), {});
        actor->linkIntoWorld();
    }
    const int32_t node = kept.worldNode;
    // Both actors have the same box and place and so share a node. New entries go to the head,
    // which puts the one linked last in front.
    ASSERT_EQ(gBspNodes[node].actors, gone);
    destroyActor(gone);
    EXPECT_EQ(gBspNodes[node].actors, &kept);
    // With the head gone, the remaining actor's back link must point at the node's own head
    // pointer. Its old value was an address inside the destroyed actor, and the unlink below
    // writes through it.
    EXPECT_EQ(kept.worldBackLink, &gBspNodes[node].actors);
    kept.unlinkFromWorld();
}

// The debug drawing through the display-less back end.
class ActorDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        restoreLayerDefaults();
        ASSERT_EQ(bindNullRenderer(), 1);
        ASSERT_EQ(setRendererVideoMode(64, 48, 32, nullptr), 1);
        useTestCamera();
        CMini3D::flushTransform();
        // Setting up the mode and the camera may already have made calls, so the record is emptied
        // last and the tests see just their own drawing.
        vyxnull::clearCalls();
    }
    void TearDown() override {
        resetRendererBinding();
        restoreLayerDefaults();
    }

    // As a member it is built before SetUp runs and destroyed after TearDown, so the frame is
    // there for as long as the renderer is bound.
    TestFrame frame{64, 48, 32};
};

TEST_F(ActorDrawingTest, TheBoundingBoxIsTwelveEdgesInItsColourWithStateRestored) {
    CBraskActor actor;
    actor.setPositionAndOrientation({0.0f, 0.0f, 20.0f}, {});
    CMini3D::setARGB(0xFF102030u);
    const int32_t depth = CMini3D::matrixDepth;
    actor.drawBoundingBox(0x11, 0x22, 0x33, 0x80);
    std::vector<vyxnull::SListCall> edges;
    for (const vyxnull::SListCall& list : vyxnull::lists()) {
        // Keeps the two-point line lists and leaves out the other recorded calls.
        if (list.name == "lineListD3DL") {
            edges.push_back(list);
        }
    }
    ASSERT_EQ(edges.size(), 12u);
    float length = 0.0f;
    for (const vyxnull::SListCall& edge : edges) {
        ASSERT_EQ(edge.count, 2);
        const SVertexD3DL a = edge.vertex<SVertexD3DL>(0);
        const SVertexD3DL b = edge.vertex<SVertexD3DL>(1);
        // Alpha takes the top byte, followed by red, green and blue: 0x80, 0x11, 0x22, 0x33.
        EXPECT_EQ(a.color, 0x80112233u);
        EXPECT_NE(edge.flags & kRenderAlphaBlendBits, 0) << "drawn blended";
        // Adding up the lengths makes the check independent of the order and direction in which
        // the edges are drawn. Four edges along each of three axes, 8 units long, give 96.
        length += CVector{b.x - a.x, b.y - a.y, b.z - a.z}.length();
    }
    EXPECT_FLOAT_EQ(length, 4.0f * (8.0f + 8.0f + 8.0f)) << "the twelve edges of the default box";
    EXPECT_EQ(CMini3D::getARGB(), 0xFF102030u);
    EXPECT_EQ(CMini3D::getAlphaBlend(), 0);
    EXPECT_EQ(CMini3D::matrixDepth, depth);

    // The first call started with blending off and left it off. This one starts with it on, so
    // drawing has to restore the earlier state and not simply switch blending off.
    CMini3D::enableAlphaBlend();
    actor.drawBoundingBox(0, 0, 0, 255);
    EXPECT_EQ(CMini3D::getAlphaBlend(), 1) << "blending that was on stays on";
}

// The pushed transform takes the actor's own frame to the world once: its local points land
// where the same world points do, whatever model position was set before.
TEST_F(ActorDrawingTest, ThePushedModelMatrixPlacesLocalPointsAtTheActor) {
    CBraskActor actor;
    actor.setPositionAndOrientation({4.0f, -2.0f, 20.0f}, {0.0f, 1.5707964f, 0.0f});
    // An arbitrary position that the pushed transform must replace. If it were added on top, the
    // projected point would be off by 7 on each axis.
    CMini3D::setModelPosition(CVector{7.0f, 7.0f, 7.0f});
    const int32_t depth = CMini3D::matrixDepth;
    actor.pushModelMatrix();
    SWorkVertex local{};
    CMini3D::projectPoint(CVector{0.0f, 0.0f, 3.0f}, &local);
    actor.popModelMatrix();
    EXPECT_EQ(CMini3D::matrixDepth, depth);
    CVector world;
    // With a heading of a quarter turn local +z points along world +x, so (0, 0, 3) becomes (7,
    // -2, 20).
    actor.localToWorld(world, CVector{0.0f, 0.0f, 3.0f});
    // Clears the model position so that the world point is projected as it stands.
    CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
    SWorkVertex expected{};
    CMini3D::projectPoint(world, &expected);
    EXPECT_NEAR(local.z, expected.z, 1e-4f);
    EXPECT_NEAR(local.sx, expected.sx, 1e-3f);
    EXPECT_NEAR(local.sy, expected.sy, 1e-3f);
}

TEST_F(ActorDrawingTest, TheModelMatrixPutsTheActorsOriginAtItsPosition) {
    CBraskActor actor;
    actor.setPositionAndOrientation({5.0f, 2.0f, 20.0f}, {0.0f, 3.14159265f, 0.0f});
    actor.pushModelMatrix();
    // The camera looks along +z from the origin, so view depth equals world z. The actor's origin
    // is at 20, and a point 1 ahead of an actor turned half round is at 20 - 1 = 19.
    EXPECT_NEAR(CMini3D::getViewDepth(CVector{0.0f, 0.0f, 0.0f}), 20.0f, 1e-4f);
    EXPECT_NEAR(CMini3D::getViewDepth(CVector{0.0f, 0.0f, 1.0f}), 19.0f, 1e-4f) << "turned half round";
    EXPECT_EQ(CMini3D::getOutcode(CVector{0.0f, 0.0f, 0.0f}), 0) << "in view";
    actor.popModelMatrix();
}

TEST_F(ActorDrawingTest, TargetPointsAreRedMarkersWithTheColourRestored) {
    TargetActor actor;
    CMini3D::setARGB(0xFF00FF00u);
    actor.drawTargetPoints();
    std::vector<vyxnull::SListCall> markers;
    for (const vyxnull::SListCall& list : vyxnull::lists()) {
        if (list.name == "lineListD3DTL") {
            markers.push_back(list);
        }
    }
    ASSERT_EQ(markers.size(), 2u) << "the point behind the camera is skipped";
    for (const vyxnull::SListCall& marker : markers) {
        ASSERT_EQ(marker.count, 5);
        for (int32_t i = 0; i < marker.count; ++i) {
            // Opaque red, in place of the green set before the call.
            EXPECT_EQ(marker.vertex<SVertexD3DTL>(i).color, 0xFFFF0000u);
        }
    }
    // (0, 0, 10) lands at (32, 24): the diamond's top corner is 2 pixels above.
    EXPECT_FLOAT_EQ(markers[0].vertex<SVertexD3DTL>(0).sx, 32.0f);
    // The point lies on the view axis and so projects to the middle of the 64 by 48 frame, at (32,
    // 24).
    EXPECT_FLOAT_EQ(markers[0].vertex<SVertexD3DTL>(0).sy, 22.0f);
    EXPECT_EQ(CMini3D::getARGB(), 0xFF00FF00u);
}

}  // namespace
