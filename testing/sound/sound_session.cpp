// The engine's sound objects on the audio stand-in for a test.
#include "testing/sound/sound_session.h"

#include <fstream>
#include <string>

#include "platform/win32/win32.h"
#include "sound/bgm/bgm_channel_set.h"
#include "sound/calls/sound_calls.h"
#include "sound/mgfx/sound_device.h"
#include "sound/mgfx/sound_stream_players.h"
#include "sound/se/sound_effect_player.h"
#include "sound/voice/voice_player_object.h"
#include "system/files/background_runner.h"
#include "system/fs/file_system.h"
#include "testing/audio_rig.h"
#include "testing/failing_allocator.h"
#include "testing/mounted_folder.h"
#include "testing/sound_bank_writer.h"

namespace z64test {
namespace {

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
        tone.samples.assign(960, static_cast<std::int16_t>(1000 * (cue + 1)));
        tone.flags = 0x01;
        loop.entries.push_back(tone);
        bank.cues.push_back(loop);
    }
    const SoundBankPayloads payloads = soundBankPayloads(bank);
    for (const char* name : {"bank_se", "bank_se02", "bank_se03"}) {
        const std::filesystem::path base = root / "Sound" / "SE" / name;
        writeFile(base.string() + ".wh2", frameBankFile("_HBW", payloads.header));
        writeFile(base.string() + ".wb2", frameBankFile("_DBW", payloads.data));
    }
}

}  // namespace

msnd::SDeviceCoreParams SoundSession::gameCore() { return AudioRig::gameParams(); }

msnd::SDeviceCoreParams SoundSession::plainStereoCore() {
    msnd::SDeviceCoreParams params{};
    params.speakerChannels = 2;
    return params;
}

SoundSession::SoundSession(int cues, const msnd::SDeviceCoreParams& params) {
    resetSoundCallsForTest();
    m_folder = std::make_unique<MountedFolder>("DISC:", 8, 16u << 20);
    if (!m_folder->ok()) return;
    if (m_folder->fileSystem()->mount(MountedFolder::nativeOf(m_folder->folder()).c_str(),
                                      "RES:") != 0) {
        return;
    }
    writeBanks(m_folder->folder(), cues);
    m_runner = vantor::initBackgroundRunner();
    if (!m_runner) return;
    m_com = win32::SUCCEEDED(win32::CoInitializeEx(nullptr, win32::COINIT_MULTITHREADED));
    m_heap = std::make_unique<FailingAllocator>();
    m_rig = std::make_unique<AudioRig>(params);
    if (m_rig->result() != 0) return;
    mgfx::SSoundDeviceDesc desc;
    desc.externalCore = m_rig->core();
    m_device = mgfx::createSoundDevice(0, &desc, m_heap.get());
    if (m_device == nullptr) return;
    m_memory = m_device->createInMemoryStreamPlayer(4, m_heap.get());
    if (m_memory == nullptr) return;
    if (!getSoundEffectPlayer().initialize(m_device, m_memory)) return;
    if (!getBgmChannelSet().initialize(m_device)) return;
    if (!getVoicePlayer().initialize(m_device, m_memory)) return;
    m_ok = loadSeTables();
}

void SoundSession::reloadTables() {
    getSoundEffectPlayer().release();
    getSoundEffectPlayer().initialize(m_device, m_memory);
    resetSoundCallsForTest();
    loadSeTables();
}

const std::filesystem::path& SoundSession::folder() const { return m_folder->folder(); }

SoundSession::~SoundSession() {
    getVoicePlayer().release();
    getBgmChannelSet().finalize();
    getSoundEffectPlayer().release();
    getBgmChannelSet().reset();
    if (m_memory != nullptr) m_memory->release();
    if (m_device != nullptr) m_device->release();
    m_rig.reset();
    if (m_runner) vantor::shutdownBackgroundRunner();
    resetSoundCallsForTest();
    if (m_folder && m_folder->ok()) m_folder->fileSystem()->unmount("RES:");
    m_folder.reset();
    if (m_com) win32::CoUninitialize();
}

}  // namespace z64test
