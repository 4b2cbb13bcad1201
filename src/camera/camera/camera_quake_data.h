// The camera-quake table: one record of six envelopes (two per axis, the lower and upper bound of
// the offset over a quake's run) per quake id, read once at boot from
// "Saves/cameraQuake/camera_quake_data.xml" and kept, with its document, until released.
//
// The loading thread loads it during boot; afterwards the game thread only reads it; the entry
// thread releases it at shut-down.
#pragma once

#include <cstdint>

constexpr int kCameraQuakeEnvelopes = 6;
constexpr int kCameraQuakeKeys = 16;
// The most records a file may ask for; a larger "typeCount" is held to it.
constexpr std::int32_t kCameraQuakeMaxRecords = 1024;

struct CameraQuakeKey {
    float point = 0.0f;
    std::int32_t frame = -1;  // of the quake's 60 frames
    std::int32_t liner = 1;   // 0 smooth, 1 straight, 2 hold
};

struct CameraQuakeEnvelope {
    CameraQuakeKey keys[kCameraQuakeKeys];
    float initData = 0.0f;
    std::int32_t num = 1;
    std::int32_t bLoop = 0;
    std::int32_t offset = 0;
};

struct CameraQuakeData {
    CameraQuakeEnvelope envelopes[kCameraQuakeEnvelopes];
};

// A record as the table's resize makes it: in every envelope one key (0 at frame 0, straight),
// the others unused: a constant 0.
void initCameraQuakeData(CameraQuakeData& record);

// Creates the table and reads the file into it; a file that cannot be read leaves the table
// empty. Always true. A second call reads the file again into a new table.
bool loadCameraQuakeData();
// Deletes the kept document and the table; safe when nothing is loaded.
void releaseCameraQuakeData();
// Whether the table exists (between load and release).
bool isCameraQuakeDataLoaded();
// The record of a quake id; null when the id is not below the record count.
const CameraQuakeData* getCameraQuakeData(std::int32_t id);
std::int32_t cameraQuakeDataCount();
