#pragma once
#include "engine/SMatrixStackEntry.h"
#include "engine/SRasterEdge.h"
#include "engine/SWorkVertex.h"
#include "engine/vertexFormats.h"
#include "support/CMatrix.h"
#include "support/CVector.h"

#include <cstdint>

// The span routines' state, written only by the 3D layer: the composed flags of the current
// primitive, its second word (always 0), the destination blend, the fog colour (0x00RRGGBB, or in
// the frame's pixel format at 32 bits) and the alpha byte of the global opacity.
extern int32_t spanFlags;
extern int32_t spanFlags2;
extern int32_t spanDestBlend;
extern uint32_t spanFogColor;
extern int32_t spanAlpha;

// Render-flag bits of a primitive (renderFlags OR shadeFlags, plus the switches below).
constexpr int32_t kRenderTextured = 0x001;
constexpr int32_t kRenderFog = 0x008;
constexpr int32_t kRenderBlended = 0x020;
constexpr int32_t kRenderDepthTest = 0x040;
constexpr int32_t kRenderDepthWrite = 0x080;
constexpr int32_t kRenderVertexColour = 0x200;
constexpr int32_t kRenderProjectedTexture = 0x400;
// Added to each primitive while alpha blending is on.
constexpr int32_t kRenderAlphaBlendBits = 0x122;
constexpr int32_t kDefaultRenderFlags = 192;
constexpr int32_t kDefaultShadeFlags = 517;
// CMini3D::setDestBlend mode that adds the source to the destination.
constexpr int32_t kAdditiveBlend = 1;

// CMini3D::clear flags: colour, depth, and where the colour comes from.
constexpr int32_t kClearColour = 1;
constexpr int32_t kClearDepth = 2;
constexpr int32_t kClearWithCurrentColour = 0x10;
constexpr int32_t kClearWithFogColour = 0x20;

// Cull modes: keep triangles running clockwise on screen, counter-clockwise, or all.
constexpr int32_t kCullCounterClockwise = 0;
constexpr int32_t kCullClockwise = 1;
constexpr int32_t kCullNone = 2;

// Vertices of the 2D primitives' buffer and of the software path's working list.
constexpr int32_t kVertexBufferSize = 1024;
constexpr int32_t kWorkingListSize = 10000;
// Entries above the base entry of the matrix stack.
constexpr int32_t kMaxMatrixDepth = 4;
// Largest vertex count of an aligned block.
constexpr int32_t kMaxBlockVertices = 500000;
// What the ray tests return when nothing is hit.
constexpr float kNoHit = 1.0e30f;

// Tangent basis of one vertex.
struct SBasis {
    float tangent[3];
    float binormal[3];
};
static_assert(sizeof(SBasis) == 24);

// The immediate-mode 3D layer. There is one layer: its state is the class's own, and every
// operation is a static member. State changes go to the rendering back end through its exports
// when the export is bound ("bound") or, for most, also only while hardwareActive is set
// ("active"); the layer's own copy is always updated first and serves the software path.
class CMini3D {
public:
    // Lifetime and frame.
    static int32_t init();
    static void kill();
    static void allocVertexList();
    static void freeVertexList();
    // The set-up dialog's display mode reaches the back end, whose textures are then stale.
    static int32_t setVideoMode();
    static void restoreVideoMode();
    static void beginScene();
    static void endScene();
    // Colour (kClearColour) and depth (kClearDepth).
    static void clear(int32_t flags);
    // Shows the frame and pumps messages.
    static void present();
    // 2D drawing in software on the back buffer; 0 when the back end refuses to lend it.
    static int32_t begin2D();
    static void end2D();
    static SVertexD3DTL* getVertexBuffer();
    // A default view, lighting and blending.
    static void resetState();
    // The flags of the next primitive, also handed to the span routines.
    static int32_t composeFlags();

    // Render state.
    static void setRenderFlags(int32_t flags);
    // -1 restores the default.
    static void setShadeFlags(int32_t flags);
    static void enableAlphaBlend();
    static void disableAlphaBlend();
    static int32_t getAlphaBlend();
    static void setAlphaBlend(int32_t enabled);
    // Global opacity, held in 0..1.
    static void setAlpha(float alpha);
    static void setAlphaRef(int32_t reference);
    static int32_t getAlphaRef();
    static void setSrcBlend(int32_t mode);
    static void setDestBlend(int32_t mode);
    static void setGloss(float gloss);
    static void setStencilEnable(int32_t value);
    static void setStencilPass(int32_t value);
    static void setStencilFunc(int32_t value);
    static void setCullMode(int32_t mode);
    static void enableClipping();
    static void disableClipping();
    static int32_t getClipMask();

