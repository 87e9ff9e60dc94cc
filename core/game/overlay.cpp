// The heads-up display: its state, update and drawing.
#include "core/game/overlay.h"

#include "core/actors/actorType.h"
#include "core/actors/mission.h"
#include "core/characters/character.h"
#include "core/characters/gun.h"
#include "core/characters/hero.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/game.h"
#include "engine/2d.h"
#include "engine/CBitFont.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "support/fatal.h"

#include <algorithm>
#include <iterator>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace hud {
// Keeps the state behind the heads-up display and advances it with time, and prints its text. Game
// events enter through addHealthBar, noteDamage, weaponPickedUp and addPickupLine, which fill the
// bar arrays or the shared hud values. Once a frame, update ages those values, and the drawing
// code turns them into alphas, picture frames and positions. Bars and pick-up lines are kept
// packed, so later entries move down when an earlier one goes and an index held from before may
// then be stale. Text colour is set ahead of printing and stays in force until changed.
float scaleX = 1.0f;
float scaleY = 1.0f;
float frameOffsetX = 0.0f;
float frameRight = 640.0f;
float hudOpacity = 1.0f;
float objectiveRowY = kObjectiveRowTop;
// Icons placed so far in the frame being drawn: each icon takes its slot from this count, and draw
// zeroes it at the end.
int32_t objectiveShown = 0;
int32_t weaponPanelOn = 0;
float weaponPanelTime = 0.0f;
float modeBannerTime = 0.0f;
int32_t lineCount = 0;
float lineTime[kPickupLines] = {};
char lineText[kPickupLines][kPickupLineSize] = {};
// 0 while the beat rises, 1 while it falls.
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
int32_t gRedSet[3] = {150, 40, 40};
int32_t gGreySet[3] = {120, 120, 120};
int32_t gDarkSet[3] = {15, 15, 15};
float pulsePhase = 1.0f;
float compassPhase = 0.0f;
int32_t burstState = 1;
bool gScreenParticlesBuilt = false;
COverlay::screenParticle gScreenParticles[kScreenParticles];

STextureRef gWhiteTexture = {kTextureRefTag, 0, "BBWHITE.RAW"};
STextureRef gFixedTexture = {kTextureRefTag, 0, "HUDfixed3.tif"};
STextureRef gVisionsTexture = {kTextureRefTag, 0, "visions.tif"};
STextureRef gObjectiveTexture = {kTextureRefTag, 0, "objective.tif"};
STextureRef gFaceTexture = {kTextureRefTag, 0, "kessaface2.tif"};
STextureRef gDustTexture = {kTextureRefTag, 0, "DUSTSTRIP1.tif"};
STextureRef gCompassTexture = {kTextureRefTag, 0, "Hud_compass_64.tif"};
STextureRef gArrowTexture = {kTextureRefTag, 0, "Hud_up_arrow.tif"};
}  // namespace hud

namespace {
// Its constructor writes to the hud values, so they are defined above it: objects of one file are
// initialised in order of definition.
COverlay gOverlayInstance;
}  // namespace

// An address constant, so the pointer is already set before any constructor runs.
COverlay* gOverlay = &gOverlayInstance;

