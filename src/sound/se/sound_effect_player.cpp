// The engine's sound-effect player: voices, one-shot settings, banks and the frame's update.
#include "sound/se/sound_effect_player.h"

#include <algorithm>
#include <cstring>

#include "platform/win32/win32.h"
#include "sound/bgm/bgm_channel_set.h"
#include "sound/mgfx/sound_bank_data.h"
#include "sound/mgfx/sound_device.h"
#include "sound/mgfx/sound_effect_manager.h"
#include "sound/mgfx/sound_forwarding.h"
#include "sound/mgfx/sound_stream_players.h"
#include "sound/mgfx/sound_streamset.h"
#include "sound/msnd/msnd_str_command.h"
#include "system/files/background_runner.h"
#include "system/files/engine_files.h"
#include "system/files/file_faults.h"
#include "system/fs/handle_call.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/debug_log.h"
#include "system/mgfx/system.h"

namespace sound_effect_player_detail {

constexpr msnd::SSeManagerParams kManagerParams{0, 64, 16, 96, 96, 32};
constexpr mgfx::S_ALLOCATION_INFO kBlockInfo{45, 0};
// The eight-character tag plus the five 32-bit words that initialize writes: 8 + 5 * 4 = 28.
constexpr std::uint32_t kSetHeaderBytes = 28;
// The device's update of the in-memory stream players only.
constexpr std::uint32_t kInMemoryPlayersUpdate = 0x10000;
// An index longer than this is not read.
constexpr std::uint64_t kMaxIndexBytes = 1u << 20;
constexpr int kRegisterOk = 0;
constexpr int kRegisterNoFile = 10;
constexpr int kRegisterRefused = 23;

// The player whose stream read the background runner carries out.
SoundEffectPlayer* g_reader = nullptr;

// Stores the value lowest byte first whatever the host's byte order: 28 becomes 1C 00 00 00.
void putWord(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t getWord(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// The device's own allocator comes first, then the system's; null when there is neither. The
// device must not be null. initialize allocates the two blocks with this choice and release frees
// them with it, so both calls must arrive at the same allocator.
mgfx::IMemoryAllocator* soundAllocator(mgfx::CSoundDevice* device) {
    if (device->getAllocator() != nullptr) return device->getAllocator();
    mgfx::CDX9System* system = mgfx::getSystem();
    return system != nullptr ? system->getAllocator() : nullptr;
}

}  // namespace sound_effect_player_detail

namespace sepd = sound_effect_player_detail;

SoundEffectPlayer::SoundEffectPlayer() = default;

SoundEffectPlayer::~SoundEffectPlayer() { release(); }

bool SoundEffectPlayer::initialize(mgfx::CSoundDevice* device,
                                   mgfx::CSoundInMemoryStreamPlayer* inMemoryPlayer) {
    // A manager already held means the player is running: a second call answers false and leaves
    // everything as it is.
    if (device == nullptr || inMemoryPlayer == nullptr || m_manager != nullptr) return false;
    mgfx::IMemoryAllocator* allocator = sepd::soundAllocator(device);
    if (allocator == nullptr) return false;
    // Nothing has been kept up to here, so a failure needs no cleanup. Once m_manager is set,
    // failures go through release.
    m_manager = device->createEffectManager(&sepd::kManagerParams, allocator);
    if (m_manager == nullptr) return false;
    m_device = device;
    m_inMemoryPlayer = inMemoryPlayer;
    for (auto& voice : m_voices) voice.attach(m_manager);
    for (auto& voice : m_voices3d) voice.attach(m_manager);
    m_bankCount = 0;
    resetNext();
    m_streamPath[0] = '\0';
    m_streamList.clear();
    m_currentStream = -1;

    // The stream set over the block: one stream at offset 0.
    m_headerBlock =
        static_cast<std::uint8_t*>(allocator->allocate(sepd::kSetHeaderBytes, &sepd::kBlockInfo));
    m_dataBlock =
        static_cast<std::uint8_t*>(allocator->allocate(kStreamBlockBytes, &sepd::kBlockInfo));
    // If just one allocation succeeded, m_streamSet stays null and the release below frees the
    // block that was made.
    if (m_headerBlock != nullptr && m_dataBlock != nullptr) {
        // Only the eight characters are copied, without a terminator; the words follow at offsets
        // 8, 12, 16, 20 and 24 and fill the block to its 28 bytes.
        std::memcpy(m_headerBlock, "_L9V0000", 8);
        sepd::putWord(m_headerBlock + 8, sepd::kSetHeaderBytes);
        sepd::putWord(m_headerBlock + 12, sepd::kSetHeaderBytes);
        sepd::putWord(m_headerBlock + 16, 0);
        sepd::putWord(m_headerBlock + 20, 1);
        sepd::putWord(m_headerBlock + 24, 0);
        std::memset(m_dataBlock, 0, kStreamBlockBytes);
        mgfx::CByteArrayInputStream header;
        header.setBuffer(m_headerBlock, 0, sepd::kSetHeaderBytes);
        // The set is built over m_dataBlock itself. playStream later replaces the bytes in that
        // block, so this one set serves every entry of the list and must live as long as the
        // block.
        m_streamSet =
            device->createStreamSetFromMemory(&header, m_dataBlock, kStreamBlockBytes, allocator);
    }
    if (m_streamSet == nullptr) {
        release();
        return false;
    }
    return true;
}

// Runs from the destructor, after a failed initialize and on request, so each step copes with
// parts that were never made. The order matters: background read, stream voice, bank voices,
// stream set, blocks, manager. Afterwards initialize can be called again.
void SoundEffectPlayer::release() {
    if (m_readPending != 0) {
        // The runner may still be writing into the block.
        vantor::finishBackgroundJob(true);
        vantor::removeBackgroundJob(&readJob);
        // Must be cleared before the stopStream below, which returns without doing anything while
        // a read is pending.
        m_readPending = 0;
    }
    // Only this player's own entry is cleared; readJob does nothing when it finds null.
    if (sepd::g_reader == this) sepd::g_reader = nullptr;
    // Voice 3 reads the block that goes below.
    if (m_inMemoryPlayer != nullptr && voice3Plays()) stopStream();
    // The voices stop their handles through the manager, so they are released while it still
    // exists and detached only after it has gone.
    for (auto& voice : m_voices) voice.release();
    for (auto& voice : m_voices3d) voice.release();
    mgfx::closeHeldHandle(m_streamFile);
    m_streamList.clear();
    m_streamList.shrink_to_fit();
    // The set refers to the data block, so it goes before the blocks are freed.
    mgfx::safeRelease(m_streamSet);
    if (m_device != nullptr) {
        // The allocator is found through m_device, which is why that pointer is cleared only
        // further down.
        mgfx::IMemoryAllocator* allocator = sepd::soundAllocator(m_device);
        if (allocator != nullptr) {
            if (m_headerBlock != nullptr) allocator->free(m_headerBlock);
            if (m_dataBlock != nullptr) allocator->free(m_dataBlock);
        }
    }
    // Cleared so that a second release does not free the blocks again.
    m_headerBlock = m_dataBlock = nullptr;
    mgfx::safeRelease(m_manager);
    for (auto& voice : m_voices) voice.attach(nullptr);
    for (auto& voice : m_voices3d) voice.attach(nullptr);
    m_device = nullptr;
    m_inMemoryPlayer = nullptr;
    m_currentStream = -1;
    m_startPending = m_watching = 0;
    m_bankCount = 0;
}

// ---- banks and the stream list

int SoundEffectPlayer::registerBank(const char* headerPath, const char* dataPath,
                                    std::int32_t* handleOut) {
    // This counts as success but leaves *handleOut unwritten, so a caller without a manager keeps
    // whatever value it had there.
    if (m_manager == nullptr) return sepd::kRegisterOk;
    mgfx::IMemoryAllocator* allocator = sepd::soundAllocator(m_device);
    vantor::VNFileInputStream headerFile;
    if (!headerFile.open(headerPath, mgfx::FS_OPEN_READ, 0, 0)) {
        vantor::reportUnreadableFile("sound-effect bank header", headerPath);
        return sepd::kRegisterNoFile;
    }
    mgfx::CSoundBankHeaderData* header = m_device->createBankHeader(&headerFile, allocator);
    headerFile.close();
    if (header == nullptr) {
        vantor::reportUnreadableFile("sound-effect bank header", headerPath);
        return sepd::kRegisterRefused;
    }
    vantor::VNFileInputStream dataFile;
    if (!dataFile.open(dataPath, mgfx::FS_OPEN_READ, 0, 0)) {
        // From here on, each early exit has to drop the header that was already made.
        mgfx::safeRelease(header);
        vantor::reportUnreadableFile("sound-effect bank", dataPath);
        return sepd::kRegisterNoFile;
    }
    mgfx::CSoundBankData* data = m_device->createBankData(&dataFile, allocator);
    dataFile.close();
    if (data == nullptr) {
        mgfx::safeRelease(header);
        vantor::reportUnreadableFile("sound-effect bank", dataPath);
        return sepd::kRegisterRefused;
    }
    // A pair the manager refuses is no bank: no handle for an empty place.
    const bool added = m_manager->addBank(0, static_cast<std::uint32_t>(m_bankCount), header, data);
    // This function's own references are dropped whether or not the manager took the pair.
    mgfx::safeRelease(header);
    mgfx::safeRelease(data);
    if (!added) {
        // The manager checks the header against its data: the header is named.
        vantor::reportFileFault("sound-effect bank header", headerPath, vantor::FileFault::refused);
        return sepd::kRegisterRefused;
    }
    // The handle is the number the bank was added under. The count rises only on success: if the
    // first pair gets 0 and the second is refused, the third gets 1.
    if (handleOut != nullptr) *handleOut = m_bankCount;
    ++m_bankCount;
    return sepd::kRegisterOk;
}

bool SoundEffectPlayer::loadStreamList(const char* dataPath, const char* indexPath) {
    m_streamPath[0] = '\0';
    if (dataPath != nullptr) {
        // The buffer holds 128 bytes, so at most 127 characters are kept. strncpy writes no
        // terminator when the source fills the range, hence the explicit one.
        std::strncpy(m_streamPath, dataPath, sizeof(m_streamPath) - 1);
        m_streamPath[sizeof(m_streamPath) - 1] = '\0';
    }
    m_streamList.clear();
    // The data path stays stored, but the list is already empty, so playStream refuses every
    // index. No fault is reported for a null path.
    if (indexPath == nullptr) return false;
    constexpr const char* kWhat = "stream sound-effect list";
    vantor::VNFileInputStream file;
    if (!file.open(indexPath, mgfx::FS_OPEN_READ, 0, 0)) {
        vantor::reportUnreadableFile(kWhat, indexPath);
        return false;
    }
    const std::uint64_t size = file.getSize();
    // Four bytes are the least an index can have. The upper limit of 1048576 bytes bounds the
    // allocation and keeps the casts of size below lossless.
    if (size < 4 || size > sepd::kMaxIndexBytes) {
        vantor::reportFileFault(
            kWhat, indexPath,
            size < 4 ? vantor::FileFault::cutShort : vantor::FileFault::notOfFormat);
        return false;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // The parser is given the number of bytes that arrived, not the file size, so a short read is
    // judged by what is really in the buffer.
    const std::size_t got = file.read(bytes.data(), 0, static_cast<std::uint32_t>(size));
    // The list's only check is its count, which the bytes must back.
    if (vantor::parsePackedList(bytes.data(), got, &m_streamList)) return true;
    // Whatever the parser had stored is dropped, so a refused index leaves no entries to play.
    m_streamList.clear();
    vantor::reportFileFault(kWhat, indexPath, vantor::FileFault::cutShort);
    return false;
}

// ---- bank sound effects

void SoundEffectPlayer::resetNext() {
    // The master volume and the stream volume factor are left alone: the first lasts until it is
    // set again, the second until update starts a stream.
    m_nextVolumeFactor = 1.0f;
    m_nextDelay = 0.0f;
    m_nextPitch = 0.0f;
    m_nextPan = 0.0f;
}

// Unused slots hold -1, so an index of -1 counts as started as long as one slot is unused.
bool SoundEffectPlayer::startedThisFrame(std::int32_t index) const {
    return std::find(m_started.begin(), m_started.end(), index) != m_started.end();
}

// Takes the first unused of the three slots; with all of them taken, the index is not recorded.
void SoundEffectPlayer::markStarted(std::int32_t index) {
    for (std::int32_t& entry : m_started) {
        if (entry == -1) {
            entry = index;
            return;
        }
    }
}

// The one-shot settings onto a voice just taken (under the lock).
void SoundEffectPlayer::prepareVoice(vantor::VNSoundBuffer& voice, std::int32_t index,
                                     std::int32_t bank, std::int32_t extra) {
    // A master volume of 0.8 and a factor of 0.5 give 0.4. The product is copied into the voice,
    // so a later setMasterVolume does not change a voice already prepared.
    m_nextVolume = m_masterVolume * m_nextVolumeFactor;
    voice.volume = m_nextVolume;
    voice.delay = m_nextDelay;
    voice.pitch = m_nextPitch;
    voice.pan = m_nextPan;
    voice.prepare(index, bank, extra);
}

std::int32_t SoundEffectPlayer::play(std::int32_t index, std::int32_t bank, std::int32_t extra) {
    // Only an undelayed play is held to once per frame; a delayed one passes. A refusal also drops
    // the one-shot settings, so they do not carry over to some later sound.
    if (m_manager == nullptr || (m_nextDelay == 0.0f && startedThisFrame(index))) {
        resetNext();
        return -1;
    }
    int taken = -1;
    {
        // The lock spans both the search and the prepare: a voice stops being free only when
        // prepare marks it pending, so releasing the lock in between would let the same voice be
        // taken twice.
        vantor::SpinLockGuard hold(m_lock);
        for (int i = 0; i < kVoices; ++i) {
            if (m_voices[i].state() == vantor::VNSoundBuffer::STATE_FREE) {
                taken = i;
                break;
            }
        }
        if (taken < 0) {
            resetNext();
            return -1;
        }
        prepareVoice(m_voices[taken], index, bank, extra);
    }
    // Read before resetNext, which sets the delay back to 0. A voice with a delay is left pending,
    // and its own update counts the delay down and starts it.
    const bool now = m_nextDelay == 0.0f;
    if (now) m_voices[taken].start();
    resetNext();
    if (now) markStarted(index);
    return taken;
}

std::int32_t SoundEffectPlayer::play3d(std::int32_t index, std::int32_t bank, std::int32_t extra,
                                       const msnd::SVector4& position, float nearDistance,
                                       float farDistance) {
    // Unlike play, this refuses a repeated index even when a delay is set, and a refusal leaves
    // the one-shot settings in place for the next play.
    if (m_manager == nullptr || startedThisFrame(index)) return -1;
    int taken = -1;
    {
        vantor::SpinLockGuard hold(m_lock);
        for (int i = 0; i < k3dVoices; ++i) {
            if (m_voices3d[i].state() == vantor::VNSoundBuffer::STATE_FREE) {
                taken = i;
                break;
            }
        }
        if (taken < 0) return -1;
        vantor::VNSoundBuffer3D& voice = m_voices3d[taken];
        // The defaults go in first, so the fields not copied below, such as the position's fourth
        // component, do not keep values from the voice's previous sound.
        voice.resetEmitter();
        voice.position.x = position.x;
        voice.position.y = position.y;
        voice.position.z = position.z;
        voice.nearDistance = nearDistance;
        voice.farDistance = farDistance;
        voice.dirty = 1;
        prepareVoice(voice, index, bank, extra);
    }
    const bool now = m_nextDelay == 0.0f;
    if (now) m_voices3d[taken].start();
    resetNext();
    // Marked even when the start is delayed, so the same index is refused for the rest of the
    // frame; play marks undelayed starts only.
    markStarted(index);
    return taken;
}

void SoundEffectPlayer::stopIndex(std::int32_t index) {
    for (auto& voice : m_voices) {
        if (index < 0) {
            // A negative index releases the voice without looking at its state or sound.
            voice.release();
        } else if (voice.state() != vantor::VNSoundBuffer::STATE_FREE && voice.index() == index) {
            voice.release();
        }
    }
}

void SoundEffectPlayer::stop3d(std::int32_t voice) {
    if (voice >= 0 && voice < k3dVoices) {
        m_voices3d[voice].release();
        return;
    }
    // Any number outside 0..31 ends up here. The -1 of a failed play3d, passed on unchecked,
    // therefore stops all 32 positioned voices.
    for (auto& each : m_voices3d) each.release();
}

void SoundEffectPlayer::setPitchOfIndex(std::int32_t index, float pitch) {
    for (auto& voice : m_voices) {
        // The state is tested too, because a free voice also has an index (0 by default). Pending
        // voices match as well. The search ends at the first match, so a second voice with the
        // same sound keeps its pitch.
        if (voice.index() == index && voice.state() != vantor::VNSoundBuffer::STATE_FREE) {
            voice.setPitchNow(pitch);
            return;
        }
    }
}

void SoundEffectPlayer::setNextPitch(float pitch) {
    m_nextPitch = std::clamp(pitch, -1.0f, 1.0f);
    getBgmChannelSet().setPitch(pitch, 2);
}

int SoundEffectPlayer::countFreeVoices() const {
    return static_cast<int>(std::count_if(std::begin(m_voices), std::end(m_voices), [](auto& v) {
        // Counted from the voices' present state rather than a kept counter, so a voice whose
        // sound has ended counts as free.
        return v.state() == vantor::VNSoundBuffer::STATE_FREE;
    }));
}

int SoundEffectPlayer::countFree3dVoices() const {
    return static_cast<int>(
        std::count_if(std::begin(m_voices3d), std::end(m_voices3d),
                      [](auto& v) { return v.state() == vantor::VNSoundBuffer::STATE_FREE; }));
}

vantor::VNSoundBuffer* SoundEffectPlayer::getVoice(int voice) {
    // Numbers out of range give null, so the -1 of a refused play can be passed in as long as the
    // result is checked.
    return voice >= 0 && voice < kVoices ? &m_voices[voice] : nullptr;
}

vantor::VNSoundBuffer3D* SoundEffectPlayer::get3dVoice(int voice) {
    return voice >= 0 && voice < k3dVoices ? &m_voices3d[voice] : nullptr;
}

// ---- the stream sound effect

bool SoundEffectPlayer::voice3Plays() const {
    if (m_inMemoryPlayer == nullptr) return false;
    msnd::SStreamVoiceInfo info{};
    if (mgfx::inMemoryStreamPlayerGetVoiceInfo(m_inMemoryPlayer->getPlayer(), 3, &info, nullptr) !=
        0) {
        return false;
    }
    // A play command still on its way counts as playing; otherwise update would take a stream it
    // had just started for one that had ended.
    return (info.state & (msnd::STR_STATE_PLAYING | msnd::STR_STATE_PLAY_PENDING)) != 0;
}

bool SoundEffectPlayer::isStreamPlaying() const { return voice3Plays(); }

void SoundEffectPlayer::readJob() {
    // The job takes no argument, so the player is reached through g_reader, which playStream sets
    // before submitting.
    if (sepd::g_reader != nullptr) sepd::g_reader->readPending();
}

void SoundEffectPlayer::readPending() {
    // Runs on the background runner. The offset, size and block must stay unchanged until the job
    // has finished, which is why playStream and stopStream turn back while m_readPending is set.
    vantor::readFileRegion(&m_streamFile, m_dataBlock, m_readOffset, m_readSize, m_streamPath);
}

bool SoundEffectPlayer::playStream(std::int32_t index) {
    if (m_readPending != 0 || m_streamSet == nullptr) return false;
    // Voice 3 must stop before the block it reads is overwritten. This comes before the index
    // check, so an index outside the list still ends the sound that was playing.
    if (voice3Plays()) stopStream();
    if (index < 0 || static_cast<std::size_t>(index) >= m_streamList.size()) return false;
    const vantor::PackedListEntry entry = m_streamList[static_cast<std::size_t>(index)];
    // The largest entry accepted is 650239 bytes, one less than the block.
    if (entry.size >= kStreamBlockBytes) return false;
    m_readSize = entry.size;
    m_readOffset = entry.offset;
    // A read that fails leaves no earlier sound behind to be played in its place.
    std::memset(m_dataBlock, 0, 64);
    // The pending mark, the read's range and g_reader are all set before the job is submitted,
    // since the runner may begin it at once.
    m_readPending = 1;
    sepd::g_reader = this;
    vantor::submitBackgroundJob(&readJob);
    m_currentStream = index;
    m_startPending = 1;
    // Voice 3 is silent while the read runs; were watching still on, update would take that for
    // the end of the sound and set m_currentStream back to -1.
    m_watching = 0;
    return true;
}

void SoundEffectPlayer::stopStream() {
    if (m_readPending != 0 || m_inMemoryPlayer == nullptr) return;
    mgfx::inMemoryStreamPlayerStopMask(m_inMemoryPlayer->getPlayer(), kStreamVoiceMask, 0, 0);
    // Each step updates the in-memory player again, so that a stop held back behind the voice's
    // previous command still goes out.
    for (int steps = 0;; ++steps) {
        m_device->update(sepd::kInMemoryPlayersUpdate);
        if (!voice3Plays()) break;
        // The test follows the update, so a voice that never stops gets 501 updates with 500
        // sleeps between them. Sleep(1) can last longer than 1 ms, so the limit is one of steps,
        // not of exact time.
        if (steps == kStopWaitSteps) {
            // Counted as stopped: the game thread is not held any longer.
            mgfx::printDebug("SoundEffectPlayer: stream voice still playing after %d ms\n",
                             kStopWaitSteps);
            break;
        }
        win32::Sleep(1);
    }
    // Reached after a timeout too: either way a start still waiting is cancelled and no stream
    // counts as current.
    m_startPending = 0;
    m_watching = 0;
    m_currentStream = -1;
}

void SoundEffectPlayer::setStreamPan(float pan) {
    // The pan is kept even without an in-memory player, and the next bank sound uses it unless it
    // is set again first.
    m_nextPan = pan;
    if (m_inMemoryPlayer != nullptr) {
        mgfx::inMemoryStreamPlayerSetPanMask(m_inMemoryPlayer->getPlayer(), kStreamVoiceMask, pan);
    }
}

void SoundEffectPlayer::setStreamPitch(float pitch) {
    m_nextPitch = std::clamp(pitch, -1.0f, 1.0f);
    getBgmChannelSet().setPitchNow(m_nextPitch, 2);
    if (m_inMemoryPlayer != nullptr) {
        mgfx::inMemoryStreamPlayerSetPitchMask(m_inMemoryPlayer->getPlayer(), kStreamVoiceMask,
                                               m_nextPitch, 0);
    }
}

// ---- the environment channel

void SoundEffectPlayer::playEnvironment(const char* path) {
    if (path != nullptr) getBgmChannelSet().playPath(path, 2);
}

void SoundEffectPlayer::stopEnvironment() {
    // The stop comes before the level is raised; the other way round, a channel that had been
    // faded down could be heard again for a moment.
    getBgmChannelSet().stopNow(2);
    getBgmChannelSet().setFadeLevel(1.0f, 2);
}

void SoundEffectPlayer::setEnvironmentStartVolume(float factor) {
    getBgmChannelSet().setStartVolume(factor, 2);
}

void SoundEffectPlayer::setAllVolumes(float factor) {
    // Both factors last for one start: resetNext puts the first back to 1, and update does so with
    // the second once the stream has started.
    m_nextVolumeFactor = factor;
    m_streamVolumeFactor = factor;
    getBgmChannelSet().setStartVolume(factor, 2);
}

void SoundEffectPlayer::fadeEnvironment(float level, float seconds) {
    BgmChannelSet& set = getBgmChannelSet();
    // The target is relative to the channel's master level: 0.5 with a level of 0.4 fades to 0.2.
    // setEnvironmentFadeLevel, in contrast, passes its level on unscaled.
    if (BgmChannel* channel = set.channel(2)) set.fadeTo(seconds, channel->masterLevel * level, 2);
}

void SoundEffectPlayer::setEnvironmentFadeLevel(float level) {
    getBgmChannelSet().setFadeLevel(level, 2);
}

void SoundEffectPlayer::setEnvironmentMasterLevel(float level) {
    getBgmChannelSet().setChannel2Volume(level);
}

// ---- the frame

void SoundEffectPlayer::update(float dt) {
    // Stays true when the runner holds no such job, so a start that had to wait for voice 3 can go
    // ahead in a later frame.
    bool loaded = true;
    if (vantor::hasBackgroundJob(&readJob)) {
        loaded = vantor::isBackgroundJobInState(&readJob, vantor::BACKGROUND_FINISHED);
        if (loaded) vantor::removeBackgroundJob(&readJob);
    }
    // The pending mark is cleared here, on the game thread and only after the job has finished;
    // from then on the block may be played or overwritten.
    if (m_readPending != 0 && loaded) {
        m_readSize = m_readOffset = 0;
        m_readPending = 0;
    }
    // While voice 3 is still busy, m_startPending stays set and the start is tried again on the
    // next update.
    if (m_startPending != 0 && loaded && m_inMemoryPlayer != nullptr && !voice3Plays()) {
        mgfx::SInMemoryStreamPlayParamsOld params{};
        params.options = 4;
        // With a master volume of 0.8 and a stream factor of 0.5 this gives 0.8 * 0.5 * 0.125 =
        // 0.05.
        params.volume = m_masterVolume * m_streamVolumeFactor * 0.125f;
        params.pitch = 0.0f;
        params.startPosition = 0;
        params.fadeInTime = 0;
        params.sendLevel = 0.5f;
        params.cutoff = 0;
        params.outputSelector = 1;
        params.pan = 0.0f;
        std::uint32_t handle = 0;
        // The returned handle is not kept, as the stream is addressed through the voice mask
        // everywhere else.
        mgfx::inMemoryStreamPlayerPlay(m_inMemoryPlayer->getPlayer(), kStreamVoiceMask,
                                       m_streamSet->getFile(), m_streamSet->getStreamOffset(0),
                                       &params, &handle);
        m_streamVolumeFactor = 1.0f;
        m_startPending = 0;
        m_watching = 1;
    }
    // This also runs in the frame of the start: if the play command left voice 3 neither playing
    // nor pending, the stream is given up here at once.
    if (m_watching != 0 && !voice3Plays()) {
        m_watching = 0;
        m_currentStream = -1;
    }
    for (auto& voice : m_voices) voice.update(dt);
    for (auto& voice : m_voices3d) voice.update(dt);
    // Cleared last, so plays made between two updates belong to one frame.
    m_started.fill(-1);
}

SoundEffectPlayer& getSoundEffectPlayer() {
    // Built on the first call and destroyed at program exit, where the destructor calls release.
    // release uses the device pointer that was passed in, so it has to be called before the device
    // goes away; the destructor's call then finds nothing left to do.
    static SoundEffectPlayer player;
    return player;
}
