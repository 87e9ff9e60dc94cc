// The OpenGL back end's shading: the shader programs for each combination, lights and materials.
#include "renderers/gl/glShading.h"

#include "wincore/rendererApi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>

namespace glshading {
namespace {

// Generic attribute slots of the tangent basis, clear of those the fixed-function arrays alias.
constexpr GLuint kLightMapSlot = 5;
constexpr GLuint kTangentSlot = 6;
constexpr GLuint kBinormalSlot = 7;
// A stage number here serves twice: keyOf looks it up in the list's stageTextures, and makeProgram
// gives it to the sampler as its texture unit. Both uses have to stay the same number.
constexpr int32_t kLightMapStage = 3;
constexpr int32_t kGlossStage = 4;
// Bits of SListShading::flags. They are tested one by one, so a list may carry several; a
// textured, fogged and blended list has 0x001 + 0x008 + 0x020 = 0x029.
constexpr int32_t kFlagTextured = 0x001;
constexpr int32_t kFlagFog = 0x008;
constexpr int32_t kFlagBlended = 0x020;
constexpr int32_t kFlagProjected = 0x400;

// Each program is this source under the #defines of one combination of the list's shading (see
// SProgramKey), so that llvmpipe runs no switch per fragment.
const char* const kVertexSource = R"(
attribute vec3 tangentIn;
attribute vec3 binormalIn;
attribute vec2 lightMapIn;
uniform bool lightOn[3];
uniform mat4 objectToWorld;
uniform mat4 objectToLight;
varying vec4 colour;
varying vec4 lightCoords;
varying vec3 model;
varying vec3 modelNormal;
varying vec3 modelTangent;
varying vec3 modelBinormal;
varying vec2 lightMapCoords;
varying vec3 eyePosition;
varying vec3 worldPosition;
varying vec3 worldNormal;
varying vec3 worldEye;

// The fixed-function lighting of the lists: ambient and three directional lights, with the
// material's specular (the gloss) toward the eye.
vec4 lightVertex(vec3 normal, vec3 toEye) {
    vec3 sum = gl_LightModel.ambient.rgb * gl_FrontMaterial.ambient.rgb;
    vec3 specular = vec3(0.0);
    for (int i = 0; i < 3; ++i) {
        if (!lightOn[i]) {
            continue;
        }
        vec3 toLight = normalize(gl_LightSource[i].position.xyz);
        float facing = dot(normal, toLight);
        if (facing <= 0.0) {
            continue;
        }
        sum += gl_LightSource[i].diffuse.rgb * gl_FrontMaterial.diffuse.rgb * facing;
        float highlight = max(dot(normal, normalize(toLight + toEye)), 1.0e-6);
        specular += gl_LightSource[i].specular.rgb * gl_FrontMaterial.specular.rgb *
                    pow(highlight, gl_FrontMaterial.shininess);
    }
    return vec4(clamp(sum + specular, 0.0, 1.0), gl_FrontMaterial.diffuse.a);
}

void main() {
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    gl_Position = gl_ProjectionMatrix * eye;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_FogFragCoord = abs(eye.z);
    model = gl_Vertex.xyz / gl_Vertex.w;
#if PROJECTED
    // Light space is affine in the model position: it is carried to the pixels as it is.
    lightCoords = objectToLight * vec4(model, 1.0);
#endif
    modelNormal = gl_Normal;
    modelTangent = tangentIn;
    modelBinormal = binormalIn;
    lightMapCoords = lightMapIn;
    eyePosition = eye.xyz;
    worldPosition = (objectToWorld * gl_Vertex).xyz;
    worldNormal = mat3(objectToWorld) * gl_Normal;
    worldEye = (objectToWorld * (gl_ModelViewMatrixInverse * vec4(0.0, 0.0, 0.0, 1.0))).xyz;
    // The viewer at infinity, as the fixed-function lighting has it.
#if LIT
    colour = lightVertex(normalize(gl_NormalMatrix * gl_Normal), vec3(0.0, 0.0, 1.0));
#else
    colour = gl_Color;
#endif
}
)";

// The text has no #version of its own because definesOf puts it in front. HAS_SECOND, HAS_BASIS,
// HAS_GLOSS and NORMALS are also read in ordinary if statements, so they must be defined as 0 or 1
// in each combination, not left out. At the end DARKEN fades the colour toward white by its alpha:
// a red of 0.2 at alpha 0.25 leaves as 0.75 * 1.0 + 0.25 * 0.2 = 0.8, and alpha 0 leaves white.
const char* const kFragmentSource = R"(
uniform sampler2D base;
uniform sampler2D second;
uniform sampler2D lightMap;
uniform sampler2D gloss;
uniform bool lightOn[3];
uniform float power;
uniform mat4 objectToLight;
uniform vec2 projectorRange;
uniform bool omniOn;
uniform vec3 omniPosition;
uniform float omniRange;
uniform vec3 omniColour;
varying vec4 colour;
varying vec4 lightCoords;
varying vec3 model;
varying vec3 modelNormal;
varying vec3 modelTangent;
varying vec3 modelBinormal;
varying vec2 lightMapCoords;
varying vec3 eyePosition;
varying vec3 worldPosition;
varying vec3 worldNormal;
varying vec3 worldEye;

// The stage-0 texel (white without a texture) through the projector: light space x and y scaled so
// that the frustum's sides are |x| = z and |y| = z, between the near and far limits; transparent
// black outside it.
vec4 projectedTexel() {
    vec4 light = lightCoords;
    float depth = light.z;
    bool limited = projectorRange.y > projectorRange.x;
    if (depth <= 0.0 || abs(light.x) > depth || abs(light.y) > depth ||
        (limited && (depth < projectorRange.x || depth > projectorRange.y))) {
        return vec4(0.0);
    }
    vec2 uv = vec2(0.5 + 0.5 * light.x / depth, 0.5 - 0.5 * light.y / depth);
#if TEXTURED
    return texture2D(base, uv);
#else
    return vec4(1.0);
#endif
}

vec3 surfaceNormal() {
    return dot(modelNormal, modelNormal) > 0.0 ? normalize(modelNormal) : vec3(0.0);
}

// The tangent-space normal map on stage 1 bends the model-space normal; without a basis it stays.
vec3 bumpedNormal() {
    vec3 normal = surfaceNormal();
    if (HAS_SECOND == 0 || HAS_BASIS == 0 || dot(modelTangent, modelTangent) < 1.0e-12 ||
        dot(modelBinormal, modelBinormal) < 1.0e-12) {
        return normal;
    }
    vec3 bend = texture2D(second, gl_TexCoord[0].st).rgb * 2.0 - 1.0;
    vec3 bent = normalize(modelTangent) * bend.x + normalize(modelBinormal) * bend.y + normal * bend.z;
    return dot(bent, bent) > 0.0 ? normalize(bent) : normal;
}

vec3 toEyeSpace(vec3 normal) {
    vec3 turned = gl_NormalMatrix * normal;
    return dot(turned, turned) > 0.0 ? normalize(turned) : turned;
}

vec4 bumpPass(vec4 texel) {
    float alpha = colour.a * texel.a;
    if (!lightOn[BUMP_LIGHT]) {
        return vec4(0.0, 0.0, 0.0, alpha);
    }
    vec3 normal = toEyeSpace(bumpedNormal());
    vec3 toLight = normalize(gl_LightSource[BUMP_LIGHT].position.xyz);
    float facing = max(dot(normal, toLight), 0.0);
    vec3 shine = vec3(0.0);
    if (HAS_GLOSS != 0 && facing > 0.0) {
        float highlight = max(dot(normal, normalize(toLight + normalize(-eyePosition))), 0.0);
        shine = texture2D(gloss, gl_TexCoord[0].st).rgb * pow(highlight, power);
    }
    return vec4(gl_LightSource[BUMP_LIGHT].diffuse.rgb * (texel.rgb * facing + shine), alpha);
}

// The omni light's linear falloff, times the angle it meets a surface of that normal at.
float omniStrength(vec3 normal) {
    if (!omniOn || omniRange <= 0.0) {
        return 0.0;
    }
    vec3 toLight = omniPosition - model;
    float span = length(toLight);
    float strength = max(omniRange - span, 0.0) / omniRange;
    if (NORMALS != 0 && dot(normal, normal) > 0.0 && span > 0.0) {
        strength *= max(dot(normal, toLight / span), 0.0);
    }
    return strength;
}

vec4 glintPass(vec4 texel) {
    float alpha = colour.a * texel.a;
    if (!lightOn[0]) {
        return vec4(0.0, 0.0, 0.0, alpha);
    }
    vec3 normal = toEyeSpace(surfaceNormal());
    vec3 toLight = normalize(gl_LightSource[0].position.xyz);
    float facing = max(dot(normal, toLight), 0.0);
    float highlight = max(dot(reflect(-toLight, normal), normalize(-eyePosition)), 0.0);
    float shine = facing > 0.0 ? pow(highlight, power) : 0.0;
    return vec4(texel.rgb * gl_LightSource[0].diffuse.rgb * (facing + shine), alpha);
}

// How much the normal map's relief changes light 0 against the flat surface: -1..1.
float relief() {
    if (!lightOn[0]) {
        return 0.0;
    }
    vec3 toLight = normalize(gl_LightSource[0].position.xyz);
    return dot(toEyeSpace(bumpedNormal()), toLight) - dot(toEyeSpace(surfaceNormal()), toLight);
}

// The stage-1 texture as a sphere map of the world-space reflection.
vec4 reflection() {
    if (HAS_SECOND == 0) {
        return vec4(0.0, 0.0, 0.0, 1.0);
    }
    vec3 view = normalize(worldPosition - worldEye);
    vec3 normal = dot(worldNormal, worldNormal) > 0.0 ? normalize(worldNormal) : -view;
    vec3 ray = reflect(view, normal);
    float m = 2.0 * sqrt(ray.x * ray.x + ray.y * ray.y + (ray.z + 1.0) * (ray.z + 1.0));
    vec2 uv = m > 0.0 ? vec2(0.5 + ray.x / m, 0.5 - ray.y / m) : vec2(0.5);
    return texture2D(second, uv);
}

// Whether the surface faces the projector: its axis, handed over as light 0, runs from the light
// into the scene. Surfaces without normals count as facing it.
bool facesProjector() {
#if NORMALS
    if (!lightOn[0] || dot(modelNormal, modelNormal) <= 0.0) {
        return true;
    }
    // The sign alone counts: the eye-space normal is not made unit length.
    return dot(gl_NormalMatrix * modelNormal, gl_LightSource[0].position.xyz) > 0.0;
#else
    return true;
#endif
}

void main() {
#if PROJECTED
    vec4 texel = projectedTexel();
#elif TEXTURED
    vec4 texel = texture2D(base, gl_TexCoord[0].st);
#else
    vec4 texel = vec4(1.0);
#endif
#if MODE == 2
    vec4 result = bumpPass(texel);
#elif MODE == 10
    vec4 result = vec4(texel.rgb * omniColour * omniStrength(surfaceNormal()), colour.a * texel.a);
#elif MODE == 14
    vec4 result = vec4(omniColour * omniStrength(bumpedNormal()), colour.a);
#elif MODE == 11
    vec4 result = glintPass(texel);
#else
    vec4 result = colour * texel;
#if MODE == 3
    result.rgb = min(result.rgb + reflection().rgb, 1.0);
#elif MODE == 4
    result.rgb = reflection().rgb;
#elif MODE == 7
    result.rgb *= reflection().rgb;
#elif MODE == 9 || MODE == 17
#if HAS_LIGHT_MAP
    result.rgb *= texture2D(lightMap, lightMapCoords).rgb;
#endif
#if MODE == 17
    result.rgb = clamp(result.rgb * (1.0 + colour.a * relief()), 0.0, 1.0);
#endif
#endif
#endif
#if FOG == 1
    float clear = clamp((gl_Fog.end - gl_FogFragCoord) * gl_Fog.scale, 0.0, 1.0);
    result.rgb = mix(gl_Fog.color.rgb, result.rgb, clear);
#elif FOG == 2
    float clear = clamp((gl_Fog.end - gl_FogFragCoord) * gl_Fog.scale, 0.0, 1.0);
    result.a *= clear;
#endif
#if DARKEN
#if PROJECTED
    // A shadow falls only on surfaces that face its light.
    if (!facesProjector()) {
        result.a = 0.0;
    }
#endif
    result.rgb = mix(vec3(1.0), result.rgb, result.a);
#endif
    gl_FragColor = result;
}
)";

