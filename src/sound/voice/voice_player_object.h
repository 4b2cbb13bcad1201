// The engine's voice player: spoken lines by number, each read whole from its series file into
// one of three memory blocks and played from memory on voices 0..2 of the shared in-memory
// stream player. Series s holds the numbers s x 1000 .. s x 1000 + 999 as one packed data file
// with its index (sound/calls/packed_list.h). A play reads the voice at once and the next
// per-frame update starts it; stop, pause and resume act on the voice through the update or at
// once as each operation says. At most two series data files stay open (a third closes the
// oldest).
//
// The static object's constructor only clears it; initialize allocates from the device's
// allocator and release gives everything back. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "sound/calls/packed_list.h"
#include "sound/msnd/msnd_listener.h"

namespace mgfx {
class CSoundDevice;
class CSoundInMemoryStreamPlayer;
class CSoundStreamset;
}  // namespace mgfx

class VoicePlayer {
public:
    static constexpr std::int32_t kSlotCount = 3;
    static constexpr std::int32_t kSeriesCount = 40;
    static constexpr std::int32_t kPathChars = 128;
    // A voice must be smaller than its slot's block.
    static constexpr std::uint32_t kBlockBytes = 358400;
    static constexpr std::uint32_t kHeaderBytes = 28;
    // stop waits at most this many 1 ms steps for the voice to end.
    static constexpr std::int32_t kStopWaitSteps = 500;

    // Slot flags.
    enum : std::uint32_t {
        FLAG_3D = 0x1,
        FLAG_START_REQUESTED = 0x2,
        FLAG_PLAYING = 0x4,
        FLAG_KEPT = 0x8,
        FLAG_PAUSED = 0x20,
        FLAG_PAUSE_REQUESTED = 0x40,
        FLAG_RESUME_REQUESTED = 0x80,
    };

    struct VoiceSlot {
        std::uint8_t* block = nullptr;
        std::int32_t size = 0;
        std::uint8_t* header = nullptr;
        mgfx::CSoundStreamset* streamSet = nullptr;
        std::int32_t number = -1;
        float volume = 0.0f;
        float spare = 0.0f;
        std::uint8_t extra = 0;
        std::uint32_t flags = 0;
        std::int32_t spareInt = 0;
        float nearDistance = 0.0f;
        float farDistance = 0.0f;
        msnd::SVector4 position{};
        msnd::SVector4 velocity{};
    };

    VoicePlayer() = default;
    VoicePlayer(const VoicePlayer&) = delete;
    VoicePlayer& operator=(const VoicePlayer&) = delete;

    // Keeps both; builds each slot's block, header and stream set (stopping at the first
    // failure, which answers false) and resets the slots, the one-shot settings and the master
    // volume.
    bool initialize(mgfx::CSoundDevice* device, mgfx::CSoundInMemoryStreamPlayer* player);
    // Stops every voice, closes the cached files and frees what initialize took.
    void release();
    bool isInitialized() const { return m_player != nullptr; }

    // Series 0..39 (others ignored): keeps the data path (cut to 127 characters) and, when the
    // index file exists and reads as an index, replaces the series' entries with it.
    void registerSeries(std::int32_t series, const char* dataPath, const char* indexPath);

    // Reads voice number into the slot's block for the next update to start. Refused (false)
    // for a slot outside 0..2, while a play on slot 0 or 1 waits for this frame's update, for a
    // number its series does not list, for a voice of kBlockBytes or more and when the read
    // fails or comes up short (the slot is then free). A voice playing on the slot is stopped
    // first.
    bool play(std::int32_t slot, std::int32_t number);
    // As play, then the slot plays at the position with the two distances.
    bool play3d(std::int32_t slot, float farDistance, float nearDistance,
                const msnd::SVector4& position, std::int32_t number);
    // On the first slot whose number is -1; answers the slot or -1.
    std::int32_t playAnySlot(std::int32_t number);
    std::int32_t play3dAnySlot(std::int32_t number, float farDistance, float nearDistance,
                               const msnd::SVector4& position);

    // Frees the slot: a start still to come is cancelled (the next update frees the slot);
    // a voice is stopped with the fade and waited for (at most kStopWaitSteps steps).
    void stop(std::int32_t slot, std::uint32_t fadeMs);
    void stopAll();

