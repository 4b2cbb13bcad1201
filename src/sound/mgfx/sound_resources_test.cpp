// The sound device and its resources on the manual audio stand-in: the device table, one block
// per resource freed from the allocator it came from, bank files and their places in the effect
// manager, and players released while they still hold a stream set's file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/win32/com.h"
#include "platform/xaudio2/xaudio2.h"
#include "sound/mgfx/sound_bank_data.h"
#include "sound/mgfx/sound_device.h"
#include "sound/mgfx/sound_effect_manager.h"
#include "sound/mgfx/sound_forwarding.h"
#include "sound/mgfx/sound_stream_players.h"
#include "sound/mgfx/sound_streamset.h"
#include "sound/msnd/msnd_device_core.h"
#include "system/mgfx/streams.h"
#include "testing/failing_allocator.h"
#include "testing/sound_bank_writer.h"
#include "testing/stream_set_writer.h"
#include "testing/wave_writer.h"

namespace sound_resources_test {

using namespace mgfx;
namespace hooks = xaudio2::hooks;

// The fixture stores the address of this object in desc.params, so it needs static storage that
// outlasts each test's device.
constexpr msnd::SDeviceCoreParams kStereo{0, 0, 2, 0, 0};
// The second and third values bound the bank places: with 64 and 16, addBank takes group 63, slot
// 15 and refuses group 64 or slot 16. The bank tests rely on both limits, so changing either
// number means changing those calls too.
constexpr msnd::SSeManagerParams kEngineManager{0, 64, 16, 96, 96, 32};
// Must stay equal to the tag in sound_detail::kBankInfo. The bank file test asks the heap for the
// bytes used under this tag, so a different number here would make it look at other blocks.
constexpr std::int32_t kBankTag = 15;

// The range is half open: an address equal to block + size counts as outside. Only the start
// address is tested, not whether the whole object behind p fits in the block.
bool inside(const void* p, const void* block, std::size_t size) {
    const auto* b = static_cast<const std::uint8_t*>(block);
    const auto* q = static_cast<const std::uint8_t*>(p);
    return q >= b && q < b + size;
}

// An allocator that is not ready to allocate.
class EmptyAllocator : public z64test::FailingAllocator {
public:
    // readyAllocator turns an allocator of capacity 0 into null, so a creator has to give up
    // before asking for memory. The tests tell this case from a failed allocation by checking that
    // requests() stays 0.
    std::size_t getCapacity() override { return 0; }
};

// Each test starts with one device in slot 0, made from heap, so heap.live() is 1 and the device's
// count is 1 before the test does anything. The other expected counts build on that baseline.
// TearDown then demands that the test gave back every block and reference it took.
class SoundResources : public ::testing::Test {
protected:
    void SetUp() override {
        // Success is remembered because CoUninitialize may only balance a CoInitializeEx that
        // succeeded. TearDown runs even when an ASSERT ends SetUp early, which is also why it
        // checks device for null.
        m_com = win32::SUCCEEDED(win32::CoInitializeEx(nullptr, win32::COINIT_MULTITHREADED));
        ASSERT_TRUE(m_com);
        hooks::reset();
        desc.params = &kStereo;
        device = createSoundDevice(0, &desc, &heap);
        ASSERT_NE(device, nullptr);
    }
    void TearDown() override {
        // The result must be 0, so a test has to return the extra references it took. A test that
        // releases the last one itself must set device to null, or this would call into a freed
        // block.
        if (device != nullptr) {
            EXPECT_EQ(device->release(), 0);
        }
        // All slots are looked at, not just slot 0, because one device can stand in several.
        for (int slot = 0; slot < kSoundDeviceSlots; ++slot) {
            EXPECT_EQ(getSoundDevice(slot), nullptr) << slot;
        }
        // Checked only after the device is gone, since its own block comes from this heap too.
        EXPECT_EQ(heap.live(), 0);
        EXPECT_EQ(hooks::liveEngines(), 0);
        hooks::reset();
        if (m_com) win32::CoUninitialize();
    }

    // A stream set over memory holding a wave file as its one stream.
    CSoundStreamset* waveSet(const z64test::StreamSetBytes& wave) {
        z64test::StreamSetDesc set;
        set.streams = {wave};
        // Kept in the fixture rather than in a local because the set works over these stream bytes
        // after the function returns. A second call replaces them, so the set made before must be
        // gone by then.
        files = z64test::streamSetFiles(set);
        CByteArrayInputStream header;
        header.setBuffer(files.header.data(), 0, static_cast<std::uint32_t>(files.header.size()));
        return device->createStreamSetFromMemory(
            &header, files.streams.data(), static_cast<std::uint32_t>(files.streams.size()), &heap);
    }

