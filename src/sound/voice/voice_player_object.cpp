// The voice player: slots, series, the file cache and the per-frame update.
#include "sound/voice/voice_player_object.h"

#include <algorithm>
#include <cstring>

#include "platform/win32/win32.h"
#include "sound/mgfx/sound_device.h"
#include "sound/mgfx/sound_forwarding.h"
#include "sound/mgfx/sound_stream_players.h"
#include "sound/mgfx/sound_streamset.h"
#include "sound/msnd/msnd_device_core.h"
#include "system/files/engine_files.h"
#include "system/fs/handle_call.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/debug_log.h"
#include "system/mgfx/streams.h"

// The names carry the voice prefix: the area builds as one unit.
namespace {

constexpr mgfx::S_ALLOCATION_INFO kVoiceAllocInfo{mgfx::ALLOC_TAG_OBJECT, 0};
// The streaming voice's two start flags.
constexpr std::uint32_t kVoiceStartOptions = 6;
constexpr std::uint8_t kVoiceOutputSelector = 1;
constexpr float kVoiceSendLevel = 0.5f;
// Upper limit for a stop's fade: a request of 45000 ms is cut to 30000 in stopVoices.
constexpr std::uint32_t kVoiceMaxFadeMs = 30000;
constexpr int kVoiceFilePriority = 2;

// Holds a pitch in -2 to 1: 1.5 becomes 1 and -3 becomes -2. Both the next voice's pitch and a
// slot's direct change go through it.
float clampVoicePitch(float pitch) { return std::clamp(pitch, -2.0f, 1.0f); }

// Writes the lowest byte first whatever the machine's own order: 0x12345678 is stored as 78 56 34
// 12. The target needs no alignment, but four bytes must be writable.
void putVoiceWord(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
    at[2] = static_cast<std::uint8_t>(value >> 16);
    at[3] = static_cast<std::uint8_t>(value >> 24);
}

// A one-stream set header whose stream starts at the block's first byte.
void writeVoiceSlotHeader(std::uint8_t* header) {
    // The fields fill bytes 0 to 27 without a gap, so the header buffer must hold at least 28
    // bytes.
    std::memcpy(header, "_L9V", 4);
    std::memcpy(header + 4, "0000", 4);
    putVoiceWord(header + 8, VoicePlayer::kHeaderBytes);
    putVoiceWord(header + 12, VoicePlayer::kHeaderBytes);
    putVoiceWord(header + 16, 0);
    putVoiceWord(header + 20, 1);
    putVoiceWord(header + 24, 0);
}

// The whole index file, or nothing when it cannot be read.
bool readVoiceIndexFile(const char* path, std::vector<std::uint8_t>* bytes) {
    if (path == nullptr || path[0] == '\0' || !vantor::fileExists(path)) return false;
    vantor::VNFileInputStream stream;
    if (!stream.open(path, mgfx::FS_OPEN_READ, kVoiceFilePriority, 0)) return false;
    const std::uint64_t size = stream.getSize();
    // The read below takes a 32-bit count, so a larger file is refused instead of being cut to its
    // low 32 bits.
    if (size > UINT32_MAX) return false;
    bytes->resize(static_cast<std::size_t>(size));
    const std::uint32_t want = static_cast<std::uint32_t>(size);
    // An empty file counts as read and leaves no bytes; the read is skipped then. A short read is
    // a failure, and the caller must not use what is in the vector.
    return want == 0 || stream.read(bytes->data(), 0, want) == want;
}

}  // namespace

