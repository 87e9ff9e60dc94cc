#pragma once
#include "core/groundType.h"

#include <cstdint>

class CBraskActor;
class CCollisionInfo;
class CVector;
struct SDamageInfo;

// Settings of the world set kept in the main settings file.
extern int32_t gameWideScreenFlag;
extern int32_t gameRenderShadows;
extern float gameBrightness;

// The world as the game loop sees it: the loaded level and its actors.
class CBraskSet {
public:
    // ---- World collision entry points (core/setcolid.cpp) ----
    // What a ground probe reports for a surface without a ground type of its own.
    int32_t defaultGroundType = GROUND_CONCRETE;
    // The query against the level and its actors; true on a hit, the results in the query.
    bool collide(CCollisionInfo& query);
    // Damages the actors the query's shape touches; how many took damage.
    int32_t damageActors(CCollisionInfo& query, SDamageInfo& damage);
    // The ground under a point: a segment probe, or with a positive half size a square of that
    // half size, from 2.0 above the point down 100.0. A given query lends its ignore list, filter,
    // purpose, stop flag and fraction and receives the probe with its result.
    float getGroundHeight(const CVector& point, float halfSize, CCollisionInfo* query);
    // The water surface governing a point; -999.9 when none.
    float getWaterHeight(const CVector& point);
    bool isUnderWater(const CVector& point);
    // Barriers, doors and the mission report changes here; nothing needs them yet.
    void actorMoved(CBraskActor* actor);
    void actorChanged(CBraskActor* actor);
    void actorListChanged();
    // ---- end of the world collision entry points ----
};

extern CBraskSet gSet;
