#pragma once
#include <cstdint>

// Where a sound's position or velocity comes from.
constexpr uint32_t SFX_SRC_VALUE = 0;
constexpr uint32_t SFX_SRC_PTR_FLOAT = 1;
constexpr uint32_t SFX_SRC_PTR_DOUBLE = 2;

constexpr uint32_t SFX_NON_SPATIALIZED = 1;
constexpr uint32_t SFX_LOOP = 2;

// Units of a playback position.
constexpr int32_t SFX_POS_SAMPLES = 0;
constexpr int32_t SFX_POS_SECONDS = 1;
constexpr int32_t SFX_POS_FRACTION = 2;

constexpr int32_t kNumSfxChannels = 32;
constexpr int32_t kSfxOptionsStackSize = 8;

// How one sound is played. Owns nothing: the pointers and user data are borrowed.
struct SfxOptions {
    SfxOptions() { setDefaults(); }
    // Every field to its default except the flags.
    void setDefaults();

    int32_t channel;
    float pos[3];
    const void* posPtr;
    uint32_t posMode;
    float vel[3];
    const void* velPtr;
    uint32_t velMode;
    float vol;
    float freq;
    float delay;
    // Pointer-sized: the sound front end keeps its owner pointer in word 0.
    void* userData[2];
    uint32_t flags = 0;
    // The stream priority of a start; stored and copied only.
    int32_t reserved;
    float playbackPos;
    int32_t playbackPosType;
    float refDist;
    float minDist;
    float maxDist;
};

// The next-sound options: a stack of 8 whose top record is copied by the next start.
SfxOptions& nextSfxOptions();
int32_t nextSfxOptionsDepth();
void pushSfxOptions();
void popSfxOptions();
void resetNextSfxOptions();
void setNextSfxChannel(int32_t channel);
void setNextSfxPos(float x, float y, float z);
void setNextSfxPosPtrFloat(const float* position);
void setNextSfxPosPtrDouble(const double* position);
void setNextSfxVel(float x, float y, float z);
void setNextSfxVelPtrFloat(const float* velocity);
void setNextSfxVelPtrDouble(const double* velocity);
void setNextSfxVolume(float volume);
void setNextSfxFreq(float factor);
void setNextSfxDelay(float seconds);
void setNextSfxUserData(int32_t index, void* word);
void assignNextSfxFlags(uint32_t bits);
void setNextSfxFlags(uint32_t bits);
void clearNextSfxFlags(uint32_t bits);
void setNextSfxPlaybackPos(float position, int32_t unit);
void setNextSfxDistances(float reference, float minimum, float maximum);
void setNextSfxPriority(int32_t priority);