// Entry points fetched at run time through the host. They stay null until load() has reached them,
// so code that can run before a successful init has to check first or rely on a flag that is set
// only after loading.
struct SShaderFunctions {
    PFNGLCREATESHADERPROC createShader = nullptr;
    PFNGLSHADERSOURCEPROC shaderSource = nullptr;
    PFNGLCOMPILESHADERPROC compileShader = nullptr;
    PFNGLGETSHADERIVPROC getShaderiv = nullptr;
    PFNGLDELETESHADERPROC deleteShader = nullptr;
    PFNGLCREATEPROGRAMPROC createProgram = nullptr;
    PFNGLATTACHSHADERPROC attachShader = nullptr;
    PFNGLBINDATTRIBLOCATIONPROC bindAttribLocation = nullptr;
    PFNGLLINKPROGRAMPROC linkProgram = nullptr;
    PFNGLGETPROGRAMIVPROC getProgramiv = nullptr;
    PFNGLDELETEPROGRAMPROC deleteProgram = nullptr;
    PFNGLUSEPROGRAMPROC useProgram = nullptr;
    PFNGLGETUNIFORMLOCATIONPROC getUniformLocation = nullptr;
    PFNGLUNIFORM1IPROC uniform1i = nullptr;
    PFNGLUNIFORM1IVPROC uniform1iv = nullptr;
    PFNGLUNIFORM1FPROC uniform1f = nullptr;
    PFNGLUNIFORM2FPROC uniform2f = nullptr;
    PFNGLUNIFORM3FVPROC uniform3fv = nullptr;
    PFNGLUNIFORMMATRIX4FVPROC uniformMatrix4fv = nullptr;
    PFNGLENABLEVERTEXATTRIBARRAYPROC enableVertexAttribArray = nullptr;
    PFNGLDISABLEVERTEXATTRIBARRAYPROC disableVertexAttribArray = nullptr;
    PFNGLVERTEXATTRIBPOINTERPROC vertexAttribPointer = nullptr;
    PFNGLVERTEXATTRIB2FPROC vertexAttrib2f = nullptr;
    PFNGLVERTEXATTRIB3FPROC vertexAttrib3f = nullptr;
    // Fetched last in load(), which stops at the first failure. Once this one has been fetched,
    // the others have been too, and applyMaterialSpecular relies on it as its sign of readiness.
    decltype(&glMaterialf) materialf = nullptr;