namespace {

constexpr float kPickupLineSeconds = 3.0f;
constexpr float kBarFadeDistance = 150.0f;
constexpr float kModeBannerSeconds = 2.0f;
// Added to the share of health lost, so that even a scratch gives a flash strong enough to see.
constexpr float kHitFlashBase = 0.15f;
constexpr float kRageGlowRate = 3.6f;
constexpr float kRageGlowMax = 5.0f;
constexpr float kRageFadeRate = 5.5f;
constexpr int32_t kWeaponPickedUp = 0;
constexpr int32_t kWeaponModeChanged = 2;
// Has to match the name in hud::gFaceTexture: drawHealthBar compares the two to decide whether a
// face is a sheet of rage frames or a single picture.
constexpr const char* kHeroineFace = "kessaface2.tif";

// Class name to face picture, tested in this order after the heroes.
struct SFaceByClass {
    const char* className;
    const char* face;
};
// A null face hands the choice on to soldierFace, which goes by the actor's name instead of his
// class.
constexpr SFaceByClass kFacesByClass[] = {
    {"CQueen", "hud_face_queen.tif"},       {"CThule", "hud_face_priest.tif"},
    {"CMauler", "hud_face_mauler.tif"},     {"CHeinrich", "hud_face_heinrich.tif"},
    {"CGemini", "hud_face_twin.tif"},       {"CSoldier", nullptr},
    {"CNest", "hud_face_nest.tif"},         {"CVampire", "hud_face_hedrox.tif"},
    {"CBeliar", "hud_face_beliar.tif"},     {"CDaemWar", "hud_face_daem_war.tif"},
};

// Two names, compared without regard to case, share one picture, which is swapped for another in
// the mission rooted at ar_mine_south. A soldier of another name gets the officer's face.
const char* soldierFace(const CBraskActor* const actor) {
    if (strcasecmp(actor->name, "kommando") == 0 || strcasecmp(actor->name, "soldierStalker2") == 0) {
        return strcasecmp(gMission.rootName, "ar_mine_south") == 0 ? "hud_face_daemite.tif" : "hud_face_kommando.tif";
    }
    return "hud_face_officer.tif";
}

// The face picture of a bar; null when the class has none.
const char* chooseFace(CBraskActor* const actor) {
    // A hero is settled within this block: a type other than the two tested gets the heroine's
    // face and does not go on to the class tests.
    if (const CHero* const hero = castActor<CHero>(actor)) {
        if (hero->heroType == kHeroMentor) {
            return "hud_face_mentor.tif";
        }
        if (hero->heroType == kHeroButcheress) {
            return "hud_face_butcheress.tif";
        }
        return kHeroineFace;
    }
    if (actorIsA(actor, "CMech")) {
        // The class is the same for both pictures, so the hero slot tells them apart.
        return actor == gHeroes[0] ? "hud_face_kessa_mech.tif" : "hud_face_gosler.tif";
    }
    // The first match ends the search, so the table's order decides when an actor fits more than
    // one entry.
    for (const SFaceByClass& entry : kFacesByClass) {
        if (actorIsA(actor, entry.className)) {
            return entry.face != nullptr ? entry.face : soldierFace(actor);
        }
    }
    return nullptr;
}

void clearPickupLines() {
    hud::lineCount = 0;
    std::fill(std::begin(hud::lineTime), std::end(hud::lineTime), 0.0f);
    for (char* const text : hud::lineText) {
        std::memset(text, 0, hud::kPickupLineSize);
    }
}

// Moves the later lines one slot down, which keeps them in order of age. The index must be below
// lineCount, since the count drops by one whatever is passed.
void removePickupLine(const int32_t index) {
    for (int32_t i = index; i + 1 < hud::lineCount; ++i) {
        hud::lineTime[i] = hud::lineTime[i + 1];
        std::memcpy(hud::lineText[i], hud::lineText[i + 1], hud::kPickupLineSize);
    }
    --hud::lineCount;
    hud::lineTime[hud::lineCount] = 0.0f;
    std::memset(hud::lineText[hud::lineCount], 0, hud::kPickupLineSize);
}

// Advances the heart by one frame step. While rage is not ready the beats run 0, 1, 2 and beat 2
// is shown as zero, giving two beats and a rest. Once it is ready the heart jumps to full and
// falls, with no slow rise between beats.
void updateHeartbeat(const float dt, const float bloodlust, const bool ready) {
    if (ready) {
        if (hud::heartPhase == 0) {
            hud::heartPhase = 1;
            hud::heartValue = 1.0f;
        } else {
            // At 2.5 a second a full fall lasts 0.4 seconds, then the value starts again from 1.
            hud::heartValue -= dt * hud::kHeartFallRate;
            if (hud::heartValue >= 1.0f) {
                hud::heartValue = 1.0f;
            }
            if (hud::heartValue <= 0.0f) {
                hud::heartValue = 1.0f;
                hud::heartBeat = hud::heartBeat == 1 ? 0 : hud::heartBeat + 1;
            }
        }
    } else {
        // The rise runs at twice the speed of the fall. With no bloodlust the rate is 2.5 a
        // second, so a beat takes 0.2 + 0.4 = 0.6 seconds; with full bloodlust it is 5.5, about
        // 0.27 seconds.
        const float rate = dt * (hud::kHeartBaseRate + hud::kHeartBloodlustRate * bloodlust);
        hud::heartValue += hud::heartPhase == 0 ? 2.0f * rate : -rate;
        if (hud::heartValue >= 1.0f) {
            hud::heartValue = 1.0f;
            hud::heartPhase = 1;
        }
        if (hud::heartValue <= 0.0f) {
            hud::heartValue = 0.0f;
            hud::heartPhase = 0;
            hud::heartBeat = hud::heartBeat < 2 ? hud::heartBeat + 1 : 0;
        }
    }
    hud::heartShown = hud::heartBeat == 2 ? 0.0f : hud::heartValue;
}

// Compares what the heroine carries with what was recorded last time, and notes the changes for
// the weapon-kind indicator. Counts are reduced to held or not held, so firing one of several
// rounds is no change.
void updateWeaponKinds(CMainCharacter* const heroine, const float dt) {
    hud::kindTime += dt;
    SWeaponHudInfo info;
    heroine->getWeaponHudInfo(&info);
    const int32_t hasGuns = info.gunCount > 0 || info.thrownCount > 0 || info.heavyCount > 0 ? 1 : 0;
    if (hasGuns != hud::hasGuns) {
        hud::hasGuns = hasGuns;
        hud::kindTime = 0.0f;
        hud::kindChanged = 1;
    }
    // Tested before the flag can be set below, so a slide that starts in this frame counts its
    // first step in the next one.
    if (hud::kindSliding != 0) {
        hud::kindSlideTime += dt;
    }
    const int32_t grenades = info.thrownCount > 0 ? 1 : 0;
    const int32_t special = info.heavyCount > 0 ? 1 : 0;
    const bool changed = grenades != hud::hasGrenades || special != hud::hasSpecial;
    // While both kinds are held the old record stays. With grenades recorded, picking up a heavy
    // weapon changes nothing; when the grenades then run out, 0 and 1 differ from the recorded 1
    // and 0 and the slide starts.
    if (changed && !(grenades != 0 && special != 0)) {
        hud::hasGrenades = grenades;
        hud::hasSpecial = special;
        hud::kindSliding = 1;
    }
}

}  // namespace

