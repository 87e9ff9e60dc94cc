#pragma once
#include <cstddef>
#include <cstdint>

class CImageFile;

// Save-game storage: one device (1, the hard disk); each save is "savegame\GAME%04X.SAV", a
// 148-byte scrambled header (random bytes, description, tag) followed by the scrambled data.

constexpr int32_t kSaveDeviceDisk = 1;
constexpr int32_t kSaveHeaderSize = 148;
constexpr int32_t kSaveDescriptionSize = 128;
constexpr uint32_t kSaveHeaderTag = 0x56595821;  // "VYX!", most significant first

constexpr int32_t kStorageOk = 1;
constexpr int32_t kStorageUnknownDevice = -2;
constexpr int32_t kStorageNoSpace = -3;
constexpr int32_t kStorageDiskError = -6;
constexpr int32_t kStorageUnableToLoad = -7;

struct SSaveGameEntry {
    char fileName[16] = {};  // empty in an entry not written yet
    char description[kSaveDescriptionSize] = {};
    uint32_t attributes = 0;
    int32_t dataSize = 0;
    int32_t fileTime = 0;
};

// The check word of a save record: CRC-32, polynomial 0x04C11DB7, starting at 0, no reflection
// and no final inversion.
struct SConsoleSaveFileCrc {
    uint32_t value = 0;

    void begin();
    void add(const void* bytes, int32_t count);
    void end();
};

// Selects the first save device (device 1) for the save menus.
void resetStorageSelection();
// The byte count as text ("0", "%db", "%.1lfKB", ...); the fourth argument is not used.
void formatStorageSize(int32_t device, double bytes, char* buffer, size_t bufferSize, int32_t unused);
// The translation of "Hard disk".
void getStorageDeviceName(int32_t device, char* buffer, size_t bufferSize);
// Free bytes in the save folder, at most 2147483647; -6 when it cannot be asked.
int32_t getStorageDeviceFreeSpace(int32_t device);
// Lists valid saves into up to capacity entries; the number filled.
int32_t findSaveGames(int32_t device, SSaveGameEntry* entries, int32_t capacity);
// Reads count bytes of a save's data from offset into the buffer; 1 or -6.
int32_t readSaveGame(int32_t device, const char* fileName, void* buffer, int32_t offset, int32_t count);
// Removes a save's file; 1 also when the slot holds no save, -6 when the file stays.
int32_t deleteSaveGame(int32_t device, const char* fileName);
// Writes a save (naming the entry first when it has no file name); 1 or -6. The old file stays
// whole until the new one is completely on the disk.
int32_t writeSaveGame(int32_t device, SSaveGameEntry* entry, int32_t unused, const void* data);
// "Loading" for 0, "Saving" for 1 (translated), "???" otherwise.
const char* getStorageOpName(int32_t operation, int32_t unused);
const char* getStorageErrorText(int32_t code, int32_t unused);
int32_t waitStorageReady(int32_t device);
// Saves on disk have no icon: the icon calls change nothing.
void setSaveIcon(CImageFile* image, const char* name);
CImageFile* convertSaveIcon(CImageFile* image);
CImageFile* convertSaveIconBack(CImageFile* image, int32_t unused);
int32_t saveStorageDeviceFileBegin();
int32_t storageNotSupported();
// Bytes a save of n data bytes takes, reduced to 16 bits.
int32_t getSaveFileStorageSize(int32_t device, int32_t n);
// Deciphers a header in place; true when it is valid.
bool unscrambleSaveHeader(uint8_t* header);
// Fills the random bytes and the tag of a header and enciphers it in place.
void scrambleSaveHeader(uint8_t* header);
