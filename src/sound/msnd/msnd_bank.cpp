// Sound bank framing, lookups, wave formats and validation.
#include "sound/msnd/msnd_bank.h"

#include <algorithm>
#include <cstring>

#include "sound/msnd/msnd_types.h"

namespace msnd {

namespace bankr {

// The fixed part holds the magic at 0, priority at 5, cue count at 6, volume at 12, type at 16 and
// name block offset at 20. The cue offset table follows at once, so 24 is both the smallest
// readable header and the place of that table.
constexpr std::uint32_t kBankFixedBytes = 24;
// The last base field is the word at 40, so the base ends at 44. The two halves at 44 and 46 exist
// only under SE_CUE_ENTRY_TABLE and bring the record to 48.
constexpr std::uint32_t kCueBaseBytes = 44;
constexpr std::uint32_t kCueTableBytes = 48;  // with the explicit entry table fields
constexpr std::uint32_t kNameBlockBytes = 16;
constexpr std::uint32_t kAdpcmHeaderBytes = 7;  // per channel

std::uint16_t half(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Each byte is widened before its shift, because a byte promoted to int and shifted by 24 could
// reach the sign bit. Building the value by shifts gives the same result on any host byte order
// and needs no alignment.
std::uint32_t word(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

// Goes through word() so that the byte order is settled first; memcpy then moves the bits without
// breaking the aliasing rules.
float real(const std::uint8_t* p) {
    const std::uint32_t bits = word(p);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The offset is tested first so that size - offset cannot wrap, and no sum is formed that could
// overflow. With size 100, offset 96 takes 4 bytes but not 5; zero bytes at offset 100 still fit.
bool fits(std::uint64_t offset, std::uint64_t bytes, std::uint32_t size) {
    return offset <= size && bytes <= size - offset;
}

// Must hold before any fixed field is read. It looks at presence and size only; the magic is
// compared in validateBank alone.
bool hasHeader(const SSeBankPair& bank) {
    return bank.header != nullptr && bank.headerSize >= kBankFixedBytes;
}

std::uint32_t cueCount(const SSeBankPair& bank) { return half(bank.header + 6); }

// Offset of the cue's record; 0 when there is none or the table entry lies outside.
std::uint32_t cueRecordOffset(const SSeBankPair& bank, std::uint32_t cue) {
    // hasHeader has to come first, since cueCount reads through the header pointer.
    if (!hasHeader(bank) || cue >= cueCount(bank)) return 0;
    const std::uint64_t at = kBankFixedBytes + std::uint64_t{4} * cue;
    // The count comes from the file and may promise more table slots than the header holds, so the
    // slot itself is checked too. Cue 3 has its slot at 24 + 4 * 3 = 36.
    if (!fits(at, 4, bank.headerSize)) return 0;
    return word(bank.header + at);
}

// Reads without checks: the caller must have made sure of 44 bytes at r, and of 48 when the entry
// table flag is set.
void readCue(const std::uint8_t* r, std::uint32_t offset, SSeBankCue* out) {
    out->offset = offset;
    out->flags = half(r);
    out->priority = r[2];
    out->entryCount = r[3];
    out->instanceLimit = r[4];
    out->family = r[5];
    out->familyLimit = r[6];
    out->choiceCount = r[7];
    out->minDistance = real(r + 8);
    out->maxDistance = real(r + 12);
    out->factor3D = real(r + 16);
    out->stopTime = word(r + 20);
    out->stopRange = word(r + 24);
    out->fadeInTime = word(r + 28);
    out->fadeInRange = word(r + 32);
    out->fadeOutTime = word(r + 36);
    out->fadeOutRange = word(r + 40);
    // Without the flag the entries start right behind the base record and are packed, so the bytes
    // at 44 are already the first entry and must not be read as table fields.
    if ((out->flags & SE_CUE_ENTRY_TABLE) != 0) {
        out->entryOffset = half(r + 44);
        out->entryStride = half(r + 46);
    } else {
        out->entryOffset = kSeCueEntryTable;
        out->entryStride = kSeEntryBytes;
    }
}

// Reads without checks up to byte 71, so the caller must have fitted kSeEntryBytes first.
void readEntry(const std::uint8_t* e, std::uint32_t offset, SSeBankEntry* out) {
    // One word packs three values: rate in the low 20 bits, kind in the next 4, channels in the
    // top 8. 0x02105622 gives 22050 Hz, kind 1 and 2 channels.
    const std::uint32_t format = word(e);
    out->offset = offset;
    out->sampleRate = format & 0xFFFFFu;
    out->kind = static_cast<std::uint8_t>(format >> 20 & 0xFu);
    out->channels = static_cast<std::uint8_t>(format >> 24);
    out->blockSize = half(e + 4);
    out->samplesPerBlock = half(e + 6);
    out->channelMask = word(e + 8);
    out->length = word(e + 12);
    out->dataOffset = word(e + 16);
    out->dataSize = word(e + 20);
    out->loopStart = word(e + 24);
    out->flags = e[28];
    out->choice = static_cast<std::uint8_t>(e[29] & 0x1Fu);
    out->lfeLevel = e[30];
    out->sendShare = e[31];
    out->volume = real(e + 32);
    out->volumeRange = real(e + 36);
    out->pitch = real(e + 40);
    out->pitchRange = real(e + 44);
    out->panX = real(e + 48);
    out->panY = real(e + 52);
    out->cutoff = word(e + 56);
    out->cutoffRange = word(e + 60);
    out->delay = word(e + 64);
    out->delayRange = word(e + 68);
}

// Offset of the name record table and the size of one record; false without names.
bool nameTable(const SSeBankPair& bank, std::uint32_t* table, std::uint32_t* recordSize) {
    if (!hasHeader(bank)) return false;
    const std::uint32_t block = word(bank.header + 20);
    // Only the four tag bytes are required at first, so that a short block without the tag counts
    // as "no names" and not as a broken block.
    if (block == 0 || !fits(block, 4, bank.headerSize)) return false;
    if (std::memcmp(bank.header + block, "HDDB", 4) != 0) return false;
    if (!fits(block, kNameBlockBytes, bank.headerSize)) return false;
    // The table offset is relative to the name block, not to the payload. The sum is made in 64
    // bits so it cannot wrap, and once it is within headerSize the narrowing below loses nothing.
    // Single records are left for the callers to check.
    const std::uint64_t at = std::uint64_t{block} + word(bank.header + block + 8);
    if (at > bank.headerSize) return false;
    *table = static_cast<std::uint32_t>(at);
    *recordSize = word(bank.header + block + 12);
    return true;
}

// The frames that the wave's data holds for its kind (PCM or ADPCM).
std::uint64_t framesHeld(const SSeBankEntry& e) {
    // Guards the divisions by the channel count below.
    if (e.channels == 0) return 0;
    // A PCM frame is two bytes per channel and a partial frame is dropped: 4001 bytes in stereo
    // hold 1000 frames.
    if (e.kind == 0) return e.dataSize / (std::uint64_t{2} * e.channels);
    const std::uint64_t header = std::uint64_t{kAdpcmHeaderBytes} * e.channels;
    // Divides by blockSize, so for ADPCM this may run only after adpcmBlockAgrees has ruled out a
    // zero block size; entryValid keeps that order.
    const std::uint64_t whole = e.dataSize / e.blockSize;
    const std::uint64_t tail = e.dataSize % e.blockSize;
    std::uint64_t tailFrames = 0;
    // The last block may be cut short. Its header alone yields two frames, and each further byte
    // two 4-bit samples: a mono tail of 57 bytes gives 2 + 50 * 2 = 102 frames. A tail shorter
    // than the header gives none.
    if (tail >= header)
        tailFrames =
            std::min<std::uint64_t>(e.samplesPerBlock, 2 + (tail - header) * 2 / e.channels);
    return whole * e.samplesPerBlock + tailFrames;
}

// The channel count must not be zero here. The size test also keeps blockSize - header from
// wrapping. For 512 bytes in stereo the header takes 14, leaving 498 * 2 / 2 + 2 = 500 samples per
// block.
bool adpcmBlockAgrees(const SSeBankEntry& e) {
    const std::uint32_t header = kAdpcmHeaderBytes * e.channels;
    if (e.blockSize < header) return false;
    return e.samplesPerBlock == 2 + (e.blockSize - header) * 2 / e.channels;
}

bool entryValid(const SSeBankPair& bank, const SSeBankEntry& e) {
    if (e.sampleRate == 0 || e.channels == 0) return false;
    if (!fits(e.dataOffset, e.dataSize, bank.dataSize)) return false;
    // Has to precede the length test, because framesHeld divides by the block size that this line
    // vouches for.
    if (e.kind == 1 && !adpcmBlockAgrees(e)) return false;
    // Kinds other than PCM and ADPCM have no known frame size here, so their length is not
    // compared with the data.
    if ((e.kind == 0 || e.kind == 1) && e.length > framesHeld(e)) return false;
    // The loop must keep at least one sample; a looped entry of length 0 is therefore refused.
    if ((e.flags & SE_ENTRY_LOOP) != 0 && e.loopStart >= e.length) return false;
    return true;
}

bool cueValid(const SSeBankPair& bank, std::uint32_t cue) {
    const std::uint32_t offset = cueRecordOffset(bank, cue);
    // An offset of 0 marks an unused cue and is valid. validateBank has already fitted the whole
    // offset table, so here 0 can only be a stored value and not a failed lookup.
    if (offset == 0) return true;
    if (!fits(offset, kCueBaseBytes, bank.headerSize)) return false;
    // The flags are peeked at before the record is decoded, since they decide whether readCue will
    // touch 44 or 48 bytes.
    const bool explicitTable = (half(bank.header + offset) & SE_CUE_ENTRY_TABLE) != 0;
    if (explicitTable && !fits(offset, kCueTableBytes, bank.headerSize)) return false;
    SSeBankCue c{};
    readCue(bank.header + offset, offset, &c);
    // A smaller stride would make entries overlap. A larger one is fine: 80 leaves 8 unused bytes
    // between entries.
    if (c.entryStride < kSeEntryBytes) return false;
    // The lookups refuse a bad entry one at a time, while here a single bad one condemns the whole
    // bank.
    for (std::uint32_t i = 0; i < c.entryCount; ++i) {
        const std::uint64_t at =
            std::uint64_t{offset} + c.entryOffset + std::uint64_t{c.entryStride} * i;
        if (!fits(at, kSeEntryBytes, bank.headerSize)) return false;
        SSeBankEntry e{};
        readEntry(bank.header + at, static_cast<std::uint32_t>(at), &e);
        if (!entryValid(bank, e)) return false;
    }
    return true;
}

bool namesValid(const SSeBankPair& bank) {
    const std::uint32_t block = word(bank.header + 20);
    if (block == 0) return true;
    if (!fits(block, 4, bank.headerSize)) return false;
    // A block without the tag means that the bank has no names, which is allowed. Past this point
    // the tag is present, so a failure of nameTable means a malformed block.
    if (std::memcmp(bank.header + block, "HDDB", 4) != 0) return true;
    std::uint32_t table = 0;
    std::uint32_t recordSize = 0;
    if (!nameTable(bank, &table, &recordSize)) return false;
    const std::uint32_t named = std::min<std::uint32_t>(cueCount(bank), kSeCueNames);
    for (std::uint32_t c = 0; c < named; ++c) {
        const std::uint64_t record = table + std::uint64_t{recordSize} * c;
        if (!fits(record, 4, bank.headerSize)) return false;
        const std::uint32_t name = word(bank.header + record);
        if (name == 0) continue;
        // Name offsets count from their own record, so the same value in two records leads to
        // different places.
        const std::uint64_t at = record + name;
        if (at >= bank.headerSize) return false;
        // The terminator must lie inside the payload, or whoever reads the name as a C string
        // would run past the end.
        if (std::memchr(bank.header + at, 0, bank.headerSize - at) == nullptr) return false;
    }
    return true;
}

}  // namespace bankr

// Needs 12 readable bytes at framing; it has no length to check that against.
bool readBankFraming(const std::uint8_t* framing, BankFileKind kind, std::uint32_t* payloadSize) {
    if (framing == nullptr) return false;
    const char* tag = kind == BankFileKind::Header ? "_HBW" : "_DBW";
    if (std::memcmp(framing, tag, 4) != 0 || std::memcmp(framing + 4, "0000", 4) != 0) return false;
    const std::uint32_t size = bankr::word(framing + 8);
    // The size field counts the framing itself. Without this test a size of 11 would wrap to
    // 4294967295 below.
    if (size < kBankFramingBytes) return false;
    if (payloadSize != nullptr) *payloadSize = size - static_cast<std::uint32_t>(kBankFramingBytes);
    return true;
}

bool findBankPayload(const std::uint8_t* bytes, std::size_t byteCount, BankFileKind kind,
                     std::uint32_t* payloadOffset, std::uint32_t* payloadSize) {
    if (bytes == nullptr || byteCount < kBankFramingBytes) return false;
    std::uint32_t size = 0;
    if (!readBankFraming(bytes, kind, &size)) return false;
    // byteCount is at least 12 by now, so the subtraction cannot wrap. The outputs are written
    // only after this last check.
    if (size > byteCount - kBankFramingBytes) return false;
    if (payloadOffset != nullptr) *payloadOffset = static_cast<std::uint32_t>(kBankFramingBytes);
    if (payloadSize != nullptr) *payloadSize = size;
    return true;
}

bool getBankInfo(const SSeBankPair& bank, SSeBankInfo* out) {
    if (out == nullptr || !bankr::hasHeader(bank)) return false;
    out->priority = bank.header[5];
    out->cueCount = bankr::half(bank.header + 6);
    out->volume = bankr::real(bank.header + 12);
    out->type = bankr::word(bank.header + 16);
    out->nameBlockOffset = bankr::word(bank.header + 20);
    return true;
}

bool getBankCue(const SSeBankPair& bank, std::uint32_t cue, SSeBankCue* out) {
    const std::uint32_t offset = bankr::cueRecordOffset(bank, cue);
    if (out == nullptr || offset == 0 ||
        !bankr::fits(offset, bankr::kCueBaseBytes, bank.headerSize))
        return false;
    // Safe to read the flags only because the base record was fitted above. Like every failure
    // here, this one leaves out untouched.
    if ((bankr::half(bank.header + offset) & SE_CUE_ENTRY_TABLE) != 0 &&
        !bankr::fits(offset, bankr::kCueTableBytes, bank.headerSize))
        return false;
    bankr::readCue(bank.header + offset, offset, out);
    return true;
}

bool getBankEntry(const SSeBankPair& bank, std::uint32_t cue, std::uint32_t entry,
                  SSeBankEntry* out) {
    SSeBankCue c{};
    // getBankCue must run before the index test, as it fills c.entryCount.
    if (out == nullptr || !getBankCue(bank, cue, &c) || entry >= c.entryCount) return false;
    // The entry table is placed relative to the cue record. With offset 60 and stride 80, entry 2
    // lies 220 bytes into the record.
    const std::uint64_t at =
        std::uint64_t{c.offset} + c.entryOffset + std::uint64_t{c.entryStride} * entry;
    if (!bankr::fits(at, kSeEntryBytes, bank.headerSize)) return false;
    bankr::readEntry(bank.header + at, static_cast<std::uint32_t>(at), out);
    return true;
}

// Repeats the checks of namesValid for one cue, but answers "" where that one reports a fault. A
// found name points into the header payload and lives only as long as the caller's bytes.
const char* getBankCueName(const SSeBankPair& bank, std::uint32_t cue) {
    std::uint32_t table = 0;
    std::uint32_t recordSize = 0;
    if (cue >= kSeCueNames || !bankr::hasHeader(bank) || cue >= bankr::cueCount(bank) ||
        !bankr::nameTable(bank, &table, &recordSize))
        return "";
    const std::uint64_t record = table + std::uint64_t{recordSize} * cue;
    if (!bankr::fits(record, 4, bank.headerSize)) return "";
    const std::uint32_t name = bankr::word(bank.header + record);
    const std::uint64_t at = record + name;
    if (name == 0 || at >= bank.headerSize ||
        std::memchr(bank.header + at, 0, bank.headerSize - at) == nullptr)
        return "";
    return reinterpret_cast<const char*>(bank.header + at);
}

float getWaveLengthSeconds(const SSeBankEntry& entry) {
    if (entry.sampleRate == 0) return 0.0f;
    return static_cast<float>(entry.length) / static_cast<float>(entry.sampleRate);
}

float getCueLengthSeconds(const SSeBankPair& bank, std::uint32_t cue) {
    SSeBankCue c{};
    if (!getBankCue(bank, cue, &c)) return 0.0f;
    float longest = 0.0f;
    for (std::uint32_t i = 0; i < c.entryCount; ++i) {
        SSeBankEntry e{};
        // Entries that cannot be read are skipped, so one bad entry does not hide the length of
        // the others. Pitch and delay play no part.
        if (getBankEntry(bank, cue, i, &e)) longest = std::max(longest, getWaveLengthSeconds(e));
    }
    return longest;
}

const std::uint8_t* getWaveData(const SSeBankPair& bank, const SSeBankEntry& entry) {
    if (bank.data == nullptr || !bankr::fits(entry.dataOffset, entry.dataSize, bank.dataSize))
        return nullptr;
    return bank.data + entry.dataOffset;
}

std::uint8_t bankOutputKind(std::uint32_t bankType) {
    switch (bankType) {
        case 1:
            return 3;
        case 2:
            return 4;
        case 3:
            return 5;
        case 4:
            return 6;
        default:
            return 1;
    }
}

bool buildWaveFormat(const SSeBankEntry& entry, SSeWaveFormat* out) {
    if (out == nullptr || entry.kind > 1) return false;
    // Clearing the union leaves cbSize at 0 for plain PCM. The three formats share the
    // WAVEFORMATEX start, so filling ex fills the head of whichever one is used.
    std::memset(out, 0, sizeof *out);
    xaudio2::WAVEFORMATEX& f = out->ex;
    f.nChannels = entry.channels;
    f.nSamplesPerSec = entry.sampleRate;
    if (entry.kind == 1) {
        f.wFormatTag = xaudio2::WAVE_FORMAT_ADPCM;
        f.wBitsPerSample = 4;
        f.nBlockAlign = entry.blockSize;
        // Block bytes times blocks per second: 512 * 22050 / 500 = 22579. The product is made in
        // 64 bits because it can exceed 32, and a zero samplesPerBlock gives 0 instead of a
        // division by zero.
        f.nAvgBytesPerSec =
            entry.samplesPerBlock == 0
                ? 0
                : static_cast<std::uint32_t>(std::uint64_t{entry.blockSize} * entry.sampleRate /
                                             entry.samplesPerBlock);
        // The bytes behind WAVEFORMATEX: two 16-bit fields and seven coefficient pairs of 4 bytes,
        // 4 + 28 = 32.
        f.cbSize = 32;
        out->adpcm.wSamplesPerBlock = entry.samplesPerBlock;
        out->adpcm.wNumCoef = 7;
        for (int i = 0; i < 7; ++i) out->adpcm.aCoef[i] = xaudio2::kAdpcmStandardCoefficients[i];
        return true;
    }
    f.wFormatTag = xaudio2::WAVE_FORMAT_PCM;
    f.wBitsPerSample = 16;
    f.nBlockAlign = static_cast<std::uint16_t>(entry.channels * 2u);
    f.nAvgBytesPerSec = entry.channels * 2u * entry.sampleRate;
    std::uint32_t mask = entry.channelMask;
    // Four and six channels get a default layout: 0x33 is the front and back pairs, 0x60F the
    // front pair, centre, low frequency and side pair. Mono, stereo and other counts without a
    // mask stay plain PCM.
    if (mask == 0 && entry.channels == 4) mask = 0x33;
    if (mask == 0 && entry.channels == 6) mask = 0x60F;
    if (mask != 0) {
        f.wFormatTag = xaudio2::WAVE_FORMAT_EXTENSIBLE;
        // The extensible part adds 2 bytes of valid bits, 4 of channel mask and 16 of GUID.
        f.cbSize = 22;
        out->extensible.Samples.wValidBitsPerSample = 16;
        out->extensible.dwChannelMask = mask;
        out->extensible.SubFormat = xaudio2::KSDATAFORMAT_SUBTYPE_PCM;
    }
    return true;
}

std::int32_t validateBank(const SSeBankPair& bank) {
    if (bank.header == nullptr || bank.data == nullptr) return MSND_E_INVALID_ARG;
    // A header too short to hold the magic is reported as a bad magic, not as a bad argument.
    if (bank.headerSize < 4 || std::memcmp(bank.header, "ZWB2", 4) != 0) return MSND_E_BAD_MAGIC;
    if (bank.headerSize < bankr::kBankFixedBytes) return MSND_E_INVALID_ARG;
    const std::uint32_t count = bankr::cueCount(bank);
    // The whole offset table must fit before the loop, because cueValid takes a lookup result of 0
    // as an unused cue.
    if (!bankr::fits(bankr::kBankFixedBytes, std::uint64_t{4} * count, bank.headerSize))
        return MSND_E_INVALID_ARG;
    for (std::uint32_t c = 0; c < count; ++c) {
        if (!bankr::cueValid(bank, c)) return MSND_E_INVALID_ARG;
    }
    if (!bankr::namesValid(bank)) return MSND_E_INVALID_ARG;
    return MSND_OK;
}

}  // namespace msnd
