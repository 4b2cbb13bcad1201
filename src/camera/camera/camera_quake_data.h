// The camera-quake table: one record of six envelopes (two per axis, the lower and upper bound of
// the offset over a quake's run) per quake id, read once at boot from
// "Saves/cameraQuake/camera_quake_data.xml" and kept, with its document, until released.
//
// The loading thread loads it during boot; afterwards the game thread only reads it; the entry
// thread releases it at shut-down.
#pragma once

#include <cstdint>

#include "scene/curve/curve_file.h"

inline constexpr char kCameraQuakeFile[] = "Saves/cameraQuake/camera_quake_data.xml";

constexpr int kCameraQuakeEnvelopes = 6;
constexpr int kCameraQuakeKeys = 16;
// The most records a file may ask for; a larger "typeCount" is held to it.
constexpr std::int32_t kCameraQuakeMaxRecords = 1024;

// An envelope record is the engine envelope's own record ("point", "frame" of the quake's 60,
// "liner"; "initData", "num", "bLoop", "offset").
using CameraQuakeKey = vantor::CurveFileKey;
using CameraQuakeEnvelope = vantor::CurveFileEntry;
static_assert(kCameraQuakeKeys == vantor::kCurveFileKeys);

struct CameraQuakeData {
    CameraQuakeEnvelope envelopes[kCameraQuakeEnvelopes];
};

// A record as the table's resize makes it: in every envelope one key (0 at frame 0, straight),
// the others unused (frame -1, straight): a constant 0.
void initCameraQuakeData(CameraQuakeData& record);

// Creates the table and reads the file into it. False when the file cannot be read or parsed:
// the table is then empty (loaded, with no records). Records come from the first "LIBRARY" of
// the container; one without an "id" or with an id outside the table is skipped. A second call
// reads the file again into a new table.
bool loadCameraQuakeData();
// Deletes the kept document and the table; safe when nothing is loaded.
void releaseCameraQuakeData();
// Whether the table exists (between load and release).
bool isCameraQuakeDataLoaded();
// The record of a quake id; null when the id is not below the record count.
const CameraQuakeData* getCameraQuakeData(std::int32_t id);
std::int32_t cameraQuakeDataCount();