VoicePlayer& getVoicePlayer() {
    static VoicePlayer player;
    return player;
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void VoicePlayer::resetSlot(VoiceSlot& slot) {
    slot.size = static_cast<std::int32_t>(kBlockBytes);
    // -1 is the value findFreeSlot looks for.
    slot.number = -1;
    slot.volume = 0.5f;
    slot.spare = 0.0f;
    slot.extra = 0;
    slot.flags = 0;
    slot.spareInt = 0;
    slot.nearDistance = 0.0f;
    slot.farDistance = 0.0f;
    slot.position = msnd::SVector4{0.0f, 0.0f, 0.0f, 0.0f};
    slot.velocity = msnd::SVector4{0.0f, 0.0f, 0.0f, 1.0f};
}

// Gives each slot its own header, data block and stream set, built once and reused for every
// voice. The device is stored before anything is allocated, so after a false result release still
// runs and frees whatever had been built.
bool VoicePlayer::initialize(mgfx::CSoundDevice* device, mgfx::CSoundInMemoryStreamPlayer* player) {
    if (device == nullptr || player == nullptr) return false;
    m_device = device;
    m_player = player;
    m_cacheCount = 0;
    for (std::int32_t i = 0; i < kSeriesCount; ++i) {
        m_series[i].clear();
        m_seriesPaths[i][0] = '\0';
    }
    mgfx::IMemoryAllocator* allocator = device->getAllocator();
    bool built = allocator != nullptr;
    for (VoiceSlot& slot : m_slots) {
        // The first failure ends the building, yet the loop goes on so that the remaining slots
        // are still reset to the empty state.
        if (built) {
            slot.header =
                static_cast<std::uint8_t*>(allocator->allocate(kHeaderBytes, &kVoiceAllocInfo));
            slot.block =
                static_cast<std::uint8_t*>(allocator->allocate(kBlockBytes, &kVoiceAllocInfo));
            if (slot.header != nullptr && slot.block != nullptr) {
                writeVoiceSlotHeader(slot.header);
                mgfx::CByteArrayInputStream stream;
                stream.setBuffer(slot.header, 0, kHeaderBytes);
                // The set is created over the still unfilled block. The header places its stream
                // at the block's start, so readVoice only has to overwrite the block to give the
                // set another voice.
                slot.streamSet =
                    device->createStreamSetFromMemory(&stream, slot.block, kBlockBytes, allocator);
            }
            built = slot.streamSet != nullptr;
        }
        resetSlot(slot);
    }
    for (LoadRecord& load : m_load) load = LoadRecord{};
    m_nextVolume = 1.0f;
    m_nextPitch = 0.0f;
    m_nextPan = 0.0f;
    m_nextChanged = 0;
    m_masterVolume = 1.0f;
    return built;
}

// Works only while a device is held, so a second call does nothing. The order matters: voices stop
// first, then files close, then each stream set goes before the memory it was created over.
void VoicePlayer::release() {
    if (m_device == nullptr) return;
    // The library must let go of the blocks before they are freed, whatever the slots hold.
    stopAll();
    // stopAll skips empty slots and only marks pending ones as cancelled, so this call stops every
    // slot by mask. With three slots the mask would be (1 << 3) - 1 = 7.
    stopVoices((1u << kSlotCount) - 1u, 0);
    for (std::int32_t i = 0; i < m_cacheCount; ++i) closeCachedFile(m_cache[i]);
    m_cacheCount = 0;
    // Swapping with an empty vector gives the memory back, which clear would not promise.
    for (auto& series : m_series) std::vector<vantor::PackedListEntry>().swap(series);
    mgfx::IMemoryAllocator* allocator = m_device->getAllocator();
    for (VoiceSlot& slot : m_slots) {
        // The set must go before the block and header, because it was created over them.
        mgfx::safeRelease(slot.streamSet);
        slot.streamSet = nullptr;
        if (allocator != nullptr) {
            if (slot.block != nullptr) allocator->free(slot.block);
            if (slot.header != nullptr) allocator->free(slot.header);
        }
        slot.block = nullptr;
        slot.header = nullptr;
        resetSlot(slot);
    }
    for (LoadRecord& load : m_load) load = LoadRecord{};
    // With both pointers null, update, play and the level setters turn into early returns until
    // initialize runs again.
    m_device = nullptr;
    m_player = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Series and the file cache

void VoicePlayer::registerSeries(std::int32_t series, const char* dataPath, const char* indexPath) {
    // The data path is kept even when the index cannot be read. A null path is stored as an empty
    // string, for which play refuses the series; a path longer than kPathChars - 1 characters is
    // cut.
    if (series < 0 || series >= kSeriesCount) return;
    char* kept = m_seriesPaths[series];
    std::strncpy(kept, dataPath != nullptr ? dataPath : "", kPathChars - 1);
    kept[kPathChars - 1] = '\0';
    std::vector<std::uint8_t> bytes;
    if (!readVoiceIndexFile(indexPath, &bytes)) return;
    // An index that does not read leaves the series empty rather than paired with other data.
    vantor::parsePackedList(bytes.data(), bytes.size(), &m_series[series]);
}

// Handle 0 stands for a file that is not open, so closing a record twice does nothing the second
// time.
void VoicePlayer::closeCachedFile(CachedFile& file) {
    if (file.handle != 0) mgfx::closeHeldHandle(file.handle);
    file.handle = 0;
}

// Finds the record for a path or adds one, without opening the file; readVoice does that on first
// use. When the cache is full the record added first goes, even if it was used a moment ago,
// because a hit does not move a record. With room for three, A B C and a new D become B C D.
std::int32_t VoicePlayer::cacheRecordFor(const char* path) {
    for (std::int32_t i = 0; i < m_cacheCount; ++i) {
        if (std::strcmp(m_cache[i].path, path) == 0) return i;
    }
    if (m_cacheCount >= kCachedFiles) {
        // The handle has to be closed before the shift overwrites its record, or it would stay
        // open with nothing referring to it. The shift also lowers each remaining index by one, so
        // an index from an earlier call may now name another file.
        closeCachedFile(m_cache[0]);
        for (std::int32_t i = 1; i < m_cacheCount; ++i) m_cache[i - 1] = m_cache[i];
        --m_cacheCount;
    }
    CachedFile& added = m_cache[m_cacheCount];
    // After a shift this place still holds a copy of the record before it, handle included.
    // Blanking it keeps two records from sharing one handle.
    added = CachedFile{};
    std::strncpy(added.path, path, kPathChars - 1);
    return m_cacheCount++;
}

// Fills the slot's block with one voice from a cached file. The caller must have stopped the
// slot's voice and checked that size fits the block, as neither is tested here.
bool VoicePlayer::readVoice(VoiceSlot& slot, std::int32_t cacheIndex, std::uint32_t size,
                            std::uint32_t offset) {
    mgfx::CFileSystem* fs = mgfx::systemFileSystem();
    if (fs == nullptr) return false;
    CachedFile& file = m_cache[cacheIndex];
    if (file.handle == 0) {
        mgfx::FileHandle handle = 0;
        if (fs->open(file.path, mgfx::FS_OPEN_READ, kVoiceFilePriority, &handle, 0, false) != 0) {
            return false;
        }
        // The handle stays in the cache record, so later voices from the same file skip the open.
        // A failed open leaves it 0, and the next request tries again.
        file.handle = handle;
    }
    std::uint64_t read = 0;
    // A short read counts as failure even when the call itself succeeds, so a partly filled block
    // is never started.
    return fs->readAt(file.handle, offset, slot.block, size, &read, false) == 0 && read == size;
}

// ---------------------------------------------------------------------------------------------
// Play and stop

bool VoicePlayer::play(std::int32_t slot, std::int32_t number) {
    VoiceSlot* s = slotAt(slot);
    if (s == nullptr || m_player == nullptr || s->streamSet == nullptr) return false;
    // A request in either of these records that update has not yet taken refuses the new one,
    // whichever slot it is for. A caller that gets false here can try again after the next update.
    if (m_load[0].requested != 0 || m_load[1].requested != 0) return false;
    // The old voice plays from the block that readVoice is about to overwrite, so it is stopped
    // and waited for first. This comes before the number is checked: a call refused further down
    // has already ended the old voice.
    if ((s->flags & FLAG_PLAYING) != 0) stop(slot, 0);

    if (number < 0) return false;
    // A number holds its series in the thousands and the entry in the rest: 2015 gives series 2
    // and entry 15.
    const std::int32_t series = number / 1000;
    const std::int32_t k = number - series * 1000;
    if (series >= kSeriesCount) return false;
    const std::vector<vantor::PackedListEntry>& index = m_series[series];
    // An entry at or beyond the list is refused.
    if (static_cast<std::size_t>(k) >= index.size()) return false;
    const vantor::PackedListEntry entry = index[static_cast<std::size_t>(k)];
    // An entry must be smaller than the block, so one of exactly kBlockBytes is refused, as is an
    // empty one.
    if (entry.size >= kBlockBytes || entry.size == 0) return false;
    const char* path = m_seriesPaths[series];
    if (path[0] == '\0') return false;

    const std::int32_t cacheIndex = cacheRecordFor(path);
    if (!readVoice(*s, cacheIndex, entry.size, entry.offset)) {
        // The block no longer holds what a pending start was to play: the slot is free.
        s->flags = 0;
        s->number = -1;
        return false;
    }
    LoadRecord& load = m_load[slot];
    load.cacheIndex = cacheIndex;
    load.buffer = s->block;
    load.offset = entry.offset;
    load.size = entry.size;
    load.cancel = 0;
    // The data is already in the block by now. The record serves to hold back further requests and
    // to carry a cancel from stop until update clears it.
    load.requested = 1;
    // Assigned, not added: the 3D mark and any pause state of the slot's earlier voice end here.
    s->flags = FLAG_START_REQUESTED;
    s->size = static_cast<std::int32_t>(entry.size);
    s->number = number;
    s->spareInt = 0;
    return true;
}

bool VoicePlayer::play3d(std::int32_t slot, float farDistance, float nearDistance,
                         const msnd::SVector4& position, std::int32_t number) {
    // play comes first because it overwrites the slot's flags; a 3D mark set before it would be
    // lost. The placement still arrives in time, since update starts the voice later. When play
    // refuses, the slot's distances and position stay as they were.
    if (!play(slot, number)) return false;
    VoiceSlot& s = m_slots[slot];
    s.farDistance = farDistance;
    s.nearDistance = nearDistance;
    s.position = position;
    s.flags = (s.flags | FLAG_3D) & ~(FLAG_PAUSED | FLAG_PAUSE_REQUESTED | FLAG_RESUME_REQUESTED);
    return true;
}

// Returns the slot used, or -1 when all slots hold a number or play refuses the voice.
std::int32_t VoicePlayer::playAnySlot(std::int32_t number) {
    const std::int32_t slot = findFreeSlot();
    return slot >= 0 && play(slot, number) ? slot : -1;
}

std::int32_t VoicePlayer::play3dAnySlot(std::int32_t number, float farDistance, float nearDistance,
                                        const msnd::SVector4& position) {
    const std::int32_t slot = findFreeSlot();
    return slot >= 0 && play3d(slot, farDistance, nearDistance, position, number) ? slot : -1;
}

// Handles a voice by how far it has come. One that update has not started is only marked as
// cancelled; one that has started is stopped through stopVoices, which holds up the caller until
// it is silent or the wait runs out. An empty slot is left alone.
void VoicePlayer::stop(std::int32_t slot, std::uint32_t fadeMs) {
    VoiceSlot* s = slotAt(slot);
    if (s == nullptr || s->number < 0) return;
    const bool pending = (s->flags & FLAG_START_REQUESTED) != 0;
    s->flags &= ~(FLAG_PLAYING | FLAG_PAUSED | FLAG_PAUSE_REQUESTED | FLAG_RESUME_REQUESTED);
    if (pending) {
        // The number stays until update acts on the cancel, so until then the slot does not count
        // as free.
        m_load[slot].cancel = 1;
        return;
    }
    stopVoices(1u << slot, fadeMs);
    s->number = -1;
}

// Sends the stop for every slot in the mask, where slot 2 is bit 4, then waits for the library to
// report them all as no longer playing. The wait includes the fade, so a long fade blocks the
// calling thread.
void VoicePlayer::stopVoices(std::uint32_t mask, std::uint32_t fadeMs) {
    if (m_player == nullptr) return;
    mgfx::inMemoryStreamPlayerStopMask(m_player->getPlayer(), mask,
                                       std::min(fadeMs, kVoiceMaxFadeMs), 0);
    // Each step updates the in-memory player again, so that a stop held back behind the
    // stream's previous command still goes out.
    for (std::int32_t steps = 0;; ++steps) {
        m_device->update(msnd::UPDATE_IN_MEMORY_STREAM_PLAYER);
        bool playing = false;
        for (std::int32_t i = 0; i < kSlotCount; ++i) {
            if ((mask & (1u << i)) != 0 && isSlotPlaying(i)) playing = true;
        }
        if (!playing) return;
        // Limits the wait: after kStopWaitSteps sleeps of 1 ms or more each, it writes a debug
        // line and returns with the voice still playing.
        if (steps >= kStopWaitSteps) {
            mgfx::printDebug("VoicePlayer: voice mask %u still playing after %d ms\n", mask,
                             kStopWaitSteps);
            return;
        }
        win32::Sleep(1);
    }
}

void VoicePlayer::stopAll() {
    for (std::int32_t i = 0; i < kSlotCount; ++i) {
        if (m_slots[i].number >= 0) stop(i, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Queries

VoicePlayer::VoiceSlot* VoicePlayer::slotAt(std::int32_t slot) {
    // Null for an index outside the slots; callers rely on this as their range check.
    return slot >= 0 && slot < kSlotCount ? &m_slots[slot] : nullptr;
}

const VoicePlayer::VoiceSlot* VoicePlayer::slotAt(std::int32_t slot) const {
    return slot >= 0 && slot < kSlotCount ? &m_slots[slot] : nullptr;
}

const VoicePlayer::VoiceSlot* VoicePlayer::slot(std::int32_t index) const { return slotAt(index); }

// Asks the library for the voice's state. The result is written as 0 before any check, so the
// caller has a defined value even when this returns false.
bool VoicePlayer::voiceState(std::int32_t slot, std::uint32_t* state) const {
    *state = 0;
    if (m_player == nullptr || slotAt(slot) == nullptr) return false;
    msnd::SStreamVoiceInfo info{};
    if (mgfx::inMemoryStreamPlayerGetVoiceInfo(
            m_player->getPlayer(), static_cast<std::uint32_t>(slot), &info, nullptr) != 0) {
        return false;
    }
    *state = info.state;
    return true;
}

std::int32_t VoicePlayer::getSlotNumber(std::int32_t slot) const {
    const VoiceSlot* s = slotAt(slot);
    return s != nullptr ? s->number : -1;
}

// Reports what the library says and not FLAG_PLAYING. update compares the two to notice that a
// voice has ended.
bool VoicePlayer::isSlotPlaying(std::int32_t slot) const {
    std::uint32_t state = 0;
    return voiceState(slot, &state) && (state & msnd::STR_STATE_PLAYING) != 0;
}

bool VoicePlayer::isPlaying2d(std::int32_t slot) const {
    // isSlotPlaying is false for a bad index, so it must stay on the left: it keeps the array
    // access in range.
    return isSlotPlaying(slot) && (m_slots[slot].flags & FLAG_3D) == 0;
}

bool VoicePlayer::isPlaying3d(std::int32_t slot) const {
    return isSlotPlaying(slot) && (m_slots[slot].flags & FLAG_3D) != 0;
}

bool VoicePlayer::anySlotPlaying() const {
    for (std::int32_t i = 0; i < kSlotCount; ++i) {
        if (isSlotPlaying(i)) return true;
    }
    return false;
}

// Takes the lowest slot whose number is -1. A voice that ended by itself keeps its number until
// update notices, so its slot is found only after that.
std::int32_t VoicePlayer::findFreeSlot() const {
    for (std::int32_t i = 0; i < kSlotCount; ++i) {
        if (m_slots[i].number == -1) return i;
    }
    return -1;
}

float VoicePlayer::getVoiceLevel(std::int32_t slot) const {
    const VoiceSlot* s = slotAt(slot);
    if (s == nullptr || s->number < 0 || m_player == nullptr) return 0.0f;
    msnd::SStreamVoiceInfo info{};
    // Starts at 0 because the call's result is not checked: if the library writes no level, the
    // answer is silence.
    float level = 0.0f;
    mgfx::inMemoryStreamPlayerGetVoiceInfo(m_player->getPlayer(), static_cast<std::uint32_t>(slot),
                                           &info, &level);
    return level;
}

const std::vector<vantor::PackedListEntry>& VoicePlayer::seriesIndex(std::int32_t series) const {
    // Static because a reference is returned: the empty list has to outlive the call.
    static const std::vector<vantor::PackedListEntry> kNone;
    return series >= 0 && series < kSeriesCount ? m_series[series] : kNone;
}

const char* VoicePlayer::seriesPath(std::int32_t series) const {
    return series >= 0 && series < kSeriesCount ? m_seriesPaths[series] : "";
}

const char* VoicePlayer::cachedFilePath(std::int32_t index) const {
    return index >= 0 && index < m_cacheCount ? m_cache[index].path : "";
}

std::uint64_t VoicePlayer::cachedFileHandle(std::int32_t index) const {
    return index >= 0 && index < m_cacheCount ? m_cache[index].handle : 0;
}

// ---------------------------------------------------------------------------------------------
// Pause and levels

void VoicePlayer::requestPause(std::int32_t slot, bool paused) {
    VoiceSlot* s = slotAt(slot);
    if (s == nullptr || s->number < 0) return;
    if (paused) {
        s->flags = (s->flags | FLAG_PAUSE_REQUESTED) & ~FLAG_RESUME_REQUESTED;
    } else {
        s->flags = (s->flags | FLAG_RESUME_REQUESTED) & ~FLAG_PAUSE_REQUESTED;
    }
}

// The three setNext values belong to no slot: the next voice that update starts takes them,
// whichever slot it is in. With several starts in one update, the lowest slot gets them.
void VoicePlayer::setNextVolume(float factor) {
    m_nextVolume = factor;
    m_nextChanged = 1;
}

void VoicePlayer::setNextPitch(float pitch) {
    m_nextPitch = clampVoicePitch(pitch);
    m_nextChanged = 1;
}

void VoicePlayer::setNextPan(float pan) {
    m_nextPan = pan;
    m_nextChanged = 1;
}

// Combines master volume and factor, then halves: master 0.8 and factor 0.5 give 0.2. A 3D voice
// already marked playing gets 1 whatever the two are. startVoice asks before it sets that mark, so
// its starts use the product for 3D voices too.
float VoicePlayer::startVolume(const VoiceSlot& slot, float factor) const {
    const std::uint32_t both = FLAG_PLAYING | FLAG_3D;
    return (slot.flags & both) == both ? 1.0f : m_masterVolume * factor * 0.5f;
}

void VoicePlayer::setSlotPan(std::int32_t slot, float pan) {
    if (slotAt(slot) == nullptr || m_player == nullptr) return;
    mgfx::inMemoryStreamPlayerSetPanMask(m_player->getPlayer(), 1u << slot, pan);
}

void VoicePlayer::setSlotPitch(std::int32_t slot, float pitch) {
    if (slotAt(slot) == nullptr || m_player == nullptr) return;
    mgfx::inMemoryStreamPlayerSetPitchMask(m_player->getPlayer(), 1u << slot,
                                           clampVoicePitch(pitch), 0);
}

void VoicePlayer::setSlotVolume(std::int32_t slot, float factor) {
    VoiceSlot* s = slotAt(slot);
    if (s == nullptr || m_player == nullptr) return;
    // The plain factor is stored, without master volume or the half, so that setMasterVolume can
    // work out the level again from it.
    s->volume = factor;
    mgfx::inMemoryStreamPlayerSetVolumeMask(m_player->getPlayer(), 1u << slot,
                                            startVolume(*s, factor), 0);
}

void VoicePlayer::setMasterVolume(float volume) {
    m_masterVolume = volume;
    if (m_player == nullptr) return;
    for (std::int32_t i = 0; i < kSlotCount; ++i) {
        const VoiceSlot& s = m_slots[i];
        // Voices not yet started need nothing here, because startVoice reads the master volume
        // itself. 3D voices keep the volume they have.
        if ((s.flags & FLAG_PLAYING) == 0 || (s.flags & FLAG_3D) != 0) continue;
        mgfx::inMemoryStreamPlayerSetVolumeMask(m_player->getPlayer(), 1u << i,
                                                s.volume * m_masterVolume * 0.5f, 0);
    }
}

// Moves a 3D voice that has started. A call made while the start is still pending is dropped, and
// the voice begins at the position given to play3d.
void VoicePlayer::update3d(std::int32_t slot, const msnd::SVector4& position) {
    VoiceSlot* s = slotAt(slot);
    const std::uint32_t both = FLAG_PLAYING | FLAG_3D;
    if (s == nullptr || m_player == nullptr || (s->flags & both) != both) return;
    s->position = position;
    const msnd::SStrEmitter emitter{s->position, s->velocity, s->nearDistance, s->farDistance};
    // The emitter is filled in whole, but the flag names the position as the part to change.
    mgfx::inMemoryStreamPlayerSet3DParamsMask(m_player->getPlayer(), 1u << slot, &emitter,
                                              msnd::STREAM_3D_POSITION);
}

// ---------------------------------------------------------------------------------------------
// Per frame

void VoicePlayer::startVoice(std::int32_t index, VoiceSlot& slot) {
    if (m_nextChanged == 0) m_nextVolume = 1.0f;
    msnd::SStrPlayParams play{};
    play.options = kVoiceStartOptions;
    play.outputSelector = kVoiceOutputSelector;
    play.startPosition = 0;
    play.fadeInTime = 0;
    play.fadeInCurve = 0;
    play.volume = startVolume(slot, m_nextVolume);
    play.pitch = m_nextPitch;
    play.sendLevel = kVoiceSendLevel;
    play.cutoff = 0;
    mgfx::CSoundStreamFile* file = slot.streamSet->getFile();
    const std::uint32_t offset = slot.streamSet->getStreamOffset(0);
    const std::uint32_t mask = 1u << index;
    bool resetNext = true;
    if ((slot.flags & FLAG_3D) != 0) {
        const msnd::SInMemoryStreamPlayParams3D params{play, slot.position, slot.velocity,
                                                       slot.nearDistance, slot.farDistance};
        mgfx::inMemoryStreamPlayerPlay3D(m_player->getPlayer(), mask, file, offset, &params,
                                         nullptr);
    } else {
        const msnd::SInMemoryStreamPlayParams params{play, m_nextPan};
        // A failed 2D start keeps the setNext values for the next voice. On the 3D path the result
        // is not looked at and they are always reset.
        resetNext = mgfx::inMemoryStreamPlayerPlay(m_player->getPlayer(), mask, file, offset,
                                                   &params, nullptr) == 0;
    }
    // The slot keeps the factor it plays with, so that a later master volume keeps its level.
    slot.volume = m_nextVolume;
    if (resetNext) {
        m_nextVolume = 1.0f;
        m_nextPitch = 0.0f;
        m_nextPan = 0.0f;
        m_nextChanged = 0;
    }
    // Marked playing even when the start failed: the check below then frees the slot.
    slot.flags = (slot.flags & ~FLAG_START_REQUESTED) | FLAG_PLAYING;
}

// Takes each slot through load, start, pause, resume and end in that order. A cancel is therefore
// seen before the start it should prevent, and a pause can take effect in the same pass as the
// start.
void VoicePlayer::update(float /*dt*/) {
    if (m_player == nullptr) return;
    for (std::int32_t i = 0; i < kSlotCount; ++i) {
        VoiceSlot& s = m_slots[i];
        LoadRecord& load = m_load[i];
        if (load.requested != 0) {
            // The cancel counts only while the start is still pending; dropping the request and
            // the number here frees the slot before the start check below.
            if (load.cancel != 0 && s.number >= 0 && (s.flags & FLAG_START_REQUESTED) != 0) {
                s.flags &= ~FLAG_START_REQUESTED;
                s.number = -1;
            }
            // Clearing the record is what lets play accept a new request.
            load = LoadRecord{};
        }
        // While the library still reports a voice on this slot the request stays set, and the
        // start is tried again at the next update.
        if ((s.flags & FLAG_START_REQUESTED) != 0 && !isSlotPlaying(i)) startVoice(i, s);

        const std::uint32_t mask = 1u << i;
        // A request for a voice not yet marked playing stays set until it is. For a voice already
        // paused nothing is sent again.
        if ((s.flags & FLAG_PAUSE_REQUESTED) != 0 && (s.flags & FLAG_PLAYING) != 0 &&
            (s.flags & FLAG_PAUSED) == 0) {
            mgfx::inMemoryStreamPlayerSetPausedMask(m_player->getPlayer(), mask, true, 0);
            s.flags = (s.flags & ~FLAG_PAUSE_REQUESTED) | FLAG_PAUSED;
        }
        if ((s.flags & FLAG_RESUME_REQUESTED) != 0 && (s.flags & FLAG_PLAYING) != 0 &&
            (s.flags & FLAG_PAUSED) != 0) {
            mgfx::inMemoryStreamPlayerSetPausedMask(m_player->getPlayer(), mask, false, 0);
            s.flags &= ~(FLAG_PAUSED | FLAG_RESUME_REQUESTED);
        }

        // Frees the slot when a voice marked as playing is no longer reported by the library,
        // either because it ran to its end or because its start failed just above. Until this
        // runs, getSlotNumber still gives the old number.
        if ((s.flags & FLAG_PLAYING) != 0 && !isSlotPlaying(i)) {
            s.flags &= ~FLAG_PLAYING;
            s.number = -1;
        }
    }
}
