// Drawing a frame: the views, the crosshair, frame captures and the debug display.
#include "core/game/game.h"
#include "core/game/gameDraw.h"

#include "core/actors/actor.h"
#include "core/actors/actorType.h"
#include "core/actors/event.h"
#include "core/actors/script.h"
#include "core/anim/skeleton.h"
#include "core/characters/character.h"
#include "core/effects/fire.h"
#include "core/game/dfont.h"
#include "core/game/frameStageTimer.h"
#include "core/game/overlay.h"
#include "core/game/sound.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "engine/2d.h"
#include "engine/CBitFont.h"
#include "engine/CConsole.h"
#include "engine/CImageFile.h"
#include "engine/CMini3D.h"
#include "engine/screendump.h"
#include "engine/text2d.h"
#include "shape/CEditorTools.h"
#include "sound/sndmain.h"
#include "support/CMatrix.h"
#include "support/dosio.h"
#include "support/fatal.h"
#include "wincore/CKeySource.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// Builds each frame. CGame::drawFrame zeroes the draw counters, works out the view rectangles,
// renders the views through the set unless a menu page is open, then lays the full-screen layers
// on top. Capture follows those layers and comes before the debug display, so debug pages stay out
// of saved images. The debug pages read counters that drawing has added to, which is why zeroing
// comes first and the pages come late. Recording state lives in gCapture from frame to frame, and
// gCurrentView tells which view is being drawn.
SCaptureState gCapture;
// Points at view 0 except inside drawView, which switches it to the view being drawn and puts it
// back afterwards.
SGameCameraView* gCurrentView = &gCameraViews[0];
// Summed frame steps and their count since the debug display was switched on; both go back to zero
// while it is off.
double gFrameRateSum = 0.0;
int32_t gFrameRateCount = 0;

