#pragma once
#include "engine/texture.h"

#include <cstdint>

class CBitFont;
class CBraskActor;
class C3DModel;
class CVector;

// One textured quad of the display, in pixels.
struct SHudQuad {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    float texLeft = 0.0f;
    float texTop = 0.0f;
    float texRight = 0.0f;
    float texBottom = 0.0f;
    float textureSize = 256.0f;
    STextureRef* texture = nullptr;
    float depth = 0.0f;  // filled in by drawQuad
    float angle = 0.0f;
    uint32_t colour = 0xFFFFFFFFu;  // 0xAARRGGBB
    uint32_t leftColour = 0;
    uint32_t rightColour = 0;
    int32_t gradient = 0;
};

// The heads-up display: health bars, objective icons, pick-up lines, the heroine's panel, the
// compass and the weapon panel. One instance, reached through gOverlay.
class COverlay {
public:
    // A Dorid Ored burst particle of the heroine's panel.
    class screenParticle {
    public:
        screenParticle();
        ~screenParticle() = default;
        int32_t column = 0;
        int32_t row = 0;
        float phase = 0.0f;  // negative: delayed
        float x = 0.0f;
        float y = 0.0f;
        float unusedScale = 1.0f;
        float spin = 0.0f;
        int32_t unusedWord = 0;
    };

    COverlay();
    // Virtual so that tests can record what the display is told.
    virtual ~COverlay();
    COverlay(const COverlay&) = delete;
    COverlay& operator=(const COverlay&) = delete;

    // ---- state, update and entry points ----
    // Hides the objectives, empties the pick-up list and leaves only the heroine's bar.
    void resetForMission();
    void cacheTextures();
    // Once a game frame, by the frame step in seconds.
    void update(float frameStep);
    // Mode 0 adds, 1 loads the face and adds, 2 only loads the face; the bar's index.
    int32_t addHealthBar(CBraskActor* actor, int32_t mode);
    void removeHealthBar(CBraskActor* actor);
    // The actor's bar flashes by the share of its maximum hit points the hit took.
    virtual void noteDamage(CBraskActor* actor, float amount);
    // A weapon event of a character; only the heroine (actor 0) counts. Results: 0 a gun picked up
    // (weapon is the gun), 2 the weapon mode changed, 3 and 4 other weapon events.
    virtual int32_t weaponPickedUp(CBraskActor* actor, int32_t result, CBraskActor* weapon);
    // Pushes a line onto the pick-up list; the line's index.
    int32_t addPickupLine(const char* text);

    // ---- text routines ----
    void drawCountText(const char* text, float x, float y, float alpha);
    void drawCountTextRight(const char* text, float x, float y, float alpha);
    void drawCountTextCentred(const char* text, float x, float y, float alpha);
    void drawCountTextCentredRaised(const char* text, float x, float y, float alpha);
    void drawLineTextCentred(const char* text, float x, float y, float alpha);
    int32_t getCountTextWidth(const char* text);
    int32_t getCountLineSpacing() const;
    int32_t getCountFontHeight() const;
    void setTextColour(int32_t red, int32_t green, int32_t blue);
    void setTextBlack();
    void setTextWhite();
    void setTextRed();
    void setTextGreen();
    void setTextBlue();
    void setTextYellow();
    void setTextCyan();
    // White text and the count font's metrics copied.
    void resetTextState();

    // ---- screen frame, quads, health bars, objectives, pick-up lines ----
    void draw();
    void drawQuad(SHudQuad* quad, int32_t additive);
    void drawHealthBar(int32_t bar, float stack);
    void drawObjectiveIcon(int32_t objective, int32_t state);
    void drawPickupLines();

    // ---- the heroine's panel and the compass ----
    void drawHeroPanel();
    void drawCompass();

