// Sound bank files: the framing of the header (".wh2") and data (".wb2") files, read-only
// lookups of cues, entries and names in the two payloads, the wave format a voice is created
// with, and the check a bank must pass before it is registered.
//
// Every lookup reads little-endian fields from bytes and checks each offset against the payload
// sizes of the pair, so it answers "nothing" rather than read outside. validateBank checks once
// that everything the engine reads lies inside (and is consistent), so the engine can rely on it.
// Nothing here allocates or keeps state; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/xaudio2/decode.h"
#include "platform/xaudio2/xapo.h"

namespace msnd {

// The two payloads of a registered bank, owned by the caller.
struct SSeBankPair {
    const std::uint8_t* header;  // header file payload (after the 12 framing bytes)
    const std::uint8_t* data;    // data file payload
    std::uint32_t headerSize;
    std::uint32_t dataSize;
};

enum class BankFileKind : std::uint8_t { Header, Data };

constexpr std::size_t kBankFramingBytes = 12;

// Checks the 12 framing bytes for the given kind ("_HBW" or "_DBW", version "0000") and gives
// the payload size (size field - 12). False for a wrong tag or version or a size below 12.
bool readBankFraming(const std::uint8_t* framing, BankFileKind kind, std::uint32_t* payloadSize);

// The same over a whole file held in memory: the payload starts at offset 12 and is exactly
// size - 12 bytes, which the bytes must hold (trailing bytes are ignored).
bool findBankPayload(const std::uint8_t* bytes, std::size_t byteCount, BankFileKind kind,
                     std::uint32_t* payloadOffset, std::uint32_t* payloadSize);

struct SSeBankInfo {
    std::uint8_t priority;
    std::uint16_t cueCount;
    float volume;
    std::uint32_t type;
    std::uint32_t nameBlockOffset;
};

// Cue flag bits.
enum : std::uint16_t {
    SE_CUE_LOOP = 1u << 0,
    SE_CUE_KEEP = 1u << 4,
    SE_CUE_VARIATION = 1u << 5,
    SE_CUE_CENTER = 1u << 6,
    SE_CUE_SELECT_SHIFT = 12,
    SE_CUE_SELECT_MASK = 3u << 12,
    SE_CUE_ENTRY_TABLE = 1u << 14,
};

// Entry flag bits.
enum : std::uint8_t {
    SE_ENTRY_LOOP = 1u << 0,
    SE_ENTRY_SHARED_RANDOM = 1u << 4,
    SE_ENTRY_FIXED_PAN = 1u << 5,
    SE_ENTRY_CENTER = 1u << 6,
};

constexpr std::uint32_t kSeEntryBytes = 72;
constexpr std::uint32_t kSeCueEntryTable = 44;  // default entry table place in a cue record
constexpr std::uint32_t kSeCueNames = 128;      // cue indices that can have a name

struct SSeBankCue {
    std::uint32_t offset;  // of the record in the header payload
    std::uint16_t flags;
    std::uint8_t priority;
    std::uint8_t entryCount;
    std::uint8_t instanceLimit;
    std::uint8_t family;
    std::uint8_t familyLimit;
    std::uint8_t choiceCount;
    float minDistance;
    float maxDistance;
    float factor3D;
    std::uint32_t stopTime, stopRange;
    std::uint32_t fadeInTime, fadeInRange;
    std::uint32_t fadeOutTime, fadeOutRange;
    std::uint32_t entryOffset;  // entry table from the record's start
    std::uint32_t entryStride;
};

struct SSeBankEntry {
    std::uint32_t offset;  // of the record in the header payload
    std::uint32_t sampleRate;
    std::uint8_t kind;  // 0 16-bit PCM, 1 MS ADPCM
    std::uint8_t channels;
    std::uint16_t blockSize;
    std::uint16_t samplesPerBlock;
    std::uint32_t channelMask;
    std::uint32_t length;  // samples per channel
    std::uint32_t dataOffset;
    std::uint32_t dataSize;
    std::uint32_t loopStart;
    std::uint8_t flags;
    std::uint8_t choice;  // low 5 bits of the choice byte
    std::uint8_t lfeLevel;
    std::uint8_t sendShare;
    float volume, volumeRange;
    float pitch, pitchRange;
    float panX, panY;
    std::uint32_t cutoff, cutoffRange;
    std::uint32_t delay, delayRange;
};

// False when the header payload is absent or shorter than its fixed part.
bool getBankInfo(const SSeBankPair& bank, SSeBankInfo* out);
// False for an index out of range, an offset of 0 or a record that does not fit.
bool getBankCue(const SSeBankPair& bank, std::uint32_t cue, SSeBankCue* out);
bool getBankEntry(const SSeBankPair& bank, std::uint32_t cue, std::uint32_t entry,
                  SSeBankEntry* out);
// The cue's zero-terminated name in the header payload; "" when it has none.
const char* getBankCueName(const SSeBankPair& bank, std::uint32_t cue);
// Length in samples / sample rate (0 without a rate).
float getWaveLengthSeconds(const SSeBankEntry& entry);
// The longest of the cue's entries; 0 for a missing cue.
float getCueLengthSeconds(const SSeBankPair& bank, std::uint32_t cue);
// Start of the entry's wave data in the data payload; null when it does not fit.
const std::uint8_t* getWaveData(const SSeBankPair& bank, const SSeBankEntry& entry);

// Bank type → the slot's output kind: 1 → 3, 2 → 4, 3 → 5, 4 → 6, any other → 1.
std::uint8_t bankOutputKind(std::uint32_t bankType);

// Room for every wave format a bank entry produces.
union SSeWaveFormat {
    xaudio2::WAVEFORMATEX ex;
    xaudio2::WAVEFORMATEXTENSIBLE extensible;
    xaudio2::ADPCMWAVEFORMAT adpcm;
};

// The format a voice for the entry is created with; false for a kind other than PCM or ADPCM.
bool buildWaveFormat(const SSeBankEntry& entry, SSeWaveFormat* out);

// 0 for a bank whose every read lies inside its payloads; -11 (MSND_E_BAD_MAGIC) without the
// "ZWB2" magic; -5 (MSND_E_INVALID_ARG) for a missing payload or a malformed bank.
std::int32_t validateBank(const SSeBankPair& bank);

}  // namespace msnd
