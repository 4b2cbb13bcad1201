// The engine's sound system: slot 0's device, the shared in-memory player, the three sound
// objects, the listener record and the reverb preset.
#include "sound/system/sound_system.h"

#include <atomic>
#include <cmath>
#include <mutex>

#include "platform/xaudio2/device_sink.h"
#include "platform/xaudio2/wav_sink.h"
#include "platform/xaudio2/xaudio2.h"
#include "sound/bgm/bgm_channel_set.h"
#include "sound/mgfx/sound_device.h"
#include "sound/mgfx/sound_stream_players.h"
#include "sound/msnd/msnd_device_core.h"
#include "sound/msnd/msnd_types.h"
#include "sound/se/sound_effect_player.h"
#include "sound/voice/voice_player_object.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/debug_log.h"

namespace vantor {
namespace {

// Stored before the device is created, so after a failed set-up it stays set until
// finalizeSoundSystem clears it.
mgfx::IMemoryAllocator* g_allocator = nullptr;
// Doubles as the running state: non-null from a successful device creation until shut-down, and
// tested by the other functions through runningCore or directly.
mgfx::CSoundDevice* g_device = nullptr;
// Handed to both the sound-effect player and the voice player, so it must outlive their release.
mgfx::CSoundInMemoryStreamPlayer* g_inMemoryPlayer = nullptr;
// The last accepted preset. Shut-down leaves it as it is; the next set-up puts it back to 0.
std::int32_t g_reverbPreset = 0;
// The setters write here first and then pass fields on to the core, so this record can differ from
// what the device holds. It is all zero until the first successful set-up.
msnd::SListenerParams g_listener{};
// Read by loaders on other threads.
std::atomic<SoundQuitQuery> g_quitQuery{nullptr};

// A depth along the listener's backward axis, not a radius: distance to the side or ahead does not
// count.
constexpr float kListenerRangeBehind = 300.0f;

// Room, RoomHF, DecayTime, DecayHFRatio, Reflections, ReflectionsDelay, Reverb, ReverbDelay,
// Diffusion, Density, HFReference.
constexpr msnd::SReverbParams kReverbPresets[kReverbPresetCount] = {
    // Off.
    {-10000.0f, 0.0f, 1.0f, 0.5f, -10000.0f, 0.02f, -10000.0f, 0.04f, 100.0f, 100.0f, 5000.0f},
    // Generic.
    {-1000.0f, -100.0f, 1.49f, 0.83f, -2602.0f, 0.007f, 200.0f, 0.011f, 100.0f, 100.0f, 5000.0f},
    // Room.
    {-1000.0f, -454.0f, 0.4f, 0.83f, -1646.0f, 0.002f, 53.0f, 0.003f, 100.0f, 100.0f, 5000.0f},
    // Bathroom.
    {-1000.0f, -1200.0f, 1.49f, 0.54f, -370.0f, 0.007f, 1030.0f, 0.011f, 100.0f, 60.0f, 5000.0f},
    // Concert hall.
    {-1000.0f, -500.0f, 3.92f, 0.7f, -1230.0f, 0.02f, -2.0f, 0.029f, 100.0f, 100.0f, 5000.0f},
};

// Borrowed from the device: callers test it for null and do not release it.
msnd::CMsndDeviceCore* runningCore() { return g_device != nullptr ? g_device->getCore() : nullptr; }

// The engine's outputs besides the capture; each answers null unless its variable asks for it.
void registerOutputSinks() {
    // Set-up can run again after a shut-down in the same process; without the flag each run would
    // register the two factories once more.
    static std::once_flag once;
    std::call_once(once, [] {
        xaudio2::registerOutputSinkFactory(&xaudio2::createWavSinkFromEnvironment);
        xaudio2::registerOutputSinkFactory(&xaudio2::createDeviceSinkFromEnvironment);
    });
}

// The game's device: equaliser, limiter and meters, the default device, 8 speaker channels and
// no send submixes. The clocked form renders on the engine's own thread by the platform clock;
// the form is read when the engine is made, so the previous one is put back at once.
mgfx::CSoundDevice* createGameSoundDevice(mgfx::IMemoryAllocator* allocator) {
    msnd::SDeviceCoreParams params{};
    params.flags =
        msnd::DEVICE_FLAG_LIMITER | msnd::DEVICE_FLAG_EQUALIZER | msnd::DEVICE_FLAG_METERS;
    params.deviceIndex = 0;
    params.speakerChannels = 8;
    params.sendCount = 0;
    mgfx::SSoundDeviceDesc desc;
    // The description only points at the local parameters, so both must stay alive until
    // createSoundDevice returns.
    desc.params = &params;

    registerOutputSinks();
    const xaudio2::RenderMode previous = xaudio2::renderMode();
    xaudio2::setRenderMode(xaudio2::RenderMode::Clocked);
    mgfx::CSoundDevice* device = mgfx::createSoundDevice(0, &desc, allocator);
    // Runs before the result is looked at, so the previous mode comes back after a failed creation
    // too.
    xaudio2::setRenderMode(previous);
    return device;
}

// The position is a point (w = 1), the other vectors are directions (w = 0). The scales must be
// written out because the zeroed record would leave them at 0.
msnd::SListenerParams defaultListener() {
    msnd::SListenerParams p{};
    p.position = {0.0f, 0.0f, 0.0f, 1.0f};
    p.velocity = {0.0f, 0.0f, 0.0f, 0.0f};
    p.front = {0.0f, 0.0f, 1.0f, 0.0f};
    p.top = {0.0f, 1.0f, 0.0f, 0.0f};
    p.unitScale = 1.0f;
    p.rolloffScale = 1.0f;
    p.dopplerScale = 1.0f;
    return p;
}

// Hands over the whole record; the mask tells the core which fields to take. The core's result
// goes back to the caller unchanged.
std::int32_t passListener(std::uint32_t mask) {
    msnd::CMsndDeviceCore* core = runningCore();
    if (core == nullptr) return msnd::MSND_E_NOT_INITIALIZED;
    return core->setListener(&g_listener, mask);
}

// ---------------------------------------------------------------------------------------------
// The listener's frame

using Matrix = float[4][4];

// The order of the arguments sets the sign: +z cross +y gives -x, +y cross +z gives +x.
msnd::SVector4 cross(const msnd::SVector4& a, const msnd::SVector4& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

// A zero-length vector stays zero.
msnd::SVector4 normalized3(const msnd::SVector4& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // The zero vector becomes a zero row of the listener's frame, which invert then rejects as
    // singular.
    if (length == 0.0f) return {0.0f, 0.0f, 0.0f, 0.0f};
    return {v.x / length, v.y / length, v.z / length, 0.0f};
}

// Divides by the length over all four components; for a direction with w = 0 this equals the
// three-component form.
msnd::SVector4 normalized4(const msnd::SVector4& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w);
    if (length == 0.0f) return {0.0f, 0.0f, 0.0f, 0.0f};
    return {v.x / length, v.y / length, v.z / length, v.w / length};
}

// Vectors fill rows, so a point is transformed as a row vector from the left; isInListenerRange
// reads the inverse by columns to match.
void setRow(Matrix m, int row, const msnd::SVector4& v) {
    m[row][0] = v.x;
    m[row][1] = v.y;
    m[row][2] = v.z;
    m[row][3] = v.w;
}

// Gauss-Jordan with partial pivoting; false for a singular matrix (out is then unspecified).
bool invert(const Matrix in, Matrix out) {
    // The left half starts as the input and the right half as the identity. The row steps that
    // turn the left half into the identity turn the right half into the inverse.
    double a[4][8];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            a[r][c] = in[r][c];
            a[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    }
    for (int col = 0; col < 4; ++col) {
        // Takes the row with the largest entry on or below the diagonal, which avoids dividing by
        // a zero or tiny diagonal entry while a better row exists.
        int pivot = col;
        for (int r = col + 1; r < 4; ++r) {
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        }
        // Written as a negated comparison so that a NaN pivot also counts as singular.
        if (!(std::fabs(a[pivot][col]) > 1e-12)) return false;
        if (pivot != col) {
            // Swaps all eight columns: the right half has to follow the same row steps as the
            // left.
            for (int c = 0; c < 8; ++c) std::swap(a[pivot][c], a[col][c]);
        }
        const double scale = 1.0 / a[col][col];
        for (int c = 0; c < 8; ++c) a[col][c] *= scale;
        for (int r = 0; r < 4; ++r) {
            if (r == col || a[r][col] == 0.0) continue;
            // Copied first because the loop below overwrites a[r][col] on its way through the row.
            const double factor = a[r][col];
            for (int c = 0; c < 8; ++c) a[r][c] -= factor * a[col][c];
        }
    }
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) out[r][c] = static_cast<float>(a[r][c + 4]);
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Set-up, frame and shut-down

bool initSoundSystem(mgfx::IMemoryAllocator* allocator) {
    // The last test covers a device that someone else put in slot 0: it is left alone and set-up
    // refuses.
    if (allocator == nullptr || g_device != nullptr || mgfx::getSoundDevice(0) != nullptr) {
        return false;
    }
    g_allocator = allocator;
    mgfx::CSoundDevice* device = createGameSoundDevice(allocator);
    if (device == nullptr) return false;
    // Must be set before the reverb and listener calls below, which reach the core through
    // runningCore.
    g_device = device;
    // Made ahead of the objects because two of them receive it; the music channels get only the
    // device.
    g_inMemoryPlayer = device->createInMemoryStreamPlayer(kInMemoryVoices, allocator);
    getSoundEffectPlayer().initialize(device, g_inMemoryPlayer);
    getBgmChannelSet().initialize(device);
    getVoicePlayer().initialize(device, g_inMemoryPlayer);
    setReverbPreset(0);
    // Replaces whatever the setters stored before set-up: a rolloff scale of 2 set while not
    // running is back at 1 here.
    g_listener = defaultListener();
    passListener(msnd::LISTENER_ALL);
    return true;
}

void updateSoundSystem(float dt) {
    if (g_device == nullptr) return;
    getVoicePlayer().update(dt);
    getSoundEffectPlayer().update(dt);
    // The music channels are given no frame time here; only their report runs.
    getBgmChannelSet().reportUnreadableStreams();
}

void finalizeSoundSystem() {
    if (g_device == nullptr) {
        // A failed set-up may have left the allocator stored without a device.
        g_allocator = nullptr;
        return;
    }
    // The three objects go first because they were given the device, and two of them the in-memory
    // player.
    getVoicePlayer().release();
    getBgmChannelSet().finalize();
    getSoundEffectPlayer().release();
    // The pointer is null afterwards, so a second shut-down finds nothing to release.
    mgfx::safeRelease(g_inMemoryPlayer);
    // The slot empties with the device's last release: no frame reaches the core after it.
    mgfx::safeRelease(g_device);
    g_allocator = nullptr;
}

bool isSoundSystemRunning() { return g_device != nullptr; }
mgfx::IMemoryAllocator* getSoundAllocator() { return g_allocator; }
mgfx::CSoundDevice* getSoundSystemDevice() { return g_device; }
mgfx::CSoundInMemoryStreamPlayer* getSoundInMemoryPlayer() { return g_inMemoryPlayer; }

// ---------------------------------------------------------------------------------------------
// Listener

std::int32_t setSoundListener(const msnd::SVector4& position, const msnd::SVector4& velocity,
                              const msnd::SVector4& front, const msnd::SVector4& top) {
    // Stored before the core is asked, so the record keeps the values even if the call answers an
    // error.
    g_listener.position = position;
    g_listener.velocity = velocity;
    g_listener.front = front;
    g_listener.top = top;
    return passListener(msnd::LISTENER_POSITION | msnd::LISTENER_VELOCITY | msnd::LISTENER_FRONT |
                        msnd::LISTENER_TOP);
}

std::int32_t setSoundListenerParam16(float unitScale) {
    g_listener.unitScale = unitScale;
    // Only this scale is sent. A refused value stays in the record, but calls with other masks do
    // not send it again.
    return passListener(msnd::LISTENER_UNIT_SCALE);
}

std::int32_t setSoundListenerParam32(float rolloffScale) {
    g_listener.rolloffScale = rolloffScale;
    return passListener(msnd::LISTENER_ROLLOFF_SCALE);
}

std::int32_t setSoundListenerParam64(float dopplerScale) {
    g_listener.dopplerScale = dopplerScale;
    return passListener(msnd::LISTENER_DOPPLER_SCALE);
}

const msnd::SListenerParams& getSoundListener() { return g_listener; }

// Builds the listener's frame from the stored record, so it needs no device. With front +z and top
// +y the axes come out as side -x, up +y and back -z.
bool isInListenerRange(const msnd::SVector4& point) {
    const msnd::SVector4 back = normalized4(
        {-g_listener.front.x, -g_listener.front.y, -g_listener.front.z, -g_listener.front.w});
    const msnd::SVector4 side = normalized3(cross(g_listener.front, g_listener.top));
    const msnd::SVector4 up = cross(back, side);
    Matrix frame;
    setRow(frame, 0, side);
    setRow(frame, 1, up);
    setRow(frame, 2, back);
    setRow(frame, 3, {g_listener.position.x, g_listener.position.y, g_listener.position.z, 1.0f});
    Matrix toListener;
    // A listener without a frame (front along top, or zero) hears everything.
    if (!invert(frame, toListener)) return true;
    // Only the point's coordinate along the back axis is needed, hence only the third column; the
    // point's w is taken as 1. For the default listener, (0, 0, -300) gives -300 * -1 = 300, which
    // is out of range.
    const float behind = point.x * toListener[0][2] + point.y * toListener[1][2] +
                         point.z * toListener[2][2] + toListener[3][2];
    // Exactly 300 is already out; the negated form lets a NaN count as in range.
    return !(behind >= kListenerRangeBehind);
}

// ---------------------------------------------------------------------------------------------
// Reverb and equaliser

void setReverbPreset(std::int32_t preset) {
    const msnd::SReverbParams* row = reverbPresetRow(preset);
    if (row == nullptr) return;
    // The result is not looked at: the preset is logged and remembered even when no device takes
    // it.
    setDeviceReverb(*row, 1.0f);
    mgfx::printDebug("Set Reverb Preset : %d\n", preset);
    g_reverbPreset = preset;
}

std::int32_t getReverbPreset() { return g_reverbPreset; }

const msnd::SReverbParams* reverbPresetRow(std::int32_t preset) {
    if (preset < 0 || preset >= kReverbPresetCount) return nullptr;
    return &kReverbPresets[preset];
}

void getEqualizerBand(float* frequency, float* gain, float* q, std::uint32_t* type) {
    msnd::SFilterDesc bands[4] = {};
    msnd::CMsndDeviceCore* core = runningCore();
    // Without a device the band reads as all zero.
    if (core == nullptr || core->getEqualizerBands(bands) != msnd::MSND_OK) bands[0] = {};
    // Each output may be null on its own.
    if (frequency != nullptr) *frequency = bands[0].frequency;
    if (gain != nullptr) *gain = bands[0].gain;
    if (q != nullptr) *q = bands[0].q;
    if (type != nullptr) *type = bands[0].type;
}

void setEqualizerBand(float frequency, float gain, float q, std::uint32_t type) {
    msnd::CMsndDeviceCore* core = runningCore();
    if (core == nullptr) return;
    // The zeroed bands 1 to 3 are sent along, so each call also clears them.
    msnd::SFilterDesc bands[4] = {};
    // The descriptor takes type, frequency, Q and gain, in a different order from this function's
    // parameters.
    bands[0] = {type, frequency, q, gain};
    core->setEqualizerBands(bands);
}

// Bypasses the stored record: getSoundListener and isInListenerRange do not see what is set here.
bool setDeviceListener(const msnd::SListenerParams& params, std::uint32_t mask) {
    msnd::CMsndDeviceCore* core = runningCore();
    return core != nullptr && core->setListener(&params, mask) == msnd::MSND_OK;
}

// Leaves the remembered preset number alone, so getReverbPreset may then name a preset the device
// no longer has.
bool setDeviceReverb(const msnd::SReverbParams& params, float level) {
    msnd::CMsndDeviceCore* core = runningCore();
    return core != nullptr && core->setReverb(&params, level) == msnd::MSND_OK;
}

// ---------------------------------------------------------------------------------------------
// Quit query

void setSoundQuitQuery(SoundQuitQuery query) { g_quitQuery.store(query); }

bool isSoundQuitRequested() {
    // Loaded once, so the pointer tested is the pointer called even if another thread replaces the
    // query in between.
    const SoundQuitQuery query = g_quitQuery.load();
    return query != nullptr && query();
}

}  // namespace vantor
