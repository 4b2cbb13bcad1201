// Tests of the effect-object base: interfaces and reference count, format negotiation, and the
// hand-over of parameter blocks between two threads.
#include "sound/msnd/msnd_fx_base.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <thread>

#include "sound/msnd/msnd_fx_level_meter.h"

namespace msnd_fx_base_test {

using namespace msnd;
using namespace xaudio2;

// Sixteen 4-byte fields make a 64-byte block, too large for one atomic store. A hand-over that
// mixed two blocks would therefore show up as fields that differ.
constexpr std::uint32_t kFields = 16;
struct Block {
    std::uint32_t field[kFields];
};

// The effect base keeps only a pointer to this record, so it needs static storage that outlives
// every effect built on it.
constexpr XAPO_REGISTRATION_PROPERTIES kTestRegistration = CMsndFXBase::makeRegistration(
    {0x01020304, 0x0506, 0x0708, {1, 2, 3, 4, 5, 6, 7, 8}}, u"TestAPO");

// A consumer or producer effect whose blocks hold one value in every field. Process checks
// (consumer) or writes (producer) whole blocks.
class TestEffect : public CMsndFXParametersBase {
public:
    // The base receives the address of m_blocks before that member is initialised, and the
    // member's own initialiser zeroes the blocks after the base constructor has returned. Anything
    // the base wrote into them during construction would be lost.
    TestEffect(bool producer, int* destructions)
        : CMsndFXParametersBase(&kTestRegistration, reinterpret_cast<std::uint8_t*>(m_blocks),
                                sizeof(Block), producer),
          m_destructions(destructions),
          m_producer(producer) {}
    // The counter belongs to the test and must outlive the effect. Tests that use Placed declare
    // it first, so it is still alive when Placed's destructor releases the effect.
    ~TestEffect() override { ++*m_destructions; }

    // The buffer arguments are ignored, so the tests can drive passes with zero counts and null
    // pointers.
    void Process(std::uint32_t, const XAPO_PROCESS_BUFFER_PARAMETERS*, std::uint32_t,
                 XAPO_PROCESS_BUFFER_PARAMETERS*, int) override {
        // This has to come first in the pass. It yields the newest whole block for a consumer, or
        // the block to fill for a producer.
        Block* b = reinterpret_cast<Block*>(beginProcess());
        if (m_producer) {
            // The number is raised before it is written, so the first pass publishes 1, and 0 can
            // only mean that no pass has been published yet.
            ++m_passes;
            for (std::uint32_t& f : b->field) f = m_passes;
        } else {
            // Each field is compared with the first one, so torn counts differing fields rather
            // than blocks: one mixed block can add up to 15.
            for (std::uint32_t f : b->field) {
                if (f != b->field[0]) ++torn;
            }
            // The setter sends rising values, so a smaller one means an older block arrived after
            // a newer one. An equal value is fine, because a pass with no new block since the last
            // one sees the same block again.
            if (b->field[0] < lastSeen) ++backwards;
            lastSeen = b->field[0];
        }
        // For a producer this publishes the block, so it must follow the last field write.
        // Published earlier, a reader could copy a half-written block.
        endProcess();
    }

