#pragma once
#include "tests/core/creatures/BatFixture.h"
#include "PlayableSamples.h"
#include "TestFolder.h"
#include "core/actors/actorProperty.h"
#include "core/anim/skeleton.h"
#include "core/creatures/daemite.h"
#include "core/creatures/daemiteCluster.h"
#include "core/creatures/soldier/soldier.h"
#include "platform/ui.h"
#include "support/fatal.h"
#include "tools/creatures/daemiterig.h"
#include "tools/creatures/soldierrig.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// A soldier that answers a daemite's requests as a soldier does: refusal when infesting is off,
// when someone else controls him, when he is dying or the request names nobody; his head bone as
// the host bone; the burst on the belly wait once burstAfter waits have passed. Every request kind
// is recorded.
class TestHost : public CSoldier {
public:
    void acceptLatch(SLatchRequest* const request) override {
        kinds.push_back(request->kind);
        request->hostBone = badBone ? 999 : motion.getSkeletonPtr()->findBone("Bip01 Head", 0);
        request->accepted = false;
        request->burstNow = false;
        if (canInfest == 0 || request->requester == nullptr || deathState() != 0 || refuseKind == request->kind ||
            (whoIsControllingMe != nullptr && whoIsControllingMe != request->requester)) {
            return;
        }
        request->accepted = true;
        request->offset = CVector{0.0f, 0.0f, 0.0f};
        if (request->kind == 3 && ++bellyWaits > burstAfter) {
            request->burstNow = true;
            request->frame = 0.0f;
        }
    }
    int32_t deathState() override { return createStatus != CREATE_LIVE || hitPoints <= 0.0f ? 2 : 0; }

    std::vector<int32_t> kinds;
    int32_t burstAfter = 3;
    int32_t bellyWaits = 0;
    // A request kind refused; -1 none.
    int32_t refuseKind = -1;
    bool badBone = false;
};

// A sound log whose listener is near or far as the test says; sounds end at once.
class NearSoundLog : public CSoundCallLog {
public:
    bool isPlaying(int32_t) override { return false; }
    bool isNearListener(const CVector&, float) override { return near; }
    bool near = true;
};

// The enemy fixture's room with the daemite's rig under "daemite" and "daemite2" (the pounce
// model), the cluster's under "pure_cluster", the soldier's under "soldier", the daemite's speech
// lines as samples, every sound recorded, blood and body parts recorded, the gore switches at
// their defaults, the debug output kept, and a fixed random sequence.
class DaemiteFixture : public EnemyFixture {
protected:
    void SetUp() override {
        EnemyFixture::SetUp();
        for (const char* const base : {"daemite", "daemite2"}) {
            for (const auto& [path, bytes] : creaturerig::creatureFiles(base, creaturerig::daemiteRig())) {
                folder.write(path, bytes);
            }
        }
        for (const auto& [path, bytes] : creaturerig::creatureFiles("pure_cluster", creaturerig::daemiteClusterRig())) {
            folder.write(path, bytes);
        }
        for (const auto& [path, bytes] : creaturerig::creatureFiles("soldier", creaturerig::soldierRig())) {
            folder.write(path, bytes);
        }
        ASSERT_TRUE(writePlayableSamples(folder, {"daemite-hurt-a-01", "daemite-die-a-01", "daemite-alert-a-01",
                                                  "daemite-ambient-a-01", "daemite-attacksuccess-a-01"}));
        loadSampleTable("samplelist.txt");
        resetBodyParts();
        setBodyPartSpawner(recordPart);
        parts().clear();
        gGame->bloodFlag = 1;
        gGame->gratuitousDismemberment = 0;
        gConsole->setup(100, 4, 1, 1);
        gConsole->clear();
        debugLines().clear();
        plat::ui::setDebugSink([](const char* const text) { debugLines() += text; });
        resetLoadedVersions();
        placedActors() = &actors;
        setPropertyActorFinder(findPlaced);
        seedRandom(5);
        addColourTexture("white", 0xFFFFFFFF);
    }
    void TearDown() override {
        setPropertyActorFinder(nullptr);
        placedActors() = nullptr;
        actors.clear();
        plat::ui::setDebugSink(nullptr);
        debugLines().clear();
        setBodyPartSpawner(nullptr);
        parts().clear();
        resetBodyParts();
        clearSampleTables();
        resetLoadedVersions();
        gGame->bloodFlag = 1;
        gGame->gratuitousDismemberment = 0;
        gConsole->setup(kConsoleDefaultColumns, kConsoleDefaultRows, 1, 1);
        EnemyFixture::TearDown();
    }

