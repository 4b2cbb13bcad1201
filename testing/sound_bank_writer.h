// Writer of sound bank files (header ".wh2" and data ".wb2") for tests, the fuzz corpus and the
// sample sound generator.
//
// The header payload is the fixed part, the cue offset table, each cue record followed by its
// entry table (at offset 44 with 72-byte entries, or at an explicit offset and stride), then the
// name block ("HDDB", table at 16, records of nameRecordSize bytes) and the names last. The data
// payload holds every wave at a 16-byte boundary, as 16-bit PCM or MS ADPCM blocks encoded here.
// Sizes, lengths and offsets are computed; the optional fields override them so that tests can
// write banks that must be refused. Fields the library does not read are 0. Functions keep no
// state.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace z64test {

using BankBytes = std::vector<std::uint8_t>;

struct SoundBankEntry {
    std::uint8_t kind = 0;  // 0 PCM, 1 MS ADPCM; any other kind is written with PCM data
    std::uint8_t channels = 1;
    std::uint32_t sampleRate = 22050;
    std::vector<std::int16_t> samples;  // interleaved by channel
    std::uint16_t blockSize = 256;      // ADPCM block size in bytes
    std::uint32_t channelMask = 0;
    std::uint32_t loopStart = 0;
    std::uint8_t flags = 0;
    std::uint8_t choice = 0;
    std::uint8_t lfeLevel = 0;
    std::uint8_t sendShare = 0;
    float volume = 1.0f, volumeRange = 0.0f;
    float pitch = 0.0f, pitchRange = 0.0f;
    float panX = 0.0f, panY = 0.0f;
    std::uint32_t cutoff = 0, cutoffRange = 0;
    std::uint32_t delay = 0, delayRange = 0;
    std::optional<std::uint32_t> length, dataOffset, dataSize;
    std::optional<std::uint16_t> samplesPerBlock;
};

struct SoundBankCue {
    bool present = true;  // false: offset 0 in the cue table
    std::string name;     // empty: no name
    std::uint16_t flags = 0;
    std::uint8_t priority = 0;
    std::uint8_t instanceLimit = 0;
    std::uint8_t family = 0;
    std::uint8_t familyLimit = 0;
    std::uint8_t choiceCount = 0;
    float minDistance = 1.0f, maxDistance = 100.0f, factor3D = 0.0f;
    std::uint32_t stopTime = 0, stopRange = 0;
    std::uint32_t fadeInTime = 0, fadeInRange = 0;
    std::uint32_t fadeOutTime = 0, fadeOutRange = 0;
    // Set: flag bit 14 is written and the table lies at this offset from the record with this
    // stride (a stride below 72 or an offset inside the record is written as given).
    std::optional<std::uint16_t> entryOffset, entryStride;
    std::vector<SoundBankEntry> entries;
};

struct SoundBank {
    std::uint8_t priority = 0;
    float volume = 1.0f;
    std::uint32_t type = 0;
    bool names = true;  // false: name block offset 0
    std::uint32_t nameRecordSize = 4;
    std::vector<SoundBankCue> cues;
};

// Where the writer put things, as offsets in the header payload (0: not written).
struct SoundBankLayout {
    std::vector<std::uint32_t> cues;
    std::vector<std::vector<std::uint32_t>> entries;
    std::uint32_t nameBlock = 0;
    std::uint32_t nameTable = 0;
    std::vector<std::uint32_t> names;  // string offsets
};

struct SoundBankPayloads {
    BankBytes header;
    BankBytes data;
    SoundBankLayout layout;
};

SoundBankPayloads soundBankPayloads(const SoundBank& bank);
// tag "_HBW" or "_DBW", version "0000", size = 12 + payload.
BankBytes frameBankFile(const char* tag, const BankBytes& payload);

// MS ADPCM: frames a block of blockSize bytes holds, and the encoding of interleaved samples
// (1 or 2 channels) into whole blocks; the last block is padded with silence.
std::uint16_t adpcmSamplesPerBlock(std::uint16_t blockSize, std::uint32_t channels);
BankBytes encodeMsAdpcm(const std::vector<std::int16_t>& samples, std::uint32_t channels,
                        std::uint16_t blockSize);

// A small good bank: cue 0 a named looping PCM wave (default table), cue 1 a variation cue with
// an explicit table (offset 60, stride 80) of three entries (PCM stereo, ADPCM mono, ADPCM
// stereo looping), cue 2 absent, cue 3 named and without entries.
SoundBank sampleSoundBank();

// The sample bank's payloads with one fault each (name, header payload, data payload).
struct SoundBankFault {
    std::string name;
    BankBytes header;
    BankBytes data;
};
std::vector<SoundBankFault> soundBankFaults();

// Fuzz input: u32 byte count of the header file, the header file, then the data file.
BankBytes soundBankFuzzInput(const BankBytes& headerFile, const BankBytes& dataFile);

struct SoundBankCorpusFile {
    std::string name;
    BankBytes bytes;
    bool valid = false;
    BankBytes payload;  // valid: header payload then data payload
};
std::vector<SoundBankCorpusFile> soundBankCorpus();
// Saves the corpus under corpus/sound_bank (valid inputs in valid/ beside their payloads).
bool saveSoundBankCorpus(const std::filesystem::path& corpus);

}  // namespace z64test
