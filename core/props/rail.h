#pragma once
#include "core/actors/actor.h"
#include "engine/CSimpleModel.h"

#include <cstdint>

constexpr int32_t kMaxRailPoints = 96;

// An invisible path the heroine slides along: a polyline, a cardinal spline through its points or
// a generated spiral. It does nothing per frame; the heroine asks findClosestRail each frame.
class CRail : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 4;
    const SActorType* getActorType() const override { return &actorType; }

    // 0 polyline, 1 spline, 2 spiral.
    int32_t type = 0;
    int32_t pointCount = 0;
    // In the rail's own frame.
    CVector points[kMaxRailPoints] = {};
    float friction = 0.5f;
    float spiralRadius = 5.0f;
    // Rise per full turn.
    float spiralUnitHeight = 5.0f;
    // Number of turns.
    float spiralUnitCount = 4.0f;
    int32_t spiralClockwise = 0;
    float splineTension = 0.0f;
    // Build and draw the tube.
    int32_t renderMe = 0;
    // The drawable tube; its base texture is the "renderTexture" property.
    CSimpleModel tube;

    CRail();
    ~CRail() override;

    void setup() override;
    int32_t render() override;
    int32_t isStatic() const override { return 0; }
    void exchangeProperties() override;

    // Point of a polyline rail at t (0..pointCount - 1); tangentOut, when given, gets its unit
    // direction.
    CVector& polylinePoint(CVector& out, float t, CVector* tangentOut) const;
    // Point of a spline or spiral rail at t (1..pointCount - 2); tangentOut, when given, gets the
    // derivative (not normalised).
    CVector& splinePoint(CVector& out, float t, CVector* tangentOut) const;
    // The world point of the rail nearest to a world point by rail distance, and the rail's unit
    // world direction there.
    CVector& closestPoint(CVector& out, const CVector& query, CVector& directionOut) const;

    // The parameter range the tube is sampled over.
    float firstParameter() const { return type == 0 ? 0.0f : 1.0f; }
    float lastParameter() const {
        return static_cast<float>(type == 0 ? pointCount - 1 : pointCount - 2);
    }

private:
    void makeSpiral();
    void centrePoints();
    // The rail point and its unit tangent at t, for the tube.
    void tubeSample(float t, CVector& point, CVector& direction) const;
    // Walks the samples; fills three vertices a sample when vertices is given. The sample count.
    int32_t walkTube(SVertex* vertices) const;
    void buildTube();
    void searchSpline(const CVector& query, float t0, float t1, const CVector& p0, const CVector& p1, float d0,
                      float d1, float& bestDistance, float& bestT, int32_t& budget) const;
};

// Rail distance between two points: the squared horizontal distance plus half the square of the
// height difference beyond one unit.
float railDistance(const CVector& a, const CVector& b);

// While set every rail draws itself (the debug cheat flips it).
extern uint8_t gShowRails;
void toggleRailDisplay();

// The nearest rail point within range of a world point, the rail's unit direction there and its
// friction; false, the outputs untouched, when no rail point lies within range. Tests may install
// gRailFinder to answer in place of the world's rails.
bool findClosestRail(const CVector& point, float range, CVector& closest, CVector& direction, float& friction);
using FRailFinder = bool (*)(const CVector& point, float range, CVector& closest, CVector& direction,
                             float& friction);
extern FRailFinder gRailFinder;

// Acceleration along a rail of unit direction with the friction; negative when friction wins.
float railSlideAcceleration(const CVector& direction, float friction);