namespace {

constexpr int32_t kKeyV = 47;
constexpr int32_t kScreenShotButton = 13;
// The top byte is the alpha, 0x64 or 100 of 255, so the cross is translucent only while alpha
// blending is enabled.
constexpr uint32_t kCrosshairColour = 0x64FFFFFFu;
constexpr uint32_t kViewFrameColour = 0xFF000000u;
constexpr int32_t kDebugTextColour = 7;
// Layout frame of the inset window's rectangle.
constexpr float kLayoutWidth = 640.0f;
constexpr float kLayoutHeight = 480.0f;

// Debug display pages.
constexpr int32_t kDebugPageRendering = 2;
constexpr int32_t kDebugPageSound = 3;
constexpr int32_t kPageVisibility = 4;
constexpr int32_t kPageEvents = 5;
constexpr int32_t kPageMemory = 7;
constexpr int32_t kPageCharacter = 8;

// The cast matters because isalnum is undefined for negative values, which a plain char can hold
// for non-ASCII text.
bool isCaptureNameCharacter(const char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-' || c == '.';
}

// Typed text becomes part of a path: only plain file-name characters, and no "..".
bool isCapturePrefix(const char* const prefix) {
    if (prefix == nullptr || std::strlen(prefix) > static_cast<size_t>(kCapturePrefixLength)) {
        return false;
    }
    // An empty prefix passes: the loop never runs and the search for ".." finds nothing, so file
    // names are then just the number.
    for (const char* c = prefix; *c != '\0'; ++c) {
        if (!isCaptureNameCharacter(*c)) {
            return false;
        }
    }
    // Single dots are allowed one by one above, so "a.b" passes and only a run such as "a..b" is
    // refused here.
    return std::strstr(prefix, "..") == nullptr;
}

int32_t truncated(const float value) {
    return static_cast<int32_t>(value);
}

void setViewRect(SGameCameraView& view, const float left, const float top, const float right, const float bottom) {
    view.viewRect[0] = left;
    view.viewRect[1] = top;
    view.viewRect[2] = right;
    view.viewRect[3] = bottom;
}

// View 0 fills the screen (its top-left quarter while the screen is cleared for debugging); the
// inset view's rectangle is kept in a 640 x 480 frame.
int32_t placeViewRects(const CGame& game) {
    const float width = static_cast<float>(screenWidth);
    const float height = static_cast<float>(screenHeight);
    if (game.clearEachFrame != 0) {
        setViewRect(gCameraViews[0], 0.0f, 0.0f, width * 0.5f, height * 0.5f);
    } else {
        setViewRect(gCameraViews[0], 0.0f, 0.0f, width, height);
    }
    // With the inset closed, view 1 keeps its old rectangle, and the returned count of 1 keeps
    // drawFrame from drawing it.
    if (game.insetWindowOpen == 0) {
        return 1;
    }
    const float* const rect = game.insetWindowRect;
    // Scales from the layout frame to the real screen: on a 1280 pixel wide screen a left edge of
    // 320 becomes 320 * 1280 / 640 = 640.
    setViewRect(gCameraViews[1], rect[0] * width / kLayoutWidth, rect[1] * height / kLayoutHeight,
                rect[2] * width / kLayoutWidth, rect[3] * height / kLayoutHeight);
    return 2;
}

// The hand-held jitter moves the eye and turns it; long lenses magnify it, so it shrinks with them.
void placeSetCamera(const SGameCameraView& view, const bool cinematic) {
    // The constant part keeps some movement even at zero amplitude, with more of it in cinematic
    // mode.
    float positionScale = view.jitterAmplitude + (cinematic ? 0.4f : 0.25f);
    float angleScale = 0.2f * view.jitterAmplitude + (cinematic ? 0.6f : 0.4f);
    // Lenses of 24 or shorter are left alone, so the factor never enlarges the jitter and a zero
    // focal length is never divided by. With amplitude 1, no cinematic and a focal length of 48,
    // the factor is 0.5: position scale 1.25 becomes 0.625 and angle scale 0.6 becomes 0.3.
    if (view.focalLength > 24.0f) {
        const float lens = 24.0f / view.focalLength;
        positionScale *= lens;
        angleScale *= lens;
    }
    const CVector eye{view.position[0] + view.jitter[0] * positionScale,
                      view.position[1] + view.jitter[1] * positionScale,
                      view.position[2] + view.jitter[2] * positionScale};
    const CVector angles{view.angles[0] + view.jitter[0] * angleScale, view.angles[1] + view.jitter[1] * angleScale,
                         view.angles[2] + view.jitter[2] * angleScale};
    // The listener is passed without the jitter that was added to the eye.
    const CVector listener{view.listener[0], view.listener[1], view.listener[2]};
    gSet->setCamera(eye, CMatrix().setAngles(angles), view.focalLength, &listener);
}

void drawCrosshair(const SGameCameraView& view) {
    const int32_t x = truncated((view.viewRect[0] + view.viewRect[2]) * 0.5f);
    const int32_t y = truncated((view.viewRect[1] + view.viewRect[3]) * 0.5f);
    // Colour and blend state are global to CMini3D, so both are saved here and restored below for
    // whatever draws next.
    const uint32_t savedColour = CMini3D::getARGB();
    const int32_t savedBlend = CMini3D::getAlphaBlend();
    CMini3D::setARGB(kCrosshairColour);
    CMini3D::enableAlphaBlend();
    CMini3D::fillRect(x, y - 4, x, y + 4);
    CMini3D::fillRect(x - 4, y, x + 4, y);
    CMini3D::setAlphaBlend(savedBlend);
    CMini3D::setARGB(savedColour);
}

void drawViewFrame(const SGameCameraView& view) {
    const uint32_t savedColour = CMini3D::getARGB();
    CMini3D::setARGB(kViewFrameColour);
    // The right and bottom edges lie one past the view's last pixel: a view from 0 to 640 gets its
    // right line at column 639.
    CMini3D::drawRect(truncated(view.viewRect[0]), truncated(view.viewRect[1]), truncated(view.viewRect[2]) - 1,
                      truncated(view.viewRect[3]) - 1);
    CMini3D::setARGB(savedColour);
}

void drawView(const CGame& game, SGameCameraView& view) {
    gCurrentView = &view;
    gSet->setViewRect(view.viewRect[0], view.viewRect[1], view.viewRect[2], view.viewRect[3]);
    const bool cinematic = game.letterboxMode != 0;
    placeSetCamera(view, cinematic);
    {
        // The scope object ends at the closing brace, so the crosshair and HUD are not counted in
        // the world stage.
        const CFrameStageScope stage(kFrameStageWorld);
        gSet->render();
    }
    // Copied straight after this view's render, so each view keeps its own room list when another
    // is rendered next. The clamp holds the copy within kMaxVisibleRooms entries and turns a
    // negative count into none.
    view.visibleRoomCount = std::clamp(gPortalSet.visibleRoomCount, 0, kMaxVisibleRooms);
    std::copy_n(gPortalSet.visibleRooms, view.visibleRoomCount, view.visibleRooms);
    if (view.viewMode == kViewModeZoom) {
        drawCrosshair(view);
    }
    if (game.hudVisible != 0 && !cinematic) {
        const CFrameStageScope stage(kFrameStageHud);
        gOverlay->draw();
    }
    drawViewFrame(view);
    gCurrentView = &gCameraViews[0];
}

// A clear reaches only the viewport's pixels.
void clearScreen() {
    CMini3D::setViewport(0.0f, 0.0f, static_cast<float>(screenWidth), static_cast<float>(screenHeight));
    CMini3D::clear(kClearColour | kClearDepth);
}

void zeroStatistics(const CGame& game) {
    gSet->clearStatistics();
    gPortalSet.statTriangles = 0;
    gPortalSet.statVertices = 0;
    gPortalSet.statPartsDrawn = 0;
    gFire->polygonCount = 0;
    gFire->vertexCount = 0;
    gGoreStatistic = SRenderStatistic{0, 0};
    CMini3D::statTriangles = 0;
    CMini3D::statVertices = 0;
    CMini3D::statCalls = 0;
    // Only the rendering page lists costs per actor, so the walk over the actors is skipped for
    // other pages.
    if (game.debugDisplayMode == kDebugPageRendering) {
        const int32_t count = std::clamp(gSet->actorCount, 0, kMaxSetActors);
        for (int32_t i = 0; i < count; ++i) {
            if (gSet->actors[i] != nullptr) {
                gSet->actors[i]->drawStats[0] = 0;
                gSet->actors[i]->drawStats[1] = 0;
            }
        }
    }
}

// Leaves framesRecorded as it stands; the count restarts in startRecording.
void stopRecording() {
    gCapture.recording = 0;
    gMovieRecordFrameRate = 0;
}

// Movie frames advance the game clock by whole frames of the movie's rate.
void startRecording() {
    gCapture.recording = 1;
    gCapture.framesRecorded = 0;
    // Adding 0.5 before truncation rounds to the nearest whole rate, so 29.97 gives 30. The lower
    // bound of 1 keeps a tiny rate such as 0.3 from becoming 0, the value stopRecording uses.
    gMovieRecordFrameRate = std::max(static_cast<int32_t>(gCapture.movieFramesPerSecond + 0.5f), 1);
}

void readCaptureKeys() {
    // The key is consumed last, so a V pressed without Ctrl is left for other readers. Ctrl+V
    // starts a recording and Ctrl+Shift+V stops one; in the opposite state the press is used up
    // without effect.
    if (gKeySource != nullptr && gKeySource->isCtrlDown() && gKeySource->consumeKey(kKeyV) != 0) {
        const bool shift = gKeySource->isShiftDown();
        if (gCapture.recording != 0 && shift) {
            stopRecording();
        } else if (gCapture.recording == 0 && !shift) {
            startRecording();
        }
    }
    CCharacter* const hero = castActor<CCharacter>(gHeroes[0]);
    if (hero != nullptr) {
        SButtonState& button = hero->controls.buttons[kScreenShotButton];
        if (button.state == 1) {
            gCapture.snapshotRequested = 1;
            debugPrint("Taking snapshot\n");
        }
        // Cleared whether or not it asked for a snapshot, so the state seen in this frame does not
        // linger into the next.
        button.state = 0;
    }
}

// The screen reduced into the capture image and written as the next file of its folder.
void writeCapture() {
    const bool snapshot = gCapture.snapshotRequested != 0;
    char name[kMaxPath];
    if (!formatCaptureName(name, sizeof name, snapshot, gCapture.prefix, gCapture.framesRecorded)) {
        FATAL_ERROR("Can't save %s: %s", gCapture.prefix, "Bad file name prefix");
    }
    // begin2D and end2D must pair up once this succeeds, which is why the failed save below also
    // calls end2D before reporting.
    if (CMini3D::begin2D() == 0) {
        FATAL_ERROR("Can't save %s: %s", name, "The frame could not be read");
    }
    // The screen is grabbed before the status line is drawn, so that text shows on screen but not
    // in the saved file.
    captureScreen(gCaptureImage);
    makeDirectoryTree(snapshot ? "sshot" : "movie");
    gCaptureImage.setFileNameKeepImage(name);
    char reason[256] = {};
    if (gCaptureImage.save(reason, sizeof reason) == 0) {
        CMini3D::end2D();
        FATAL_ERROR("Can't save %s: %s", name, reason);
    }
    char line[kMaxPath + 32];
    std::snprintf(line, sizeof line, "Movie recording active: %s", name);
    drawDebugString2d(line, 0, 0);
    CMini3D::end2D();
    // The request is dropped only once the file is saved. Snapshots and movie frames advance the
    // same counter, which also numbers the files.
    gCapture.snapshotRequested = 0;
    ++gCapture.framesRecorded;
}

void captureFrame() {
    // Unless capture is armed, the keys are not even read, so neither a movie nor a snapshot can
    // begin.
    if (gCapture.movieArmed == 0) {
        return;
    }
    readCaptureKeys();
    // A limit of zero or less means no limit. With a limit of 100 and no snapshots in between,
    // files 00000 to 00099 are written and the next frame stops here before writing. Keys are read
    // first, so a recording started in this frame also saves it.
    if (gCapture.framesToRecord > 0 && gCapture.framesRecorded >= gCapture.framesToRecord && gCapture.recording != 0) {
        stopRecording();
    }
    if (gCapture.recording != 0 || gCapture.snapshotRequested != 0) {
        writeCapture();
    }
}

// Declared apart from its definition to carry the attribute, which lets the compiler check the
// arguments against the format, parameter 3, starting from parameter 4.
void addLine(std::vector<SDebugLine>& out, const int32_t y, const char* const format, ...)
    __attribute__((format(printf, 3, 4)));

void addLine(std::vector<SDebugLine>& out, const int32_t y, const char* const format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    // Text beyond 511 characters is cut off, and the line still ends in a terminator.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    out.push_back(SDebugLine{y, line});
}

// Keeps the copied counts beside their actor, so sorting by cost carries the actor along.
struct SActorCost {
    SDrawCostItem cost;
    CBraskActor* actor;
};

const char* roomNameOf(const CBraskActor& actor) {
    if (actor.room < 0 || actor.room >= gPortalSet.roomCount || gPortalSet.rooms[actor.room] == nullptr) {
        return "??";
    }
    return gPortalSet.rooms[actor.room]->name;
}

void addRenderingLines(const int32_t h, std::vector<SDebugLine>& out) {
    char line[128];
    // The order here is the order on screen. These seven lines fill rows 1 to 7, Fire and Gore
    // take rows 8 and 9, and the actor list starts at row 11 after a blank row.
    const int32_t setLines[] = {kStatMirror,        kSetStatisticCount, kStatGlow,      kStatShadows,
                                kStatDynamicLights, kStatActors,        kStatLightHalo};
    int32_t y = h;
    for (const int32_t index : setLines) {
        gSet->getStatisticLine(index, line, sizeof line);
        out.push_back(SDebugLine{y, line});
        y += h;
    }
    addLine(out, y, "Fire: PC=%6d VC=%6d", gFire->polygonCount, gFire->vertexCount);
    addLine(out, y + h, "Gore: PC=%6d VC=%6d", gGoreStatistic.primitives, gGoreStatistic.vertices);

    std::vector<SActorCost> sorted;
    const int32_t actorCount = std::clamp(gSet->actorCount, 0, kMaxSetActors);
    sorted.reserve(static_cast<size_t>(actorCount));
    for (int32_t i = 0; i < actorCount; ++i) {
        CBraskActor* const actor = gSet->actors[i];
        if (actor != nullptr) {
            sorted.push_back(SActorCost{{actor->drawStats[0], actor->drawStats[1]}, actor});
        }
    }
    // A stable sort keeps actors of equal cost in set order, so ties do not swap places from frame
    // to frame.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const SActorCost& a, const SActorCost& b) { return compareByDrawCost(a.cost, b.cost); });
    y = 11 * h;
    // Lines below the screen would not show.
    for (size_t i = 0; i < sorted.size() && sorted[i].cost.polygonCount >= 1 && y < screenHeight; ++i, y += h) {
        const CBraskActor& actor = *sorted[i].actor;
        addLine(out, y, "%s: PC=%d, VC=%d, rooms=%d %s", actor.name, actor.drawStats[0], actor.drawStats[1],
                actor.roomCount, roomNameOf(actor));
    }
}

void addSoundLines(const int32_t h, std::vector<SDebugLine>& out) {
    int32_t inUse = 0;
    int32_t inUseBytes = 0;
    int32_t idle = 0;
    int32_t idleBytes = 0;
    int32_t freeEntries = 0;
    int32_t budgetLeft = 0;
    getSampleCacheStats(&inUse, &inUseBytes, &idle, &idleBytes, &freeEntries, &budgetLeft);
    // Added as doubles so that two large byte counts cannot overflow a 32-bit sum.
    const double total = static_cast<double>(inUseBytes) + static_cast<double>(idleBytes);
    addLine(out, screenHeight - 8 * h,
            "SFX: %d Samples: Active: %d/%.1fk Avail: %d/%.1fk Total alloc: %.1fk Free: %.1fk", getNumActiveSfx(),
            inUse, inUseBytes / 1024.0, idle, idleBytes / 1024.0, total / 1024.0, budgetLeft / 1024.0);
}

void addMemoryLines(const int32_t h, std::vector<SDebugLine>& out) {
    char line[256];
    gPortalSet.getMemoryStats(line, sizeof line);
    out.push_back(SDebugLine{screenHeight - 7 * h, line});
    getSkeletonMemorySummary(line, sizeof line);
    out.push_back(SDebugLine{screenHeight - 6 * h, line});
}

}  // namespace