    // Fog, lights and colour.
    // Components 0..255 (held there), distances along the view axis.
    static void setFog(int32_t red, int32_t green, int32_t blue, float start, float end);
    static void enableFog();
    static void disableFog();
    // 0xRRGGBB.
    static uint32_t getFogColor();
    // How much fog covers a point at the view depth: 0..1, 0 for not-a-number.
    static float fogFactor(float viewDepth);
    static void setAmbientLight(float level);
    static void setAmbientLightColor(float red, float green, float blue);
    static float getAmbientLight();
    static void getAmbientLightColor(float* red, float* green, float* blue);
    // Lights 0..2; any other number means light 2.
    static void setLightColor(float red, float green, float blue, int32_t light);
    static void getLightColor(float* red, float* green, float* blue, int32_t light);
    static void setLightConstants(float constant1, float constant2, float constant3);
    static void enableLighting(int32_t enabled);
    static void setOmniLight(const void* light, int32_t a, int32_t b);
    static void setColor(float alpha, float red, float green, float blue);
    static void setColorRGB(float red, float green, float blue);
    static void setRGB(uint32_t rgb);
    static void setARGB(uint32_t argb);
    static uint32_t getARGB();
    static void getColor(float* alpha, float* red, float* green, float* blue);

    // Camera and viewport.
    static void setCameraPosition(const CVector& position);
    static void getCameraPosition(CVector& position);
    static void setCameraAngles(const CVector& angles);
    static void setCameraMatrix(const CMatrix& camera);
    static void getCameraAngles(CVector& angles);
    static void setProjectionScale(float scale);
    // The world set's projection mode: the wide-screen setting, doubled under the cinematic camera.
    // Kept for the passes that ask; the projection itself does not change with it.
    static void setProjectionMode(int32_t mode);
    static int32_t getProjectionMode();
    static void setZoom(float zoom);
    static float getProjectionScaleOver18();
    // Reaches the back end with the next viewport.
    static void setDepthRange(float nearDepth, float farDepth);
    // Pixels, right and bottom exclusive; also sets the 2D clip rectangle.
    static void setViewport(float left, float top, float right, float bottom);
    static void getViewport(float* left, float* top, float* right, float* bottom);
    static void setOrthographic(int32_t orthographic);

    // Model transforms and the matrix stack.
    static void setModelPosition(const CVector& position);
    static void setModelPositionAt(const CVector& position);
    static void getEyeOffset(CVector& eye);
    static void pushMatrix();
    static void pushMatrixCopy(const SMatrixStackEntry& entry);
    // The current entry composed with a model transform: parent = M local + position.
    static void pushTransform(const CMatrix& model, const CVector& position);
    static void pushTransformAngles(const CVector& angles, const CVector& position);
    static void pushTranslation(const CVector& position);
    static void popMatrix();
    static void popTranslation();
    static void updateMatrix();
    static SMatrixStackEntry* getMatrixEntry();
    // Sends the current entry to the back end when it changed since it was last sent.
    static void flushTransform();
    static void setLightVector(const CVector& direction, float intensity, int32_t light);
    static void getLightVector(CVector* direction, float* intensity, int32_t light);
    static void updateObjectToWorld(int32_t force);
    static void setTransformW2L(const float* worldToLight, float a, float b);
    static const float* getObjectToLight();
    static void computeMatrixEntry(SMatrixStackEntry& entry);
    // The slot of a light number: 0 and 1 are themselves, any other value is light 2.
    static int32_t lightSlot(const int32_t light) { return light == 0 || light == 1 ? light : 2; }
    // out = a b, 4 x 4 row-major; out may be a or b.
    static void multiplyMatrix4(float* out, const float* a, const float* b);
    // out = the inverse of m; out may be m.
    static void invertMatrix4(float* out, const float* m);

    // Questions about the current camera and matrix entry, on model points (view space: x = +-z and
    // y = +-z are the frustum's sides, z the depth).
    // Side bits (1 right, 2 left, 4 top, 8 bottom) and 16 in front of the near depth.
    static uint8_t getOutcode(const CVector& point);
    // View position, outcode and, where the point lies beyond the near depth, 1/z and the screen
    // position (even when a side bit is set).
    static void projectPoint(const CVector& point, SWorkVertex* out);
    // out's view x, y, z are set: its outcode against z itself and, when 0, 1/z and the screen position.
    static void projectViewPoint(SWorkVertex* out);
    // The side bits, 16 at or in front of the near depth and 32 at or beyond the fog end.
    static uint8_t getClipCodes(const CVector& point);
    // 16 at or behind the eye.
    static uint8_t getNearCode(const CVector& point);
    static float getViewDepth(const CVector& point);
    // 0..1.
    static float getFogAmount(const CVector& point);
    // Pixels a radius covers at the point's depth; null: the current model's origin.
    static float projectRadius(float radius, const CVector* point);
    static int32_t isSphereVisible(const CVector& centre, float radius);
    static int32_t isSphereVisibleFogged(const CVector& centre, float radius);
    // 0 when the box lies wholly outside one plane; else 1, and the back end clips against the
    // planes the box crosses. Either way the clip mask becomes those planes.
    static int32_t clipBox(const CVector& min, const CVector& max);
    // The same without the fog-end plane.
    static int32_t clipBoxNearSides(const CVector& min, const CVector& max);
    // The world point at screen position (sx, sy) and view depth screen[2].
    static void unproject(const float* screen, float* out);
    static void screenToWorld(float sx, float sy, float* out);
    // Unit world direction of the ray under a screen position.
    static float* screenRay(float* out, float sx, float sy);
    static void viewToWorldDirection(const float* view, float* out);
    static void viewToWorld(const float* view, float* out);
    static void rotateToModel(const float* vector, float* out);