    // ---- weapon panel and weapon-mode banner ----
    void drawWeaponPanel();
    void drawGunModel(float w, float h, float x, float y, C3DModel* model, float alpha, int32_t held);
    // A pulsing outline given in 512 x 512 frame units; the values become pixels in place.
    void drawHighlightBox(int32_t* x, int32_t* w, int32_t* y, int32_t* h, float alpha);
    void drawWeaponKindIndicator();
    static void screenToView(CVector* out, const CVector* point, float width, float height);

    static constexpr int32_t kObjectives = 5;
    static constexpr int32_t kMaxBars = 4;

    int32_t objectiveState[kObjectives];  // -1 hidden, 0 shown, 1 done
    int32_t barCount = 0;
    CBraskActor* barActor[kMaxBars] = {};
    STextureRef barFace[kMaxBars] = {};
    float barFlash[kMaxBars] = {};
    float barFade[kMaxBars] = {};
    CBitFont* countFont = nullptr;
    CBitFont* lineFont = nullptr;
    int32_t textRed = 255;
    int32_t textGreen = 255;
    int32_t textBlue = 255;
    int32_t countLineSpacing = 0;
    int32_t countFontHeight = 0;
};

extern COverlay* gOverlay;

// The display's module state: one copy, shared by its drawing files.
namespace hud {
constexpr int32_t kPickupLines = 10;
constexpr int32_t kPickupLineSize = 64;
constexpr int32_t kScreenParticles = 10;

extern float scaleX;
extern float scaleY;
extern float frameOffsetX;
extern float frameRight;
extern float hudOpacity;
extern float objectiveRowY;
extern int32_t objectiveShown;
extern int32_t weaponPanelOn;
extern float weaponPanelTime;
extern float modeBannerTime;
extern int32_t lineCount;
extern float lineTime[kPickupLines];
extern char lineText[kPickupLines][kPickupLineSize];
extern int32_t heartPhase;
extern int32_t heartBeat;
extern float heartValue;
extern float heartShown;
extern float rageFade;
extern float rageGlow;
extern float lastFrameStep;
// Weapon-kind tracking of the weapon-kind indicator.
extern float kindTime;
extern int32_t kindChanged;
extern int32_t hasGuns;
extern int32_t kindSliding;
extern float kindSlideTime;
extern int32_t hasGrenades;
extern int32_t hasSpecial;
// The red, grey and dark colour sets.
extern int32_t gRedSet[3];
extern int32_t gGreySet[3];
extern int32_t gDarkSet[3];
extern float pulsePhase;
extern float compassPhase;
extern int32_t burstState;
extern bool gScreenParticlesBuilt;
extern COverlay::screenParticle gScreenParticles[kScreenParticles];

// Tunable constants.
constexpr float kHeartFallRate = 2.5f;
constexpr float kHeartBaseRate = 2.5f;
constexpr float kHeartBloodlustRate = 3.0f;
constexpr float kObjectiveRowTop = 35.0f;
constexpr float kObjectiveRowPanel = 60.0f;
constexpr int32_t kAdditiveSrcBlend = 1;
constexpr int32_t kAdditiveDestBlend = 1;

// The display's textures.
extern STextureRef gWhiteTexture;      // "BBWHITE.RAW"
extern STextureRef gFixedTexture;      // "HUDfixed3.tif"
extern STextureRef gVisionsTexture;    // "visions.tif"
extern STextureRef gObjectiveTexture;  // "objective.tif"
extern STextureRef gFaceTexture;       // "kessaface2.tif"
extern STextureRef gDustTexture;       // "DUSTSTRIP1.tif"
extern STextureRef gCompassTexture;    // "Hud_compass_64.tif"
extern STextureRef gArrowTexture;      // "Hud_up_arrow.tif"

// ---- state and drawing helpers ----
// A display value as an int: clamped in float first, not-a-number as 0, so a corrupt value never
// reaches an undefined conversion.
int32_t toInt(float value);
// Clamped to low..high; not-a-number as low.
float clampValue(float value, float low, float high);
// Computes the screen frame for the current screen size.
void computeScreenFrame();
}  // namespace hud