    // The && chain gives up at the first name that cannot be loaded and leaves the later pointers
    // null. A partly filled table makes init fail, and beginList then stays away from programs
    // because glslWorks is false.
    bool load(plat::RendererHost& host) {
        return loadGLFunction(host, createShader, "glCreateShader") &&
               loadGLFunction(host, shaderSource, "glShaderSource") &&
               loadGLFunction(host, compileShader, "glCompileShader") &&
               loadGLFunction(host, getShaderiv, "glGetShaderiv") &&
               loadGLFunction(host, deleteShader, "glDeleteShader") &&
               loadGLFunction(host, createProgram, "glCreateProgram") &&
               loadGLFunction(host, attachShader, "glAttachShader") &&
               loadGLFunction(host, bindAttribLocation, "glBindAttribLocation") &&
               loadGLFunction(host, linkProgram, "glLinkProgram") &&
               loadGLFunction(host, getProgramiv, "glGetProgramiv") &&
               loadGLFunction(host, deleteProgram, "glDeleteProgram") &&
               loadGLFunction(host, useProgram, "glUseProgram") &&
               loadGLFunction(host, getUniformLocation, "glGetUniformLocation") &&
               loadGLFunction(host, uniform1i, "glUniform1i") && loadGLFunction(host, uniform1iv, "glUniform1iv") &&
               loadGLFunction(host, uniform1f, "glUniform1f") && loadGLFunction(host, uniform2f, "glUniform2f") &&
               loadGLFunction(host, uniform3fv, "glUniform3fv") &&
               loadGLFunction(host, uniformMatrix4fv, "glUniformMatrix4fv") &&
               loadGLFunction(host, enableVertexAttribArray, "glEnableVertexAttribArray") &&
               loadGLFunction(host, disableVertexAttribArray, "glDisableVertexAttribArray") &&
               loadGLFunction(host, vertexAttribPointer, "glVertexAttribPointer") &&
               loadGLFunction(host, vertexAttrib2f, "glVertexAttrib2f") &&
               loadGLFunction(host, vertexAttrib3f, "glVertexAttrib3f") &&
               loadGLFunction(host, materialf, "glMaterialf");
    }
};

