// The test creature: an enemy class whose process calls the enemy operations as creatures do.
#include "TestEnemies.h"

#include "TestActors.h"

SActorType TestStalker::actorType;
int32_t TestStalker::loadedVersion = 1;
int32_t TestStalker::lastHandle = 1000;

namespace {

const SActorTypeRegistrar registerStalker(TestStalker::actorType, "TestStalker", newActorOfClass<TestStalker>,
                                          &TestStalker::loadedVersion, 1, &CEnemy::actorType, sizeof(TestStalker));
// Kept out of the registry; it exists so that casts see a TestAnswerer as a kind of CSoldier.
const SActorType answererType = unregisteredTypeRecord("TestAnswerer", &CSoldier::actorType);

}  // namespace

const SActorType* TestAnswerer::getActorType() const {
    return &answererType;
}

int32_t TestStalker::dispositionToward(CBraskActor* const actor) {
    // A listed liking wins whatever its value, so a test can make an enemy hostile or neutral. The
    // lookup goes by address.
    const auto found = likings.find(actor);
    if (found != likings.end()) {
        return found->second;
    }
    return castActor<CEnemy>(actor) != nullptr ? 100 : 0;
}

int32_t TestStalker::deathState() {
    // An actor that is not live counts as dead even when dying is still 0.
    return createStatus != CREATE_LIVE ? 2 : dying;
}

void TestStalker::speak(const char* const sound, float, CLipSyncData* const track, bool) {
    lines.push_back(sound);
    lastTrack = track;
    // Raised before it is given out, so the first handle is 1001, and 0 stays free to mean
    // silence, as stopSpeaking sets it.
    voiceHandle = ++lastHandle;
}

void TestStalker::stopSpeaking() {
    ++stops;
    voiceHandle = 0;
}

void TestStalker::process(const float dt) {
    updateAiTimers(dt);
    // Taken before chooseVictim, which may replace the victim; the comparison below needs the old
    // one to tell a new sighting.
    const CCharacter* const before = victimInfo.victim;
    victimInfo.sightState = chooseVictim(dt);
    CCharacter* const victim = victimInfo.victim;
    if (victim != nullptr) {
        victimInfo.distance = (victim->position - position).length();
        // In sight state 1 it heads for the victim itself, otherwise for the place last known.
        destination = victimInfo.sightState == 1 ? victim->position : victimInfo.lastKnownPosition;
        goal = kGoalChase;
        // The alarm needs a changed victim that is in sight, so keeping the same victim next frame
        // does not repeat the line or the call to allies. shoutState is 1 while checkAllies runs
        // and 2 afterwards.
        if (victim != before && victimInfo.sightState == 1) {
            playSpeech(3, "stalker", "TestStalker", 0);
            alertInfo.shoutState = 1;
            checkAllies(10, "TestStalker");
            alertInfo.shoutState = 2;
        }
        return;
    }
    // A huge distance stands for no victim, so range comparisons fail.
    victimInfo.distance = 1e20f;
    if (hasPatrolPattern()) {
        goal = kGoalPatrol;
        // A new patrol point is taken when none is set or the current one is reached; otherwise
        // the walk goes on to the same point.
        if (!isSetPoint(destination) || isAtDestination(arrivalTolerance(), 6.0f)) {
            destination = nextPatrolPoint();
        }
    }
}
