// Fuzz target of the packed-list index (".fpl" of the stream sound-effect list and the voice
// series): the input is read as an index, then every entry (and the indexes just outside the
// list) is looked up against a data file of a fixed 1024 bytes. An accepted index holds exactly
// the entries its bytes back; an accepted entry lies inside the data file, and its first and last
// bytes are read from a block of exactly the file's size.
//
// The same bytes are then written as voice series 0's index and as the stream sound-effect list,
// each beside a data file of the same size holding two short tones, and the first entries are
// played through the engine's voice player and sound-effect player on the manual audio stand-in:
// a voice play succeeds exactly for a non-empty entry inside the data file that fits the slot's
// block (one reaching past the file is refused), and a stream play exactly for an entry in the
// list that fits the stream block.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "fuzz_decode.h"
#include "platform/win32/win32.h"
#include "sound/calls/packed_list.h"
#include "sound/mgfx/sound_device.h"
#include "sound/mgfx/sound_stream_players.h"
#include "sound/se/sound_effect_player.h"
#include "sound/voice/voice_player_object.h"
#include "system/files/background_runner.h"
#include "testing/audio_rig.h"
#include "testing/failing_allocator.h"
#include "testing/fuzz_support.h"
#include "testing/mounted_folder.h"
#include "testing/packed_list_writer.h"
#include "testing/platform_hooks.h"
#include "testing/wave_writer.h"

namespace z64fuzz_packed_list {

namespace {

constexpr std::size_t kMaxInput = 1 << 16;

using z64test::fuzzCheck;

const std::vector<std::uint8_t>& dataFile() {
    static const std::vector<std::uint8_t> data = z64test::packedListFuzzData();
    return data;
}

std::uint32_t wordOf(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

// Parses and looks every entry up; answers whether the index was accepted, with the bytes of
// the accepted entries appended to payload (when given) and refused set when one was not.
bool walkList(const std::uint8_t* bytes, std::size_t size, std::vector<std::uint8_t>* payload,
              bool* refused) {
    std::vector<vantor::PackedListEntry> entries;
    const bool parsed = vantor::parsePackedList(bytes, size, &entries);
    const bool backed = size >= 4 && wordOf(bytes) <= (size - 4) / 8;
    fuzzCheck(parsed == backed);
    if (!parsed) {
        fuzzCheck(entries.empty());
        return false;
    }
    fuzzCheck(entries.size() == wordOf(bytes));
    const std::vector<std::uint8_t>& data = dataFile();
    *refused = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        fuzzCheck(entries[i].size == wordOf(bytes + 4 + 8 * i));
        fuzzCheck(entries[i].offset == wordOf(bytes + 8 + 8 * i));
        std::uint32_t entrySize = 0, offset = 0;
        const bool found = vantor::packedListEntry(static_cast<std::int32_t>(i), entries,
                                                   data.size(), &entrySize, &offset);
        fuzzCheck(found == (std::uint64_t{entries[i].offset} + entries[i].size <= data.size()));
        if (!found) {
            *refused = true;
            continue;
        }
        if (entrySize != 0) {
            volatile std::uint8_t edge = data[offset];
            edge = data[offset + entrySize - 1];
            (void)edge;
        }
        if (payload != nullptr)
            payload->insert(payload->end(), data.begin() + offset,
                            data.begin() + offset + entrySize);
    }
    std::uint32_t entrySize = 0, offset = 0;
    fuzzCheck(!vantor::packedListEntry(-1, entries, data.size(), &entrySize, &offset));
    fuzzCheck(!vantor::packedListEntry(static_cast<std::int32_t>(entries.size()), entries,
                                       data.size(), &entrySize, &offset));
    return true;
}

// Entries played per input by each player (the indexes past a long list are only looked up),
// so that an input stays within a few tens of milliseconds.
constexpr std::uint32_t kMaxVoicePlays = 32;
constexpr std::uint32_t kMaxStreamPlays = 16;
constexpr const char* kVoiceData = "RES:Sound/Voice/Series0000.fp";
constexpr const char* kVoiceIndex = "RES:Sound/Voice/Series0000.fpl";
constexpr const char* kStreamData = "RES:Sound/SE/stream/sse.fp";
constexpr const char* kStreamIndex = "RES:Sound/SE/stream/sse.fpl";

// The data file the sound objects play from: two short tones filling 1024 bytes, so that the
// writer's two-entry list plays both and other lists cut into them.
std::vector<std::uint8_t> playedDataFile() {
    const std::size_t header = z64test::waveFile(z64test::pcm16Wave(1, 48000, {})).size();
    const auto tone = [&](std::size_t bytes, std::int16_t level) {
        const std::vector<std::int16_t> samples((bytes - header) / 2, level);
        return z64test::PackedListItem{z64test::waveFile(z64test::pcm16Wave(1, 48000, samples))};
    };
    const z64test::PackedListFiles files = z64test::packedList({tone(400, 3000), tone(624, -2000)});
    fuzzCheck(files.data.size() == dataFile().size());
    return files.data;
}

void writeHostFile(const std::filesystem::path& path, const std::uint8_t* bytes, std::size_t size) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    out.close();
    fuzzCheck(static_cast<bool>(out));
}

// The stand-in mixes only when a pass is rendered, so a stop's bounded wait may run out and log.
void dropDebugLine(const char*) {}

// The sound objects on the manual audio stand-in over a temporary "RES:" folder holding the
// played data file as voice series 0 and as the stream list; made on the first input and kept
// for the process.
class SoundStand {
public:
    static SoundStand& get() {
        static SoundStand stand;
        return stand;
    }