// What decides a program's source: each field a #define of the same name in capitals.
struct SProgramKey {
    // The mode as programMode returns it, not as the program set it: 15 and 16 arrive here as 2.
    // packed() gives it five bits, so it must stay below 32; the largest today is 17.
    int32_t mode = 0;
    bool projected = false;
    bool darken = false;
    // 0 no fog, 1 the fog colour, 2 fading out with the fog.
    int32_t fog = 0;
    // True only when the list asks for a texture and stage 0 really has one; otherwise the shader
    // takes a white texel.
    bool textured = false;
    bool lit = false;
    bool hasSecond = false;
    bool hasLightMap = false;
    bool hasGloss = false;
    bool normals = false;
    bool hasBasis = false;
    // Index of the light that bumpPass reads, 0 to 2. It is a #define rather than a uniform, so
    // each bump light gets a program of its own.
    int32_t bumpLight = 0;

    // Gives each field its own bits, so two keys collide only when they are equal. Fog holds 0 to
    // 2 and needs bits 7 and 8. Mode 2 with a base texture, a second texture, normals and bump
    // light 1 gives 2 + 512 + 2048 + 16384 + 65536 = 84482. A field added to the key needs free
    // bits here as well as a line in definesOf, or different sources would share one program.
    uint32_t packed() const {
        return static_cast<uint32_t>(mode) | static_cast<uint32_t>(projected) << 5 |
               static_cast<uint32_t>(darken) << 6 | static_cast<uint32_t>(fog) << 7 |
               static_cast<uint32_t>(textured) << 9 | static_cast<uint32_t>(lit) << 10 |
               static_cast<uint32_t>(hasSecond) << 11 | static_cast<uint32_t>(hasLightMap) << 12 |
               static_cast<uint32_t>(hasGloss) << 13 | static_cast<uint32_t>(normals) << 14 |
               static_cast<uint32_t>(hasBasis) << 15 | static_cast<uint32_t>(bumpLight) << 16;
    }
};

// A compiled program with its uniforms' locations (-1 where the program has none) and the values
// last given to them, so that only changes reach the driver.
struct SProgram {
    // 0 records a failed build. The entry stays in the map, so the failure is remembered and the
    // sources are not compiled again for each list.
    GLuint program = 0;
    GLint lightOn = -1, objectToWorld = -1, power = -1, objectToLight = -1, projectorRange = -1, omniOn = -1,
          omniPosition = -1, omniRange = -1, omniColour = -1;
    // False until setUniforms has run once. The held values below start as zeros that were never
    // sent, so the first run sends everything whatever the comparison says.
    bool uploaded = false;
    GLint lightOnValues[3] = {};
    float objectToWorldValues[16] = {};
    float powerValue = 0.0f;
    float objectToLightValues[16] = {};
    float projectorRangeValues[2] = {};
    GLint omniOnValue = 0;
    float omniPositionValues[3] = {};
    float omniRangeValue = 0.0f;
    float omniColourValues[3] = {};
};

// The setters mostly just store here, and beginList turns the stored values into a program key and
// uniforms. A setting changed after beginList therefore reaches a program only at the next
// beginList; the material's specular and shininess are the exception and go to OpenGL at once.
struct SShadingState {
    const SGLFunctions* gl = nullptr;
    SShaderFunctions shader;
    // Programs by packed key, compiled when first needed; a program of 0 failed to compile.
    std::unordered_map<uint32_t, SProgram> programs;
    // The program of the plain key, compiled at start: GLSL works on the context.
    bool glslWorks = false;
    // Points into the programs map. An unordered_map keeps its elements in place when it grows, so
    // the pointer survives new programs, but it must be cleared before the map is emptied.
    SProgram* inUse = nullptr;
    // Set while bindBasis has the tangent and binormal arrays enabled, so endList disables only
    // what was enabled. lightMapArray does the same for the light map coordinates.
    bool basisArrays = false;
    bool lightMapArray = false;

