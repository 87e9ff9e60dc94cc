#pragma once
#include "core/game/overlay.h"
#include "engine/vertexFormats.h"
#include "support/CVector.h"

#include <cstddef>
#include <cstdint>

struct SWeaponHudInfo;

// What the heroine's panel, the compass and the weapon panel compute before they draw: plain
// functions of their inputs, so that each placement can be checked on its own.
namespace hudpanels {

// The 4:3 frame the display is laid out in: scale, left and right edges, and the screen in pixels.
struct SFrame {
    float s = 1.0f;
    float offsetX = 0.0f;
    float right = 640.0f;
    int32_t width = 640;
    int32_t height = 480;
};
// The frame the current draw computed.
SFrame currentFrame();

// A float held to lo..hi before it is turned into an integer; not-a-number gives lo.
float clampFinite(float value, float lo, float hi);

// ---- the heroine's panel ----
struct SPanelAnchor {
    float x0;   // anchor, pixels
    float y0;
    float p;    // panel unit
    float px;   // centre column
};
SPanelAnchor panelAnchor(const SFrame& frame);

// The burst's arming step: the state after it, and which arrangement it places (0 none, 1 the first,
// 2 the second) at which speed.
struct SBurstArming {
    int32_t state;
    int32_t arrangement;
    float speed;
};
SBurstArming armBurst(bool ready, float rageGlow, int32_t burstState);
// Places the ten particles of an arrangement around the panel.
void placeBurst(COverlay::screenParticle particles[hud::kScreenParticles], const SPanelAnchor& anchor, float s);
// One particle's animation step; true when it shows (phase from 0 up to 1).
bool advanceParticle(COverlay::screenParticle& particle, float step, float speed);
SHudQuad sparkQuad(const COverlay::screenParticle& particle, float s);

// The wings' offset from the centre column and top (both in frame units) and their angle.
struct SWingPose {
    float d;
    float dy;
    float angle;
};
SWingPose wingPose(float rageGlow);
// The two wings; false when they are not drawn (glow not above 0).
bool wingQuads(float rageGlow, const SFrame& frame, SHudQuad out[2]);

// Two backings, then two fills of the bloodlust meter.
void meterQuads(float bloodlust, float heartShown, const SFrame& frame, SHudQuad out[4]);
SHudQuad ornamentQuad(const SFrame& frame);
SHudQuad rageIconQuad(const SFrame& frame);

// The view-mode diamond: four icons, then four frames. available[m] says whether mode m can be
// used now; with Dorid Ored on only the normal icon and its frame are made. The number of quads.
int32_t viewModeQuads(int32_t currentMode, const bool available[4], bool rageOn, float opacity, const SFrame& frame,
                      SHudQuad out[8]);

// ---- the compass ----
struct SCompassDial {
    float cx;
    float cy;
    float rx;
    float ry;
};
SCompassDial compassDial(const SFrame& frame);
// The nine dial vertices (grid rows top to bottom) at the depth.
void dialVertices(const SCompassDial& dial, float depth, SVertexD3DTL out[9]);
// compassPhase after a step, kept in 0..1.
float advanceCompassPhase(float phase, float step);

// One objective actor's marker, seen from the heroine turned by the heading's yaw.
struct SCompassTarget {
    float lx;      // unit direction on the dial (x right, z ahead)
    float lz;
    float f;
    float q;
    float size;    // base size S
    int32_t alpha; // base alpha A
    int32_t arrows;
    float heightDifference;
};
SCompassTarget compassTarget(const CVector& heroine, float yaw, const CVector& objective, float phase, float s);
// Pass m (0..7) of target k; colour carries the colour from pass to pass.
SHudQuad compassPass(const SCompassTarget& target, const SCompassDial& dial, int32_t k, int32_t m, float phase,
                     int32_t colour[3]);

// ---- the weapon panel ----
constexpr float kPanelCloseTime = 6.0f;
constexpr float kBannerTime = 2.0f;

// Opacity P of the panel at its time.
float weaponPanelOpacity(float panelTime);

// The heroine's weapons as the panel shows them.
struct SPanelWeapons {
    int32_t lightCount = 0;
    CBraskActor* light[15] = {};
    int32_t heavyCount = 0;
    CBraskActor* heavy[15] = {};
    CBraskActor* grenade = nullptr;
    int32_t grenadeCount = 0;
    CBraskActor* special = nullptr;
};
// Counts above the lists' sizes are held to them; entries that are not guns are skipped.
SPanelWeapons sortPanelWeapons(const SWeaponHudInfo& info);

// The eight slots left to right: four light, two heavy, grenade, special.
constexpr int32_t kPanelSlots = 8;
struct SSlot {
    float x;
    float y;
    float w;
    float h;
};
void slotRects(const SFrame& frame, SSlot out[kPanelSlots]);
// The slot's quad with its colours for the current mode; A the panel alpha.
SHudQuad slotQuad(int32_t slot, const SSlot& rect, int32_t currentMode, bool hasGrenade, bool hasSpecial, float alpha);
// The eight slot frames.
void slotFrameQuads(const SFrame& frame, float alpha, SHudQuad out[kPanelSlots]);

// Room for the banner; a longer translation is cut.
constexpr size_t kBannerTextSize = 256;
// "Weapon Mode: " and the mode's name, both translated, cut to the buffer.
void bannerText(int32_t mode, char* out, size_t size);
// The banner's opacity (0..1) for the panel alpha A and the banner's time left.
float bannerOpacity(float alpha, float bannerTime);

// Where the banner goes: centred on the screen in the title font, at the panel's foot. The
// objective icons sit on the same band while the panel is open, and the title font is wider than
// the frame was drawn for; so when that text would reach the shown icons it moves left of them,
// and when it has no room there the medium font is used instead.
struct SBannerPlace {
    bool mediumFont = false;
    int32_t centreX = 0;
    int32_t y = 0;
};
// Left edge (pixels) of a row of shown objective icons and their frames; the frame's right edge
// when none is shown.
float objectiveRowLeft(const SFrame& frame, int32_t shown);
SBannerPlace bannerPlacement(const SFrame& frame, int32_t titleWidth, int32_t mediumWidth, int32_t iconsShown);

// pulsePhase after a real-time step, kept in 0..2.
float advancePulse(float phase, float realStep);
// The highlight colour 0xAARRGGBB at the pulse phase.
uint32_t highlightColour(float pulsePhase, float alpha);
// A box in 512 x 512 frame units turned into pixels: x, y, right, bottom.
struct SPixelBox {
    int32_t x;
    int32_t y;
    int32_t right;
    int32_t bottom;
};
SPixelBox highlightBoxPixels(const SFrame& frame, int32_t x, int32_t w, int32_t y, int32_t h);
// The boxes of the held guns and of the current mode, in 512-unit x and width; the count.
struct SUnitBox {
    int32_t x;
    int32_t w;
};
int32_t highlightBoxes(const SWeaponHudInfo& info, int32_t currentMode, SUnitBox out[17]);

// Where the gun model goes: the depth and the normalised screen centre; false when the model's box
// or the screen gives no depth.
struct SGunPlacement {
    float depth;
    float nx;
    float ny;
};
bool gunPlacement(float w, float h, float x, float y, const float boundsMin[3], const float boundsMax[3],
                  int32_t screenW, int32_t screenH, SGunPlacement* out);

// The eased slide value of the weapon-kind indicator.
float kindEase(float t);

}  // namespace hudpanels