// A refused prefix leaves the previous one in place.
bool setCapturePrefix(const char* const prefix) {
    if (!isCapturePrefix(prefix)) {
        return false;
    }
    std::snprintf(gCapture.prefix, sizeof gCapture.prefix, "%s", prefix);
    return true;
}

// Filters text instead of rejecting it, so the result always satisfies isCapturePrefix. Null text
// gives an empty string.
void keepCapturePrefixCharacters(const char* const text, char* const out, const size_t outSize) {
    if (out == nullptr || outSize == 0) {
        return;
    }
    const size_t limit = std::min(outSize - 1, static_cast<size_t>(kCapturePrefixLength));
    size_t length = 0;
    for (const char* c = text != nullptr ? text : ""; *c != '\0' && length < limit; ++c) {
        // The dot test looks at the last character kept, not the last one read, so dots that meet
        // after a dropped character are caught too: "a./.b" becomes "a.b".
        if (isCaptureNameCharacter(*c) && !(*c == '.' && length > 0 && out[length - 1] == '.')) {
            out[length++] = *c;
        }
    }
    out[length] = '\0';
}

bool formatCaptureName(char* const out, const size_t outSize, const bool snapshot, const char* const prefix,
                       const int32_t number) {
    if (out == nullptr || outSize == 0) {
        return false;
    }
    // Set early so that a refused prefix leaves an empty string and not stale text.
    out[0] = '\0';
    if (!isCapturePrefix(prefix)) {
        return false;
    }
    // Prefix "run" with number 7 gives movie\run00007.tga, or sshot\run00007.tga for a snapshot.
    // Five digits is a minimum: 123456 is written in full.
    const int written = std::snprintf(out, outSize, snapshot ? "sshot\\%s%05d.tga" : "movie\\%s%05d.tga", prefix,
                                      number);
    // A return value of outSize or more means the name was cut short; it is discarded, since a
    // shortened name could point at a different file.
    if (written < 0 || static_cast<size_t>(written) >= outSize) {
        out[0] = '\0';
        return false;
    }
    return true;
}