    // Kept exactly as given. keyOf needs the raw number to tell bump modes 2, 15 and 16 apart
    // after programMode has folded them into one.
    int32_t mode = 0;
    int32_t destBlend = 0;
    bool lightOn[3] = {};
    bool omniOn = false;
    SOmniLight omni = {};
    float objectToWorld[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float objectToLight[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Near and far depth in light space. The shader applies them only when the second is greater
    // than the first, so the pair 0, 0 means no limits.
    float projectorRange[2] = {};
    float gloss = 0.0f;
    // Stored unclamped, since its two uses have different lower bounds: 0 for the material's
    // shininess and 1 for the shader uniform.
    float power = 64.0f;
};

SShadingState gShading;

// One NaN or infinity among the values is enough for false. The matrix and omni light setters use
// it to refuse a whole record rather than take part of it.
bool allFinite(const float* const values, const int32_t count) {
    return std::all_of(values, values + count, [](const float value) { return std::isfinite(value); });
}

// Returns a shader the caller must delete, or 0 when it could not be created or did not compile.
// The compile log is not read, so a failure shows only as the 0.
GLuint compile(const GLenum kind, const std::string& defines, const char* const source) {
    const SShaderFunctions& f = gShading.shader;
    const GLuint shader = f.createShader(kind);
    if (shader == 0) {
        return 0;
    }
    // GLSL wants #version ahead of all other code, so the defines string that begins with it must
    // be the first part. The null length array tells OpenGL that both parts end at their
    // terminating zero.
    const char* const parts[2] = {defines.c_str(), source};
    f.shaderSource(shader, 2, parts, nullptr);
    f.compileShader(shader);
    GLint compiled = GL_FALSE;
    f.getShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        f.deleteShader(shader);
        return 0;
    }
    return shader;
}

// The names written here must match those the two sources test. The text comes to under 250
// characters; snprintf would cut anything beyond the buffer without an error, and the #defines at
// the end would be the ones lost.
std::string definesOf(const SProgramKey& key) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "#version 120\n#define MODE %d\n#define PROJECTED %d\n#define DARKEN %d\n#define FOG %d\n"
                  "#define TEXTURED %d\n#define LIT %d\n#define HAS_SECOND %d\n#define HAS_LIGHT_MAP %d\n"
                  "#define HAS_GLOSS %d\n#define NORMALS %d\n#define HAS_BASIS %d\n#define BUMP_LIGHT %d\n",
                  key.mode, key.projected ? 1 : 0, key.darken ? 1 : 0, key.fog, key.textured ? 1 : 0,
                  key.lit ? 1 : 0, key.hasSecond ? 1 : 0, key.hasLightMap ? 1 : 0, key.hasGloss ? 1 : 0,
                  key.normals ? 1 : 0, key.hasBasis ? 1 : 0, key.bumpLight);
    return text;
}

// Builds both stages under the same defines, so their conditions agree on what is handed from
// vertex to fragment. Whichever step fails, the result is 0 and nothing made on the way is kept.
GLuint link(const SProgramKey& key) {
    const SShaderFunctions& f = gShading.shader;
    const std::string defines = definesOf(key);
    const GLuint vertex = compile(GL_VERTEX_SHADER, defines, kVertexSource);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, defines, kFragmentSource);
    GLuint program = 0;
    if (vertex != 0 && fragment != 0) {
        program = f.createProgram();
    }
    if (program != 0) {
        f.attachShader(program, vertex);
        f.attachShader(program, fragment);
        // Attribute locations take effect only when the program is linked, so these calls must
        // come before linkProgram. With the same slots in each program, bindBasis and
        // bindLightMapCoords need no lookup and need not know which program is in use.
        f.bindAttribLocation(program, kTangentSlot, "tangentIn");
        f.bindAttribLocation(program, kBinormalSlot, "binormalIn");
        f.bindAttribLocation(program, kLightMapSlot, "lightMapIn");
        f.linkProgram(program);
        GLint linked = GL_FALSE;
        f.getProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked != GL_TRUE) {
            f.deleteProgram(program);
            program = 0;
        }
    }
    // An attached shader is only marked for deletion and goes away with its program, so this is
    // right after a good link as well as a bad one. Each stage is checked alone because one may
    // have compiled when the other did not.
    if (vertex != 0) {
        f.deleteShader(vertex);
    }
    if (fragment != 0) {
        f.deleteShader(fragment);
    }
    return program;
}

// A new program: its locations found and its samplers bound to their stages, once.
SProgram makeProgram(const SProgramKey& key) {
    const SShaderFunctions& f = gShading.shader;
    SProgram made;
    made.program = link(key);
    if (made.program == 0) {
        return made;
    }
    // A uniform the combination does not use is normally dropped by the GLSL compiler and gives
    // -1, which setUniforms and the sampler loop take as a sign to skip it.
    const auto find = [&made](const char* const name) {
        return gShading.shader.getUniformLocation(made.program, name);
    };
    made.lightOn = find("lightOn");
    made.objectToWorld = find("objectToWorld");
    made.power = find("power");
    made.objectToLight = find("objectToLight");
    made.projectorRange = find("projectorRange");
    made.omniOn = find("omniOn");
    made.omniPosition = find("omniPosition");
    made.omniRange = find("omniRange");
    made.omniColour = find("omniColour");
    // glUniform calls act on the program in use, so it has to be bound before the samplers can be
    // given their units.
    f.useProgram(made.program);
    const std::pair<const char*, GLint> samplers[4] = {
        {"base", 0}, {"second", 1}, {"lightMap", kLightMapStage}, {"gloss", kGlossStage}};
    for (const auto& [name, stage] : samplers) {
        const GLint location = find(name);
        if (location >= 0) {
            f.uniform1i(location, stage);
        }
    }
    // This also unbinds a program another list may have left in use. beginList still ends with the
    // right one bound, because a newly made entry is never the one inUse points at.
    f.useProgram(0);
    return made;
}

// Compiles on the first request for a key, so the first list with a new combination pays for the
// build. The reference stays valid as more programs are added, until release empties the map.
SProgram& programFor(const SProgramKey& key) {
    const uint32_t packed = key.packed();
    const auto found = gShading.programs.find(packed);
    if (found != gShading.programs.end()) {
        return found->second;
    }
    return gShading.programs.emplace(packed, makeProgram(key)).first->second;
}