    // Vertex blocks: count x 32 bytes on a 32-byte boundary, the count stored before them.
    static void* alloc32(int32_t count);
    static void free32(void* block);
    static void* realloc32(void* block, int32_t count);

    // Tangent bases of bump-mapped meshes, from positions, normals and texture coordinates.
    // out (null: nothing happens) gets one SBasis per vertex.
    static void computeTangentBasis(const SVertex* vertices, int32_t vertexCount, const uint16_t* indices,
                                    int32_t triangles, SBasis* out);
    // Fills the vertices' own tangent and binormal; set 2 reads the second texture coordinates.
    static void computeVertexBasis(SVertexBasis* vertices, int32_t vertexCount, const uint16_t* indices,
                                   int32_t triangles, int32_t set);
    // Distance along direction at which the ray meets the front of triangle a b c, below limit, or
    // kNoHit. hit (may be null) gets the point, the face normal and the interpolated u, v.
    static float intersectTriangle(const float* origin, const float* direction, const SVertex* a, const SVertex* b,
                                   const SVertex* c, SVertex* hit, float limit);
    // Fraction of the segment at which it enters the box (0 from inside), or kNoHit; normal (may be
    // null) gets the entry face's normal.
    static float intersectBox(const float* origin, const float* segment, const float* min, const float* max,
                              float* normal);

    // Primitive lists (vertex counts, 16-bit indices, triangle counts), handed to the back end or
    // drawn by the software path.
    static void polyList(SVertex* vertices, int32_t count, uint16_t* indices, int32_t triangles);
    static void polyListOptimized(int32_t* handle, int32_t* state, SVertex* vertices, int32_t count, uint16_t* indices,
                                  int32_t triangles, void* basis);
    static void polyList(SVertexD3DL* vertices, int32_t count, uint16_t* indices, int32_t triangles);
    static void polyList(SVertexD3DTL* vertices, int32_t count, uint16_t* indices, int32_t triangles);
    static void polyList(SVertexBasis* vertices, int32_t count, uint16_t* indices, int32_t triangles);
    static void polyListBone(SVertexBone* vertices, int32_t count, uint16_t* indices, int32_t triangles,
                             const float* bones, int32_t boneCount);
    static void lineList(SVertexD3DL* vertices, int32_t count);
    static void lineList(SVertexD3DTL* vertices, int32_t count);
    static void dotList(SVertexD3DL* vertices, int32_t count);
    static void dotList(SVertexD3DTL* vertices, int32_t count);

    // The software path: transform, light, fog, clip and project.
    static void transformVertex(const float* position, SWorkVertex* out);
    static void drawTriangles(SWorkVertex* list, int32_t count, uint16_t* indices, int32_t triangles, int32_t outcodes);
    static void clipTriangle(SWorkVertex* a, SWorkVertex* b, SWorkVertex* c);
    static void emitTriangle(SWorkVertex* a, SWorkVertex* b, SWorkVertex* c);
    static void flushTriangles();
    static void beginTriangleBatch(int32_t base);
    static void clipPolygon(SWorkVertex* polygon, int32_t count);
    static void projectTexCoords(SWorkVertex* list, int32_t count);
    static void lightVertex(const SVertex* vertex, float* out);
    static void fogVertex(SWorkVertex* vertex);

    // Software rasterising of screen-space triangles and convex polygons.
    // True when the cull mode drops the screen triangle a b c.
    static bool isCulled(const SWorkVertex* a, const SWorkVertex* b, const SWorkVertex* c);
    static void setupEdge(const SWorkVertex* a, const SWorkVertex* b);
    static void rasterTriangle(SWorkVertex* a, SWorkVertex* b, SWorkVertex* c);
    static void rasterPolygon(SWorkVertex* polygon, int32_t count);
    static SRasterEdge* findEdge(int32_t row, SRasterEdge* other);
    // Black silhouettes into a plain memory buffer.
    static void beginRenderToBuffer32(int32_t width, int32_t height, void* buffer, int32_t orthographic);
    static void beginRenderToBuffer8(int32_t width, int32_t height, void* buffer, int32_t orthographic);
    static void endRenderToBuffer();
    static void bufferPolyList(const void* vertices, int32_t count, const uint16_t* indices, int32_t triangles);
    static void bufferTriangle(const SWorkVertex* a, const SWorkVertex* b, const SWorkVertex* c);
    static void setupBufferEdge(const SWorkVertex* a, const SWorkVertex* b);
    static void bufferSpan32(int32_t y, int32_t xa, int32_t xb);
    static void bufferSpan8(int32_t y, int32_t xa, int32_t xb);