    bool m_com = false;
    z64test::FailingAllocator heap;
    SSoundDeviceDesc desc;
    CSoundDevice* device = nullptr;
    z64test::StreamSetFiles files;
};

// Follows the reference count of one device through repeated creation, a second slot and the last
// release. Standing in the table adds nothing to the count: it is 1 right after SetUp although
// slot 0 already names the device, and getSoundDevice leaves it unchanged.
TEST_F(SoundResources, TheDeviceTableSharesOneDevicePerSlot) {
    EXPECT_EQ(getSoundDevice(0), device);
    EXPECT_EQ(device->getSlot(), 0);
    EXPECT_EQ(device->getRefCount(), 1);
    // One block: the object, then the core it owns.
    EXPECT_EQ(heap.live(), 1);
    EXPECT_TRUE(device->ownsCore());
    // The core has to lie within the device's block but not at its start, which together with the
    // single live block shows that both share one allocation.
    EXPECT_TRUE(inside(device->getCore(), device, heap.getBlockSize(device)));
    EXPECT_NE(static_cast<const void*>(device->getCore()), static_cast<const void*>(device));
    EXPECT_EQ(device->streamPlayerDesc().bufferBytes, kSoundStreamBufferBytes);
    EXPECT_EQ(device->streamPlayerDesc().outputSelector, 1);
    EXPECT_EQ(device->inMemoryPlayerDesc().voices, kDefaultInMemoryVoices);
    EXPECT_EQ(device->inMemoryPlayerDesc().outputSelector, 1);

    // The slot's device again, whatever the description and allocator say.
    z64test::FailingAllocator other;
    // The null description does no harm because the slot is occupied: the call only adds a
    // reference. The second allocator sees no request and the number of engines stays at 1.
    EXPECT_EQ(createSoundDevice(0, nullptr, &other), device);
    EXPECT_EQ(device->getRefCount(), 2);
    EXPECT_EQ(other.requests(), 0);
    EXPECT_EQ(hooks::liveEngines(), 1);

    // A description naming the device puts it in another slot.
    SSoundDeviceDesc named;
    named.existingDevice = device;
    // The count reaches 3: one from SetUp, one from the repeated call for slot 0 and one from this
    // call. Two releases bring it back to 1, and the device still stands in its slots because only
    // the last release clears them.
    EXPECT_EQ(createSoundDevice(2, &named, &other), device);
    EXPECT_EQ(getSoundDevice(2), device);
    EXPECT_EQ(device->getRefCount(), 3);
    EXPECT_EQ(device->release(), 2);
    EXPECT_EQ(device->release(), 1);
    EXPECT_EQ(getSoundDevice(0), device);

    // The two nearest slots outside the valid range, one below 0 and one past the end. Creating
    // and looking up must both answer null for them.
    for (int slot : {-1, kSoundDeviceSlots}) {
        EXPECT_EQ(createSoundDevice(slot, &desc, &heap), nullptr);
        EXPECT_EQ(getSoundDevice(slot), nullptr);
    }

    // The last release empties both slots, destroys the core and frees the block.
    EXPECT_EQ(device->release(), 0);
    // Keeps TearDown from releasing the freed device again.
    device = nullptr;
    EXPECT_EQ(getSoundDevice(2), nullptr);
    EXPECT_EQ(hooks::liveEngines(), 0);
    EXPECT_EQ(heap.live(), 0);
}

// Ownership of the core decides what a release destroys. The second device borrows the first one's
// core, so its release frees its own block, taking live() from 2 to 1, and leaves the engine
// running. The rest of the test makes creation fail at different stages and checks that slot 1 and
// the heap are as before.
TEST_F(SoundResources, AnExternalCoreOutlivesItsDeviceAndFailuresLeaveNothing) {
    SSoundDeviceDesc external;
    external.externalCore = device->getCore();
    CSoundDevice* second = createSoundDevice(1, &external, &heap);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->ownsCore());
    EXPECT_EQ(second->getCore(), device->getCore());
    EXPECT_EQ(heap.live(), 2);
    EXPECT_EQ(second->release(), 0);
    EXPECT_EQ(heap.live(), 1);
    EXPECT_EQ(hooks::liveEngines(), 1);
    EXPECT_EQ(device->getCore()->update(0), 0) << "the core still runs";

