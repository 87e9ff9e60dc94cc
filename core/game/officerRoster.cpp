// The officer roster: the target list, eliminated officers and the town map.
#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/game/dfont.h"
#include "core/game/filmEffects.h"
#include "core/game/game.h"
#include "core/game/menu.h"
#include "core/game/officerRoster.h"
#include "core/game/sound.h"
#include "engine/2d.h"
#include "engine/CBitFont.h"
#include "engine/CMini3D.h"
#include "sound/SfxOptions.h"
#include "support/angles.h"
#include "support/fatal.h"
#include "support/newmsg.h"
#include "support/random.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

// Holds the officers of acts 2 and 3 and draws the target list and the town map. initOfficerRoster
// must fill the roster before anything here draws from it. Eliminating an officer sets a flag in
// the game object and, if the screen is wanted, stores the officer's index, starts a timer and
// calls the menu page. drawTargetList derives the whole display from that index and timer: lines
// typed one after another, then a falling stamp, then the list at full brightness. The town map
// keeps no state of its own and works out its stamps from the running mission's name.
SOfficer gOfficerRoster[kOfficerRosterSize];
float targetScreenTimer = 0.0f;
// Index into gOfficerRoster, or -1 when nobody is being announced.
int32_t eliminatedOfficerIndex = -1;