// Rows shared by all pages count up from the bottom of the screen in steps of h, the line height:
// with a height of 480 and h of 10, the frame rate sits at 460. Page lines must keep clear of rows
// 2 to 5 from the bottom.
void collectDebugLines(const CGame& game, const int32_t h, std::vector<SDebugLine>& out) {
    out.clear();
    if (game.debugDisplayMode <= 0) {
        return;
    }
    const double rate = game.realFrameStep > 0.0f ? 1.0 / game.realFrameStep : 0.0;
    // Frames divided by total time, not a mean of the rates: steps of 0.01 and 0.03 give 2 / 0.04
    // = 50, where averaging 100 and 33.3 would give 66.7.
    const double average = gFrameRateSum > 0.0 ? gFrameRateCount / gFrameRateSum : 0.0;
    addLine(out, screenHeight - 2 * h, "FR: %8.3f, AVG: %8.3f, PC: %d, VC: %d, MC: %d", rate, average,
            CMini3D::statTriangles, CMini3D::statVertices, CMini3D::statCalls);
    addLine(out, screenHeight - 3 * h, "SetName: %s, CamRoom: %s", gSet->name, gPortalSet.getCurrentRoomName());
    if (gHeroes[0] != nullptr) {
        const CVector& position = gHeroes[0]->position;
        addLine(out, screenHeight - 4 * h, "HeroPos: %4.2f,%4.2f,%4.2f", position.x, position.y, position.z);
    }
    addLine(out, screenHeight - 5 * h, "%s", game.debugText);
    switch (game.debugDisplayMode) {
    case kDebugPageRendering:
        addRenderingLines(h, out);
        break;
    case kDebugPageSound:
        addSoundLines(h, out);
        break;
    case kPageMemory:
        addMemoryLines(h, out);
        break;
    default:
        break;
    }
}

