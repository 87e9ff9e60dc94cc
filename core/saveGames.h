#pragma once
#include <cstdint>

struct SSaveRecord;
struct SSaveGameEntry;
class CGame;

// Save games as the menus reach them: the last save made or loaded, the load and save of a
// slot, the blob unwrap of the "New" scan and the slot-list order.

constexpr int32_t kSaveBlobSize = 5120;
extern char lastSaveName[16];
extern int32_t lastSaveDevice;

// 5 when the save was loaded, else 0 (the message page shows why).
int32_t loadSavedGame(const char* fileName);
// 2 when play resumes at once, else 0.
int32_t saveGame(const char* fileName, bool resumeAfter);
// Unwraps a 5120-byte blob into the record; false for a corrupt one.
bool readSaveBlob(const uint8_t* blob, SSaveRecord* record);
// True when a last save is known (its name cleared when its device is gone).
bool revalidateLastSave();
// Slot-list order: newest first.
bool compareSaveListEntries(const SSaveGameEntry& a, const SSaveGameEntry& b);

// The apply steps of a record when its mission starts, in this order: before the mission loads
// (difficulty, officer marks); after its hero is created (health, bloodlust, slots, selection and
// the carried guns); the event list's game flags before the mission runs.
void applySaveRecordBeforeLoad(CGame* game, const SSaveRecord& record);
void applySaveRecordToHero(CGame* game, const SSaveRecord& record);
void applySaveRecordEvents(const SSaveRecord& record);