    EmptyAllocator notReady;
    EXPECT_EQ(createSoundDevice(1, &desc, &notReady), nullptr);
    EXPECT_EQ(notReady.requests(), 0);
    // Here the allocation itself fails, unlike the allocator above, which is turned away before
    // any request.
    z64test::FailingAllocator full(0);
    EXPECT_EQ(createSoundDevice(1, &desc, &full), nullptr);
    EXPECT_EQ(full.live(), 0);
    // Lets creation fail inside the core's setup, when the block has been taken already. Both must
    // be undone: live() and liveEngines() return to the 1 that belongs to the fixture's device.
    hooks::failCall(hooks::Call::CreateMasteringVoice, win32::E_FAIL);
    EXPECT_EQ(createSoundDevice(1, &desc, &heap), nullptr);
    EXPECT_EQ(heap.live(), 1);
    EXPECT_EQ(getSoundDevice(1), nullptr);
    EXPECT_EQ(hooks::liveEngines(), 1);
}

// Checks the block layout of each kind of resource and the counts around it. With the device as
// the first block, three resources give 4 live blocks, and since each holds a reference the
// device's count is 4 as well. Refused creations must leave both numbers alone.
TEST_F(SoundResources, EachResourceTakesOneBlockAndHoldsTheDevice) {
    CSoundStreamPlayer* stream = device->createStreamPlayer(&heap);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(heap.live(), 2);
    // The block starts with the stream buffer; the object and the library's player follow it.
    void* block = stream->getStreamBuffer();
    // The buffer address is written back to the device's player description, so it names the block
    // of the player just created.
    EXPECT_EQ(device->streamPlayerDesc().buffer, block);
    const std::size_t size = heap.getBlockSize(block);
    EXPECT_GE(size, kSoundStreamBufferBytes);
    EXPECT_EQ(static_cast<void*>(stream),
              static_cast<void*>(static_cast<std::uint8_t*>(block) + kSoundStreamBufferBytes));
    EXPECT_TRUE(inside(stream->getPlayer(), block, size));
    // With the check before it, this fixes the order in the block: buffer, object, then the
    // library's player.
    EXPECT_GT(reinterpret_cast<std::uintptr_t>(stream->getPlayer()),
              reinterpret_cast<std::uintptr_t>(stream));
    EXPECT_EQ(device->getRefCount(), 2);

    CSoundInMemoryStreamPlayer* memory = device->createInMemoryStreamPlayer(3, &heap);
    ASSERT_NE(memory, nullptr);
    // The requested number of voices replaces the default in the device's description.
    EXPECT_EQ(device->inMemoryPlayerDesc().voices, 3u);
    EXPECT_EQ(heap.live(), 3);
    EXPECT_EQ(
        static_cast<void*>(memory->getPlayer()),
        static_cast<void*>(reinterpret_cast<std::uint8_t*>(memory) + kInMemoryPlayerObjectBytes));
    // The library's size depends on these parameters, so the voice count must match the 3 asked
    // for above. The block is compared for equality: object bytes plus library bytes, with no
    // slack.
    const msnd::SInMemoryStreamPlayerParams threeVoices{0, 3, 0, 1};
    EXPECT_EQ(
        heap.getBlockSize(memory),
        kInMemoryPlayerObjectBytes + msnd::CMsndInMemoryStreamPlayer::getCreateSize(&threeVoices));

    CSoundEffectManager* manager = device->createEffectManager(&kEngineManager, &heap);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(heap.live(), 4);
    EXPECT_TRUE(inside(manager->getManager(), manager, heap.getBlockSize(manager)));
    EXPECT_EQ(std::memcmp(&manager->getParams(), &kEngineManager, sizeof kEngineManager), 0);
    EXPECT_EQ(device->getRefCount(), 4);

    // Refusals free what they took.
    EXPECT_EQ(device->createInMemoryStreamPlayer(5, &heap), nullptr);
    // Differs from kEngineManager only in the second value, 65 instead of 64.
    const msnd::SSeManagerParams tooMany{0, 65, 16, 96, 96, 32};
    EXPECT_EQ(device->createEffectManager(&tooMany, &heap), nullptr);
    const msnd::SSeManagerParams noVoices{0, 1, 1, 0, 1, 1};
    EXPECT_EQ(device->createEffectManager(&noVoices, &heap), nullptr);
    z64test::FailingAllocator full(0);
    EXPECT_EQ(device->createStreamPlayer(&full), nullptr);
    EmptyAllocator notReady;
    EXPECT_EQ(device->createEffectManager(&kEngineManager, &notReady), nullptr);
    EXPECT_EQ(heap.live(), 4);
    EXPECT_EQ(device->getRefCount(), 4);

    // Each release must return 0, as the test holds the only reference to each resource. The
    // device drops from 4 references to 1 along the way.
    EXPECT_EQ(manager->release(), 0);
    EXPECT_EQ(memory->release(), 0);
    EXPECT_EQ(stream->release(), 0);
    EXPECT_EQ(heap.live(), 1);
    EXPECT_EQ(device->getRefCount(), 1);
}

