// The engine's sound objects set up for a test: a device core on the manual audio stand-in in
// slot 0, the four-voice in-memory player, and the music channels, sound-effect player and voice
// player initialised on them, over a temporary folder mounted as "DISC:" and "RES:" that holds
// the three sound banks (cue c of every bank a short looping tone of level 1000 x (c + 1)), with
// the background runner started for the stream sound effect's reads. The game's sound calls are
// reset and their tables loaded. The destructor releases everything in shut-down order, stops the
// runner and resets the calls. One session at a time; game thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "sound/msnd/msnd_device_core.h"

namespace mgfx {
class CSoundDevice;
class CSoundInMemoryStreamPlayer;
}  // namespace mgfx

namespace z64test {

class AudioRig;
class MountedFolder;
class FailingAllocator;

class SoundSession {
public:
    // The game's core parameters by default; a stereo core without master effects gives a
    // capture that is the plain sum of the voices.
    explicit SoundSession(int cues = 16, const msnd::SDeviceCoreParams& params = gameCore());
    // Over a host folder the caller has mounted as "DISC:" and "RES:" (the banks are written
    // into it); the background runner is the caller's too.
    SoundSession(const std::filesystem::path& resources, int cues);
    static msnd::SDeviceCoreParams gameCore();
    static msnd::SDeviceCoreParams plainStereoCore();
    ~SoundSession();
    SoundSession(const SoundSession&) = delete;
    SoundSession& operator=(const SoundSession&) = delete;

    // Every step succeeded.
    bool ok() const { return m_ok; }
    // The host folder behind "DISC:" and "RES:".
    const std::filesystem::path& folder() const;
    AudioRig& rig() { return *m_rig; }
    mgfx::CSoundDevice* device() const { return m_device; }
    mgfx::CSoundInMemoryStreamPlayer* inMemoryPlayer() const { return m_memory; }
    // Runs the loading of the sound-effect tables again (after writing more files).
    void reloadTables();
    // Writes the file of music number 0..212 ("DISC:Sound/BGM/" + its stem + ".zvs"): a stereo
    // tone of the seconds that loops.
    void writeMusic(std::int32_t number, float seconds = 1.0f);
    // The device's update, then every music channel's command carried out; false when the wait
    // ran out.
    bool settleMusic();
    // The state word of the stream player of a logical music channel (0 without one).
    std::uint32_t musicState(std::int32_t channel);

    // The busy 2D voices of the sound-effect player as (bank, cue), in voice order (the order
    // they were taken).
    using Voices = std::vector<std::pair<int, int>>;
    static Voices busyVoices();
    // Every sound-effect voice freed and a new frame of the player, so that any sound may start
    // again.
    static void freeVoices();

private:
    void start(const msnd::SDeviceCoreParams& params);

    std::filesystem::path m_root;
    std::unique_ptr<MountedFolder> m_folder;
    std::unique_ptr<FailingAllocator> m_heap;
    std::unique_ptr<AudioRig> m_rig;
    mgfx::CSoundDevice* m_device = nullptr;
    mgfx::CSoundInMemoryStreamPlayer* m_memory = nullptr;
    bool m_com = false;
    bool m_runner = false;
    bool m_ok = false;
};

}  // namespace z64test