    // The input as both indexes.
    void writeIndex(const std::uint8_t* bytes, std::size_t size) const {
        writeHostFile(m_folder.folder() / "Sound/Voice/Series0000.fpl", bytes, size);
        writeHostFile(m_folder.folder() / "Sound/SE/stream/sse.fpl", bytes, size);
    }

    // The device's update and one processing pass of the mix.
    void pass() {
        m_device->update(0);
        m_rig.render(1);
    }

    ~SoundStand() {
        getVoicePlayer().release();
        getSoundEffectPlayer().release();
        vantor::shutdownBackgroundRunner();
        m_memory->release();
        m_device->release();
        win32::setDebugOutputHook(nullptr);
    }
    SoundStand(const SoundStand&) = delete;
    SoundStand& operator=(const SoundStand&) = delete;

private:
    SoundStand() {
        win32::setDebugOutputHook(&dropDebugLine);
        fuzzCheck(m_folder.ok());
        const std::vector<std::uint8_t> data = playedDataFile();
        writeHostFile(m_folder.folder() / "Sound/Voice/Series0000.fp", data.data(), data.size());
        writeHostFile(m_folder.folder() / "Sound/SE/stream/sse.fp", data.data(), data.size());
        fuzzCheck(m_rig.result() == 0);
        mgfx::SSoundDeviceDesc desc;
        desc.externalCore = m_rig.core();
        m_device = mgfx::createSoundDevice(0, &desc, &m_heap);
        fuzzCheck(m_device != nullptr);
        m_memory = m_device->createInMemoryStreamPlayer(4, &m_heap);
        fuzzCheck(m_memory != nullptr);
        fuzzCheck(vantor::initBackgroundRunner());
        fuzzCheck(getVoicePlayer().initialize(m_device, m_memory));
        fuzzCheck(getSoundEffectPlayer().initialize(m_device, m_memory));
    }

