#pragma once
#include "core/game/sound.h"
#include "sound/sndmain.h"

#include <cstdint>
#include <string>
#include <vector>

class TestFolder;

// Writes the names as the sample table "sound/<table>" of the folder with a wave file each (half
// a second of 16-bit mono at 22050 Hz), and makes each name a resident user sample of 1000 silent
// frames so that it plays at once; the table is left for the caller to load. False (with a test
// failure) when a sample cannot be made.
bool writePlayableSamples(const TestFolder& folder, const std::vector<std::string>& names,
                          const std::string& table = "samplelist.txt");

// A sound device with hardware voices that logs what it is asked ("update", "commit3D",
// "listenerPos", "listenerOrient", "reverb <environment>", "setSfxOpt <bits>", "startSfx",
// "killSfx") and keeps the last listener and every reverb it was given.
class CRecordingSoundDevice : public SoundDevice {
public:
    struct SReverb {
        int32_t environment;
        float mix;
        int32_t decay;
    };

    std::vector<std::string> calls;
    std::vector<uint8_t> memory = std::vector<uint8_t>(1 << 20);
    int32_t level = 1;
    float listenerPos[3] = {};
    float listenerAxes[9] = {};
    std::vector<SReverb> reverbs;

    int32_t close() override { return 1; }
    int32_t start() override { return 1; }
    int32_t stop() override { return 1; }
    int32_t setOutputMode(int32_t bits, int32_t channels, int32_t hz, int32_t* block) override;
    int32_t update() override;
    int32_t getHwMixingLevel() override { return level; }
    void commit3D() override { calls.push_back("commit3D"); }
    void setListenerPos(float x, float y, float z) override;
    void setListenerOrient(const float* axes) override;
    void setReverbEnvironment(int32_t environment, float mix, int32_t decay) override;
    int32_t allocateSample(const SampleInfo&) override { return 7; }
    uint8_t* lockSample(int32_t, int32_t, int32_t, const SampleInfo&) override { return memory.data(); }
    int32_t unlockSample(int32_t, int32_t, int32_t, const SampleInfo&) override { return 1; }
    int32_t allocateSfx(int32_t) override { return 1; }
    int32_t setSfxOpt(int32_t slot, uint32_t bits) override;
    int32_t startSfx(int32_t) override;
    int32_t isSfxPlaying(int32_t) override { return 1; }
    void killSfx(int32_t) override { calls.push_back("killSfx"); }

    // Calls starting with the prefix.
    int32_t count(const std::string& prefix) const;
};

// Installed as the sound front end's call listener while it lives: every play by its sound string,
// its owner and position, whether it follows a position, and every stopped handle; handles count
// up from 1.
class CSoundCallLog : public CSoundCallListener {
public:
    CSoundCallLog();
    ~CSoundCallLog() override;
    CSoundCallLog(const CSoundCallLog&) = delete;
    CSoundCallLog& operator=(const CSoundCallLog&) = delete;

    int32_t play(const void* owner, const char* sound, const CVector& position, const CVector* follow,
                 float delay) override;
    void stopOwnerSounds(const void*) override {}
    void killSfx(int32_t handle) override { killed.push_back(handle); }
    bool isNearListener(const CVector&, float) override { return true; }
    void lock() override {}
    void unlock() override {}

    std::vector<std::string> played;
    std::vector<const void*> owners;
    std::vector<CVector> positions;
    std::vector<bool> followed;
    std::vector<int32_t> killed;
    int32_t lastHandle = 0;
};