// The light each bump mode draws.
int32_t bumpLightOf(const int32_t mode) {
    switch (mode) {
    case 2:
        return 0;
    case 15:
        return 1;
    case 16:
        return 2;
    // -1 says that the mode is no bump mode: programMode tests for it, and keyOf raises it to 0.
    default:
        return -1;
    }
}

// The mode the program draws: bump modes become 2; unknown modes draw as 0.
int32_t programMode(const int32_t mode) {
    if (bumpLightOf(mode) >= 0) {
        return 2;
    }
    switch (mode) {
    case 3:
    case 4:
    case 7:
    // The fragment source has no branch for 8, so it draws plain colour times texel. What sets it
    // apart is that keyOf turns projection on for it even without the list's flag.
    case 8:
    case 9:
    case 10:
    case 11:
    case 14:
    case 17:
        return mode;
    // Mode 0 needs no program by itself; beginList leaves such lists to the fixed-function
    // pipeline unless they are projected or darkening.
    default:
        return 0;
    }
}

// A null table, a stage past its end and a texture name of 0 all count as no texture. The tests
// run in that order so that the table is read only inside its bounds: with 4 stages, asking for
// stage 4 (the gloss) is false without a read.
bool stageHasTexture(const SListShading& list, const int32_t stage) {
    return list.stageTextures != nullptr && stage < list.stages && list.stageTextures[stage] != 0;
}

// Sends gloss and power to the fixed-function material, which unlit programs ignore but the LIT
// vertex shader reads back through gl_FrontMaterial. Before the functions are loaded it does
// nothing, and init calls it once they are there.
void applyMaterialSpecular() {
    if (gShading.gl == nullptr || gShading.shader.materialf == nullptr) {
        return;
    }
    const float specular[4] = {gShading.gloss, gShading.gloss, gShading.gloss, 1.0f};
    gShading.gl->materialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    // OpenGL accepts a shininess from 0 to 128 only and refuses others with an error, leaving the
    // old value in place. A power of 200 is sent as 128.
    gShading.shader.materialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(gShading.power, 0.0f, 128.0f));
}

// Works out the program a list needs from its own data and the current blend state. The mode
// passed in is the folded one from programMode, while the bump light comes from the raw mode in
// gShading.
SProgramKey keyOf(const SListShading& list, const int32_t mode) {
    // Passes that add to the frame or darken it fade with the fog rather than taking its colour.
    const bool fades = (list.flags & kFlagBlended) != 0 && (gShading.destBlend == 1 || gShading.destBlend == 5);
    // Screen-space lists get no fog even when they carry the flag.
    const bool fog = (list.flags & kFlagFog) != 0 && !list.screenSpace;
    SProgramKey key;
    key.mode = mode;
    key.projected = (list.flags & kFlagProjected) != 0 || mode == 8;
    key.darken = (list.flags & kFlagBlended) != 0 && gShading.destBlend == 5;
    // Fog off gives 0. With fog on, a blended list under destination blend 1 or 5 gives 2 and
    // loses alpha with distance; any other list gives 1 and is mixed toward the fog colour.
    key.fog = !fog ? 0 : fades ? 2 : 1;
    key.textured = (list.flags & kFlagTextured) != 0 && stageHasTexture(list, 0);
    key.lit = list.lit;
    key.hasSecond = stageHasTexture(list, 1);
    // Both the coordinates and a texture on the stage are needed. With either missing, modes 9 and
    // 17 skip the light map factor instead of darkening the surface with an empty lookup.
    key.hasLightMap = list.lightMapCoords != nullptr && stageHasTexture(list, kLightMapStage);
    key.hasGloss = stageHasTexture(list, kGlossStage);
    key.normals = list.normals;
    key.hasBasis = list.tangents != nullptr && list.binormals != nullptr;
    // bumpPass is compiled into each program, whether or not main calls it, so its light index
    // must be valid in all modes. Mode 15 gives 1, while mode 9 gives -1 and becomes 0; a negative
    // number would also spill over the other fields in packed().
    key.bumpLight = std::max(bumpLightOf(gShading.mode), 0);
    return key;
}

// Copies values over the program's when they differ; true when they did.
template <typename T, size_t N>
bool changed(T (&held)[N], const T* const values) {
    if (std::equal(values, values + N, held)) {
        return false;
    }
    std::copy(values, values + N, held);
    return true;
}

// The same for a single value. Both arguments must have the same type, which is why the omni
// switch is compared as 1 or 0 against a GLint.
template <typename T>
bool changed(T& held, const T value) {
    if (held == value) {
        return false;
    }
    held = value;
    return true;
}