void CGame::drawDebugDisplay() {
    if (debugDisplayMode <= 0) {
        gFrameRateSum = 0.0;
        gFrameRateCount = 0;
        return;
    }
    gFrameRateSum += realFrameStep;
    ++gFrameRateCount;
    // The visibility page is replaced by the events page, and the change is stored, so it lasts
    // beyond this frame.
    if (debugDisplayMode == kPageVisibility) {
        debugDisplayMode = kPageEvents;
    }
    // Turning the display off here is what lets the character page below use debugCharacter
    // without a check. collectDebugLines then returns no lines for this frame.
    if (debugDisplayMode == kPageCharacter && debugCharacter == nullptr) {
        debugDisplayMode = 0;
    }
    if (gDebugFont != nullptr) {
        // Static so the vector's storage is reused between frames; collectDebugLines empties it
        // first.
        static std::vector<SDebugLine> lines;
        collectDebugLines(*this, gDebugFont->getCharHeight('X'), lines);
        for (const SDebugLine& line : lines) {
            gDebugFont->printLeft(0, line.y, kDebugTextColour, kFontNoShadow, line.text.c_str());
        }
    }
    // These pages draw themselves, so they appear even when there is no debug font.
    if (debugDisplayMode == kDebugPageSound) {
        gSound.drawDebugList();
    } else if (debugDisplayMode == kPageEvents && gEventList != nullptr) {
        gEventList->drawDebug();
    } else if (debugDisplayMode == kPageCharacter) {
        debugCharacter->drawDebugInfo();
    }
}

