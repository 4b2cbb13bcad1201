// The 3D listener the device core keeps and the emitter calculation of the 3D voices: distance,
// attenuated volume, Doppler ratio, pan position and distance low-pass from one listener state.
//
// Threading: nothing here locks. The device core wraps the listener operations with its lock;
// `calculate` reads the listener state while the core cannot change it (on the worker thread,
// during an update) and the caller protects its own emitter.
#pragma once

#include <cstdint>

namespace msnd {

struct SVector4 {
    float x;
    float y;
    float z;
    float w;
};

// The caller's listener record.
struct SListenerParams {
    SVector4 position;
    SVector4 velocity;
    SVector4 front;
    SVector4 top;
    float unitScale;     // attenuation distance per world unit
    float rolloffScale;  // 0..10; 0 disables attenuation
    float dopplerScale;  // 0..10; 0 disables Doppler
};

// setListener's member mask.
enum : std::uint32_t {
    LISTENER_POSITION = 0x1,
    LISTENER_VELOCITY = 0x2,
    LISTENER_FRONT = 0x4,
    LISTENER_TOP = 0x8,
    LISTENER_UNIT_SCALE = 0x10,
    LISTENER_ROLLOFF_SCALE = 0x20,
    LISTENER_DOPPLER_SCALE = 0x40,
    LISTENER_ALL = 0x7F,
};

// The listener as the emitter calculation reads it.
struct SListenerState {
    // World to listener space for row vectors: p' = p * view (right, up, back in the columns).
    float view[4][4];
    SVector4 position;
    SVector4 front;
    SVector4 top;
    SVector4 velocity;
    SVector4 focusPoint;  // (0, 0, radius x factor) in listener space
    float unitScale;
    float rolloffScale;
    float dopplerScale;
    float focusRadius;  // below 0: no focus point
    float focusFactor;  // -1..1
    float frontBackBias;
    float speedOfSound;      // 343.5 / unit scale
    float speakerAngles[4];  // -front, front, -rear, rear (radians)
};

// What the device core holds: the state, the record as last set and the members set since the
// last apply.
struct SListener3D {
    SListener3D();  // the constructed defaults; front and top stay zero until initListener
    SListenerState state;
    SListenerParams record;
    std::uint32_t dirty;  // LISTENER_* bits
};

// The listener's defaults at device initialisation: position and velocity zero, front
// (0, 0, -1), top (0, 1, 0), scales 1.0, copied into the state with nothing left dirty; speaker
// angles of 45/135 degrees when either channel count is below 3, else 30/110.
void initListener(SListener3D& listener, std::uint32_t speakerChannels,
                  std::uint32_t deviceChannels);

// Stores the members the mask selects and marks them dirty; they reach the state only through
// applyListener. 0 (also for a mask selecting nothing) or MSND_E_INVALID_ARG, storing nothing,
// when a selected vector is not finite or a scale is out of range.
std::int32_t setListener(SListener3D& listener, const SListenerParams& params, std::uint32_t mask);
// The record as last stored, applied or not. Null allowed.
void getListener(const SListener3D& listener, SListenerParams* params);
// The update step: moves a dirty record into the state, then recomputes the view matrix.
void applyListener(SListener3D& listener);
// Look-to matrix from the state's position, front and top.
void updateListenerView(SListenerState& state);

// radius below 0 (no focus) or within [1.17549e-37, FLT_MAX]; factor within [-1, 1].
std::int32_t setListenerFocus(SListener3D& listener, float radius, float factor);
void getListenerFocus(const SListener3D& listener, float* radius, float* factor);
// bias within [-1, 1].
std::int32_t setFrontBackBias(SListener3D& listener, float bias);
void getFrontBackBias(const SListener3D& listener, float* bias);
// 0 < front < pi/2 < rear < pi, strictly.
std::int32_t setSpeakerAngles(SListener3D& listener, float front, float rear);
void getSpeakerAngles(const SListener3D& listener, float* front, float* rear);

// One 3D voice's emitter: inputs, then the outputs calculate fills.
struct SEmitter3D {
    SVector4 position;    // world; w forced to 1
    SVector4 velocity;    // world; w forced to 0
    float minDistance;    // attenuation starts here; also the pan radius
    float maxDistance;    // attenuation stops growing here
    float lowPassFactor;  // 0 or less: no distance low-pass
    float volume;
    float distance;  // listener-space distance
    float attenuatedVolume;
    float doppler;               // frequency ratio
    float panX;                  // -1 left .. 1 right
    float panY;                  // -1 front .. 1 back
    std::int32_t lowPassCutoff;  // Hz, 0 for none
    std::uint8_t panEnabled;
    std::uint8_t scaledRadii;  // the distances are already in scaled units
};

// Initial values of every field but lowPassFactor, which the owner sets.
void initEmitter(SEmitter3D& emitter);
// Fills the emitter's outputs from the listener.
void calculate(SEmitter3D& emitter, const SListenerState& listener);

}  // namespace msnd