    // Screen-space rectangles, lines and pixels in the current colour.
    static float next2DDepth();
    static void fillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    static void plot(int32_t x, int32_t y);
    static void hLine(int32_t x0, int32_t y, int32_t x1);
    static void vLine(int32_t x, int32_t y0, int32_t y1);
    static void drawRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    static void line2D(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    static void selectNoTexture();
    static void fillViewport();

    // Render state and its defaults.
    static inline int32_t renderFlags = kDefaultRenderFlags;
    static inline int32_t shadeFlags = kDefaultShadeFlags;
    static inline int32_t destBlend = 0;
    static inline float alpha = 1.0f;
    static inline int32_t alphaBlendEnabled = 0;
    static inline int32_t fogEnabled = 0;
    static inline int32_t alphaRef = 0;
    static inline int32_t lightingEnabled = 1;
    static inline int32_t cullMode = kCullCounterClockwise;
    static inline int32_t clipMask = 0;
    static inline float ambientRed = 0.5f;
    static inline float ambientGreen = 0.5f;
    static inline float ambientBlue = 0.5f;
    static inline float lightRed[3] = {1.0f, 0.0f, 0.0f};
    static inline float lightGreen[3] = {1.0f, 0.0f, 0.0f};
    static inline float lightBlue[3] = {1.0f, 0.0f, 0.0f};
    static inline float lightConstants[3] = {1.0f, 1.0f, 0.0f};
    static inline float fogRed = 0.0f;
    static inline float fogGreen = 0.0f;
    static inline float fogBlue = 0.0f;
    static inline float fogStart = 0.0f;
    static inline float fogEnd = 1600.0f;
    static inline float fogScale = 0.0f;
    static inline float colorRed = 1.0f;
    static inline float colorGreen = 1.0f;
    static inline float colorBlue = 1.0f;
    // 0xAARRGGBB of 2D primitives and clears.
    static inline uint32_t packedColor = 0xFFFFFFFF;
    // View depth of the next 2D primitive.
    static inline float depth2D = 3.0f;
    // Layout coordinates to screen pixels; nothing changes it.
    static inline float screenScale = 1.0f;
    static inline SVertexD3DTL* vertexBuffer = nullptr;
    // The working list of the software path, on a 64-byte boundary inside its heap block.
    static inline SWorkVertex* workingList = nullptr;
    static inline void* workingListBlock = nullptr;
    // Triangles, vertices and list calls submitted; the game loop zeroes them each frame.
    static inline int32_t statTriangles = 0;
    static inline int32_t statVertices = 0;
    static inline int32_t statCalls = 0;
    // Frames presented.
    static inline int32_t frameCount = 0;

    // Camera, viewport and the matrix stack.
    static inline SMatrixStackEntry matrixStack[kMaxMatrixDepth + 1] = {};
    static inline int32_t matrixDepth = 0;
    static inline int32_t transformDirty = 1;
    static inline CVector cameraPosition = {0.0f, 0.0f, 0.0f};
    static inline CVector cameraAngles = {0.0f, 0.0f, 0.0f};
    // Turns scaled view vectors back into world vectors.
    static inline CMatrix cameraInverse = {};
    static inline float projectionScale = 1.0f;
    static inline int32_t projectionMode = 0;
    static inline float projX = 0.0f;
    static inline float projY = 0.0f;
    static inline float projXInverse = 0.0f;
    static inline float projYInverse = 0.0f;
    static inline float viewportLeft = 0.0f;
    static inline float viewportTop = 0.0f;
    static inline float viewportRight = 0.0f;
    static inline float viewportBottom = 0.0f;
    static inline float viewportHalfWidth = 0.0f;
    static inline float viewportNegHalfHeight = 0.0f;
    static inline float viewportCentreX = 0.0f;
    static inline float viewportCentreY = 0.0f;
    static inline float nearDepth = 1.0f;
    static inline float farDepth = 1600.0f;
    static inline int32_t orthographic = 0;
    // Set while drawing into a memory buffer: the viewport is not sent to the back end.
    static inline int32_t bufferMode = 0;
    static inline float objectToWorld[16] = {};
    static inline float objectToLight[16] = {};
};
