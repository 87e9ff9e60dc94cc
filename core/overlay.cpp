/*
 * Defines the shared state of the head-up display, the single overlay object and its methods. Most
 * of the methods do nothing or return a fixed value; the real work is in drawQuad, which turns one
 * quad description into four screen vertices, sets the blending for it and draws two triangles.
 */
#include "core/overlay.h"

#include "engine/CMini3D.h"

#include <cmath>

namespace hud {
float scaleX = 1.0f;
float scaleY = 1.0f;
float frameOffsetX = 0.0f;
float frameRight = 640.0f;
float hudOpacity = 1.0f;
float objectiveRowY = kObjectiveRowTop;
int32_t objectiveShown = 0;
int32_t weaponPanelOn = 0;
float weaponPanelTime = 0.0f;
float modeBannerTime = 0.0f;
int32_t lineCount = 0;
float lineTime[kPickupLines] = {};
char lineText[kPickupLines][kPickupLineSize] = {};
int32_t heartPhase = 0;
int32_t heartBeat = 0;
float heartValue = 0.0f;
float heartShown = 0.0f;
float rageFade = 0.0f;
float rageGlow = 0.0f;
float lastFrameStep = 0.0f;
float kindTime = 0.0f;
int32_t kindChanged = 0;
int32_t hasGuns = 0;
int32_t kindSliding = 0;
float kindSlideTime = 0.0f;
int32_t hasGrenades = 0;
int32_t hasSpecial = 0;
int32_t redSet[3] = {150, 40, 40};
int32_t greySet[3] = {120, 120, 120};
int32_t darkSet[3] = {15, 15, 15};
float pulsePhase = 1.0f;
float compassPhase = 0.0f;
int32_t burstState = 1;
bool screenParticlesBuilt = false;
COverlay::screenParticle screenParticles[kScreenParticles];

STextureRef whiteTexture = {kTextureRefTag, 0, "BBWHITE.RAW"};
STextureRef fixedTexture = {kTextureRefTag, 0, "HUDfixed3.tif"};
STextureRef visionsTexture = {kTextureRefTag, 0, "visions.tif"};
STextureRef objectiveTexture = {kTextureRefTag, 0, "objective.tif"};
STextureRef faceTexture = {kTextureRefTag, 0, "kessaface2.tif"};
STextureRef dustTexture = {kTextureRefTag, 0, "DUSTSTRIP1.tif"};
STextureRef compassTexture = {kTextureRefTag, 0, "Hud_compass_64.tif"};
STextureRef arrowTexture = {kTextureRefTag, 0, "Hud_up_arrow.tif"};
}  // namespace hud

namespace {
COverlay overlay;
}  // namespace

// Other code reaches the display through this pointer. It holds a constant address, so it is set
// even before the overlay's constructor has run.
COverlay* gOverlay = &overlay;

// Stand-ins until the display's state and drawing are built.
COverlay::screenParticle::screenParticle() = default;

COverlay::COverlay() {
    for (int32_t& state : objectiveState) {
        state = -1;
    }
}

COverlay::~COverlay() = default;

void COverlay::resetForMission() {
}

void COverlay::cacheTextures() {
}

void COverlay::update(float) {
}

int32_t COverlay::addHealthBar(CBraskActor*, int32_t) {
    return 0;
}

void COverlay::removeHealthBar(CBraskActor*) {
}

void COverlay::noteDamage(CBraskActor*, float) {
}

// The result passed in comes back unchanged, so the display has no say in the outcome of a
// pick-up.
int32_t COverlay::weaponPickedUp(CBraskActor*, const int32_t result, CBraskActor*) {
    return result;
}

int32_t COverlay::addPickupLine(const char*) {
    return 0;
}

void COverlay::drawCountText(const char*, float, float, float) {
}

void COverlay::drawCountTextRight(const char*, float, float, float) {
}

void COverlay::drawCountTextCentred(const char*, float, float, float) {
}

void COverlay::drawCountTextCentredRaised(const char*, float, float, float) {
}

void COverlay::drawLineTextCentred(const char*, float, float, float) {
}

int32_t COverlay::getCountTextWidth(const char*) {
    return 0;
}

int32_t COverlay::getCountLineSpacing() const {
    return countLineSpacing;
}

int32_t COverlay::getCountFontHeight() const {
    return countFontHeight;
}

// Only stores the three parts; the setters for named colours below do not touch them.
void COverlay::setTextColour(const int32_t red, const int32_t green, const int32_t blue) {
    textRed = red;
    textGreen = green;
    textBlue = blue;
}

void COverlay::setTextBlack() {
}