namespace hud {

int32_t toInt(const float value) {
    // Far beyond any screen or colour value, and exactly representable in both types.
    constexpr float kLimit = 1.0e9f;
    // Not-a-number is the one value that is unequal to itself.
    if (!(value == value)) {
        return 0;
    }
    return static_cast<int32_t>(std::clamp(value, -kLimit, kLimit));
}

float clampValue(const float value, const float low, const float high) {
    // std::clamp would hand a not-a-number straight back, because both of its comparisons fail.
    if (!(value == value)) {
        return low;
    }
    return std::clamp(value, low, high);
}

}  // namespace hud

COverlay::screenParticle::screenParticle() = default;

COverlay::COverlay() {
    hud::weaponPanelTime = 0.0f;
    hud::weaponPanelOn = 0;
    hud::modeBannerTime = 0.0f;
    hud::kindTime = 0.0f;
    hud::kindChanged = 0;
    hud::hasGuns = 0;
    hud::kindSliding = 0;
    hud::kindSlideTime = 0.0f;
    hud::hasGrenades = 0;
    hud::hasSpecial = 0;
    constexpr int32_t kRed[3] = {150, 40, 40};
    constexpr int32_t kGrey[3] = {120, 120, 120};
    constexpr int32_t kDark[3] = {15, 15, 15};
    std::copy(std::begin(kRed), std::end(kRed), hud::gRedSet);
    std::copy(std::begin(kGrey), std::end(kGrey), hud::gGreySet);
    std::copy(std::begin(kDark), std::end(kDark), hud::gDarkSet);
    hud::hudOpacity = 1.0f;
    // The array has no default initialiser, so the objectives have to be hidden here before
    // anything reads it.
    std::fill(std::begin(objectiveState), std::end(objectiveState), -1);
    clearPickupLines();
    barCount = 0;
    // At program start there is no mission yet, so no heroine either.
    if (gHeroes[0] != nullptr) {
        addHealthBar(gHeroes[0], 0);
    }
    hud::rageFade = 0.0f;
    hud::rageGlow = 0.0f;
    hud::heartShown = 0.0f;
    hud::lastFrameStep = 0.0f;
    hud::objectiveShown = 0;
    // Starting values with one factor per axis; computeScreenFrame replaces both with a single
    // common factor at each draw.
    hud::scaleX = static_cast<float>(screenWidth) / 640.0f;
    hud::scaleY = static_cast<float>(screenHeight) / 480.0f;
}