    z64test::InstantSleep m_sleep;
    z64test::MountedFolder m_folder{"RES:", 4, 8u << 20};
    // Entered before the device core and left after it.
    struct ComScope {
        bool entered =
            win32::SUCCEEDED(win32::CoInitializeEx(nullptr, win32::COINIT_MULTITHREADED));
        ~ComScope() {
            if (entered) win32::CoUninitialize();
        }
    } m_com;
    z64test::AudioRig m_rig{msnd::SDeviceCoreParams{0, 0, 2, 0, 0}};
    z64test::FailingAllocator m_heap;
    mgfx::CSoundDevice* m_device = nullptr;
    mgfx::CSoundInMemoryStreamPlayer* m_memory = nullptr;
};

// The entries a player tries: the list's, and one index past a short list, up to the cap.
std::uint32_t playedCount(const std::vector<vantor::PackedListEntry>& entries, std::uint32_t cap) {
    return static_cast<std::uint32_t>(std::min<std::size_t>(entries.size() + 1, cap));
}

// Series 0 plays entry k as voice number k on slot 0, the update after each play starting it.
void playVoices(SoundStand& stand, const std::vector<vantor::PackedListEntry>& entries) {
    VoicePlayer& voices = getVoicePlayer();
    voices.registerSeries(0, kVoiceData, kVoiceIndex);
    fuzzCheck(voices.seriesIndex(0).size() == entries.size());
    const std::uint64_t dataSize = dataFile().size();
    const std::uint32_t played = playedCount(entries, kMaxVoicePlays);
    for (std::uint32_t k = 0; k < played; ++k) {
        const auto number = static_cast<std::int32_t>(k);
        const bool listed = k < entries.size();
        const bool inside =
            listed && std::uint64_t{entries[k].offset} + entries[k].size <= dataSize;
        const bool fits =
            listed && entries[k].size != 0 && entries[k].size < VoicePlayer::kBlockBytes;
        const bool ok = voices.play(0, number);
        // An entry reaching past the data file is never played.
        if (listed && !inside) fuzzCheck(!ok);
        fuzzCheck(ok == (inside && fits));
        fuzzCheck(voices.getSlotNumber(0) == (ok ? number : -1));
        voices.update(1.0f / 60.0f);
    }
    // The last voice started is mixed for a pass before it is stopped.
    stand.pass();
    voices.stopAll();
    voices.update(1.0f / 60.0f);
    fuzzCheck(voices.getSlotNumber(0) == -1);
}

// The stream list plays entry k, each read in the background and started by the update.
void playStreams(SoundStand& stand, const std::vector<vantor::PackedListEntry>& entries) {
    SoundEffectPlayer& player = getSoundEffectPlayer();
    player.loadStreamList(kStreamData, kStreamIndex);
    fuzzCheck(player.streamList().size() == entries.size());
    const std::uint32_t played = playedCount(entries, kMaxStreamPlays);
    for (std::uint32_t k = 0; k < played; ++k) {
        const auto index = static_cast<std::int32_t>(k);
        const bool fits =
            k < entries.size() && entries[k].size < SoundEffectPlayer::kStreamBlockBytes;
        const bool ok = player.playStream(index);
        fuzzCheck(ok == fits);
        if (!ok) continue;
        fuzzCheck(player.currentStream() == index);
        fuzzCheck(z64test::eventually([&] {
            player.update(1.0f / 60.0f);
            return vantor::countBackgroundJobs() == 0;
        }));
        player.update(1.0f / 60.0f);
    }
    stand.pass();
    player.stopStream();
    fuzzCheck(player.currentStream() == -1);
}

// The bytes as the index of a voice series and of the stream list, played entry by entry.
void playList(const std::uint8_t* bytes, std::size_t size) {
    SoundStand& stand = SoundStand::get();
    stand.writeIndex(bytes, size);
    std::vector<vantor::PackedListEntry> entries;
    vantor::parsePackedList(bytes, size, &entries);
    playVoices(stand, entries);
    playStreams(stand, entries);
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(packed_list)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    // Copied at its exact size, so a read past the index is caught.
    const std::vector<std::uint8_t> index(data, data + size);
    bool refused = false;
    walkList(index.data(), index.size(), nullptr, &refused);
    playList(index.data(), index.size());
    return 0;
}

bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size > kMaxInput) return false;
    const std::vector<std::uint8_t> index(data, data + size);
    bool refused = false;
    out.clear();
    const bool decoded = walkList(index.data(), index.size(), &out, &refused) && !refused;
    playList(index.data(), index.size());
    return decoded;
}

}  // namespace z64fuzz_packed_list