    std::int32_t getSlotNumber(std::int32_t slot) const;
    // The in-memory player reports the slot's voice playing (or about to).
    bool isSlotPlaying(std::int32_t slot) const;
    bool isPlaying2d(std::int32_t slot) const;
    bool isPlaying3d(std::int32_t slot) const;
    bool anySlotPlaying() const;
    std::int32_t findFreeSlot() const;
    // The output level of the slot's voice while the slot holds a number; 0 otherwise.
    float getVoiceLevel(std::int32_t slot) const;

    // Pause (true) or resume (false) at the next update; only for a slot holding a number.
    void requestPause(std::int32_t slot, bool paused);

    // One-shot settings of the next start.
    void setNextVolume(float factor);
    void setNextPitch(float pitch);  // clamped to -2..1
    void setNextPan(float pan);
    // At once on the slot's voice.
    void setSlotPan(std::int32_t slot, float pan);
    void setSlotPitch(std::int32_t slot, float pitch);  // clamped to -2..1
    void setSlotVolume(std::int32_t slot, float factor);
    // Keeps the volume and applies it at once to every playing 2D slot.
    void setMasterVolume(float volume);
    float getMasterVolume() const { return m_masterVolume; }
    // Moves a playing 3D slot's voice.
    void update3d(std::int32_t slot, const msnd::SVector4& position);

    // Per frame: carries out cancellations, starts, pause and resume requests, and frees the
    // slots whose voices ended.
    void update(float dt);

    // Tests and the game's calls.
    const VoiceSlot* slot(std::int32_t index) const;
    const std::vector<vantor::PackedListEntry>& seriesIndex(std::int32_t series) const;
    const char* seriesPath(std::int32_t series) const;
    // The open series files, oldest first.
    std::int32_t cachedFileCount() const { return m_cacheCount; }
    const char* cachedFilePath(std::int32_t index) const;
    std::uint64_t cachedFileHandle(std::int32_t index) const;

private:
    struct LoadRecord {
        std::int32_t cacheIndex = -1;
        std::uint8_t* buffer = nullptr;
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
        std::uint8_t cancel = 0;
        std::uint8_t requested = 0;
    };
    struct CachedFile {
        char path[kPathChars] = {};
        std::uint64_t handle = 0;  // of the graphics library's file system
        std::uint32_t spare = 0;
    };
    static constexpr std::int32_t kCachedFiles = 2;

    VoiceSlot* slotAt(std::int32_t slot);
    const VoiceSlot* slotAt(std::int32_t slot) const;
    // The voice's state word from the in-memory player; false when it cannot be read.
    bool voiceState(std::int32_t slot, std::uint32_t* state) const;
    void resetSlot(VoiceSlot& slot);
    float startVolume(const VoiceSlot& slot, float factor) const;
    // The cache record of the path, appended (the oldest dropped beyond two) when absent.
    std::int32_t cacheRecordFor(const char* path);
    void closeCachedFile(CachedFile& file);
    // Stops the voices of the mask with the fade and waits for them (bounded).
    void stopVoices(std::uint32_t mask, std::uint32_t fadeMs);
    bool readVoice(VoiceSlot& slot, std::int32_t cacheIndex, std::uint32_t size,
                   std::uint32_t offset);
    void startVoice(std::int32_t index, VoiceSlot& slot);

    mgfx::CSoundDevice* m_device = nullptr;
    mgfx::CSoundInMemoryStreamPlayer* m_player = nullptr;
    char m_seriesPaths[kSeriesCount][kPathChars] = {};
    std::vector<vantor::PackedListEntry> m_series[kSeriesCount];
    VoiceSlot m_slots[kSlotCount];
    float m_nextVolume = 1.0f;
    float m_nextPitch = 0.0f;
    float m_nextPan = 0.0f;
    std::uint8_t m_nextChanged = 0;
    float m_masterVolume = 1.0f;
    LoadRecord m_load[kSlotCount];
    CachedFile m_cache[kCachedFiles];
    std::int32_t m_cacheCount = 0;
};

// The engine-global voice player.
VoicePlayer& getVoicePlayer();
