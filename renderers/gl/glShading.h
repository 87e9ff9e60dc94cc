#pragma once
#include "renderers/gl/SGLFunctions.h"

#include <cstdint>

// The OpenGL back end's own GLSL programs, one per combination of the switches below, compiled when
// first drawn with: the multi-texture blend modes, projected textures
// (render flag 0x400), the omni light, the darkening destination blend and the per-pixel bump
// pass. Lists in plain mode 0 stay on the fixed-function pipeline; the program reads the same
// fixed-function state (matrices, lights, material, fog) that the lists set up.
//
// Multi-texture blend modes (any other value draws as 0):
//   0            the stage-0 texture lit per vertex (fixed function)
//   2, 15, 16    the bump pass of light 0, 1, 2: base on stage 0, tangent-space normal map on stage
//                1, gloss on stage 4; per-pixel diffuse and specular of that light alone
//   3, 4, 7      a world-space reflection (object-to-world matrix) looks up the stage-1 texture as a
//                sphere map: 3 adds it to the lit base, 4 shows it alone, 7 modulates the lit base
//   8            projected light or shadow: stage 0 through the object-to-light projection
//   9            a room part: the stage-0 texture times the light map on stage 3 at the light-map
//                coordinates
//   10           the omni light: the stage-0 texture lit by the point light's linear falloff
//   11           the water's glint: light 0 per pixel from the surface normal, diffuse plus specular
//   14           the omni light per pixel on the stage-1 normal map, in the light's colour alone
//   17           9 with the relief of the stage-1 normal map lit by light 0, as strong as the alpha
// Passes that add to the frame (destination blend 1) or darken it (5) fade with fog instead of
// taking the fog colour.

namespace glshading {

struct SListShading {
    int32_t flags = 0;
    // The back end lights the list's vertices (model lists with lighting on).
    bool lit = false;
    // The list's vertices carry normals (model vertices, not pre-lit or screen ones).
    bool normals = false;
    // Screen-space vertices: no fog.
    bool screenSpace = false;
    // Tangents and binormals, three floats each, at this stride; null when the list has none.
    const float* tangents = nullptr;
    const float* binormals = nullptr;
    int32_t basisStride = 0;
    // The light map's texture coordinates, two floats at this stride; null when the list has none.
    const float* lightMapCoords = nullptr;
    int32_t lightMapStride = 0;
    // The texture selected on each stage (0 = none) and how many stages there are.
    const GLuint* stageTextures = nullptr;
    int32_t stages = 0;
};

// Compiles the program on the context; false (and the fixed-function pipeline alone) where the
// context offers no GLSL.
bool init(plat::RendererHost& host, const SGLFunctions& gl);
void release();
bool available();

// State handed over by the exports; kept until changed.
// Which of the three lights are on, as the current transform sets them.
void setLightsOn(const bool* on);
void setMultiTextureBlend(int32_t mode);
void setDestBlend(int32_t mode);
// record: SOmniLight or null (no omni light).
void setOmniLight(const void* record);
void setObjectToWorld(const float* matrix);
void setObjectToLight(const float* matrix, float nearLimit, float farLimit);
// The specular strength of lit lists and the shininess from the third light constant.
void setGloss(float gloss);
void setLightConstants(const float* constants);

// Before a list is drawn, with its vertex arrays set: uses the program when the list needs it.
// False when the list must not be drawn (a bump pass or a projection without GLSL).
bool beginList(const SListShading& list);
// After the list: back to the fixed-function pipeline.
void endList();

}  // namespace glshading
