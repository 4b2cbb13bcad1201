// The engine's sound objects on the audio stand-in for a test.
#include "testing/sound/sound_session.h"

#include <fstream>
#include <string>

#include "platform/win32/win32.h"
#include "sound/bgm/bgm_channel_set.h"
#include "sound/calls/sound_calls.h"
#include "sound/mgfx/sound_device.h"
#include "sound/mgfx/sound_stream_players.h"
#include "sound/msnd/msnd_str_command.h"
#include "sound/msnd/msnd_stream_player.h"
#include "sound/se/sound_effect_player.h"
#include "sound/voice/voice_player_object.h"
#include "system/files/background_runner.h"
#include "system/fs/file_system.h"
#include "testing/audio_rig.h"
#include "testing/failing_allocator.h"
#include "testing/mounted_folder.h"
#include "testing/platform_hooks.h"
#include "testing/sound_bank_writer.h"
#include "testing/tone_synth.h"
#include "testing/vorbis_writer.h"
#include "testing/zvs_writer.h"

namespace z64test {
namespace {

// Sets up the engine's sound system for a test and takes it down again. Bank files are written
// under the resource root first, then start builds the chain of allocator, audio rig, device and
// in-memory player and initialises the sound-effect, music and voice players on it. Those players
// are reached through global accessors, so a session shares them with the rest of the process.
// Setup stops at the first failed step and leaves ok() false, and the destructor copes with
// whatever had been created. The other methods write music files, wait for music commands and
// inspect or free voices.
void writeFile(const std::filesystem::path& path, const BankBytes& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void writeBanks(const std::filesystem::path& root, int cues) {
    SoundBank bank;
    for (int cue = 0; cue < cues; ++cue) {
        SoundBankCue loop;
        loop.flags = 0x0001;
        SoundBankEntry tone;
        tone.sampleRate = 48000;
        // 960 samples at 48000 Hz last 20 ms, all at one level that tells the cues apart: 1000 for
        // cue 0 and 16000 for cue 15. The level fits a signed 16-bit sample for up to 32 cues.
        tone.samples.assign(960, static_cast<std::int16_t>(1000 * (cue + 1)));
        tone.flags = 0x01;
        loop.entries.push_back(tone);
        bank.cues.push_back(loop);
    }
    const SoundBankPayloads payloads = soundBankPayloads(bank);
    // The three banks get identical contents, so a cue number has the same level in each of them.
    for (const char* name : {"bank_se", "bank_se02", "bank_se03"}) {
        const std::filesystem::path base = root / "Sound" / "SE" / name;
        writeFile(base.string() + ".wh2", frameBankFile("_HBW", payloads.header));
        writeFile(base.string() + ".wb2", frameBankFile("_DBW", payloads.data));
    }
}

}  // namespace

msnd::SDeviceCoreParams SoundSession::gameCore() { return AudioRig::gameParams(); }

msnd::SDeviceCoreParams SoundSession::plainStereoCore() {
    // Everything but the channel count keeps its value-initialised setting.
    msnd::SDeviceCoreParams params{};
    params.speakerChannels = 2;
    return params;
}

SoundSession::SoundSession(int cues, const msnd::SDeviceCoreParams& params) {
    resetSoundCallsForTest();
    m_folder = std::make_unique<MountedFolder>("DISC:", 8, 16u << 20);
    // Returning early still completes the constructor, so the destructor runs and has to handle
    // members that were never set.
    if (!m_folder->ok()) return;
    if (m_folder->fileSystem()->mount(MountedFolder::nativeOf(m_folder->folder()).c_str(),
                                      "RES:") != 0) {
        return;
    }
    m_root = m_folder->folder();
    writeBanks(m_root, cues);
    // Started before the sound objects and remembered in m_runner, so that the destructor stops
    // only a runner this session started.
    m_runner = vantor::initBackgroundRunner();
    if (m_runner) start(params);
}

// m_folder stays null and m_runner false here, which makes the destructor leave the caller's
// mounts and runner alone.
SoundSession::SoundSession(const std::filesystem::path& resources, int cues) : m_root(resources) {
    resetSoundCallsForTest();
    writeBanks(m_root, cues);
    start(gameCore());
}

void SoundSession::start(const msnd::SDeviceCoreParams& params) {
    // Success is recorded because each successful CoInitializeEx, including one that finds COM
    // already initialised on the thread, needs its own CoUninitialize.
    m_com = win32::SUCCEEDED(win32::CoInitializeEx(nullptr, win32::COINIT_MULTITHREADED));
    m_heap = std::make_unique<FailingAllocator>();
    m_rig = std::make_unique<AudioRig>(params);
    if (m_rig->result() != 0) return;
    mgfx::SSoundDeviceDesc desc;
    // The device runs on the rig's core instead of one of its own, so the rig must outlive the
    // device.
    desc.externalCore = m_rig->core();
    m_device = mgfx::createSoundDevice(0, &desc, m_heap.get());
    if (m_device == nullptr) return;
    m_memory = m_device->createInMemoryStreamPlayer(4, m_heap.get());
    if (m_memory == nullptr) return;
    if (!getSoundEffectPlayer().initialize(m_device, m_memory)) return;
    if (!getBgmChannelSet().initialize(m_device)) return;
    if (!getVoicePlayer().initialize(m_device, m_memory)) return;
    // Reached only when all the steps above succeeded, so m_ok stands for the whole chain.
    m_ok = loadSeTables();
}

void SoundSession::reloadTables() {
    // The player is released and initialised again on the same device and in-memory player, and
    // the calls are reset, before the tables are read anew.
    getSoundEffectPlayer().release();
    getSoundEffectPlayer().initialize(m_device, m_memory);
    resetSoundCallsForTest();
    loadSeTables();
}

const std::filesystem::path& SoundSession::folder() const { return m_root; }

void SoundSession::writeMusic(std::int32_t number, float seconds) {
    const std::string path = bgmPlayPath(number);
    // A number without a path, or a session without a folder, writes nothing.
    if (path.empty() || m_root.empty()) return;
    // One second gives 48000 frames, half a second 24000.
    const auto frames = static_cast<std::uint32_t>(48000.0f * seconds);
    const std::vector<std::int16_t> mono = sineTone(frames, 48000, 330.0, 8000);
    VorbisTone tone;
    // Samples are interleaved, so frame i fills slots 2i and 2i + 1 with the same mono value.
    tone.samples.resize(std::size_t{frames} * 2);
    for (std::uint32_t i = 0; i < frames; ++i) {
        tone.samples[std::size_t{i} * 2] = mono[i];
        tone.samples[std::size_t{i} * 2 + 1] = mono[i];
    }
    ZvsFile file;
    file.payload = vorbisStream(tone);
    const StreamBytes bytes = zvsFile(file);
    // Drops the mount name: "DISC:Sound/BGM/x.zvs" becomes "Sound/BGM/x.zvs" under the host
    // folder. Without a colon, npos + 1 wraps to 0 and the whole path is kept.
    writeFile(m_root / path.substr(path.find(':') + 1), bytes);
}

namespace {
// Gives null both for an unknown channel and for one without a player; the callers treat either as
// silent.
msnd::CMsndStreamPlayer* musicPlayer(std::int32_t channel) {
    BgmChannel* ch = getBgmChannelSet().channel(channel);
    return ch != nullptr && ch->player != nullptr ? ch->player->getPlayer() : nullptr;
}
}  // namespace

bool SoundSession::settleMusic() {
    if (m_device == nullptr) return false;
    // The update comes first, so that the wait below looks at commands the device has already had
    // a chance to take up.
    m_device->update(0);
    return eventually([] {
        for (std::int32_t c = 0; c < BgmChannelSet::kChannels; ++c) {
            msnd::CMsndStreamPlayer* player = musicPlayer(c);
            // A channel is unsettled while a command is queued or while its state still shows a
            // pending play. Channels without a player don't hold up the wait.
            if (player != nullptr && (player->streamPlayer().commandPending() ||
                                      (player->getState() & msnd::STR_STATE_PLAY_PENDING) != 0)) {
                return false;
            }
        }
        return true;
    });
}

std::uint32_t SoundSession::musicState(std::int32_t channel) {
    msnd::CMsndStreamPlayer* player = musicPlayer(channel);
    return player != nullptr ? player->getState() : 0;
}

SoundSession::Voices SoundSession::busyVoices() {
    Voices busy;
    SoundEffectPlayer& player = getSoundEffectPlayer();
    for (int v = 0; v < SoundEffectPlayer::kVoices; ++v) {
        const vantor::VNSoundBuffer* voice = player.getVoice(v);
        if (voice->state() != vantor::VNSoundBuffer::STATE_FREE) {
            busy.emplace_back(voice->bank(), voice->index());
        }
    }
    return busy;
}

void SoundSession::freeVoices() {
    getSoundEffectPlayer().stopIndex(-1);
    // Moves the player on by one frame with no time passing.
    getSoundEffectPlayer().update(0.0f);
}

SoundSession::~SoundSession() {
    // The voice, music and effect players were initialised on m_device and m_memory, so they let
    // go before those two are released. The in-memory player then goes before the device that
    // created it.
    getVoicePlayer().release();
    getBgmChannelSet().finalize();
    getSoundEffectPlayer().release();
    getBgmChannelSet().reset();
    if (m_memory != nullptr) m_memory->release();
    if (m_device != nullptr) m_device->release();
    // Only now is nothing left that uses the rig's core.
    m_rig.reset();
    if (m_runner) vantor::shutdownBackgroundRunner();
    resetSoundCallsForTest();
    // The file system is reached through m_folder, so the second mount is removed before the
    // folder object goes.
    if (m_folder && m_folder->ok()) m_folder->fileSystem()->unmount("RES:");
    m_folder.reset();
    if (m_com) win32::CoUninitialize();
}

}  // namespace z64test
