// Playable test samples written into a folder, and a sound device that logs what it is asked.
#include "TestSounds.h"

#include "TestFolder.h"
#include "tools/sound/CSoundWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

// All user samples are made before any file is written, so a sample that fails leaves the folder
// as it was. Samples made earlier in the same call are not undone.
bool writePlayableSamples(const TestFolder& folder, const std::vector<std::string>& names, const std::string& table) {
    std::vector<STableRow> rows;
    for (const std::string& name : names) {
        STableRow row;
        row.name = name;
        // The table row and the wave file share these 11025 frames, since pcm16Ramp takes its
        // length from the row. The user sample made from info has its own 1000.
        row.length = 11025;
        rows.push_back(row);
        SampleInfo info;
        std::snprintf(info.name, sizeof info.name, "%s", name.c_str());
        info.type = 1;
        info.bits = 16;
        info.channels = 1;
        info.rate = 22050;
        info.length = 1000;
        if (createUserSample(info) != 1) {
            ADD_FAILURE() << "user sample " << name;
            return false;
        }
    }
    for (const STableRow& row : rows) {
        SWaveSpec wave;
        wave.data = pcm16Ramp(row.length);
        folder.write("sound/" + row.name + ".wav", makeWave(wave));
    }
    folder.write("sound/" + table, makeSampleTable(rows));
    return true;
}

int32_t CRecordingSoundDevice::setOutputMode(int32_t, int32_t, int32_t, int32_t* const block) {
    *block = 0;
    return 1;
}

int32_t CRecordingSoundDevice::update() {
    calls.push_back("update");
    return 1;
}

void CRecordingSoundDevice::setListenerPos(const float x, const float y, const float z) {
    calls.push_back("listenerPos");
    listenerPos[0] = x;
    listenerPos[1] = y;
    listenerPos[2] = z;
}

void CRecordingSoundDevice::setListenerOrient(const float* const axes) {
    calls.push_back("listenerOrient");
    std::memcpy(listenerAxes, axes, sizeof listenerAxes);
}

void CRecordingSoundDevice::setReverbEnvironment(const int32_t environment, const float mix, const int32_t decay) {
    calls.push_back("reverb " + std::to_string(environment));
    reverbs.push_back({environment, mix, decay});
}

int32_t CRecordingSoundDevice::setSfxOpt(const int32_t slot, const uint32_t bits) {
    calls.push_back("setSfxOpt " + std::to_string(bits));
    // Clears every dirty bit except the pending start, so a start that was requested still stands
    // after the options are taken.
    sfxSlot(slot)->dirty &= kSfxDirtyStartPending;
    return 1;
}

int32_t CRecordingSoundDevice::startSfx(int32_t) {
    calls.push_back("startSfx");
    return 1;
}

int32_t CRecordingSoundDevice::count(const std::string& prefix) const {
    int32_t n = 0;
    for (const std::string& c : calls) {
        // A search that may match only at position 0 is a starts-with test: "reverb 1" also counts
        // "reverb 12", and an empty prefix counts every call.
        n += c.rfind(prefix, 0) == 0 ? 1 : 0;
    }
    return n;
}

CSoundCallLog::CSoundCallLog() {
    setSoundCallListener(this);
}

CSoundCallLog::~CSoundCallLog() {
    // Leaves no listener at all instead of one that was set before, so the lifetimes of two logs
    // should not overlap.
    setSoundCallListener(nullptr);
}

int32_t CSoundCallLog::play(const void* const owner, const char* const sound, const CVector& position,
                            const CVector* const follow, float) {
    // The four vectors grow together, so one index describes one play in each. While nothing is
    // cleared, handle 1 belongs to index 0.
    played.emplace_back(sound);
    owners.push_back(owner);
    positions.push_back(position);
    followed.push_back(follow != nullptr);
    return ++lastHandle;
}