namespace {

// Equals the start of the first typing window in typeAnnouncement, so the name begins at once.
// Raising it alone adds a silent pause before the name.
constexpr float kTargetScreenSeconds = 3.0f;
constexpr int32_t kTargetCells = 16;
constexpr int32_t kTargetColumns = 4;
constexpr uint32_t kWhiteRgb = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kMapInk = 0x973227;       // (151, 50, 39)
constexpr const char* kTypingSound = "taget-type.wav @ 5.0";
// Limits only a partly typed line, to 255 characters; a finished line is printed straight from its
// source.
constexpr int32_t kTypedTextSize = 256;

// One row of the roster as written: the rank titles and the unknown names are message keys.
struct SRosterRow {
    int32_t act;
    const char* pictureKey;
    const char* germanRank;
    const char* name;
    const char* rankTitle;
    // Cell of the 4 by 4 target list, each from 0 to 3 and used once per act.
    int32_t row;
    int32_t column;
};

// Also the mark by which initOfficerRoster knows a name that has to be translated; other names are
// copied as written.
constexpr const char* kNameUnknown = "(Name unknown)";

// A row's position is the officer's identity: the same index is used for gOfficerRoster,
// officerTags and officerEliminated, so moving a row changes whom a stored flag means. Act 2 has
// 15 officers and leaves the last cell empty; act 3 fills all 16.
constexpr SRosterRow kRoster[kOfficerRosterSize] = {
    {2, "gottleib", "Oberinspekteur", "Otto Gottleib", "High Engineer", 0, 0},
    {2, "gustafson", "Oberinspekteur", "Stefan Gustafson", "High Engineer", 0, 1},
    {2, "becker", "Leutnant", "J. Becker", "2nd Lieutenant", 0, 2},
    {2, "reiner", "Standortfuhrer", "Ruprecht Reiner", "Garrison Captain", 0, 3},
    {2, "tischler", "Korvettenkapitan", "Timitheus Tischler", "Naval Captain Kreigsmarine", 1, 0},
    {2, "eckstein", "Major", "P. Eckstein", "Major", 1, 1},
    {2, "reinhardt", "Korvettenoberstleutnant", "Nicholaus Reinhardt", "Naval Lt. Colonel", 1, 2},
    {2, "mekay", "Oberst", "Braun Mekay", "Colonel", 1, 3},
    {2, "wauher", "General Major", "R. Wauher", "Brigadier General", 2, 0},
    {2, "cotter", "Generalstabsinformationen", "J. A. Cotter", "Major General of Intelligence", 2, 1},
    {2, "kommando", "Generalstabsinformationen", kNameUnknown, "Infantry Colonel, a.k.a. 'Kommando'", 2, 2},
    {2, "mauler", "Infanterie-Kommandeur", "D. Mauler", "Infantry Brigadier General", 2, 3},
    {2, "butcheress", "Totenkopfverbandefuhrer", "Dr. Bathory Mengele", "Death Head Leader, aka. 'The Butcheress'",
     3, 0},
    {2, "priest", "Oberpriester", "Von Blut", "High Priest", 3, 1},
    {2, "heinrich01", "Obergruppenfuhrer", "Konrad Heinrich", "Supreme Commander", 3, 2},
    {3, "kephardt", "Oberinspekteur", "K. Kephardt", "High Engineer", 0, 0},
    {3, "wampole", "Hauptstumfuhrer", "C. Reichard", "General Officer", 0, 1},
    {3, "haber", "Assistenzinfanterie", "D. Von Haber", "2nd Lieutenant of Infantry", 0, 2},
    {3, "saxon", "Leutnant", "G. Saxon", "2nd Lieutenant", 0, 3},
    {3, "bogue", "Luftwaffe-Oberleutnant", "C. Bogue", "Airforce 1st Lieutenant", 1, 0},
    {3, "samsa", "Oberleutnant", "Arno Samsa", "1st Lieutenant", 1, 1},
    {3, "rausch", "Hauptmann", "N. Rausch", "Captain", 1, 2},
    {3, "eldrich", "Obersturmbannfuhrer", "Hans Eldrich", "Lietenant-Col., Karstjager Gruppe", 1, 3},
    {3, "zahl", "Oberstleutnant", "Andreas Zahl", "Lieutenant Colonel", 2, 0},
    {3, "eberhard", "Generaloberst", "Heinrich Eberhard", "Colonel", 2, 1},
    {3, "klaus", "General Major", "Demetrius Klaus", "Brigadier General", 2, 2},
    {3, "traugott", "Generalleutnant", "D. Traugott", "Major General", 2, 3},
    {3, "gosler", "Generalstabsuberpanzer", "G. Gosler", "Super Tank Lieutenant Gen.", 3, 0},
    {3, "twins", "Wehrmachtbefelshaber", "Simon/Sigmund Krieger", "Senior Armed Forces Commanders", 3, 1},
    {3, "mentor", "Oberscharfuhrer", kNameUnknown, "High Commander", 3, 2},
    {3, "heinrich02", "Obergruppenfuhrer", "Konrad Heinrich", "Supreme Commander", 3, 3},
};

// A level of the town map; positions in 512ths of the screen.
struct SMapMarker {
    int32_t x;
    int32_t y;
    const char* key;
    const char* levelFile;
    const char* label;
    int32_t hAlign;  // below 0 left, 0 centre, above 0 right
    int32_t vAlign;  // below 0 the label hangs below the point, 0 centred on it
    // The level is stamped once townMapProgress exceeds this. It equals the level's own number in
    // kLevelProgress, so a level is not stamped while it is being played.
    int32_t doneAbove;
    // Centre of the stamp, also in 512ths of the screen and independent of the label's position.
    int32_t stampX;
    int32_t stampY;
};

constexpr SMapMarker kMapMarkers[] = {
    {234, 425, "ghto", "la_ghetto", "Ghetto", -1, 0, 1, 151, 375},
    {252, 314, "chse", "la_court", "Town Hall", -1, -1, 2, 213, 247},
    {90, 137, "hill", "la_hill", "The Hill", 0, -1, 3, 137, 78},
    {291, 139, "beau", "la_beau", "The Beauregard House", -1, 0, 4, 251, 107},
    {404, 274, "pwer", "la_power", "Colonial Power", 1, -1, 5, 398, 209},
};
constexpr const char* kSecretMarkerKey = "hill";

struct SLevelProgress {
    const char* levelFile;
    int32_t progress;
};

// The numbers are compared with doneAbove in kMapMarkers, so both tables must be changed together.
// The last two levels have no marker, but their numbers are high enough to stamp every marker
// shown.
constexpr SLevelProgress kLevelProgress[] = {
    {"la_ghetto", 1}, {"la_court", 2}, {"la_hill", 3}, {"la_beau", 4}, {"la_power", 5}, {"la_graveyard", 6},
    {"la_swamp", 7},
};

// The looping typing sound of the elimination display; 0 while silent.
int32_t gTypingSoundHandle = 0;

// Without an event list every flag counts as unset.
bool eventFlagSet(const char* const name) {
    return gEventList != nullptr && gEventList->testCondition(name);
}

bool isRunningMission(const char* const levelFile) {
    return strcasecmp(gMission.rootName, levelFile) == 0;
}

// How far the first act has come, from the running mission's name.
int32_t townMapProgress() {
    for (const SLevelProgress& level : kLevelProgress) {
        if (!isRunningMission(level.levelFile)) {
            continue;
        }
        // The graveyard counts only once the player warped there.
        if (level.progress == 6 && !eventFlagSet("warptograve")) {
            // Zero clears the whole map, so a graveyard reached without the flag shows no stamps
            // even for the earlier levels.
            return 0;
        }
        return level.progress;
    }
    return 0;
}

// Returns the roster index, or -1 for a cell with no officer, such as row 3, column 3 of act 2.
int32_t findOfficerAt(const int32_t act, const int32_t row, const int32_t column) {
    for (int32_t i = 0; i < kOfficerRosterSize; ++i) {
        const SOfficer& officer = gOfficerRoster[i];
        if (officer.act == act && officer.row == row && officer.column == column) {
            return i;
        }
    }
    return -1;
}

// Meant to be called on every drawn frame with the current state: it starts the loop once, leaves
// it running while typing lasts and stops it on the first call with false.
void updateTypingSound(const bool typing) {
    if (!typing) {
        if (gTypingSoundHandle != 0) {
            gSound.stop(gTypingSoundHandle);
            gTypingSoundHandle = 0;
        }
        return;
    }
    // A handle whose sound has ended falls through and is started again, as is a play that
    // returned 0.
    if (gTypingSoundHandle != 0 && gSound.isPlaying(gTypingSoundHandle)) {
        return;
    }
    // The start position, a random fraction of the sample, has to be set before play; the push and
    // pop keep that option from reaching other sounds.
    pushSfxOptions();
    setNextSfxPlaybackPos(randomFraction(), SFX_POS_FRACTION);
    gTypingSoundHandle = gSound.play(nullptr, kTypingSound);
    popSfxOptions();
}

// The announcement of the officer being eliminated; true while any line is still typing.
bool typeAnnouncement(const SOfficer& officer) {
    const int32_t lineH = gTitleFont != nullptr ? gTitleFont->lineHeight : 0;
    const int32_t x = screenWidth / 2;
    const int32_t y = screenHeight / 3;
    CBitFont::setTrueColor(kWhiteRgb);
    // Each line is typed into its own bool first, because joining the calls with || would skip
    // drawing the later lines while an earlier one types. The windows 3.0 to 2.5, 2.25 to 1.75 and
    // 1.5 to 1.0 leave quarter-second gaps in which this returns false and the typing sound
    // pauses.
    const bool name = typeInText(x, y, officer.name, 3.0f, 2.5f);
    const bool title = typeInText(x, y + lineH, officer.rankTitle, 2.25f, 1.75f);
    const bool verdict = typeInText(x, y + 3 * lineH, translateMessage("Target eliminated"), 1.5f, 1.0f);
    return name || title || verdict;
}

void drawCellOutlines(const int32_t left, const int32_t top, const int32_t right, const int32_t bottom) {
    // The OR makes the outline fully opaque whatever the pulse colour holds in its top byte.
    CMini3D::setARGB(0xFF000000u | pulseColour(kPulseDark, kPulseLight));
    // Three nested rectangles give a border three pixels thick that grows inwards, so it stays
    // inside the cell.
    for (int32_t inset = 0; inset < 3; ++inset) {
        CMini3D::drawRect(left + inset, top + inset, right - inset, bottom - inset);
    }
}

}  // namespace