COverlay::~COverlay() {
    // Actors freed after the display (at exit) must not reach it.
    if (gOverlay == this) {
        gOverlay = nullptr;
    }
}

void COverlay::resetForMission() {
    std::fill(std::begin(objectiveState), std::end(objectiveState), -1);
    hud::objectiveShown = 0;
    clearPickupLines();
    barCount = 0;
    std::fill(std::begin(barActor), std::end(barActor), nullptr);
    // Added once the count is zero, so that the heroine gets bar 0, which update keeps visible at
    // any distance.
    if (gHeroes[0] != nullptr) {
        addHealthBar(gHeroes[0], 0);
    }
}

void COverlay::cacheTextures() {
    for (STextureRef* const ref : {&hud::gFixedTexture, &hud::gFaceTexture, &hud::gVisionsTexture, &hud::gObjectiveTexture,
                                   &hud::gCompassTexture, &hud::gArrowTexture}) {
        cacheTextureAtFullSize(ref, nullptr);
    }
    selectTexture(&hud::gDustTexture, 0);
    selectTexture(&hud::gWhiteTexture, 0);
    for (int32_t i = 0; i < barCount; ++i) {
        // Drops the index stored earlier, so that the face is selected by its name.
        barFace[i].index = -1;
        selectTexture(&barFace[i], 0);
    }
}

void COverlay::update(const float frameStep) {
    const float dt = frameStep;
    for (int32_t i = 0; i < hud::lineCount;) {
        hud::lineTime[i] -= dt;
        // After a removal the index stays put, because the next line has moved into this slot.
        if (hud::lineTime[i] <= 0.0f) {
            removePickupLine(i);
        } else {
            ++i;
        }
    }

    const CVector camera = getActiveViewCameraPosition(0);
    for (int32_t i = 0; i < barCount; ++i) {
        barFlash[i] = std::max(barFlash[i] - dt, 0.0f);
        // Bar 0 fades in wherever the camera is; the others have to be within kBarFadeDistance of
        // it. The distance is compared squared, which saves the square root.
        bool fadeIn = i == 0;
        if (!fadeIn && barActor[i] != nullptr) {
            const CVector& p = barActor[i]->position;
            const float dx = p.x - camera.x;
            const float dy = p.y - camera.y;
            const float dz = p.z - camera.z;
            fadeIn = dx * dx + dy * dy + dz * dz <= kBarFadeDistance * kBarFadeDistance;
        }
        // The step is added unscaled, so a full fade takes one second either way.
        barFade[i] = hud::clampValue(barFade[i] + (fadeIn ? dt : -dt), 0.0f, 1.0f);
    }

    // As soon as clearFrames is not zero the panel is switched off together with its timers. It
    // does not come back by itself when clearFrames returns to zero; a new weapon event has to
    // open it.
    if (hud::weaponPanelOn != 0 && gGame->clearFrames == 0) {
        hud::weaponPanelTime += dt;
        hud::modeBannerTime = std::max(hud::modeBannerTime - dt, 0.0f);
    } else {
        hud::weaponPanelTime = 0.0f;
        hud::modeBannerTime = 0.0f;
        hud::weaponPanelOn = 0;
    }

    CMainCharacter* const heroine = castActor<CMainCharacter>(gHeroes[0]);
    // With no heroine in slot 0 the heart, rage and weapon-kind values keep what they had in the
    // last frame.
    if (heroine == nullptr) {
        return;
    }
    updateWeaponKinds(heroine, dt);

    const bool ready = heroine->canActivateBloodRage();
    updateHeartbeat(dt, hud::clampValue(heroine->bloodlustFraction(), 0.0f, 1.0f), ready);

    // Builds up to 5 in about 1.4 seconds while rage is ready, and drops to zero at once when it
    // is not.
    hud::rageGlow = ready ? std::clamp(hud::rageGlow + kRageGlowRate * dt, 0.0f, kRageGlowMax) : 0.0f;
    hud::lastFrameStep = dt;

    // Crosses between 0 and 1 in about 0.18 seconds; drawHealthBar picks the frame of the
    // heroine's face from this value.
    if (heroine->isBloodRageOn()) {
        hud::rageFade = std::min(hud::rageFade + kRageFadeRate * dt, 1.0f);
    } else if (hud::rageFade <= 0.0f) {
        hud::rageFade = 0.0f;
    } else {
        hud::rageFade = std::max(hud::rageFade - kRageFadeRate * dt, 0.0f);
    }
}