// The state's values into the program's uniforms, those that changed since the program last drew.
void setUniforms(SProgram& p) {
    const SShaderFunctions& f = gShading.shader;
    // Must be read before the flag is set on the next line, or the first upload would be taken for
    // a later one.
    const bool all = !p.uploaded;
    p.uploaded = true;
    const GLint lightOn[3] = {gShading.lightOn[0] ? 1 : 0, gShading.lightOn[1] ? 1 : 0, gShading.lightOn[2] ? 1 : 0};
    // In these conditions changed() stands before all on purpose. It also stores the new value,
    // and with the order turned round the first upload would skip it, leaving the held copy at
    // zero and out of step with the program.
    if (p.lightOn >= 0 && (changed(p.lightOnValues, lightOn) || all)) {
        f.uniform1iv(p.lightOn, 3, lightOn);
    }
    if (p.objectToWorld >= 0 && (changed(p.objectToWorldValues, gShading.objectToWorld) || all)) {
        // GL_FALSE means the matrix is sent untransposed, so its 16 floats are read column by
        // column, with the translation in elements 12 to 14.
        f.uniformMatrix4fv(p.objectToWorld, 1, GL_FALSE, gShading.objectToWorld);
    }
    // The lower bound is 1, not 0 as for the material, because the bump and glint passes may raise
    // a highlight of exactly 0 to this power, and GLSL leaves pow(0, 0) undefined.
    const float power = std::clamp(gShading.power, 1.0f, 128.0f);
    if (p.power >= 0 && (changed(p.powerValue, power) || all)) {
        f.uniform1f(p.power, power);
    }
    if (p.objectToLight >= 0 && (changed(p.objectToLightValues, gShading.objectToLight) || all)) {
        f.uniformMatrix4fv(p.objectToLight, 1, GL_FALSE, gShading.objectToLight);
    }
    if (p.projectorRange >= 0 && (changed(p.projectorRangeValues, gShading.projectorRange) || all)) {
        f.uniform2f(p.projectorRange, gShading.projectorRange[0], gShading.projectorRange[1]);
    }
    if (p.omniOn >= 0 && (changed(p.omniOnValue, gShading.omniOn ? 1 : 0) || all)) {
        f.uniform1i(p.omniOn, gShading.omniOn ? 1 : 0);
    }
    if (p.omniPosition >= 0 && (changed(p.omniPositionValues, gShading.omni.position) || all)) {
        f.uniform3fv(p.omniPosition, 1, gShading.omni.position);
    }
    if (p.omniRange >= 0 && (changed(p.omniRangeValue, gShading.omni.range) || all)) {
        f.uniform1f(p.omniRange, gShading.omni.range);
    }
    // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the top byte is ignored.
    // 0xFF8000 becomes 1.0, 128 / 255 = about 0.502, and 0.0.
    const uint32_t colour = gShading.omni.colour;
    const float omniColour[3] = {static_cast<float>((colour >> 16) & 255) / 255.0f,
                                 static_cast<float>((colour >> 8) & 255) / 255.0f,
                                 static_cast<float>(colour & 255) / 255.0f};
    if (p.omniColour >= 0 && (changed(p.omniColourValues, omniColour) || all)) {
        f.uniform3fv(p.omniColour, 1, omniColour);
    }
}

// OpenGL keeps only the pointers and reads the vertices at the draw call, so the list's arrays
// must stay in place until it is drawn.
void bindBasis(const SListShading& list) {
    const SShaderFunctions& f = gShading.shader;
    if (list.tangents != nullptr && list.binormals != nullptr && list.basisStride > 0) {
        f.enableVertexAttribArray(kTangentSlot);
        f.vertexAttribPointer(kTangentSlot, 3, GL_FLOAT, GL_FALSE, list.basisStride, list.tangents);
        f.enableVertexAttribArray(kBinormalSlot);
        f.vertexAttribPointer(kBinormalSlot, 3, GL_FLOAT, GL_FALSE, list.basisStride, list.binormals);
        gShading.basisArrays = true;
        return;
    }
    // A disabled array makes each vertex read the slot's constant value, which would otherwise be
    // whatever was set last. keyOf does not look at the stride, so HAS_BASIS can still be 1 here;
    // the zero vectors then fail the shader's length test and the surface normal stays unbent.
    f.vertexAttrib3f(kTangentSlot, 0.0f, 0.0f, 0.0f);
    f.vertexAttrib3f(kBinormalSlot, 0.0f, 0.0f, 0.0f);
}

// Works as bindBasis does, with two floats per vertex. Without usable coordinates all vertices
// read 0, 0, so no value from an earlier list is carried over.
void bindLightMapCoords(const SListShading& list) {
    const SShaderFunctions& f = gShading.shader;
    if (list.lightMapCoords != nullptr && list.lightMapStride > 0) {
        f.enableVertexAttribArray(kLightMapSlot);
        f.vertexAttribPointer(kLightMapSlot, 2, GL_FLOAT, GL_FALSE, list.lightMapStride, list.lightMapCoords);
        gShading.lightMapArray = true;
        return;
    }
    f.vertexAttrib2f(kLightMapSlot, 0.0f, 0.0f);
}

}  // namespace

// Returns false when the context has no working GLSL, and the caller can go on drawing: beginList
// then reports which lists can still be drawn. The table gl is kept by address and must outlive
// the back end's use of it, up to release.
bool init(plat::RendererHost& host, const SGLFunctions& gl) {
    // Drops the programs of an earlier start and also resets the settings to their defaults, so
    // modes, lights and matrices set before init are lost.
    release();
    gShading.gl = &gl;
    decltype(&glGetError) getError = nullptr;
    if (!loadGLFunction(host, getError, "glGetError")) {
        return false;
    }
    const GLubyte* const version = gl.getString(GL_SHADING_LANGUAGE_VERSION);
    // A context before GLSL refuses the name; the refusal is not left pending.
    for (int32_t i = 0; i < 8 && getError() != GL_NO_ERROR; ++i) {
    }
    if (version == nullptr || !gShading.shader.load(host)) {
        return false;
    }
    // The plain key is a trial build only. beginList asks for a program just when the mode is not
    // 0 or the list is projected or darkening, so its key is never all zero.
    gShading.glslWorks = programFor(SProgramKey{}).program != 0;
    if (!gShading.glslWorks) {
        return false;
    }
    applyMaterialSpecular();
    return true;
}

