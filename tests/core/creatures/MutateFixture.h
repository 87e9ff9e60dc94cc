#pragma once
#include "tests/core/creatures/BatFixture.h"
#include "core/actors/damage.h"
#include "core/characters/harpoonRequest.h"
#include "core/creatures/mutate.h"
#include "tools/creatures/mutaterig.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// The enemy fixture's room with both mutate rigs ("mutate" and "mutate_2", whose bone indices
// differ), the mutant's speech samples, every sound recorded, blood recorded, an empty body-part
// pool, the gore switches at their defaults and a fixed random sequence.
class MutateFixture : public EnemyFixture {
protected:
    void SetUp() override {
        EnemyFixture::SetUp();
        for (const char* const base : {"mutate", "mutate_2"}) {
            for (const auto& [path, bytes] : creaturerig::creatureFiles(base, creaturerig::mutateRig(base))) {
                folder.write(path, bytes);
            }
        }
        ASSERT_TRUE(writePlayableSamples(folder, {"mutant-ambient-a-01", "mutant-hurt-a-01", "mutant-die-a-01",
                                                  "mutant-fedon-a-01"}));
        loadSampleTable("samplelist.txt");
        resetBodyParts();
        gGame->bloodFlag = 1;
        gGame->gratuitousDismemberment = 0;
        gGame->letterboxMode = 0;
        gConsole->setup(100, 4, 1, 1);
        gConsole->clear();
        seedRandom(5);
        addColourTexture("white", 0xFFFFFFFF);
    }
    void TearDown() override {
        actors.clear();
        resetBodyParts();
        clearSampleTables();
        gGame->bloodFlag = 1;
        gGame->gratuitousDismemberment = 0;
        gGame->letterboxMode = 0;
        gConsole->setup(kConsoleDefaultColumns, kConsoleDefaultRows, 1, 1);
        resetLoadedVersions();
        EnemyFixture::TearDown();
    }

    // A mutate set up at the point, facing the yaw (0 looks along +z), standing on the floor.
    CMutate& mutate(const CVector& at = {32.0f, 0.0f, 10.0f}, const float yaw = 0.0f) {
        auto m = std::make_unique<CMutate>();
        std::snprintf(m->name, sizeof(m->name), "Mutate");
        m->setPositionAndOrientation(at, CVector{0.0f, yaw, 0.0f});
        m->setup();
        m->onGround = 1;
        m->motion.updatePose();
        m->updateBoundingBox();
        return place(std::move(m));
    }
    static void putInState(CMutate& m, const int32_t state) {
        m.motion.setMotion(state, 0.0f);
        m.desiredState = state;
        m.motion.setDesiredState(state);
        ASSERT_EQ(m.currentState(), state);
    }
    static void cut(CMutate& m, const int32_t part) { m.motion.setPartStatus(m.partIndex[part], 0); }
    static std::vector<int32_t> missingParts(const CMutate& m) {
        std::vector<int32_t> missing;
        for (int32_t part = 0; part < CMutate::kPartCount; ++part) {
            if (!m.hasPart(part)) {
                missing.push_back(part);
            }
        }
        return missing;
    }
    int32_t playedCount(const std::string& prefix) const {
        int32_t count = 0;
        for (const std::string& s : sounds.played) {
            count += s.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
        }
        return count;
    }
    static std::string consoleText() {
        std::string text;
        for (int32_t row = 0; row < gConsole->rows; ++row) {
            text += std::string(gConsole->text[row], strnlen(gConsole->text[row], kConsoleMaxColumns)) + "\n";
        }
        return text;
    }

    // One feeding step as the heroine sends it; the answer is read back into reply.
    static bool feed(CMutate& m, const int32_t step, SFeedFields& reply, CBraskActor* requester = nullptr) {
        SFeedInfo request;
        request.requester = requester;
        request.kind = step;
        // She never asks with the answer already given.
        reply.accepted = 0;
        writeFeedFields(request, reply);
        m.feedOnMe(request);
        reply = readFeedFields(request);
        return request.handled != 0;
    }
    // One harpoon step; the answer is read back into io.
    static bool harpoon(CMutate& m, const int32_t step, SHarpoonExchange& io, CBraskActor* requester = nullptr) {
        SFeedInfo request;
        request.requester = requester;
        request.kind = step;
        writeHarpoonExchange(request, io);
        m.harpoonMe(request);
        io = readHarpoonExchange(request);
        return request.handled != 0;
    }

    FinishedSoundLog sounds;
    GoreRecorder gore;
};
