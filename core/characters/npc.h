#pragma once
#include "core/anim/bonesim.h"
#include "core/characters/character.h"

#include <cstdint>

constexpr int32_t kNpcTextSize = 100;

// The walk states a person shows; the person's skeleton names the motions behind them.
enum ENpcWalkState : int32_t {
    kNpcStand = 0,
    kNpcWalk = 2,
    // The walk of "gmoney.dfm".
    kNpcWalkAlt = 3,
    kNpcRun = 4,
    kNpcDieBehind = 6,
    kNpcDieAhead = 7,
    kNpcDieLeft = 8,
    kNpcDieRight = 9,
};

// The people who live in the levels without fighting: they stand, walk or follow when the script
// says so, hold things, bleed and die. The plainest concrete character: its frame drives the
// character operations without any AI.
class CNPC : public CCharacter {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 7;

    int32_t larmPart = -1;
    int32_t lforearmPart = -1;
    int32_t rarmPart = -1;
    int32_t rforearmPart = -1;
    int32_t lthighPart = -1;
    int32_t lshinPart = -1;
    int32_t rthighPart = -1;
    int32_t rshinPart = -1;
    int32_t waistPart = -1;
    int32_t head1Part = -1;
    int32_t helmetPart = -1;
    int32_t lhandPart = -1;
    int32_t rhandPart = -1;
    int32_t head2Part = -1;
    int32_t head3Part = -1;
    int32_t torso1Part = -1;
    int32_t torso2Part = -1;
    int32_t torso3Part = -1;
    int32_t headbonePart = -1;
    int32_t torsobonePart = -1;
    int32_t larmbonePart = -1;
    int32_t rarmbonePart = -1;
    int32_t lforearmbonePart = -1;
    int32_t rforearmbonePart = -1;
    int32_t rshinbonePart = -1;
    int32_t rthighbonePart = -1;
    int32_t lshinbonePart = -1;
    int32_t lthighbonePart = -1;
    // Loose bones; only "kazi.dfm" has them.
    CBoneSim boneSim;
    int32_t postMode = 0;
    CBraskActor* ourPost = nullptr;
    // A marker the file gave ourPost, written back while it is null.
    uint32_t ourPostMarker = 0;
    int32_t holdPosFlag = 0;
    char holdPosCond[kNpcTextSize] = "none";
    // The motion state the person wants to show (ENpcWalkState); -1 none yet.
    int32_t walkState = -1;
    // The rate the motions play at.
    float speed = 1.0f;
    int32_t bloodPoolMade = 0;

    CNPC();
    ~CNPC() override;

    const SActorType* getActorType() const override { return &actorType; }
    void setup() override;
    void process(float t) override;
    // A spectral person shows only in pictures rendered into textures.
    int32_t render() override;
    int32_t getTargetPoints(CVector* points) override;
    void takeDamage(SDamageInfo& damage) override;
    void exchangeProperties() override;
    bool isBusy() override { return true; }
    // The carry hand's attach point carried by its bone.
    SXform* getHandMatrix(SXform* out, int32_t hand) override;

    // Plays the motions for the time, handing their events to the footstep handler.
    virtual void advanceMotion(float t);

    // The walk state for the scripted walk's state, once following has stepped the person.
    void chooseWalkState();
    // Plays the death state by where the hit came from; nothing when already dying or dead.
    void die(const SDamageInfo& damage);

private:
    bool isModel(const char* model) const;
    void findParts();
    // Hands whose bone the skeleton lacks are made unusable.
    void checkHandBones();
    void requestWalkState();
};

// The death state of a hit whose source lies in the direction (the person's own frame).
int32_t npcDeathState(const CVector& direction);