// Needs the OpenGL context the programs were made on to be current. A second call finds gl null
// and just resets the state again.
void release() {
    if (gShading.gl != nullptr) {
        // Comes first because OpenGL puts off deleting a program that is in use, and because inUse
        // points into the map that is about to go.
        endList();
        for (const auto& [key, made] : gShading.programs) {
            if (made.program != 0) {
                gShading.shader.deleteProgram(made.program);
            }
        }
    }
    gShading = SShadingState{};
}

bool available() {
    return gShading.glslWorks;
}

// Reads three values from on, one for each light, with no check for null.
void setLightsOn(const bool* const on) {
    std::copy(on, on + 3, gShading.lightOn);
}

void setMultiTextureBlend(const int32_t mode) {
    gShading.mode = mode;
}

// Two values matter here: 5 makes blended lists darken and fade with the fog, and 1 makes them
// fade only. Others leave the shading as it is.
void setDestBlend(const int32_t mode) {
    gShading.destBlend = mode;
}

void setOmniLight(const void* const record) {
    // Switched off before the checks, so a null or unusable record leaves the light off rather
    // than keeping the previous one burning.
    gShading.omniOn = false;
    if (record == nullptr) {
        return;
    }
    SOmniLight light;
    // Copied byte by byte because an untyped record gives no promise of its alignment.
    std::memcpy(&light, record, sizeof(light));
    // The shader divides by the range, so it must be above 0. With a range of 10, a point 4 away
    // gets (10 - 4) / 10 = 0.6 of the light before the angle counts, and at 10 or beyond it gets
    // none.
    if (!allFinite(light.position, 3) || !std::isfinite(light.range) || light.range <= 0.0f) {
        return;
    }
    gShading.omni = light;
    gShading.omniOn = true;
}

// A null or non-finite matrix is ignored, and the last good one stays in force. The matrix serves
// the world-space reflection of modes 3, 4 and 7.
void setObjectToWorld(const float* const matrix) {
    if (matrix != nullptr && allFinite(matrix, 16)) {
        std::copy(matrix, matrix + 16, gShading.objectToWorld);
    }
}

// A refused matrix leaves the old limits in place too, so matrix and limits always belong to the
// same call.
void setObjectToLight(const float* const matrix, const float nearLimit, const float farLimit) {
    if (matrix == nullptr || !allFinite(matrix, 16)) {
        return;
    }
    std::copy(matrix, matrix + 16, gShading.objectToLight);
    // One limit that is not finite switches off both, since half a range could not be told from a
    // real one. With 5 and 100, a point at depth 3 gets a transparent black texel.
    const bool limits = std::isfinite(nearLimit) && std::isfinite(farLimit);
    gShading.projectorRange[0] = limits ? nearLimit : 0.0f;
    gShading.projectorRange[1] = limits ? farLimit : 0.0f;
}

void setGloss(const float gloss) {
    // The finite test comes first because clamp does not settle a NaN; an infinite gloss also ends
    // as 0, not as 1.
    gShading.gloss = std::isfinite(gloss) ? std::clamp(gloss, 0.0f, 1.0f) : 0.0f;
    applyMaterialSpecular();
}

// Only the third value is used, so constants must hold at least three floats. A null pointer or a
// non-finite power keeps the previous one.
void setLightConstants(const float* const constants) {
    if (constants != nullptr && std::isfinite(constants[2])) {
        gShading.power = constants[2];
        applyMaterialSpecular();
    }
}

// Prepares one list and tells the caller whether to draw it. True may also mean that no program is
// bound and the fixed-function pipeline draws it. Each call expects endList to have run since the
// last one, as the early return does not unbind a program left in use.
bool beginList(const SListShading& list) {
    const int32_t mode = programMode(gShading.mode);
    const bool darken = (list.flags & kFlagBlended) != 0 && gShading.destBlend == 5;
    const bool needed = mode != 0 || (list.flags & kFlagProjected) != 0 || darken;
    if (!needed) {
        return true;
    }
    SProgram* const made = gShading.glslWorks ? &programFor(keyOf(list, mode)) : nullptr;
    if (made == nullptr || made->program == 0) {
        // Without GLSL the bump pass and projections are not drawn; the other modes draw stage 0.
        return mode != 2 && mode != 8 && (list.flags & kFlagProjected) == 0;
    }
    if (gShading.inUse != made) {
        gShading.shader.useProgram(made->program);
        gShading.inUse = made;
    }
    // Has to follow useProgram, because uniforms go to whatever program is bound, and it runs even
    // when the program is unchanged, since the settings may not be.
    setUniforms(*made);
    bindBasis(list);
    bindLightMapCoords(list);
    return true;
}

// Undoes only what beginList recorded as done, so it does nothing after a list without a program.
// The flags also keep it from calling a null function pointer when release runs before the
// functions were loaded.
void endList() {
    const SShaderFunctions& f = gShading.shader;
    // An array left enabled would have the next draw read vertices through the old list's pointer.
    if (gShading.basisArrays) {
        f.disableVertexAttribArray(kTangentSlot);
        f.disableVertexAttribArray(kBinormalSlot);
        gShading.basisArrays = false;
    }
    if (gShading.lightMapArray) {
        f.disableVertexAttribArray(kLightMapSlot);
        gShading.lightMapArray = false;
    }
    if (gShading.inUse != nullptr) {
        f.useProgram(0);
        gShading.inUse = nullptr;
    }
}

}  // namespace glshading
