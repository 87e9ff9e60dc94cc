#pragma once

class CBraskActor;

// The mission: its sets and its actors.
class CBraskMission {
public:
    void init();
    void shutdown();

    // Name of the set currently made current; empty before any.
    const char* getCurrentSetName() const { return currentSetName; }
    void setCurrentSetName(const char* name);

    // A live actor switched off becomes dormant, leaves the world and stops its sounds; a dormant
    // one switched on becomes live and is linked into the world. Nothing else changes.
    void activateActor(CBraskActor* actor, bool on);

    // Appends the actor to the mission.
    void addActor(CBraskActor* actor);
    // Letter case ignored; null when none.
    CBraskActor* findActor(const char* name);
    // Unlinks the actor without destroying it.
    void removeActor(CBraskActor* actor);

private:
    char currentSetName[64] = {};
};

extern CBraskMission gMission;