// Texts are translated here and stored, so a change of language shows in the roster only after
// another call.
void initOfficerRoster() {
    for (int32_t i = 0; i < kOfficerRosterSize; ++i) {
        const SRosterRow& row = kRoster[i];
        SOfficer& officer = gOfficerRoster[i];
        officer.act = row.act;
        officer.pictureKey = row.pictureKey;
        officer.germanRank = row.germanRank;
        const char* const name = std::strcmp(row.name, kNameUnknown) == 0 ? translateMessage(row.name) : row.name;
        copyMenuText(officer.name, sizeof officer.name, name);
        copyMenuText(officer.rankTitle, sizeof officer.rankTitle, translateMessage(row.rankTitle));
        officer.row = row.row;
        officer.column = row.column;
        // The roster can be filled before the game object exists, but its officer tags are then
        // not written.
        if (gGame != nullptr) {
            copyMenuText(gGame->officerTags[i], sizeof gGame->officerTags[i], row.pictureKey);
        }
    }
}

// A bad index is fatal here, whereas showEliminatedOfficer ignores one. Calling again for the same
// officer changes no flag but replays the screen if asked.
void CGame::eliminateOfficer(const int32_t index, const bool showScreen) {
    if (index < 0 || index >= kOfficerCount) {
        FATAL_ERROR("CGame::eliminateOfficer - bogus index %d", index);
    }
    officerEliminated[index] = 1;
    if (showScreen) {
        // Target and current factor are both set and the blend time zeroed, so the display starts
        // at normal speed instead of easing out of a slowed one.
        timeFactorTarget = 1.0f;
        timeFactor = 1.0f;
        timeFactorBlendTime = 0.0f;
        showEliminatedOfficer(index);
    }
}

