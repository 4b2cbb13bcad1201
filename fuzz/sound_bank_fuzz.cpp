// Fuzz target of the sound bank files: the input is a header file and a data file (a u32 byte
// count of the header file first). Both go through the framing reader and the bank check; an
// accepted bank answers every cue, entry, name, length and wave format from inside its payloads,
// and is registered in a sound-effect manager that plays each of its cues for a few passes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_decode.h"
#include "platform/xaudio2/decode.h"
#include "platform/xaudio2/xaudio2.h"
#include "sound/msnd/msnd_bank.h"
#include "sound/msnd/msnd_device_core.h"
#include "sound/msnd/msnd_se_manager.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_sound_bank {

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

// A device core on the manual stand-in and a sound-effect manager, each in a malloc'ed block of
// exactly the size it asks for (malloc's alignment is the 16 bytes the core wants); everything
// goes with the object.
class PlayRig {
public:
    PlayRig() {
        xaudio2::hooks::reset();
        msnd::SDeviceCoreParams device{};
        device.speakerChannels = 2;
        const std::size_t coreSize = msnd::CMsndDeviceCore::getRequiredMemorySize(&device);
        m_coreBlock = std::malloc(coreSize);
        if (m_coreBlock == nullptr ||
            msnd::CMsndDeviceCore::create(&m_core, &device, m_coreBlock, coreSize) != 0)
            return;
        m_engine = m_core->getEngine();
        if (m_engine != nullptr) m_engine->Release();  // the core keeps its own reference
        const std::size_t managerSize = msnd::CMsndSeManager::getCreateSize(&kManager);
        m_managerBlock = std::malloc(managerSize);
        if (m_managerBlock == nullptr ||
            msnd::CMsndSeManager::create(&m_manager, m_core, &kManager, m_managerBlock,
                                         managerSize) != 0)
            m_manager = nullptr;
    }
    ~PlayRig() {
        msnd::CMsndSeManager::destroy(m_manager);
        std::free(m_managerBlock);
        msnd::CMsndDeviceCore::destroy(m_core);
        std::free(m_coreBlock);
        xaudio2::hooks::reset();
    }
    PlayRig(const PlayRig&) = delete;
    PlayRig& operator=(const PlayRig&) = delete;

    msnd::CMsndSeManager* manager() const { return m_manager; }
    void pass() {
        m_core->update(0);
        xaudio2::renderPasses(m_engine, 1);
    }

    static constexpr msnd::SSeManagerParams kManager{0, 1, 1, 32, 16, 16};

private:
    void* m_coreBlock = nullptr;
    void* m_managerBlock = nullptr;
    msnd::CMsndDeviceCore* m_core = nullptr;
    xaudio2::IXAudio2* m_engine = nullptr;
    msnd::CMsndSeManager* m_manager = nullptr;
};

constexpr std::uint32_t kPlayBatch = 16;  // cues started together, one 2D and one 3D each
constexpr int kPassesPerBatch = 3;

// Registers the pair (the manager's own check must agree with the bank check) and plays every
// cue a play request can name, in batches of a few rendered passes.
void playBank(const msnd::SSeBankPair& bank, bool valid) {
    PlayRig rig;
    msnd::CMsndSeManager* m = rig.manager();
    fuzzCheck(m != nullptr);
    const std::int32_t registered = m->registerBank(0, 0, &bank);
    fuzzCheck((registered == 0) == valid);
    if (registered != 0) return;
    msnd::SSeBankInfo info{};
    fuzzCheck(msnd::getBankInfo(bank, &info));
    const std::uint32_t cues = std::min<std::uint32_t>(info.cueCount, 256);
    for (std::uint32_t first = 0; first < cues; first += kPlayBatch) {
        for (std::uint32_t c = first; c < std::min(cues, first + kPlayBatch); ++c) {
            // Pans, start offsets, send levels and distances vary from cue to cue.
            msnd::SSePlayParams p{};
            p.cue = static_cast<std::uint8_t>(c);
            p.note = 60;
            p.volume = 1.0f;
            p.sendLevel = 2.0f;
            p.category = 1;
            p.startOffset = c * 70 % 400;
            p.pan = static_cast<float>(c % 3) - 1.0f;
            fuzzCheck(m->play(c % 2 == 0 ? std::uint32_t{msnd::SE_PLAY_SEND_LEVEL} : 0u, &p,
                              nullptr) == 0);
            msnd::SSePlayParams3D q{};
            q.cue = static_cast<std::uint8_t>(c);
            q.note = 72;
            q.volume = 1.0f;
            q.category = 1;
            q.position = {1.0f, 0.0f, -4.0f, 0.0f};
            q.velocity = {0.0f, 0.0f, 2.0f, 0.0f};
            q.minDistance = 0.5f;
            q.maxDistance = 50.0f;
            const std::uint32_t flags3D =
                (c % 2 == 1 ? std::uint32_t{msnd::SE_PLAY_DISTANCES} : 0u) |
                (c % 3 == 0 ? std::uint32_t{msnd::SE_PLAY_NO_3D_PAN} : 0u);
            fuzzCheck(m->play3D(flags3D, &q, nullptr) == 0);
        }
        for (int i = 0; i < kPassesPerBatch; ++i) rig.pass();
        fuzzCheck(m->stopAll(msnd::SE_STOP_NOW, 0) == 0);
        rig.pass();
        fuzzCheck(m->activeHandles().count == 0);
    }
    fuzzCheck(m->unregisterBank(0, 0) == 0);
    fuzzCheck(m->engine().activeInstances() == 0);
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(sound_bank)(const std::uint8_t* data, std::size_t size) {
    BankInput input;
    if (!splitInput(data, size, &input)) return 0;
    const msnd::SSeBankPair bank = pairOf(input);
    const bool valid = msnd::validateBank(bank) == 0;
    if (valid) walkBank(bank);
    playBank(bank, valid);
    return 0;
}

bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    BankInput input;
    if (!splitInput(data, size, &input)) return false;
    const msnd::SSeBankPair bank = pairOf(input);
    if (msnd::validateBank(bank) != 0) return false;
    walkBank(bank);
    out = input.header;
    out.insert(out.end(), input.data.begin(), input.data.end());
    return true;
}

}  // namespace z64fuzz_sound_bank