void CGame::drawFrame() {
    zeroStatistics(*this);
    if (clearEachFrame != 0) {
        clearScreen();
    }
    const int32_t viewCount = placeViewRects(*this);

    CMini3D::beginScene();
    if (menuPage == 0) {
        for (int32_t i = 0; i < viewCount; ++i) {
            drawView(*this, gCameraViews[i]);
        }
        CMini3D::setAlpha(1.0f);
    }

    // Each view leaves its own viewport and camera behind, so both are reset before the menu,
    // script drawing and messages that cover the whole screen.
    CMini3D::setViewport(0.0f, 0.0f, static_cast<float>(screenWidth), static_cast<float>(screenHeight));
    CMini3D::setCameraPosition(CVector{0.0f, 0.0f, 0.0f});
    CMini3D::setCameraAngles(CVector{0.0f, 0.0f, 0.0f});
    CMini3D::setProjectionScale(1.0f);
    if (menuPage != 0) {
        drawMenu();
    } else {
        if (gScript != nullptr) {
            gScript->draw();
        }
        drawMessage();
    }

    if (consoleVisible != 0 && gConsole != nullptr) {
        gConsole->draw();
    }
    if (paused != 0 && gEditorTools != nullptr) {
        gEditorTools->drawMousePointer();
    }

    // Placed after the menu, console and mouse pointer and ahead of the debug display, which
    // decides what a saved image can contain.
    captureFrame();
    drawDebugDisplay();
    CBitFont::flushAll();

    // Blanks everything drawn so far, debug text included, for the given number of frames: a value
    // of 3 covers this frame and the next two. The capture has already been taken by then.
    if (clearFrames > 0) {
        clearScreen();
        --clearFrames;
    }
    // Comes after the blanking clear, which would otherwise wipe it out.
    drawSafeAreaAndIdleFade();
    CMini3D::endScene();
}