void showEliminatedOfficer(const int32_t index) {
    if (index < 0 || index >= kOfficerRosterSize) {
        return;
    }
    // Index and timer are set before the menu page is called, so the page's first draw already
    // finds the officer to announce.
    eliminatedOfficerIndex = index;
    targetScreenTimer = kTargetScreenSeconds;
    callMenu(gOfficerRoster[index].act == 2 ? kPageTargets2 : kPageTargets3);
    gSound.cacheSamples("taget-type.wav");
    gSound.cacheSamples("target-whoosh.wav");
}

// Types text centred on x while targetScreenTimer falls from start to end. Returns true only while
// the line is partly typed, which is what keeps the typing sound going; before the window, after
// it, or without font or text it returns false.
bool typeInText(const int32_t x, const int32_t y, const char* const text, const float start, const float end) {
    if (gTitleFont == nullptr || text == nullptr) {
        return false;
    }
    // A window of no length types the whole text at its end.
    float f = targetScreenTimer <= end ? 1.0f : 0.0f;
    if (start != end) {
        // With a window of 3.0 to 2.5 and 2.75 seconds left, f is 1 - 0.25 / 0.5 = 0.5, so "Arno
        // Samsa" shows its first 5 of 10 characters. Past the end f exceeds 1 and the full line
        // stays.
        f = 1.0f - (targetScreenTimer - end) / (start - end);
    }
    // Negative values must leave here, before the conversion to size_t below, which is undefined
    // for them. Written as a negation, the test also catches NaN.
    if (!(f > 0.0f)) {
        return false;
    }
    CBitFont& font = *gTitleFont;
    // Measured on the full text, so the letters already typed stay in place as the line grows.
    const int32_t left = x - font.getStringWidth(text) / 2;
    if (f >= 1.0f) {
        font.printLeft(left, y, kFontTrueColour, 0, text);
        return false;
    }
    char typed[kTypedTextSize];
    const size_t length = std::strlen(text);
    const size_t shown = std::min(static_cast<size_t>(static_cast<float>(length) * f), sizeof typed - 1);
    std::memcpy(typed, text, shown);
    typed[shown] = '\0';
    font.printLeft(left, y, kFontTrueColour, 0, typed);
    return true;
}

