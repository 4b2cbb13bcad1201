// Fuzz target of the sound bank files: the input is a header file and a data file (a u32 byte
// count of the header file first). Both go through the framing reader and the bank check; an
// accepted bank answers every cue, entry, name, length and wave format from inside its payloads.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_decode.h"
#include "platform/xaudio2/decode.h"
#include "sound/msnd/msnd_bank.h"
#include "testing/fuzz_support.h"

namespace {

constexpr std::size_t kMaxInput = 1 << 20;

using z64test::fuzzCheck;

struct BankInput {
    std::vector<std::uint8_t> header;
    std::vector<std::uint8_t> data;
};

// The two payloads copied out at their exact sizes, so a read past either one is caught.
bool splitInput(const std::uint8_t* bytes, std::size_t size, BankInput* out) {
    if (size < 4 || size > kMaxInput) return false;
    const std::uint32_t headerFile = std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 |
                                     std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[3]} << 24;
    if (headerFile > size - 4) return false;
    const std::uint8_t* header = bytes + 4;
    const std::uint8_t* data = header + headerFile;
    const std::size_t dataFile = size - 4 - headerFile;
    std::uint32_t headerAt = 0, headerSize = 0, dataAt = 0, dataSize = 0;
    if (!msnd::findBankPayload(header, headerFile, msnd::BankFileKind::Header, &headerAt,
                               &headerSize) ||
        !msnd::findBankPayload(data, dataFile, msnd::BankFileKind::Data, &dataAt, &dataSize))
        return false;
    out->header.assign(header + headerAt, header + headerAt + headerSize);
    out->data.assign(data + dataAt, data + dataAt + dataSize);
    return true;
}

// An empty payload still has an address, as a loaded file's payload has.
msnd::SSeBankPair pairOf(const BankInput& in) {
    static const std::uint8_t kEmpty = 0;
    return {
        in.header.empty() ? &kEmpty : in.header.data(), in.data.empty() ? &kEmpty : in.data.data(),
        static_cast<std::uint32_t>(in.header.size()), static_cast<std::uint32_t>(in.data.size())};
}

void checkEntry(const msnd::SSeBankPair& bank, const msnd::SSeBankEntry& e) {
    const std::uint8_t* wave = msnd::getWaveData(bank, e);
    fuzzCheck(wave != nullptr);
    fuzzCheck(e.sampleRate != 0 && e.channels != 0);
    if ((e.flags & msnd::SE_ENTRY_LOOP) != 0) fuzzCheck(e.loopStart < e.length);
    msnd::SSeWaveFormat format{};
    if (!msnd::buildWaveFormat(e, &format)) {
        fuzzCheck(e.kind > 1);
        return;
    }
    xaudio2::SourceFormat source;
    if (xaudio2::describeSourceFormat(&format.ex, &source) != 0) return;
    fuzzCheck(xaudio2::framesInBytes(source, e.dataSize) >= e.length);
    if (e.kind == 1 && e.dataSize > 0) {
        std::vector<std::int16_t> frames(std::size_t{source.samplesPerBlock} * source.channels);
        xaudio2::decodeAdpcmBlock(source, wave, e.dataSize, frames.data());
    }
}

// Walks everything the engine reads of an accepted bank.
void walkBank(const msnd::SSeBankPair& bank) {
    msnd::SSeBankInfo info{};
    fuzzCheck(msnd::getBankInfo(bank, &info));
    const std::uint8_t kind = msnd::bankOutputKind(info.type);
    fuzzCheck(kind == 1 || (kind >= 3 && kind <= 6));
    for (std::uint32_t c = 0; c <= info.cueCount; ++c) {
        const char* name = msnd::getBankCueName(bank, c);
        fuzzCheck(name != nullptr);
        if (*name != 0) {
            const auto* at = reinterpret_cast<const std::uint8_t*>(name);
            fuzzCheck(at > bank.header && at < bank.header + bank.headerSize);
            fuzzCheck(
                std::memchr(at, 0, static_cast<std::size_t>(bank.header + bank.headerSize - at)) !=
                nullptr);
        }
        msnd::SSeBankCue cue{};
        if (!msnd::getBankCue(bank, c, &cue)) continue;
        fuzzCheck(c < info.cueCount);
        float longest = 0.0f;
        for (std::uint32_t i = 0; i < cue.entryCount; ++i) {
            msnd::SSeBankEntry e{};
            fuzzCheck(msnd::getBankEntry(bank, c, i, &e));
            checkEntry(bank, e);
            longest = std::max(longest, msnd::getWaveLengthSeconds(e));
        }
        fuzzCheck(msnd::getCueLengthSeconds(bank, c) == longest);
        msnd::SSeBankEntry past{};
        fuzzCheck(!msnd::getBankEntry(bank, c, cue.entryCount, &past));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    BankInput input;
    if (!splitInput(data, size, &input)) return 0;
    const msnd::SSeBankPair bank = pairOf(input);
    if (msnd::validateBank(bank) == 0) walkBank(bank);
    return 0;
}

bool z64fuzz::decodeForReplay(const std::uint8_t* data, std::size_t size,
                              std::vector<std::uint8_t>& out) {
    BankInput input;
    if (!splitInput(data, size, &input)) return false;
    const msnd::SSeBankPair bank = pairOf(input);
    if (msnd::validateBank(bank) != 0) return false;
    walkBank(bank);
    out = input.header;
    out.insert(out.end(), input.data.begin(), input.data.end());
    return true;
}