// A bank file is accepted only with the right tag for its kind, the right version and all its
// payload. Each case runs against the same device and heap, so every pass, accepted or not, has to
// end with the fixture's one block.
TEST_F(SoundResources, BankFilesNeedTheirTagAndWholePayload) {
    const z64test::SoundBankPayloads bank = z64test::soundBankPayloads(z64test::sampleSoundBank());
    struct Case {
        const char* name;
        bool data;  // ".wb2"
        z64test::BankBytes file;
        bool accepted;
    };
    // One missing byte is enough for a refusal. The first 8 bytes of this file also serve as the
    // case that has framing but no payload.
    z64test::BankBytes shortHeader = z64test::frameBankFile("_HBW", bank.header);
    shortHeader.pop_back();
    z64test::BankBytes shortData = z64test::frameBankFile("_DBW", bank.data);
    shortData.resize(shortData.size() - 5);
    z64test::BankBytes oldVersion = z64test::frameBankFile("_HBW", bank.header);
    // Changes the last of the 8 framing bytes and leaves tag and payload intact, so only the
    // version can be the reason for the refusal.
    oldVersion[7] = '1';
    const Case cases[] = {
        {"header", false, z64test::frameBankFile("_HBW", bank.header), true},
        {"data", true, z64test::frameBankFile("_DBW", bank.data), true},
        {"header tagged as data", false, z64test::frameBankFile("_DBW", bank.header), false},
        {"data tagged as header", true, z64test::frameBankFile("_HBW", bank.data), false},
        {"version", false, oldVersion, false},
        {"short header", false, shortHeader, false},
        {"short data", true, shortData, false},
        {"framing only", false, z64test::BankBytes(shortHeader.begin(), shortHeader.begin() + 8),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CByteArrayInputStream stream;
        stream.setBuffer(c.file.data(), 0, static_cast<std::uint32_t>(c.file.size()));
        // The two creators return pointers to different classes. The cast to their common base
        // gives the conditional expression one type.
        CSoundBankPayload* object =
            c.data ? static_cast<CSoundBankPayload*>(device->createBankData(&stream, &heap))
                   : device->createBankHeader(&stream, &heap);
        EXPECT_EQ(object != nullptr, c.accepted);
        if (object == nullptr) {
            // A refusal must free whatever was allocated before the fault was found and return the
            // device reference.
            EXPECT_EQ(heap.live(), 1);
            EXPECT_EQ(device->getRefCount(), 1);
            continue;
        }
        const z64test::BankBytes& payload = c.data ? bank.data : bank.header;
        ASSERT_EQ(object->getPayloadSize(), payload.size());
        EXPECT_EQ(std::memcmp(object->getPayload(), payload.data(), payload.size()), 0);
        EXPECT_TRUE(inside(object->getPayload(), object, heap.getBlockSize(object)));
        // Bank memory is accounted under its own tag. At least, not exactly, because the block
        // also holds the object in front of the payload.
        EXPECT_GE(heap.getTagUsedSize(kBankTag), payload.size());
        if (c.data) {
            // Bank data has two extra demands: the payload starts on a multiple of 16, and the
            // block has room behind that start for the size rounded up to a multiple of 4. A
            // payload of 10 bytes, for example, needs 12.
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(object->getPayload()) % 16, 0u);
            EXPECT_GE(heap.getBlockSize(object) -
                          static_cast<std::size_t>(object->getPayload() -
                                                   reinterpret_cast<std::uint8_t*>(object)),
                      (payload.size() + 3) / 4 * 4);
        }
        EXPECT_EQ(object->release(), 0);
        EXPECT_EQ(heap.getTagUsedSize(kBankTag), 0u);
    }
}