void drawStamp(const float x, const float y, const float size, const int32_t angleByte, const int32_t alpha) {
    selectMenuPicture(gMenuPictures.stamp);
    // The mask accepts any integer, negative ones included, and gives -127 to 128 after the
    // subtraction. Dividing by 4608 limits the tilt to about 10 degrees either way: -57 becomes
    // 199, then 72, which is 5.625 degrees.
    const float angle = static_cast<float>((angleByte & 0xFF) - 127) * 2.0f * kPi / 4608.0f;
    const uint32_t a = static_cast<uint32_t>(std::clamp(alpha, 0, 255));
    drawTurnedQuad(x, y, size / 2.0f, size / 2.0f, angle, 0.0f, 0.0f, 1.0f, 1.0f, a << 24 | kWhiteRgb);
}

// Builds two lines upwards from the bottom safe margin: the translated rank lowest, the German
// rank and name above it. Needs gGame for the margins.
void drawOfficerCaption(const int32_t index) {
    if (gTitleFont == nullptr || index < 0 || index >= kOfficerRosterSize) {
        return;
    }
    CBitFont& font = *gTitleFont;
    const SOfficer& officer = gOfficerRoster[index];
    const int32_t lineH = font.lineHeight;
    const int32_t left = gGame->getLeftMargin();
    const int32_t bottom = screenHeight - gGame->getSafeAreaMargin();
    CBitFont::setTrueColor(kBlack);
    font.printLeft(left, bottom - lineH, kFontTrueColour, kFontNoShadow, officer.rankTitle);
    font.printfLeft(left, bottom - 2 * lineH, kFontTrueColour, kFontNoShadow, "%s %s", officer.germanRank,
                    officer.name);
}

void drawTargetList(const int32_t act) {
    const int32_t w = screenWidth;
    const int32_t h = screenHeight;
    selectMenuPicture(act == 2 ? gMenuPictures.targetFileAR : gMenuPictures.targetFileDE);
    // Also serves as the alpha of every stamp below, so list and stamps are dimmed together until
    // the falling stamp has landed at 0.75.
    const int32_t brightness = targetScreenTimer > 0.75f ? 80 : 250;
    drawBackgroundQuad(255, brightness, false);
    // The officer being announced is selected before any cell draws, so no other cell shows
    // the highlight and caption for a frame.
    for (int32_t i = 0; i < kTargetCells; ++i) {
        const int32_t index = findOfficerAt(act, i / kTargetColumns, i % kTargetColumns);
        if (index >= 0 && index == eliminatedOfficerIndex) {
            // Repeated on every draw, so the selection stays on this officer for as long as
            // eliminatedOfficerIndex names one of this act.
            menuSelection = i;
        }
    }
    bool typing = false;
    for (int32_t i = 0; i < kTargetCells; ++i) {
        const int32_t row = i / kTargetColumns;
        const int32_t column = i % kTargetColumns;
        const int32_t index = findOfficerAt(act, row, column);
        if (index < 0) {
            continue;
        }
        const SOfficer& officer = gOfficerRoster[index];
        // Cells are 110 by 93 units of a 512 grid and share their edges: column 0 ends at 147,
        // where column 1 starts. At a width of 640, column 0 runs from 46 to 183. Multiplying
        // before dividing keeps the fraction until the end.
        const int32_t left = w * (110 * column + 37) / 512;
        const int32_t right = w * (110 * column + 147) / 512;
        const int32_t top = h * (93 * row + 45) / 512;
        const int32_t bottom = h * (93 * row + 138) / 512;
        const bool beingShown = index == eliminatedOfficerIndex;
        // The call draws the announcement as well as reporting on it, so beingShown has to be
        // tested first or every officer's text would be drawn.
        if (beingShown && typeAnnouncement(officer)) {
            typing = true;
        }
        // The new stamp waits until the last line has been typed at 1.0; officers eliminated
        // earlier keep theirs throughout.
        if (gGame->officerEliminated[index] != 0 && !(beingShown && targetScreenTimer > 1.0f)) {
            const float centreX = static_cast<float>(left + right) / 2.0f;
            const float centreY = static_cast<float>(top + bottom) / 2.0f;
            // Each stamp sits a little off centre, the same way every frame.
            const float x = static_cast<float>(i * 314159 % 110 - 55) / 10.0f + centreX + static_cast<float>(w) / 64.0f;
            // The offset depends on i alone and stays within 4.6 pixels up or down, 5.5 sideways
            // for x. Both fixed shifts, right and down, are taken from the screen width.
            const float y = static_cast<float>(i * 26531 % 93 - 46) / 10.0f + centreY + static_cast<float>(w) / 48.0f;
            float size = 0.6f * static_cast<float>(right - left);
            if (beingShown && targetScreenTimer > 0.75f) {
                // The stamp falls onto the picture by shrinking: 0.25 * 60 + 1 = 16 times its size
                // at 1.0 second, down to exactly 1 at 0.75, so there is no jump when this branch
                // ends.
                size *= (targetScreenTimer - 0.75f) * 60.0f + 1.0f;
            }
            drawStamp(x, y, size, 23 - 80 * column - 37 * row, brightness);
        }
        // Empty cells were skipped above, so selecting one draws neither outline nor caption.
        if (menuSelection == i) {
            drawCellOutlines(left, top, right, bottom);
            drawOfficerCaption(index);
        }
    }
    // Called once after all cells, also when nobody is announced, since the call with false is
    // what ends the loop.
    updateTypingSound(typing);
}