    // Blocks name the actors the test placed.
    static std::vector<std::unique_ptr<CBraskActor>>*& placedActors() {
        static std::vector<std::unique_ptr<CBraskActor>>* placed = nullptr;
        return placed;
    }
    static CBraskActor* findPlaced(const char* const name) {
        for (const auto& actor : *placedActors()) {
            if (std::strcmp(actor->name, name) == 0) {
                return actor.get();
            }
        }
        return nullptr;
    }
    // Severed pieces come from the pool, and each spawn is counted.
    static std::vector<CVector>& parts() {
        static std::vector<CVector> spawned;
        return spawned;
    }
    static CBodyPart* recordPart(const CVector& position, const CVector& orientation, const CVector* velocity,
                                 CBraskActor* owner, const int32_t bloodType) {
        parts().push_back(velocity != nullptr ? *velocity : CVector{0.0f, 0.0f, 0.0f});
        setBodyPartSpawner(nullptr);
        CBodyPart* const piece = spawnBodyPart(position, orientation, velocity, owner, bloodType);
        setBodyPartSpawner(recordPart);
        return piece;
    }

    // A daemite of the model set up at the point facing the yaw (0 looks along +z), standing.
    template <class T = CDaemite>
    T& daemite(const CVector& at = {32.0f, 0.0f, 10.0f}, const float yaw = 0.0f, const char* model = "daemite.dfm") {
        auto d = std::make_unique<T>();
        std::snprintf(d->name, sizeof(d->name), "Daemite");
        d->motion.setModelName(model);
        d->setPositionAndOrientation(at, CVector{0.0f, yaw, 0.0f});
        d->setup();
        d->motion.updatePose();
        d->updateBoundingBox();
        return place(std::move(d));
    }
    CDaemiteCluster& cluster(const CVector& at = {32.0f, 0.0f, 10.0f}) {
        auto c = std::make_unique<CDaemiteCluster>();
        std::snprintf(c->name, sizeof(c->name), "Cluster");
        c->setPositionAndOrientation(at, CVector{0.0f, 0.0f, 0.0f});
        c->setup();
        c->motion.updatePose();
        c->updateBoundingBox();
        return place(std::move(c));
    }
    // A soldier host bound to the soldier rig, at the point facing the yaw.
    TestHost& host(const CVector& at = {32.0f, 0.0f, 20.0f}, const float yaw = 0.0f) {
        auto s = std::make_unique<TestHost>();
        std::snprintf(s->name, sizeof(s->name), "Grunt");
        s->motion.setModelName("soldier.dfm");
        s->setPositionAndOrientation(at, CVector{0.0f, yaw, 0.0f});
        s->setup();
        s->motion.updatePose();
        s->updateBoundingBox();
        return place(std::move(s));
    }
    // The hero: a victim that records each blow.
    TestVictim& hero(const CVector& at) {
        TestVictim& victim = prey<TestVictim>(at);
        victim.hitPoints = 100000.0f;
        gHeroes[0] = &victim;
        gNumHeroes = 1;
        return victim;
    }
    static void putInState(CDaemite& d, const int32_t state) {
        d.motion.setMotion(state, 0.0f);
        d.desiredState = state;
        d.motion.setDesiredState(state);
        ASSERT_EQ(d.currentState(), state);
    }
    static void cut(CDaemite& d, const int32_t part) { d.motion.setPartStatus(d.partIndex[part], 0); }
    static std::vector<int32_t> missingParts(const CDaemite& d) {
        std::vector<int32_t> missing;
        for (int32_t part = 0; part < CDaemite::kPartCount; ++part) {
            if (!d.hasPart(part)) {
                missing.push_back(part);
            }
        }
        return missing;
    }
    int32_t playedCount(const std::string& prefix) const {
        return static_cast<int32_t>(std::count_if(sounds.played.begin(), sounds.played.end(), [&](const std::string& s) {
            return s.compare(0, prefix.size(), prefix) == 0;
        }));
    }
    static std::string consoleText() {
        std::string text;
        for (int32_t row = 0; row < gConsole->rows; ++row) {
            text += std::string(gConsole->text[row], strnlen(gConsole->text[row], kConsoleMaxColumns)) + "\n";
        }
        return text;
    }
    // What the debug output was given since set-up.
    static std::string& debugLines() {
        static std::string lines;
        return lines;
    }
    static std::string debugText() { return debugLines(); }

    NearSoundLog sounds;
    GoreRecorder gore;
};
