#pragma once
#include <cstdint>

// The sound input side. No kind of recording device is listed, so the list stays empty and every
// operation answers as it does without a device; set-up, shutdown and the settings still go
// through it.

// An open recording device; each operation but read is non-zero on success.
class RecordingDevice {
public:
    virtual ~RecordingDevice() = default;
    virtual int32_t close() = 0;
    virtual int32_t start() = 0;
    virtual int32_t stop() = 0;
    virtual int32_t setFormat(int32_t bits, int32_t channels, int32_t hz, int32_t flag) = 0;
    virtual int32_t read(int32_t a, int32_t b) = 0;
};

struct RecordingDeviceInfo {
    int32_t kind;
    char name[260];
};

int32_t getNumRecordingDevices();
void getRecordingDeviceInfo(int32_t index, RecordingDeviceInfo* info);
int32_t chooseDefaultRecordingDevice();
void selectRecordingDevice(int32_t index);
int32_t openRecordingDevice();
int32_t closeRecordingDevice();
int32_t isRecordingDeviceOpen();
int32_t isRecording();
int32_t getSelectedRecordingDevice();
int32_t setRecordingFormat(int32_t bits, int32_t channels, int32_t hz, int32_t flag);
// Each pointer may be null.
void getRecordingFormat(int32_t* bits, int32_t* channels, int32_t* hz, int32_t* flag);
int32_t startRecording();
int32_t readRecording(int32_t a, int32_t b);
int32_t stopRecording();
// Selects the first listed recording device of that name (case ignored); false when none has it,
// the selection then staying as it is.
bool selectRecordingDeviceByName(const char* name);

// Where the recording device list comes from and how a listed device opens (nothing by default);
// tests install their own, which also forgets the list and the selection.
struct RecordingDeviceProvider {
    int32_t (*info)(int32_t index, RecordingDeviceInfo* info);
    RecordingDevice* (*open)(int32_t index);
};
void setRecordingDeviceProvider(const RecordingDeviceProvider* provider);