void drawMapMarker(const int32_t x, int32_t y, const char* const /*key*/, const char* const levelFile,
                   const char* const label, const int32_t hAlign, const int32_t vAlign, const bool done,
                   const int32_t stampX, const int32_t stampY) {
    CBitFont* const font = gMediumFont;
    const int32_t lineH = font != nullptr ? font->lineHeight : 0;
    // Moves y from the anchor point to the top of the label; a negative vAlign needs no change
    // because the label already hangs from the point.
    if (vAlign == 0) {
        y -= lineH / 2;
    } else if (vAlign > 0) {
        y -= lineH;
    }
    if (font != nullptr && label != nullptr) {
        // The label of the level being played pulses; the others keep the plain map ink.
        CBitFont::setTrueColor(isRunningMission(levelFile) ? pulseColour(kPulseDark, kMapInk) : kMapInk);
        if (hAlign < 0) {
            font->printLeft(x, y, kFontTrueColour, kFontNoShadow, label);
        } else if (hAlign == 0) {
            font->printCentered(x, y, kFontTrueColour, kFontNoShadow, label);
        } else {
            font->printRight(x, y, kFontTrueColour, kFontNoShadow, label);
        }
    }
    // The label and an empty line below it.
    y += 2 * lineH;
    if (done) {
        const int32_t w = screenWidth;
        const int32_t h = screenHeight;
        // Scaled with the screen, as the map picture is.
        const float size = 100.0f * static_cast<float>(w) / 640.0f;
        // Here x and y only vary the tilt from marker to marker, while the place comes from stampX
        // and stampY. Since y includes the line height, another font changes the tilt but not the
        // position.
        drawStamp(static_cast<float>(stampX * w / 512), static_cast<float>(stampY * h / 512), size, x * 33 + y * 17,
                  255);
    }
}

void drawTownMap() {
    const int32_t w = screenWidth;
    const int32_t h = screenHeight;
    selectMenuPicture(gMenuPictures.townMap);
    drawBackgroundQuad(255, 250, false);
    const bool secretLevels = eventFlagSet("tazrelo");
    // Depends on the running mission alone: one not listed in kLevelProgress gives 0 and a map
    // without stamps.
    const int32_t progress = townMapProgress();
    for (const SMapMarker& marker : kMapMarkers) {
        if (!secretLevels && std::strcmp(marker.key, kSecretMarkerKey) == 0) {
            continue;
        }
        // While "la_hill" runs, progress is 3, so Ghetto (1) and Town Hall (2) are stamped and The
        // Hill (3) is not. On a 640 by 480 screen the Ghetto point 234, 425 lands at 292, 398.
        drawMapMarker(marker.x * w / 512, marker.y * h / 512, marker.key, marker.levelFile,
                      translateMessage(marker.label), marker.hAlign, marker.vAlign, progress > marker.doneAbove,
                      marker.stampX, marker.stampY);
    }
}