void COverlay::setTextWhite() {
}

void COverlay::setTextRed() {
}

void COverlay::setTextGreen() {
}

void COverlay::setTextBlue() {
}

void COverlay::setTextYellow() {
}

void COverlay::setTextCyan() {
}

void COverlay::resetTextState() {
}

void COverlay::draw() {
}

// Draws one textured rectangle, turned about its centre if it has an angle. The quad is also
// written to: its depth field receives the depth used.
void COverlay::drawQuad(SHudQuad* const quad, const int32_t additive) {
    // Without a texture of its own the quad makes no selection here.
    if (quad->texture != nullptr) {
        selectTexture(quad->texture, 0);
    }
    // Texture coordinates are given in texels and divided by this size: 64 of 256 becomes 0.25.
    // With no size they are divided by 1 and so count as fractions already.
    const float size = quad->textureSize > 0.0f ? quad->textureSize : 1.0f;
    // Taken anew for each quad; it must not be zero, since its reciprocal goes into the vertices.
    const float depth = CMini3D::next2DDepth();
    quad->depth = depth;
    // The half pixel lines texels up with pixel centres, as older Direct3D needs for
    // ready-transformed vertices. With x 10 and w 4 the centre is 11.5 and the edges are 9.5 and
    // 13.5, which covers pixels 10 to 13.
    const float cx = quad->x + quad->w / 2.0f - 0.5f;
    const float cy = quad->y + quad->h / 2.0f - 0.5f;
    const float hw = quad->w / 2.0f;
    const float hh = quad->h / 2.0f;
    // Corner order is top left, top right, bottom left, bottom right; the texture coordinates,
    // colours and indices below rely on it.
    float dx[4] = {-hw, hw, -hw, hw};
    float dy[4] = {-hh, -hh, hh, hh};
    if (quad->angle != 0.0f) {
        const float c = std::cos(quad->angle);
        const float s = std::sin(quad->angle);
        for (int32_t i = 0; i < 4; ++i) {
            // The new x waits in a local because the next line still needs the old one. The angle
            // is in radians, and as y grows downwards a positive one turns clockwise on screen.
            const float x = dx[i] * c - dy[i] * s;
            dy[i] = dx[i] * s + dy[i] * c;
            dx[i] = x;
        }
    }
    // A left colour of 0 counts as not set, and the whole quad then takes its single colour.
    const bool gradient = quad->gradient != 0 && quad->leftColour != 0;
    const uint32_t left = gradient ? quad->leftColour : quad->colour;
    const uint32_t right = gradient ? quad->rightColour : quad->colour;
    const float u[4] = {quad->texLeft, quad->texRight, quad->texLeft, quad->texRight};
    const float v[4] = {quad->texTop, quad->texTop, quad->texBottom, quad->texBottom};
    SVertexD3DTL vertices[4];
    for (int32_t i = 0; i < 4; ++i) {
        // Even corners lie on the left and odd ones on the right, so the gradient runs across the
        // quad and turns with it.
        vertices[i] = {cx + dx[i], cy + dy[i], depth, 1.0f / depth, i % 2 == 0 ? left : right, 0, u[i] / size,
                       v[i] / size};
    }
    // The top byte is the alpha, so this holds for any alpha below 255: 0x80FFFFFF blends,
    // 0xFFFFFFFF does not.
    if (quad->colour <= 0xFEFFFFFFu) {
        CMini3D::enableAlphaBlend();
    } else {
        CMini3D::disableAlphaBlend();
    }
    if (additive != 0) {
        // Enabled again because a fully opaque colour has just switched blending off, and additive
        // drawing needs it regardless.
        CMini3D::enableAlphaBlend();
        CMini3D::setDestBlend(hud::kAdditiveDestBlend);
        CMini3D::setSrcBlend(hud::kAdditiveSrcBlend);
    }
    CMini3D::setRenderFlags(0);
    CMini3D::disableClipping();
    // The two triangles share the diagonal from bottom left to top right and wind the same way.
    static uint16_t indices[6] = {2, 0, 1, 2, 1, 3};
    CMini3D::polyList(vertices, 4, indices, 2);
    // Resets flags, blend factors and blending, so that an additive quad does not affect what is
    // drawn next.
    CMini3D::setRenderFlags(kDefaultRenderFlags);
    CMini3D::setDestBlend(0);
    CMini3D::setSrcBlend(0);
    CMini3D::disableAlphaBlend();
}

void COverlay::drawHealthBar(int32_t, float) {
}

void COverlay::drawObjectiveIcon(int32_t, int32_t) {
}

void COverlay::drawPickupLines() {
}
