// The sound-effect player's voices: one bank cue each, on a handle of the effect manager.
#include <algorithm>

#include "sound/mgfx/sound_effect_manager.h"
#include "sound/mgfx/sound_forwarding.h"
#include "sound/se/sound_effect_player.h"

namespace vantor {
namespace sound_buffer_detail {

constexpr std::uint8_t kNote = 60;
// Applied on top of the voice's volume when a record is built: a volume of 0.4 is sent as 0.12 in
// 2D and 0.06 in 3D.
constexpr float k2dVolumeScale = 0.3f;
constexpr float k3dVolumeScale = 0.15f;
// set3DParams: the position and both distances (the velocity is not sent).
constexpr std::uint32_t k3dUpdateFlags =
    msnd::SE_3D_POSITION | msnd::SE_3D_MIN_DISTANCE | msnd::SE_3D_MAX_DISTANCE;

float clampPitch(float pitch) { return std::clamp(pitch, -1.0f, 1.0f); }

}  // namespace sound_buffer_detail

namespace sbd = sound_buffer_detail;

// Forgets the handle without stopping it, so a voice that is still playing must be released before
// it is attached again.
void VNSoundBuffer::attach(mgfx::CSoundEffectManager* manager) {
    m_manager = manager;
    m_handle = 0;
    m_index = m_bank = m_extra = m_pending = 0;
    resetSettings();
}

// The settings serve one sound. Both start and release come here, so the next sound begins from
// these defaults.
void VNSoundBuffer::resetSettings() {
    volume = 1.0f;
    delay = 0.0f;
    pitch = 0.0f;
    pan = 0.0f;
}

// Marks the voice as taken but plays nothing; start, or update once the delay has run out, does
// that. Index, bank and extra are kept in eight bits, so they must lie in 0 to 255, apart from an
// extra of -1, stored as 0.
void VNSoundBuffer::prepare(std::int32_t index, std::int32_t bank, std::int32_t extra) {
    m_index = static_cast<std::uint8_t>(index);
    m_bank = static_cast<std::uint8_t>(bank);
    m_extra = static_cast<std::uint8_t>(extra == -1 ? 0 : extra);
    m_pending = 1;
}

int VNSoundBuffer::state() const {
    // Pending comes first, so a waiting voice is not taken for a free one while it has no handle.
    if (m_pending != 0) return STATE_PENDING;
    if (m_manager == nullptr || m_handle == 0) return STATE_FREE;
    std::uint32_t bits = 0;
    if (mgfx::seManagerGetState(m_manager->getManager(), m_handle, &bits) != 0 ||
        (bits & msnd::SE_STATE_PLAYING) == 0) {
        return STATE_FREE;
    }
    return STATE_PLAYING;
}

// Stops before releasing, since both calls need the handle, then zeroes it so that a second call
// does nothing.
void VNSoundBuffer::dropHandle() {
    if (m_handle == 0 || m_manager == nullptr) return;
    mgfx::seManagerStop(m_manager->getManager(), m_handle, msnd::SE_STOP_NOW, 0);
    mgfx::seManagerRelease(m_manager->getManager(), m_handle);
    m_handle = 0;
}

void VNSoundBuffer::release() {
    resetSettings();
    m_pending = 0;
    dropHandle();
}

// Acts on the playing sound alone; unlike playRecord it neither clamps the value nor changes the
// stored pitch.
bool VNSoundBuffer::setPitchNow(float value) {
    if (m_manager == nullptr || m_handle == 0) return false;
    return mgfx::seManagerSetPitch(m_manager->getManager(), m_handle, value) == 0;
}

// Reads m_manager unchecked; start tests it first.
std::int32_t VNSoundBuffer::playRecord(std::uint32_t* handle) {
    msnd::SSePlayParams record{};
    record.group = 0;
    record.bank = m_bank;
    record.cue = m_index;
    record.note = sbd::kNote;
    record.volume = volume * sbd::k2dVolumeScale;
    record.pitch = sbd::clampPitch(pitch);
    record.outputKind = 0;
    record.pan = pan;
    return mgfx::seManagerPlay(m_manager->getManager(), 0, &record, handle);
}

bool VNSoundBuffer::start() {
    // A handle left from an earlier sound goes first; the new sound's settings stay.
    dropHandle();
    std::int32_t result = -1;
    if (m_manager != nullptr) {
        std::uint32_t handle = 0;
        result = playRecord(&handle);
        if (result == 0) m_handle = handle;
    }
    // Runs after a failed play too, so the voice becomes free instead of staying pending.
    resetSettings();
    m_pending = 0;
    return result == 0;
}

void VNSoundBuffer::update(float dt) {
    // The delay must fall below zero: at 0 with a dt of 0 the voice goes on waiting.
    if (m_pending != 0 && delay >= 0.0f) {
        delay -= dt;
        if (delay < 0.0f) {
            delay = 0.0f;
            start();
        }
    } else if (m_pending == 0 && m_handle != 0 && state() == STATE_FREE) {
        // The sound has ended by itself; giving its handle back makes the voice reusable.
        release();
    }
}

void VNSoundBuffer3D::resetEmitter() {
    position = {1.0f, 0.0f, 0.0f, 0.0f};
    velocity = {0.0f, 0.0f, 0.0f, 0.0f};
    nearDistance = 0.0f;
    farDistance = 3.0f;
    // Makes the next update send these values if a sound is playing.
    dirty = 1;
}

std::int32_t VNSoundBuffer3D::playRecord(std::uint32_t* handle) {
    msnd::SSePlayParams3D record{};
    record.group = 0;
    record.bank = m_bank;
    record.cue = m_index;
    record.note = sbd::kNote;
    record.volume = volume * sbd::k3dVolumeScale;
    record.pitch = sbd::clampPitch(pitch);
    record.outputKind = 1;
    record.position = {position.x, position.y, position.z, 0.0f};
    record.velocity = {velocity.x, velocity.y, velocity.z, 0.0f};
    record.minDistance = nearDistance;
    record.maxDistance = farDistance;
    return mgfx::seManagerPlay3D(m_manager->getManager(), msnd::SE_PLAY_DISTANCES, &record, handle);
}

void VNSoundBuffer3D::update(float dt) {
    if (dirty != 0) {
        if (m_manager != nullptr && m_handle != 0) {
            msnd::SSe3DParams params{};
            params.position = position;
            params.velocity = velocity;
            params.minDistance = nearDistance;
            params.maxDistance = farDistance;
            mgfx::seManagerSet3DParams(m_manager->getManager(), m_handle, &params,
                                       sbd::k3dUpdateFlags);
        }
        // Cleared even without a handle. Nothing is lost, because playRecord reads the current
        // position and distances when the sound starts.
        dirty = 0;
    }
    VNSoundBuffer::update(dt);
}

}  // namespace vantor