    // These results are plain, not atomic. The consumer test runs Process and reads them on the
    // same thread.
    std::uint32_t lastSeen = 0;
    int torn = 0;
    int backwards = 0;

private:
    // The base steps through the blocks by parameterSize, which matches this array's stride of
    // sizeof(Block). The 32-bit fields provide the 4-byte alignment it requires.
    Block m_blocks[3] = {};
    int* m_destructions;
    bool m_producer;
    std::uint32_t m_passes = 0;
};

// An effect constructed in a block of exactly its size, as its owner would.
template <class T>
struct Placed {
    // The memory comes from the aligned operator new, so it has to go back through the aligned
    // operator delete with the same alignment.
    template <class... Args>
    explicit Placed(Args... args)
        : memory(::operator new (sizeof(T), std::align_val_t{alignof(T)})),
          fx(new (memory) T(args...)) {}
    // Release runs the effect's destructor but leaves the memory alone, which is why the block is
    // freed separately and afterwards. A test must give back its extra references first, or this
    // Release is not the last one and the destructor never runs.
    ~Placed() {
        if (fx != nullptr) fx->Release();
        ::operator delete (memory, std::align_val_t{alignof(T)});
    }
    // A copy would release the same effect and free the same block a second time.
    Placed(const Placed&) = delete;
    Placed& operator=(const Placed&) = delete;
    // The declaration order matters: memory is initialised before fx, whose initialiser constructs
    // the effect in it.
    void* memory;
    T* fx;
};

// Builds a record whose derived fields agree with each other, so a test case can break exactly one
// of them. cbSize stays 0.
WAVEFORMATEX plain(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                   std::uint16_t bits) {
    WAVEFORMATEX f{};
    f.wFormatTag = tag;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    // Two channels of 32 bits give 32 * 2 / 8 = 8 bytes per frame, and at 48000 Hz 384000 bytes
    // per second. The division truncates: one channel of 4 bits gives 0.
    f.nBlockAlign = static_cast<std::uint16_t>(bits * channels / 8);
    f.nAvgBytesPerSec = f.nBlockAlign * rate;
    return f;
}

WAVEFORMATEXTENSIBLE extensible(const GUID& sub, std::uint16_t channels, std::uint32_t rate,
                                std::uint16_t bits, std::uint16_t validBits, std::uint32_t mask) {
    WAVEFORMATEXTENSIBLE f{};
    f.Format = plain(WAVE_FORMAT_EXTENSIBLE, channels, rate, bits);
    // The extensible record is 40 bytes, and this is the number of bytes that follow the 18-byte
    // WAVEFORMATEX.
    f.Format.cbSize = 22;
    f.Samples.wValidBitsPerSample = validBits;
    f.dwChannelMask = mask;
    f.SubFormat = sub;
    return f;
}

// Reads the count without changing it, as Release returns what is left after undoing the AddRef.
// The caller must hold a reference, or this Release would destroy the effect.
ULONG refCount(IXAPO* fx) {
    fx->AddRef();
    return fx->Release();
}

TEST(MsndFxBase, QueryInterfaceAnswersEachInterfaceWithAReference) {
    int destructions = 0;
    Placed<TestEffect> p(false, &destructions);
    // The effect has two interface bases at different addresses, and these conversions adjust the
    // pointer to each. The expected values below are therefore two distinct pointers.
    IXAPO* primary = p.fx;
    IXAPOParameters* secondary = p.fx;
    struct Case {
        const IID* iid;
        void* expected;
    };
    const Case cases[] = {
        {&IID_IXAPO, primary}, {&win32::IID_IUnknown, primary}, {&IID_IXAPOParameters, secondary}};
    ULONG count = 1;
    for (const Case& c : cases) {
        // Every interface is asked for through both bases and must give the same pointer either
        // way, IUnknown included. The casts start from the two interface pointers because IUnknown
        // is a base of both. Six successful queries bring the count from 1 to 7.
        for (IUnknown* via : {static_cast<IUnknown*>(primary), static_cast<IUnknown*>(secondary)}) {
            void* out = nullptr;
            EXPECT_EQ(via->QueryInterface(*c.iid, &out), win32::S_OK);
            EXPECT_EQ(out, c.expected);
            EXPECT_EQ(refCount(primary), ++count);
        }
    }
    // The pointer starts non-null, so the null check below proves that a failed query clears it.
    // The count must not move either.
    void* out = primary;
    EXPECT_EQ(secondary->QueryInterface(GUID{0xDEAD, 1, 2, {3}}, &out), win32::E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(refCount(primary), count);
    // The secondary interface's Release counts on the same object.
    for (ULONG i = 1; i < count; ++i) secondary->Release();
    EXPECT_EQ(refCount(primary), 1u);
    EXPECT_EQ(destructions, 0);
}

TEST(MsndFxBase, LastReleaseRunsTheDestructorOnceAndKeepsTheMemory) {
    int destructions = 0;
    // Raw memory is used instead of Placed because the test itself has to touch the block after
    // the last Release.
    void* memory = ::operator new (sizeof(TestEffect), std::align_val_t{alignof(TestEffect)});
    auto* fx = new (memory) TestEffect(false, &destructions);
    EXPECT_EQ(fx->AddRef(), 2u);
    // The count is shared, so a release through the secondary interface takes back the reference
    // added through the effect pointer.
    EXPECT_EQ(static_cast<IXAPOParameters*>(fx)->Release(), 1u);
    EXPECT_EQ(destructions, 0);
    EXPECT_EQ(fx->Release(), 0u);
    EXPECT_EQ(destructions, 1);
    // The owner's block is still ours to use (AddressSanitizer reports it otherwise).
    std::memset(memory, 0xA5, sizeof(TestEffect));
    ::operator delete (memory, std::align_val_t{alignof(TestEffect)});
    EXPECT_EQ(destructions, 1);
}

TEST(MsndFxBase, FormatValidationTable) {
    int destructions = 0;
    Placed<TestEffect> p(false, &destructions);
    const HRESULT ok = win32::S_OK;
    const HRESULT bad = win32::E_INVALIDARG;
    const HRESULT no = XAPO_E_FORMAT_UNSUPPORTED;
    // These helpers take the record by value and spoil one field of the copy, leaving the other
    // fields consistent.
    auto withBlockAlign = [](WAVEFORMATEXTENSIBLE f, std::uint16_t align) {
        f.Format.nBlockAlign = align;
        return f;
    };
    auto withAvg = [](WAVEFORMATEXTENSIBLE f, std::uint32_t avg) {
        f.Format.nAvgBytesPerSec = avg;
        return f;
    };
    auto withCb = [](WAVEFORMATEXTENSIBLE f, std::uint16_t cb) {
        f.Format.cbSize = cb;
        return f;
    };
    // Widens a plain record to the 40-byte type so that one table holds both kinds. The added
    // fields are zero, and the tag says they are not to be read.
    auto asPlain = [](const WAVEFORMATEX& f) {
        WAVEFORMATEXTENSIBLE e{};
        e.Format = f;
        return e;
    };
    const GUID pcm = KSDATAFORMAT_SUBTYPE_PCM;
    const GUID flt = KSDATAFORMAT_SUBTYPE_IEEE_FLOAT;
    struct Case {
        const char* name;
        WAVEFORMATEXTENSIBLE format;
        HRESULT expected;
    };
    // Each bad row breaks one rule. Two 32-bit channels need a block align of 8, and the row gives
    // 4; mask 0x3 has two bits set, against three channels or one. Mask 0 and valid bits 0 are
    // accepted as unspecified. Well-formed records that are not float give the unsupported code
    // instead.
    const Case cases[] = {
        {"float", asPlain(plain(3, 2, 48000, 32)), ok},
        {"float 64 channels", asPlain(plain(3, 64, 48000, 32)), ok},
        {"float extensible", extensible(flt, 8, 48000, 32, 32, 0x63F), ok},
        {"float extensible valid 0, mask 0", extensible(flt, 3, 48000, 32, 0, 0), ok},
        {"channels 0", asPlain(plain(3, 0, 48000, 32)), bad},
        {"rate 0", asPlain(plain(3, 2, 0, 32)), bad},
        {"float 16 bits", asPlain(plain(3, 2, 48000, 16)), bad},
        {"float valid 24", extensible(flt, 2, 48000, 32, 24, 0x3), bad},
        {"pcm 16", asPlain(plain(1, 2, 48000, 16)), no},
        {"pcm 8, 24, 32", asPlain(plain(1, 1, 22050, 24)), no},
        {"pcm 12 bits", asPlain(plain(1, 1, 48000, 12)), bad},
        {"pcm extensible valid 20 of 24", extensible(pcm, 2, 48000, 24, 20, 0x3), no},
        {"pcm valid 12", extensible(pcm, 2, 48000, 16, 12, 0x3), bad},
        {"pcm valid above bits", extensible(pcm, 2, 48000, 16, 24, 0x3), bad},
        {"block align", withBlockAlign(asPlain(plain(3, 2, 48000, 32)), 4), bad},
        {"bytes per second", withAvg(asPlain(plain(1, 2, 48000, 16)), 1), bad},
        {"extension 21 bytes", withCb(extensible(flt, 2, 48000, 32, 32, 0x3), 21), bad},
        {"mask bits fewer than channels", extensible(flt, 3, 48000, 32, 32, 0x3), bad},
        {"mask bits more than channels", extensible(flt, 1, 48000, 32, 32, 0x3), bad},
        {"adpcm", asPlain(plain(2, 1, 22050, 4)), no},
        {"unknown sub-format", extensible(subFormatOf(2), 1, 22050, 4, 0, 0x4), no},
    };
    for (const Case& c : cases) {
        // Validation runs on a copy so that the comparison afterwards can show that, without
        // overwrite, the record is left untouched.
        WAVEFORMATEXTENSIBLE f = c.format;
        EXPECT_EQ(p.fx->validateFormat(&f.Format, false), c.expected) << c.name;
        EXPECT_EQ(std::memcmp(&f, &c.format, sizeof(f)), 0) << c.name << ": changed";
    }

    // Overwriting turns an unsupported format into float, with the clamps.
    struct Overwrite {
        WAVEFORMATEXTENSIBLE format;
        std::uint16_t channels;
        std::uint32_t rate;
    };
    // The clamps at work: rate 500 rises to 1000, 300000 drops to 200000, and 70 channels become
    // 64. Values already in range, such as 44100 Hz, are kept.
    const Overwrite overwrites[] = {
        {asPlain(plain(1, 2, 44100, 16)), 2, 44100},
        {asPlain(plain(2, 1, 500, 4)), 1, 1000},
        {asPlain(plain(2, 70, 300000, 4)), 64, 200000},
        {extensible(pcm, 8, 96000, 24, 20, 0x63F), 8, 96000},
    };
    for (const Overwrite& o : overwrites) {
        WAVEFORMATEXTENSIBLE f = o.format;
        // Taken before the call, since overwriting may change the tag.
        const bool ext = f.Format.wFormatTag == WAVE_FORMAT_EXTENSIBLE;
        // The result is still the unsupported code even though the record has been rewritten, so a
        // caller can tell that its request was not accepted as it stood.
        EXPECT_EQ(p.fx->validateFormat(&f.Format, true), no);
        EXPECT_EQ(f.Format.nChannels, o.channels);
        EXPECT_EQ(f.Format.nSamplesPerSec, o.rate);
        EXPECT_EQ(f.Format.wBitsPerSample, 32);
        if (ext) {
            EXPECT_EQ(f.SubFormat, KSDATAFORMAT_SUBTYPE_IEEE_FLOAT);
            EXPECT_EQ(f.Samples.wValidBitsPerSample, 32);
        } else {
            EXPECT_EQ(f.Format.wFormatTag, WAVE_FORMAT_IEEE_FLOAT);
        }
        // The result is a format the effect runs.
        EXPECT_EQ(p.fx->validateFormat(&f.Format, false), ok);
    }
    // A structurally invalid format is refused, not overwritten.
    WAVEFORMATEXTENSIBLE invalid = asPlain(plain(1, 2, 48000, 12));
    const WAVEFORMATEXTENSIBLE before = invalid;
    EXPECT_EQ(p.fx->validateFormat(&invalid.Format, true), bad);
    EXPECT_EQ(std::memcmp(&invalid, &before, sizeof(before)), 0);
}

TEST(MsndFxBase, FormatNegotiation) {
    int destructions = 0;
    Placed<TestEffect> p(false, &destructions);
    // The last line of the test compares against this count, so a suggestion or working copy left
    // unfreed on any path above it fails the test.
    const long liveBefore = win32::com_hooks::liveTaskBlocks();
    const WAVEFORMATEX output8 = plain(3, 8, 48000, 32);
    const WAVEFORMATEX float2 = plain(3, 2, 48000, 32);
    const WAVEFORMATEX pcm16 = plain(1, 2, 48000, 16);

    WAVEFORMATEX* supported = reinterpret_cast<WAVEFORMATEX*>(&destructions);
    // A PCM input is refused outright with no suggestion, whereas a PCM output further down gets a
    // float one.
    EXPECT_EQ(p.fx->IsInputFormatSupported(&output8, &pcm16, &supported), win32::E_INVALIDARG);
    EXPECT_EQ(p.fx->IsInputFormatSupported(&output8, &pcm16, nullptr), win32::E_INVALIDARG);

    // A float input of another channel count: the output's count is suggested.
    supported = nullptr;
    EXPECT_EQ(p.fx->IsInputFormatSupported(&output8, &float2, &supported),
              XAPO_E_FORMAT_UNSUPPORTED);
    // Stops the test here on null, because the following lines read through the pointer.
    ASSERT_NE(supported, nullptr);
    const auto* ext = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(supported);
    EXPECT_EQ(supported->wFormatTag, WAVE_FORMAT_EXTENSIBLE);
    EXPECT_EQ(supported->cbSize, 22);
    EXPECT_EQ(supported->nChannels, 8);
    // Eight channels of 32 bits take 8 * 32 / 8 = 32 bytes per frame. Mask 0x63F has eight bits
    // set, one for each channel.
    EXPECT_EQ(supported->nBlockAlign, 32);
    EXPECT_EQ(supported->nAvgBytesPerSec, 32u * 48000u);
    EXPECT_EQ(ext->dwChannelMask, 0x63Fu);
    EXPECT_EQ(ext->SubFormat, KSDATAFORMAT_SUBTYPE_IEEE_FLOAT);
    EXPECT_EQ(p.fx->validateFormat(supported, false), win32::S_OK);
    // The suggestion belongs to the caller, who frees it with the task allocator.
    win32::CoTaskMemFree(supported);
    EXPECT_EQ(p.fx->IsInputFormatSupported(&output8, &float2, nullptr), XAPO_E_FORMAT_UNSUPPORTED);

    // Matching formats: supported, and the working copy is freed.
    supported = reinterpret_cast<WAVEFORMATEX*>(&destructions);
    EXPECT_EQ(p.fx->IsInputFormatSupported(&output8, &output8, &supported), win32::S_OK);
    // The pointer held a local's address before the call, so null here shows that success clears
    // it.
    EXPECT_EQ(supported, nullptr);
    EXPECT_EQ(p.fx->IsOutputFormatSupported(&float2, &float2, nullptr), win32::S_OK);
    // Valid bits 0 stand for all the bits.
    const WAVEFORMATEXTENSIBLE float2Ext =
        extensible(KSDATAFORMAT_SUBTYPE_IEEE_FLOAT, 2, 48000, 32, 0, 0x3);
    EXPECT_EQ(p.fx->IsOutputFormatSupported(&float2, &float2Ext.Format, &supported), win32::S_OK);
    EXPECT_EQ(supported, nullptr);

    // Output side: the input must be float; a PCM output gets the float form at the input's rate.
    EXPECT_EQ(p.fx->IsOutputFormatSupported(&pcm16, &float2, nullptr), win32::E_INVALIDARG);
    const WAVEFORMATEX pcm44 = plain(1, 2, 44100, 16);
    EXPECT_EQ(p.fx->IsOutputFormatSupported(&float2, &pcm44, &supported),
              XAPO_E_FORMAT_UNSUPPORTED);
    ASSERT_NE(supported, nullptr);
    EXPECT_EQ(reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(supported)->SubFormat,
              KSDATAFORMAT_SUBTYPE_IEEE_FLOAT);
    EXPECT_EQ(supported->nSamplesPerSec, 48000u);
    EXPECT_EQ(supported->wBitsPerSample, 32);
    win32::CoTaskMemFree(supported);
    const WAVEFORMATEX pcm12 = plain(1, 2, 48000, 12);
    EXPECT_EQ(p.fx->IsOutputFormatSupported(&float2, &pcm12, &supported), win32::E_INVALIDARG);

    EXPECT_EQ(win32::com_hooks::liveTaskBlocks(), liveBefore);
}

TEST(MsndFxBase, FailingTaskAllocatorGivesOutOfMemory) {
    int destructions = 0;
    Placed<TestEffect> p(false, &destructions);
    const WAVEFORMATEX output8 = plain(3, 8, 48000, 32);
    const WAVEFORMATEX float2 = plain(3, 2, 48000, 32);
    // The switch affects later allocations too, so it is turned off before anything is checked.
    // The results wait in locals meanwhile, with no assertion in between that could leave the test
    // early.
    win32::com_hooks::setTaskAllocatorFails(true);
    WAVEFORMATEX* supported = nullptr;
    XAPO_REGISTRATION_PROPERTIES* props = nullptr;
    const HRESULT negotiation = p.fx->IsInputFormatSupported(&output8, &float2, &supported);
    const HRESULT registration = p.fx->GetRegistrationProperties(&props);
    win32::com_hooks::setTaskAllocatorFails(false);
    EXPECT_EQ(negotiation, win32::E_OUTOFMEMORY);
    EXPECT_EQ(supported, nullptr);
    EXPECT_EQ(registration, win32::E_OUTOFMEMORY);
    EXPECT_EQ(props, nullptr);

    ASSERT_EQ(p.fx->GetRegistrationProperties(&props), win32::S_OK);
    // The caller gets its own task-allocated copy of the static record, equal byte for byte, and
    // frees it.
    EXPECT_EQ(std::memcmp(props, &kTestRegistration, sizeof(*props)), 0);
    win32::CoTaskMemFree(props);
}

TEST(MsndFxBase, LockAndUnlock) {
    int destructions = 0;
    Placed<TestEffect> p(false, &destructions);
    const WAVEFORMATEX f = plain(3, 2, 48000, 32);
    const XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS lock{&f, 480};
    const XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS noFormat{nullptr, 480};
    // The count claims two buffers while only one record exists, so the call has to refuse on the
    // count alone.
    EXPECT_EQ(p.fx->LockForProcess(2, &lock, 1, &lock), win32::E_INVALIDARG);
    EXPECT_EQ(p.fx->LockForProcess(1, &lock, 1, &noFormat), win32::E_INVALIDARG);
    // A refused lock must leave the effect unlocked.
    EXPECT_FALSE(p.fx->isLocked());
    EXPECT_EQ(p.fx->LockForProcess(1, &lock, 1, &lock), win32::S_OK);
    EXPECT_TRUE(p.fx->isLocked());
    p.fx->UnlockForProcess();
    EXPECT_FALSE(p.fx->isLocked());
    // Processing is in place, so frame counts map one to one in both directions.
    EXPECT_EQ(p.fx->CalcInputFrames(480), 480u);
    EXPECT_EQ(p.fx->CalcOutputFrames(17), 17u);
    EXPECT_EQ(p.fx->Initialize(nullptr, 0), win32::S_OK);
}

Block blockOf(std::uint32_t value) {
    Block b;
    for (std::uint32_t& f : b.field) f = value;
    return b;
}

TEST(MsndFxBase, ConsumerPassesSeeWholeBlocksWhileAnotherThreadSetsThem) {
    int destructions = 0;
    Placed<TestEffect> p(false, &destructions);
    constexpr std::uint32_t kSets = 4000;
    std::atomic<bool> done{false};
    int tornReads = 0;
    // This thread plays the caller and makes both the Set and the Get calls, as the one-thread
    // rule for parameters requires. The test's own thread plays the audio thread.
    std::thread setter([&] {
        for (std::uint32_t i = 1; i <= kSets; ++i) {
            const Block b = blockOf(i);
            p.fx->SetParameters(&b, sizeof(b));
            // What the caller set reads back whole.
            Block back{};
            // A consumer returns the last block set, whether or not a pass has picked it up yet.
            p.fx->GetParameters(&back, sizeof(back));
            if (std::memcmp(&back, &b, sizeof(b)) != 0) ++tornReads;
        }
        done.store(true);
    });
    int passes = 0;
    // Runs until the setter has finished and at least 2000 passes are done, so a fast setter
    // cannot cut the test short.
    while (!done.load() || passes < 2000) {
        p.fx->Process(0, nullptr, 0, nullptr, 1);
        ++passes;
    }
    setter.join();
    // The final block may have been set after the loop's last pass looked, so one more pass is
    // needed before lastSeen must equal 4000.
    p.fx->Process(0, nullptr, 0, nullptr, 1);
    EXPECT_EQ(tornReads, 0);
    EXPECT_EQ(p.fx->torn, 0);
    EXPECT_EQ(p.fx->backwards, 0);
    EXPECT_EQ(p.fx->lastSeen, kSets);

    // A block of another size is ignored.
    const std::uint32_t small = 7;
    // Four bytes against a 64-byte block: the call must drop them, and the next pass still sees
    // 4000.
    p.fx->SetParameters(&small, sizeof(small));
    p.fx->Process(0, nullptr, 0, nullptr, 1);
    EXPECT_EQ(p.fx->lastSeen, kSets);
}

TEST(MsndFxBase, ProducerResultsReadWholeWhileAnotherThreadProduces) {
    int destructions = 0;
    Placed<TestEffect> p(true, &destructions);
    constexpr std::uint32_t kPasses = 4000;
    std::atomic<bool> done{false};
    std::thread audio([&] {
        for (std::uint32_t i = 0; i < kPasses; ++i) p.fx->Process(0, nullptr, 0, nullptr, 1);
        done.store(true);
    });
    int torn = 0;
    int backwards = 0;
    std::uint32_t last = 0;
    int reads = 0;
    while (!done.load() || reads < 2000) {
        // Reads may come before the first pass, and then they give zeros, which count as whole and
        // not backwards.
        Block b{};
        p.fx->GetParameters(&b, sizeof(b));
        for (std::uint32_t f : b.field) {
            if (f != b.field[0]) ++torn;
        }
        if (b.field[0] < last) ++backwards;
        last = b.field[0];
        ++reads;
    }
    audio.join();
    Block b{};
    // With the producer joined, this read must return the block of pass 4000 itself, not an
    // earlier one.
    p.fx->GetParameters(&b, sizeof(b));
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(backwards, 0);
    EXPECT_EQ(b.field[0], kPasses);
}

TEST(MsndFxBase, MeterHandsBackWholeResultsWhileItRuns) {
    Placed<CMsndFXLevelMeter> p(kFeatureSse2);
    const WAVEFORMATEX f = plain(3, 8, 48000, 32);
    const XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS lock{&f, 480};
    // The lock supplies the channel count and the 480-frame limit, so it has to come before the
    // first pass.
    ASSERT_EQ(p.fx->LockForProcess(1, &lock, 1, &lock), win32::S_OK);
    constexpr int kPasses = 3000;
    std::atomic<bool> done{false};
    std::thread audio([&] {
        // Every channel carries the same level, different from pass to pass.
        static float samples[480 * 8];
        for (int i = 0; i < kPasses; ++i) {
            // The levels step through 0.00, 0.37, 0.74, 0.10 and so on. Since 37 and 101 share no
            // factor, neighbouring passes always differ, and a mix of two results can be noticed.
            const float level = static_cast<float>((i * 37) % 101) / 100.0f;
            for (float& s : samples) s = level;
            XAPO_PROCESS_BUFFER_PARAMETERS buffer{samples, XAPO_BUFFER_VALID, 480};
            p.fx->Process(1, &buffer, 1, &buffer, 1);
        }
        done.store(true);
    });
    int mixed = 0;
    int reads = 0;
    while (!done.load() || reads < 1000) {
        SLevelMeterResults r{};
        p.fx->GetParameters(&r, sizeof(r));
        for (int c = 1; c < 8; ++c) {
            // Exact comparison is intended: all channels carry identical samples, so within one
            // whole result their values must be identical too.
            if (r.peak[c] != r.peak[0] || r.rms[c] != r.rms[0]) ++mixed;
        }
        // A channel count of 0 is allowed because reads can run before the first result is
        // published.
        if (reads > 0 && r.channels != 8 && r.channels != 0) ++mixed;
        ++reads;
    }
    audio.join();
    SLevelMeterResults r{};
    p.fx->GetParameters(&r, sizeof(r));
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(r.channels, 8u);
}

}  // namespace msnd_fx_base_test