// Picks the face, loads it if the mode asks for that, then enters the actor unless he already has
// a bar, in which case that bar's index comes back. A result of -1 means a null actor, a full list
// or mode 2, so it is not a failure in every case.
int32_t COverlay::addHealthBar(CBraskActor* const actor, const int32_t mode) {
    if (actor == nullptr) {
        return -1;
    }
    const char* face = chooseFace(actor);
    if (face == nullptr) {
        debugPrintf("WARNING: Can't figure out what hud image to use for health bar for '%s'\n", actor->name);
        // The fallback is the heroine's sheet, so such a bar also follows her rage frames when
        // drawn.
        face = kHeroineFace;
    }
    STextureRef ref = {kTextureRefTag, -1, {}};
    std::snprintf(ref.name, sizeof ref.name, "%s", face);
    // Loading comes before the tests for an existing bar and a full list, so mode 1 loads the
    // picture even when no bar is added.
    if (mode > 0) {
        selectTexture(&ref, 0);
    }
    if (mode == 2) {
        return -1;
    }
    for (int32_t i = 0; i < barCount; ++i) {
        if (barActor[i] == actor) {
            return i;
        }
    }
    if (barCount >= kMaxBars) {
        debugPrint("OVERLAY: **WARNING** Too many health bars\n");
        return -1;
    }
    const int32_t bar = barCount;
    barActor[bar] = actor;
    barFace[bar] = ref;
    barFace[bar].index = -1;
    barFlash[bar] = 0.0f;
    // Starts fully visible; if the actor is far away, update fades the bar out from here.
    barFade[bar] = 1.0f;
    ++barCount;
    return bar;
}

// Closes the gap across all four bar arrays, which have to move together because one index serves
// them all. If bar 0 goes, the next bar inherits its place and with it the exemption from the
// distance test.
void COverlay::removeHealthBar(CBraskActor* const actor) {
    for (int32_t i = 0; i < barCount;) {
        if (barActor[i] != actor) {
            ++i;
            continue;
        }
        --barCount;
        for (int32_t j = i; j < barCount; ++j) {
            barActor[j] = barActor[j + 1];
            barFace[j] = barFace[j + 1];
            barFlash[j] = barFlash[j + 1];
            barFade[j] = barFade[j + 1];
        }
        // The freed slot lies past the count; clearing it leaves no pointer to an actor who may be
        // freed.
        barActor[barCount] = nullptr;
    }
}

void COverlay::noteDamage(CBraskActor* const actor, const float amount) {
    // Written as a negated comparison so that a not-a-number amount is turned away along with zero
    // and healing.
    if (actor == nullptr || !(amount > 0.0f)) {
        return;
    }
    int32_t bar = 0;
    while (bar < barCount && barActor[bar] != actor) {
        ++bar;
    }
    if (bar == barCount) {
        return;
    }
    const CCharacter* const character = castActor<CCharacter>(actor);
    // Without a positive maximum any hit counts as a full one.
    float level = 1.0f;
    if (character != nullptr && character->maxHitPoints > 0.0f) {
        // A hit of 20 from a maximum of 100 gives 0.2 + 0.15 = 0.35. As update takes off one a
        // second, the level is also the time in seconds until the flash is gone.
        level = std::min(amount / character->maxHitPoints + kHitFlashBase, 1.0f);
    }
    // A weak hit does not cut short the flash of a stronger one still running.
    if (level > barFlash[bar]) {
        barFlash[bar] = level;
    }
}

// Any event of the heroine opens the weapon panel and restarts its clock. The event code is
// returned unchanged, except that a picked-up gun returns the index of its new pick-up line.
int32_t COverlay::weaponPickedUp(CBraskActor* const actor, const int32_t result, CBraskActor* const weapon) {
    if (actor == nullptr || actor != gHeroes[0]) {
        return result;
    }
    hud::weaponPanelOn = 1;
    hud::weaponPanelTime = 0.0f;
    if (result == kWeaponModeChanged) {
        hud::modeBannerTime = kModeBannerSeconds;
    }
    if (result == kWeaponPickedUp) {
        if (const CGun* const gun = castActor<CGun>(weapon)) {
            return addPickupLine(gun->getDisplayName());
        }
    }
    return result;
}

