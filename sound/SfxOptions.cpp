// How the next sound is played: the stack of sound options.
#include "sound/SfxOptions.h"

#include "support/fatal.h"

// Keeps the options for the next sound in a fixed stack of records, where the setters change only
// the top one. A push copies the top record, so changes can be made for a while and then dropped
// by a pop, which uncovers the earlier values. Position and velocity each pair a mode with either
// stored values or a borrowed pointer, and the setters update the mode along with its source.
// Resetting a record leaves its flags alone.
void SfxOptions::setDefaults() {
    // Readable even during construction, because the member initialiser sets flags to 0 before the
    // constructor body calls this.
    const uint32_t keptFlags = flags;
    channel = 0;
    pos[0] = pos[1] = pos[2] = 0.0f;
    posPtr = nullptr;
    posMode = SFX_SRC_VALUE;
    vel[0] = vel[1] = vel[2] = 0.0f;
    velPtr = nullptr;
    velMode = SFX_SRC_VALUE;
    vol = 1.0f;
    freq = 1.0f;
    delay = -1.0f;
    userData[0] = userData[1] = nullptr;
    flags = keptFlags;
    reserved = -1;
    playbackPos = 0.0f;
    playbackPosType = SFX_POS_SAMPLES;
    refDist = -1.0f;
    minDist = -1.0f;
    maxDist = -1.0f;
}

namespace {

SfxOptions gStack[kSfxOptionsStackSize];
int32_t gTop = 0;

}  // namespace

// The reference names one slot: after a push or pop it no longer refers to the top record.
SfxOptions& nextSfxOptions() {
    return gStack[gTop];
}

int32_t nextSfxOptionsDepth() {
    return gTop;
}

void pushSfxOptions() {
    // The bottom record takes one slot, so 8 slots allow 7 nested pushes.
    if (gTop >= kSfxOptionsStackSize - 1) {
        FATAL_ERROR("pushSfxOptions - stack full");
    }
    ++gTop;
    // The new top starts with everything set so far, flags and pointers included.
    gStack[gTop] = gStack[gTop - 1];
}

void popSfxOptions() {
    if (gTop <= 0) {
        FATAL_ERROR("popSfxOptions - stack empty");
    }
    // The dropped record is not cleared; the next push overwrites it.
    --gTop;
}

void resetNextSfxOptions() {
    gStack[gTop].setDefaults();
}

void setNextSfxChannel(const int32_t channel) {
    if (channel < 0 || channel >= kNumSfxChannels) {
        FATAL_ERROR("setNextSfxChannel - invalid channel index: %d", channel);
    }
    gStack[gTop].channel = channel;
}

void setNextSfxPos(const float x, const float y, const float z) {
    SfxOptions& o = gStack[gTop];
    o.pos[0] = x;
    o.pos[1] = y;
    o.pos[2] = z;
    // Drops the borrowed pointer, so a position set by value leaves no old address behind.
    o.posPtr = nullptr;
    o.posMode = SFX_SRC_VALUE;
}

void setNextSfxPosPtrFloat(const float* const position) {
    // Only the address is stored. pos keeps its old values, and posMode tells a reader which type
    // posPtr points to.
    gStack[gTop].posPtr = position;
    gStack[gTop].posMode = SFX_SRC_PTR_FLOAT;
}

void setNextSfxPosPtrDouble(const double* const position) {
    gStack[gTop].posPtr = position;
    gStack[gTop].posMode = SFX_SRC_PTR_DOUBLE;
}

void setNextSfxVel(const float x, const float y, const float z) {
    SfxOptions& o = gStack[gTop];
    o.vel[0] = x;
    o.vel[1] = y;
    o.vel[2] = z;
    o.velPtr = nullptr;
    o.velMode = SFX_SRC_VALUE;
}

void setNextSfxVelPtrFloat(const float* const velocity) {
    gStack[gTop].velPtr = velocity;
    gStack[gTop].velMode = SFX_SRC_PTR_FLOAT;
}

void setNextSfxVelPtrDouble(const double* const velocity) {
    gStack[gTop].velPtr = velocity;
    gStack[gTop].velMode = SFX_SRC_PTR_DOUBLE;
}

void setNextSfxVolume(const float volume) {
    gStack[gTop].vol = volume;
}

void setNextSfxFreq(const float factor) {
    gStack[gTop].freq = factor;
}

void setNextSfxDelay(const float seconds) {
    gStack[gTop].delay = seconds;
}

void setNextSfxUserData(const int32_t index, void* const word) {
    if (index != 0 && index != 1) {
        FATAL_ERROR("setNextSfxUserData - invalid user data index: %d", index);
    }
    gStack[gTop].userData[index] = word;
}

// Replaces the whole flag word, unlike the two functions below; with 0 it clears what a reset
// keeps.
void assignNextSfxFlags(const uint32_t bits) {
    gStack[gTop].flags = bits;
}

void setNextSfxFlags(const uint32_t bits) {
    gStack[gTop].flags |= bits;
}

void clearNextSfxFlags(const uint32_t bits) {
    gStack[gTop].flags &= ~bits;
}

void setNextSfxPlaybackPos(const float position, const int32_t unit) {
    gStack[gTop].playbackPos = position;
    gStack[gTop].playbackPosType = unit;
}

void setNextSfxDistances(const float reference, const float minimum, const float maximum) {
    gStack[gTop].refDist = reference;
    gStack[gTop].minDist = minimum;
    gStack[gTop].maxDist = maximum;
}

void setNextSfxPriority(const int32_t priority) {
    gStack[gTop].reserved = priority;
}
