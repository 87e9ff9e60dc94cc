#pragma once
#include "engine/vertexFormats.h"
#include "support/CVector.h"

#include <cstdint>

// ---- Level environment storage the drawing passes read. The environment module builds these
// when a level is cached; until then they stay empty (core/portalDrawStubs.cpp). ----
constexpr int32_t kStarQuads = 200;
constexpr int32_t kStarVertices = 800;
constexpr int32_t kStarIndices = 1200;
// 800 pre-lit star vertices and their 1200 indices; null while there are no stars.
extern SVertexD3DL* starVertices;
extern uint16_t* starIndices;
// fogParticleCount positions; null while there are no fog particles.
extern CVector* fogParticles;
// ---- end ----
