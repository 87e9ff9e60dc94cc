#pragma once
#include <cstdint>

// The officers on the target lists, as the menus reach them: the roster, the panels of the
// target pages and the elimination display.

// Translated texts are copied in, so the roster never points into a message table that is
// reloaded or freed.
constexpr int32_t kOfficerTextSize = 96;

struct SOfficer {
    int32_t act = 0;  // 2 Argentina, 3 Germany
    const char* pictureKey = "";  // names his picture and tags him in scripts
    const char* germanRank = "";
    char name[kOfficerTextSize] = {};
    char rankTitle[kOfficerTextSize] = {};
    int32_t row = 0;  // his cell on the act's target list, 0..3
    int32_t column = 0;
};
constexpr int32_t kOfficerRosterSize = 31;
extern SOfficer gOfficerRoster[kOfficerRosterSize];

// The elimination display: seconds left (0: none) and the officer shown (-1: none).
extern float targetScreenTimer;
extern int32_t eliminatedOfficerIndex;

// Opens the act's target list with the officer's elimination for three seconds and makes its
// sounds resident.
void showEliminatedOfficer(int32_t index);

void drawTownMap();
void drawTargetList(int32_t act);
void drawOfficerCaption(int32_t index);

// Types the text in while targetScreenTimer runs from start down to end, centred on x by its
// whole width; true while it is still being typed.
bool typeInText(int32_t x, int32_t y, const char* text, float start, float end);
// The stamp picture as a square centred on (x, y), turned by the angle byte (127 upright).
void drawStamp(float x, float y, float size, int32_t angleByte, int32_t alpha);
// One level of the town map: its label at the point (pixels) aligned by the signs of hAlign and
// vAlign, and when done a stamp at (stampX, stampY) in 512ths of the screen.
void drawMapMarker(int32_t x, int32_t y, const char* key, const char* levelFile, const char* label, int32_t hAlign,
                   int32_t vAlign, bool done, int32_t stampX, int32_t stampY);
