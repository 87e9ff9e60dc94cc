/*
 * Stages maraisreq and queen creatures in a prepared room for tests. SetUp writes the rig files
 * into the test folder before a test builds a creature, then puts the shared game, view and
 * console globals into a known state, which TearDown resets. Tests then place creatures and a
 * hero, force states or cut parts, and read the outcome from the recorded sounds and the console
 * text.
 */
#pragma once
#include "tests/core/creatures/BatFixture.h"
#include "tests/core/creatures/MaulerFixture.h"
#include "core/creatures/maraisreq.h"
#include "core/creatures/queen.h"
#include "tools/creatures/maraisreqrig.h"
#include "tools/creatures/queenrig.h"

#include <cstdio>
#include <memory>

// The enemy fixture's room with the maraisreq's rigs ("marai3" and the large "marai_big") and the
// queen's ("Queen"), every sound recorded, blood recorded, an empty body-part pool, the gore
// switches at their defaults, the views far away and a fixed random sequence.
class MaraisreqFixture : public EnemyFixture {
protected:
    void SetUp() override {
        EnemyFixture::SetUp();
        const creaturerig::SCreatureRigDesc rig = creaturerig::maraisreqRig();
        for (const auto& [path, bytes] : creaturerig::creatureFiles("marai3", rig)) {
            folder.write(path, bytes);
        }
        for (const auto& [path, bytes] : creaturerig::creatureFiles("marai_big", rig, "marai3")) {
            folder.write(path, bytes);
        }
        for (const auto& [path, bytes] : creaturerig::creatureFiles("Queen", creaturerig::queenRig())) {
            folder.write(path, bytes);
        }
        addColourTexture("white", 0xFFFFFFFF);
        resetBodyParts();
        gGame->bloodFlag = 1;
        gGame->gratuitousDismemberment = 0;
        // The views are globals that outlive the fixture, so each is saved before it is blanked
        // and raised to height 10000.
        for (int32_t i = 0; i < kMaxViews; ++i) {
            savedViews[i] = gCameraViews[i];
            gCameraViews[i] = SGameCameraView{};
            gCameraViews[i].position[1] = 10000.0f;
        }
        gConsole->setup(100, 4, 1, 1);
        gConsole->clear();
        // Seeded last, so the sequence starts at the same point whatever the set-up above has
        // drawn.
        seedRandom(5);
    }
    void TearDown() override {
        actors.clear();
        resetBodyParts();
        for (int32_t i = 0; i < kMaxViews; ++i) {
            gCameraViews[i] = savedViews[i];
        }
        gGame->bloodFlag = 1;
        gGame->gratuitousDismemberment = 0;
        gConsole->setup(kConsoleDefaultColumns, kConsoleDefaultRows, 1, 1);
        resetLoadedVersions();
        EnemyFixture::TearDown();
    }

    // A maraisreq set up at the point facing the yaw (0 looks along +z); big: the large model.
    CMaraisreq& maraisreq(const CVector& at = {32.0f, 0.0f, 10.0f}, const float yaw = 0.0f, const bool big = false) {
        auto m = std::make_unique<CMaraisreq>();
        std::snprintf(m->name, sizeof(m->name), "Marai");
        // The name must be set before setup(), which binds the creature to its model.
        if (big) {
            m->motion.setModelName("marai_big.dfm");
        }
        m->setPositionAndOrientation(at, CVector{0.0f, yaw, 0.0f});
        m->setup();
        m->motion.updatePose();
        m->updateBoundingBox();
        return place(std::move(m));
    }
    CQueen& queen(const CVector& at = {32.0f, 0.0f, 10.0f}, const float yaw = 0.0f) {
        auto q = std::make_unique<CQueen>();
        std::snprintf(q->name, sizeof(q->name), "queen");
        q->setPositionAndOrientation(at, CVector{0.0f, yaw, 0.0f});
        q->setup();
        q->motion.updatePose();
        q->updateBoundingBox();
        return place(std::move(q));
    }
    // The hero they hunt: a victim that records each blow.
    TestVictim& hero(const CVector& at) {
        TestVictim& victim = prey<TestVictim>(at);
        victim.hitPoints = 100000.0f;
        // A second call takes over slot 0, and the count stays 1.
        gHeroes[0] = &victim;
        gNumHeroes = 1;
        return victim;
    }
    template <class T>
    static void putInState(T& c, const int32_t state) {
        // Motion and both desired states agree, so no pending change is left over. A failed
        // ASSERT_EQ leaves only this helper; the calling test runs on.
        c.motion.setMotion(state, 0.0f);
        c.desiredState = state;
        c.motion.setDesiredState(state);
        ASSERT_EQ(c.currentState(), state);
    }
    template <class T>
    static void cut(T& c, const int32_t part) {
        // The creature's own part number goes through partIndex to give the model's index.
        c.motion.setPartStatus(c.partIndex[part], 0);
    }
    int32_t playedCount(const std::string& prefix) const {
        // For the prefix "ab", the sounds "ab" and "ab1" count, but "a" and "cab" do not; an empty
        // prefix counts every play.
        return static_cast<int32_t>(std::count_if(sounds.played.begin(), sounds.played.end(), [&](const std::string& s) {
            return s.compare(0, prefix.size(), prefix) == 0;
        }));
    }
    static std::string consoleText() {
        std::string text;
        for (int32_t row = 0; row < gConsole->rows; ++row) {
            // strnlen stops at the column limit, so a full row needs no terminator; a blank row
            // still adds its newline.
            text += std::string(gConsole->text[row], strnlen(gConsole->text[row], kConsoleMaxColumns)) + "\n";
        }
        return text;
    }

    HeldSoundLog sounds;
    GoreRecorder gore;
    SGameCameraView savedViews[kMaxViews];
};
