#pragma once
#include <cstdint>

// The officers on the target lists, as the menus reach them: the roster, the panels of the
// target pages and the elimination display.

struct SOfficer {
    int32_t act = 0;  // 2 Argentina, 3 Germany
    const char* pictureKey = "";
    const char* germanRank = "";
    const char* name = "";
    const char* rankTitle = "";
    int32_t row = 0;
    int32_t column = 0;
};
constexpr int32_t kOfficerRosterSize = 31;
extern SOfficer gOfficerRoster[kOfficerRosterSize];

// The elimination display: seconds left (0: none) and the officer shown (-1: none).
extern float targetScreenTimer;
extern int32_t eliminatedOfficerIndex;

void drawTownMap();
void drawTargetList(int32_t act);
void drawOfficerCaption(int32_t index);