int32_t COverlay::addPickupLine(const char* const text) {
    // A full list gives up its oldest line, so the new one always has a slot at the end.
    if (hud::lineCount >= hud::kPickupLines) {
        removePickupLine(0);
    }
    const int32_t line = hud::lineCount;
    std::memset(hud::lineText[line], 0, hud::kPickupLineSize);
    // Text longer than 63 characters is cut to leave room for the terminator, and a null text
    // becomes an empty line.
    std::snprintf(hud::lineText[line], hud::kPickupLineSize, "%s", text != nullptr ? text : "");
    hud::lineTime[line] = kPickupLineSeconds;
    ++hud::lineCount;
    return line;
}

// ---- text routines ----

namespace {

// The count font's draw calls all take the true colour and no shadow.
void prepareText(const COverlay& overlay, const float alpha) {
    // Alpha and colour are set again before each print, since they belong to the shared drawing
    // state and not to one string.
    CMini3D::setAlpha(alpha);
    CBitFont::setTrueColorRGB(overlay.textRed, overlay.textGreen, overlay.textBlue);
}

}  // namespace

// Without a font or a text nothing is printed and the drawing state is left alone; the other print
// routines follow the same rule.
void COverlay::drawCountText(const char* const text, const float x, const float y, const float alpha) {
    if (countFont == nullptr || text == nullptr) {
        return;
    }
    prepareText(*this, alpha);
    countFont->printLeft(hud::toInt(x), hud::toInt(y), kFontTrueColour, kFontNoShadow, text);
}

void COverlay::drawCountTextRight(const char* const text, const float x, const float y, const float alpha) {
    if (countFont == nullptr || text == nullptr) {
        return;
    }
    prepareText(*this, alpha);
    countFont->printRight(hud::toInt(x), hud::toInt(y), kFontTrueColour, kFontNoShadow, text);
}

void COverlay::drawCountTextCentred(const char* const text, const float x, const float y, const float alpha) {
    if (countFont == nullptr || text == nullptr) {
        return;
    }
    prepareText(*this, alpha);
    countFont->printCentered(hud::toInt(x), hud::toInt(y), kFontTrueColour, kFontNoShadow, text);
}

void COverlay::drawCountTextCentredRaised(const char* const text, const float x, const float y, const float alpha) {
    // The halving is done in whole pixels: a spacing of 15 raises the text by 7. Until draw or
    // resetTextState has copied the font's metrics the spacing is 0 and nothing is raised.
    drawCountTextCentred(text, x, y - static_cast<float>(countLineSpacing / 2), alpha);
}

void COverlay::drawLineTextCentred(const char* const text, const float x, const float y, const float alpha) {
    if (lineFont == nullptr || text == nullptr) {
        return;
    }
    prepareText(*this, alpha);
    lineFont->printCentered(hud::toInt(x), hud::toInt(y), kFontTrueColour, kFontNoShadow, text);
}

int32_t COverlay::getCountTextWidth(const char* const text) {
    // Without a font the width is 0, so a layout built on it collapses to a point and does not
    // fail.
    return countFont != nullptr && text != nullptr ? countFont->getStringWidth(text) : 0;
}

int32_t COverlay::getCountLineSpacing() const {
    return countLineSpacing;
}

int32_t COverlay::getCountFontHeight() const {
    return countFontHeight;
}

// Stored as given, with no range check, and used by both fonts until the next call.
void COverlay::setTextColour(const int32_t red, const int32_t green, const int32_t blue) {
    textRed = red;
    textGreen = green;
    textBlue = blue;
}

void COverlay::setTextBlack() {
    setTextColour(0, 0, 0);
}

void COverlay::setTextWhite() {
    setTextColour(255, 255, 255);
}

void COverlay::setTextRed() {
    setTextColour(255, 0, 0);
}

void COverlay::setTextGreen() {
    setTextColour(0, 255, 0);
}

void COverlay::setTextBlue() {
    setTextColour(0, 0, 255);
}

void COverlay::setTextYellow() {
    setTextColour(255, 255, 0);
}

void COverlay::setTextCyan() {
    setTextColour(0, 255, 255);
}

void COverlay::resetTextState() {
    setTextWhite();
    // With no font set, the metrics copied last remain in use.
    if (countFont != nullptr) {
        countLineSpacing = countFont->lineHeight;
        countFontHeight = countFont->maxHeight;
    }
}
