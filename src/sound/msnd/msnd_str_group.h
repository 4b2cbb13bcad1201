// Stream groups: one to four stream players sharing one block of caller memory and one group
// volume, driven through voice records whose requests the group's update turns into commands.
//
// Results: 0, 1 (a stream's previous command is not posted yet), the library's codes.
// Threading: the public in-memory stream player calls everything under its own lock; the
// players take their own locks. Voice ids come from one process-wide atomic serial.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sound/msnd/msnd_str_command.h"
#include "sound/msnd/msnd_str_fader.h"
#include "sound/msnd/msnd_str_player.h"
#include "sound/msnd/msnd_types.h"

namespace msnd {

class CMsndDeviceCore;
class CMsndStrFile;

// Request flags of a voice record.
enum : std::uint32_t {
    STR_REQ_PLAY = 0x1,
    STR_REQ_POSITIONAL = 0x2,
    STR_REQ_STOP = 0x4,
    STR_REQ_VOLUME = 0x8,
    STR_REQ_PITCH = 0x10,
    STR_REQ_PAN = 0x20,
    STR_REQ_EMITTER = 0x40,
    STR_REQ_SEND_LEVEL = 0x80,
    STR_REQ_PAUSE = 0x200,
    STR_REQ_FILTERS = 0x400,
};

// Emitter update mask.
enum : std::uint32_t {
    STR_EMITTER_POSITION = 0x1,
    STR_EMITTER_VELOCITY = 0x2,
    STR_EMITTER_MIN_DISTANCE = 0x4,
    STR_EMITTER_MAX_DISTANCE = 0x8,  // the distances change only together
};

// The play parameters a voice request carries (the public play records begin with them).
struct SStrPlayParams {
    std::uint32_t options;  // as the command's play options
    std::uint8_t outputSelector;
    std::uint32_t startPosition;  // u32, or a float's bits for a fraction
    std::uint32_t fadeInTime;
    std::uint32_t fadeInCurve;
    float volume;
    float pitch;
    float sendLevel;
    std::uint32_t cutoff;  // low-pass Hz, 0 none
};

struct SStrVoiceRequest {
    std::uint32_t flags;
    CMsndStrFile* file;  // the voice holds one use on it
    std::uint32_t offset;
    SStrPlayParams play;
    std::uint32_t stopFade;
    std::uint32_t stopCurve;
    float volume;
    std::uint32_t volumeFade;
    float pitch;
    std::uint32_t pitchFade;
    float pan;
    SStrEmitter emitter;
    std::uint32_t emitterMask;
    float sendLevel;
    std::uint32_t pause;  // nonzero pause, 0 resume
    std::uint32_t pauseFade;
    std::uint32_t filterMask;  // 0x1 filter 0, 0x2 filter 1
    SFilterDesc filters[2];
};

struct SStrVoice {
    SStrVoice* next;
    std::uint32_t index;  // also its stream's index in the group
    std::uint32_t id;     // serial x 256 + index
    std::uint32_t state;  // the stream's state word, with 0x3 (0xB) while a play is pending
    SStrVoiceRequest request;
    std::uint8_t user;        // the public layer's
    std::uint8_t positional;  // the last play request was positional
};

// Voice requests. Play releases the use on a file the voice held and takes one on the new
// file; it answers the voice's new id.
std::uint32_t requestPlay(SStrVoice& voice, CMsndStrFile* file, std::uint32_t offset,
                          const SStrPlayParams& params, float pan);
std::uint32_t requestPlay3D(SStrVoice& voice, CMsndStrFile* file, std::uint32_t offset,
                            const SStrPlayParams& params, const SStrEmitter& emitter);
void requestStop(SStrVoice& voice, std::uint32_t fade, std::uint32_t curve);
void requestVolume(SStrVoice& voice, float value, std::uint32_t fade);
void requestPitch(SStrVoice& voice, float value, std::uint32_t fade);
void requestPan(SStrVoice& voice, float pan);
void requestEmitter(SStrVoice& voice, const SStrEmitter& emitter, std::uint32_t mask);
void requestSendLevel(SStrVoice& voice, float level);
void requestPause(SStrVoice& voice, bool pause, std::uint32_t fade);
void requestFilter(SStrVoice& voice, std::uint32_t index, const SFilterDesc& desc);
void requestLowPass(SStrVoice& voice, std::uint32_t hertz);
void requestHighPass(SStrVoice& voice, std::uint32_t hertz);
// The voice's state becomes the stream's, with the pending-play bits; a voice that is then
// inactive (neither playing nor a play pending) is cleared.
void refreshVoiceState(SStrVoice& voice, std::uint32_t streamState);
bool isVoiceActive(const SStrVoice& voice);
void clearVoice(SStrVoice& voice);

// Tests: the process-wide voice serial.
void setVoiceSerial(std::uint32_t value);
std::uint32_t voiceSerial();

struct SStrGroupStream {
    std::uint32_t index;
    CMsndStrPlayer player;
    SStrCommand pending;  // flags 0 when empty
    SStrEmitter emitter;
    std::uint8_t emitterChanged;
    std::uint8_t positional;
};

// A stream's status as the public record of the in-memory player.
struct SStreamVoiceInfo {
    std::uint32_t state;
    float volume;
    float pitch;
    float progress;         // 0..1
    std::uint8_t info[16];  // the first 16 bytes of the stream's SStrInfo
    std::uint32_t lastFrame;
    std::uint64_t samplesPlayed;
};

class CMsndStrGroup {
public:
    static constexpr std::uint32_t kMaxStreams = 4;
    static constexpr std::uint32_t kDefaultBufferSize = 131072;

    CMsndStrGroup() = default;
    ~CMsndStrGroup();
    CMsndStrGroup(const CMsndStrGroup&) = delete;
    CMsndStrGroup& operator=(const CMsndStrGroup&) = delete;

    // The streams, then their decode buffers (buffer size 0: the default), padded to 16.
    static std::size_t getMemorySize(std::uint32_t count, std::uint32_t bufferSize);
    // -5 for null memory; the first failure of a player's create.
    std::int32_t create(CMsndDeviceCore* device, std::uint32_t count, std::uint32_t bufferSize,
                        std::uint8_t outputSelector, void* memory);
    void destroy();

    std::int32_t setVolume(float value, std::uint32_t fade);
    std::int32_t postAll(bool wait);
    std::int32_t postPending(std::uint32_t stream, bool wait);
    std::int32_t update(SStrVoice* voices, bool force);
    // The stream's state or 3 while its pending command holds a play; an invalid index zeroes
    // the record and the level.
    std::uint32_t getStatus(std::uint32_t stream, SStreamVoiceInfo* status, float* level);
    std::int32_t setMute(bool on);

    std::uint32_t count() const { return m_count; }
    SStrGroupStream* stream(std::uint32_t index) {
        return index < m_count ? &m_streams[index] : nullptr;
    }
    const SLinearFader& volume() const { return m_volume; }

private:
    // Applies a voice's request to its stream's pending command; 1 when that is not empty and
    // not forced.
    std::int32_t apply(SStrVoice& voice, bool force);

    CMsndDeviceCore* m_device = nullptr;
    SLinearFader m_volume;
    std::uint32_t m_count = 0;
    SStrGroupStream* m_streams = nullptr;
};

}  // namespace msnd