// Adds an effect manager to the fixture. It holds a device reference, so it has to be released
// before the base TearDown, where the device's release is expected to return 0. A test that
// releases the manager itself sets the pointer to null.
class BankPlaces : public SoundResources {
protected:
    void SetUp() override {
        SoundResources::SetUp();
        manager = device->createEffectManager(&kEngineManager, &heap);
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override {
        if (manager != nullptr) {
            EXPECT_EQ(manager->release(), 0);
        }
        SoundResources::TearDown();
    }

    // Plain pointers, each standing for one reference owned by the test. They must be given back
    // with drop.
    struct Pair {
        CSoundBankHeaderData* header;
        CSoundBankData* data;
    };
    // The framed bytes and the streams are locals that end with this call. The objects can outlive
    // them because their payload lies in their own block.
    Pair load(const z64test::BankBytes& header, const z64test::BankBytes& data) {
        const z64test::BankBytes h = z64test::frameBankFile("_HBW", header);
        const z64test::BankBytes d = z64test::frameBankFile("_DBW", data);
        CByteArrayInputStream hs, ds;
        hs.setBuffer(h.data(), 0, static_cast<std::uint32_t>(h.size()));
        ds.setBuffer(d.data(), 0, static_cast<std::uint32_t>(d.size()));
        Pair pair{device->createBankHeader(&hs, &heap), device->createBankData(&ds, &heap)};
        EXPECT_NE(pair.header, nullptr);
        EXPECT_NE(pair.data, nullptr);
        return pair;
    }
    // Asks the library's manager directly instead of the wrapper, so the tests see what is really
    // registered. An empty place also answers 0, with a null header.
    msnd::SSeBankPair registered(std::uint32_t group, std::uint32_t slot) {
        msnd::SSeBankPair pair{};
        EXPECT_EQ(seManagerGetBank(manager->getManager(), group, slot, &pair), 0);
        return pair;
    }
    // Header and data are held and let go together, so their counts always have to agree: 1 is the
    // test's own reference, 2 means that a place holds the bank as well.
    static void expectCounts(const Pair& pair, int count) {
        EXPECT_EQ(pair.header->getRefCount(), count);
        EXPECT_EQ(pair.data->getRefCount(), count);
    }
    // Expects the test's reference to be the last one, so call it only when no place holds the
    // pair.
    static void drop(const Pair& pair) {
        EXPECT_EQ(pair.header->release(), 0);
        EXPECT_EQ(pair.data->release(), 0);
    }

    CSoundEffectManager* manager = nullptr;
};

// Walks one place through acceptance, replacement, two kinds of refusal and removal, reading the
// reference counts after each step. They show when the manager takes hold of a bank and when it
// lets go.
TEST_F(BankPlaces, APlaceHoldsItsBankUntilReplacedRemovedOrReleased) {
    const z64test::SoundBankPayloads good = z64test::soundBankPayloads(z64test::sampleSoundBank());
    const Pair first = load(good.header, good.data);
    const Pair second = load(good.header, good.data);

    ASSERT_TRUE(manager->addBank(2, 5, first.header, first.data));
    expectCounts(first, 2);
    const msnd::SSeBankPair held = registered(2, 5);
    // The library keeps addresses inside the two objects, not copies. That is why the place must
    // hold references: freeing a registered bank would leave the library with dangling pointers.
    EXPECT_EQ(held.header, first.header->getPayload());
    EXPECT_EQ(held.data, first.data->getPayload());
    EXPECT_EQ(held.headerSize, good.header.size());
    EXPECT_EQ(held.dataSize, good.data.size());

    // The next bank of the place lets go of the one before.
    ASSERT_TRUE(manager->addBank(2, 5, second.header, second.data));
    expectCounts(second, 2);
    expectCounts(first, 1);
    EXPECT_EQ(registered(2, 5).header, second.header->getPayload());

    // A malformed bank is refused before anything changes: the place keeps its bank.
    const z64test::SoundBankFault fault = z64test::soundBankFaults().front();
    const Pair broken = load(fault.header, fault.data);
    EXPECT_FALSE(manager->addBank(2, 5, broken.header, broken.data));
    expectCounts(broken, 1);
    expectCounts(second, 2);
    // Group 64 and slot 16 are each one past the end. Neither call may take a reference to the
    // bank.
    EXPECT_FALSE(manager->addBank(64, 0, first.header, first.data));
    EXPECT_FALSE(manager->addBank(0, 16, first.header, first.data));
    expectCounts(first, 1);

    // One without the bank magic empties the place in the library: its old bank goes too.
    z64test::BankBytes unmarked = good.header;
    // Flips every bit of the first byte, so the magic cannot match whatever its value is.
    unmarked[0] ^= 0xFF;
    const Pair noMagic = load(unmarked, good.data);
    // The call returns false just as for the malformed bank, yet the place has changed: second
    // falls back to 1. A false result therefore doesn't tell a caller that the old bank is still
    // registered.
    EXPECT_FALSE(manager->addBank(2, 5, noMagic.header, noMagic.data));
    expectCounts(noMagic, 1);
    expectCounts(second, 1);

    // The first and the last valid place. Only the first is removed by hand, so the manager's
    // release has to find the other one.
    ASSERT_TRUE(manager->addBank(0, 0, first.header, first.data));
    ASSERT_TRUE(manager->addBank(63, 15, second.header, second.data));
    manager->removeBank(0, 0);
    expectCounts(first, 1);
    EXPECT_EQ(registered(0, 0).header, nullptr);
    // The manager's release removes the rest.
    EXPECT_EQ(manager->release(), 0);
    manager = nullptr;
    expectCounts(second, 1);
    // With the manager gone, the test holds the last reference to all four pairs.
    for (const Pair& p : {first, second, broken, noMagic}) drop(p);
}

// A running play keeps the stream set alive through the set's file, even after its owner has
// released it. Releasing the player must stop the play and drop that reference, and the block
// counts show that player and set both go.
TEST_F(BankPlaces, ReleasingPlayersEndsTheirStreamsAndLetsTheSetsGo) {
    std::vector<std::int16_t> samples(48000, 3000);
    const z64test::StreamSetBytes wave = z64test::waveFile(z64test::pcm16Wave(1, 48000, samples));
    CSoundStreamset* set = waveSet(wave);
    ASSERT_NE(set, nullptr);
    // The device and the set, 2 blocks. With the player it is withSet + 1, or 3, and once player
    // and set are freed it is withSet - 1, or 1.
    const long withSet = heap.live();

    CSoundStreamPlayer* stream = device->createStreamPlayer(&heap);
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(streamPlayerPlaySimple(stream->getPlayer(), set->getFile(), set->getStreamOffset(0),
                                     true, 0, 0),
              0);
    // The play holds the set's file: the owner's release leaves the set alive.
    EXPECT_TRUE(set->getFile()->isInUse());
    // The 1 that remains belongs to the play. From here on the set can vanish with the player, so
    // the pointer isn't used again until it is assigned anew.
    EXPECT_EQ(set->release(), 1);
    EXPECT_EQ(heap.live(), withSet + 1);
    EXPECT_EQ(stream->release(), 0);
    EXPECT_EQ(heap.live(), withSet - 1) << "the stopped play released the set";

    // The first set is gone by now, so waveSet may replace the bytes it was built over.
    set = waveSet(wave);
    ASSERT_NE(set, nullptr);
    CSoundInMemoryStreamPlayer* memory = device->createInMemoryStreamPlayer(4, &heap);
    ASSERT_NE(memory, nullptr);
    msnd::SInMemoryStreamPlayParams play{};
    play.play.volume = 1.0f;
    for (std::uint32_t voice = 0; voice < 4; ++voice) {
        // Voices are chosen by bit mask, one bit per call: voice 0 is 1, voice 3 is 8. All four
        // play the same stream of the same file.
        ASSERT_EQ(inMemoryStreamPlayerPlay(memory->getPlayer(), 1u << voice, set->getFile(),
                                           set->getStreamOffset(0), &play, nullptr),
                  0)
            << voice;
    }
    device->update(0);
    // Returns 1, not 4: the four plays together account for a single reference to the set, which
    // may go only when the last voice has stopped.
    EXPECT_EQ(set->release(), 1);
    EXPECT_EQ(memory->release(), 0);
    EXPECT_EQ(heap.live(), withSet - 1) << "every voice stopped and released the set";
}

}  // namespace sound_resources_test
