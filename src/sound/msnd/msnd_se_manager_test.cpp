// The sound-effect manager's handles and public surface on a device core rendered pass by pass:
// creation in caller memory, handle pools and recycling, pending starts, stops and pauses,
// refusals that change nothing, the serial wrap, the handle walk and the cue queries.
#include "sound/msnd/msnd_se_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/xaudio2/xaudio2.h"
#include "sound/msnd/msnd_device_core.h"
#include "sound/msnd/msnd_types.h"
#include "testing/audio_rig.h"
#include "testing/sound_bank_writer.h"
#include "testing/tone_synth.h"

namespace msnd_se_manager_test {

using namespace msnd;
using impl::se::SSeHandle;

// These constants are positions in the bank that managerBank builds, so reordering its cue list
// means changing them too.
constexpr std::uint8_t kShortCue = 0;  // one ramp of three passes, no loop
constexpr std::uint8_t kLoopCue = 1;   // loops for ever, named in code page 932
constexpr std::uint8_t kTimedCue = 2;  // two waves, looping with a stop time
constexpr std::uint8_t kAbsentCue = 3;
constexpr std::uint8_t kFarCue = 129;  // exists beyond the named cues
// At 48000 Hz these 1440 frames last 30 ms, so one rendered pass covers 480 frames, or 10 ms.
constexpr std::uint32_t kRampFrames = 1440;
const char kSjisName[] = "\x83\x65\x83\x58\x83\x67";  // "te su to" in katakana

SDeviceCoreParams stereoDevice() { return SDeviceCoreParams{0, 0, 2, 0, 0}; }

// Sample i is (i + 1) * 16, so no sample is zero and the start can be told from silence. The 1440
// frames used here peak at 23040; from 2048 frames on the value would no longer fit in 16 bits.
std::vector<std::int16_t> ramp(std::uint32_t frames) {
    std::vector<std::int16_t> out(frames);
    for (std::uint32_t i = 0; i < frames; ++i) out[i] = static_cast<std::int16_t>((i + 1) * 16);
    return out;
}

// Builds the bank shared by the rig's tests. The cue order, the families, the wave lengths and the
// loop flags are all expected values in the query tests, so a change here has to be carried over
// to them.
z64test::SoundBank managerBank() {
    z64test::SoundBank bank;
    z64test::SoundBankEntry shortWave;
    shortWave.sampleRate = 48000;
    shortWave.samples = ramp(kRampFrames);

    z64test::SoundBankCue shortCue;
    shortCue.name = "short";
    shortCue.family = 7;
    shortCue.entries = {shortWave};

    z64test::SoundBankCue loopCue;
    loopCue.name = kSjisName;
    loopCue.flags = SE_CUE_LOOP;
    z64test::SoundBankEntry hum;
    hum.sampleRate = 48000;
    // At 500 Hz and 48000 samples per second one period is 96 samples, so 960 samples hold ten
    // whole periods and the loop joins without a jump.
    hum.samples = z64test::sineTone(960, 48000, 500.0, 8000);
    // The loop is flagged on both the cue and its wave. The timed cue below sets just the cue flag
    // and adds a stop time, and getCueLoopFlags is expected to answer 1 for this cue and 0 for
    // that one.
    hum.flags = SE_ENTRY_LOOP;
    loopCue.entries = {hum};

    z64test::SoundBankCue timedCue;
    timedCue.name = "timed";
    timedCue.flags = SE_CUE_LOOP;
    timedCue.stopTime = 500;
    z64test::SoundBankEntry slow;  // 1000 / 22050 s = 45.35 ms, the longest
    // No sample rate is set for this wave, so it keeps the writer's default. That default has to
    // be the 22050 Hz used to synthesise the tone, or the 45 ms expected by the length query no
    // longer holds.
    slow.samples = z64test::sineTone(1000, 22050, 300.0, 4000);
    z64test::SoundBankEntry fast;  // 20 ms
    fast.sampleRate = 48000;
    fast.samples = z64test::sineTone(960, 48000, 300.0, 4000);
    timedCue.entries = {slow, fast};

    z64test::SoundBankCue absent;
    absent.present = false;
    // The four cues land at positions 0 to 3, matching the constants. The loop after this pads
    // with absent cues until the list holds 129 entries, so the next one pushed gets position 129,
    // which is kFarCue.
    bank.cues = {shortCue, loopCue, timedCue, absent};
    while (bank.cues.size() < kFarCue) bank.cues.push_back(absent);
    // Being a copy of the short cue, it keeps family 7. The query test relies on that to show that
    // the family is still answered for a cue whose name comes back empty.
    z64test::SoundBankCue far = shortCue;
    far.name = "far";
    bank.cues.push_back(far);
    return bank;
}

// Fields not set here keep their value-initialised state, which addresses the bank in group 0,
// slot 0. With the default category 0 the sound shares no bit with any mask, so category calls
// pass it by.
SSePlayParams play2D(std::uint8_t cue, std::uint32_t category = 0) {
    SSePlayParams p{};
    p.cue = cue;
    p.note = 60;
    p.volume = 1.0f;
    p.sendLevel = 1.0f;
    p.category = category;
    return p;
}

// The position and the distances (1 to 100) are valid as they stand. Tests that need a refusal
// copy this and spoil one field, so the refusal can be put down to that field.
SSePlayParams3D play3DParams(std::uint8_t cue) {
    SSePlayParams3D p{};
    p.cue = cue;
    p.note = 60;
    p.volume = 1.0f;
    p.sendLevel = 1.0f;
    p.position = {0.0f, 0.0f, 2.0f, 0.0f};
    p.minDistance = 1.0f;
    p.maxDistance = 100.0f;
    return p;
}

// A block the manager is built in, of exactly the bytes asked for (an overrun is caught).
struct ManagerBlock {
    explicit ManagerBlock(std::size_t bytes) : size(bytes), memory(std::malloc(bytes)) {}
    ~ManagerBlock() { std::free(memory); }
    ManagerBlock(const ManagerBlock&) = delete;
    ManagerBlock& operator=(const ManagerBlock&) = delete;
    std::size_t size;
    void* memory;
};

// A stereo device core, a manager in its own block and the bank in group 0, slot 0.
class ManagerRig {
public:
    // The parameters after the first are groups, banks per group, voices, 2D records and 3D
    // records. The defaults therefore give 2 groups of 2 slots, 16 voices, 8 records for 2D and 4
    // for 3D, and several tests count against these numbers.
    explicit ManagerRig(const SSeManagerParams& params = {0, 2, 2, 16, 8, 4})
        : m_rig(stereoDevice()),
          m_payloads(z64test::soundBankPayloads(managerBank())),
          m_block(CMsndSeManager::getCreateSize(&params)) {
        // Returning here leaves m_result at its initial error, so ok() is false and no manager is
        // created on a core that failed to start.
        if (m_rig.result() != MSND_OK) return;
        m_result =
            CMsndSeManager::create(&m_manager, m_rig.core(), &params, m_block.memory, m_block.size);
        if (m_result != MSND_OK) return;
        // The pair points into the payload vectors, and getBank later hands back the same header
        // address. The vectors must therefore stay unchanged and alive for as long as the bank is
        // registered.
        m_pair = {m_payloads.header.data(), m_payloads.data.data(),
                  static_cast<std::uint32_t>(m_payloads.header.size()),
                  static_cast<std::uint32_t>(m_payloads.data.size())};
        // Overwriting the creation result is deliberate in effect: ok() then answers for both the
        // creation and the bank registration.
        m_result = m_manager->registerBank(0, 0, &m_pair);
    }
    // The destructor body runs before the members are destroyed, so the manager is gone before its
    // block, the bank payloads and the device core are. If creation failed the pointer is still
    // null, which destroy ignores.
    ~ManagerRig() { CMsndSeManager::destroy(m_manager); }
    ManagerRig(const ManagerRig&) = delete;
    ManagerRig& operator=(const ManagerRig&) = delete;

    bool ok() const { return m_rig.result() == MSND_OK && m_result == MSND_OK; }
    CMsndSeManager& se() { return *m_manager; }
    z64test::AudioRig& rig() { return m_rig; }
    const SSeBankPair& pair() const { return m_pair; }

    // Device updates, each followed by one rendered pass; answers the passes' capture.
    std::vector<float> step(int updates = 1) {
        std::vector<float> out;
        for (int i = 0; i < updates; ++i) {
            // Clearing first means the capture read below holds just this pass; without it,
            // earlier passes would be appended to the result again. The update comes before the
            // render so that requests made since the last step are applied before the pass is
            // mixed.
            m_rig.clearCapture();
            m_rig.core()->update(0);
            m_rig.render(1);
            const std::vector<float> pass = m_rig.capture();
            out.insert(out.end(), pass.begin(), pass.end());
        }
        return out;
    }

    // Counts the engine's voices of source kind and skips the other kinds. The tests use it to
    // show that a cancelled or held start has not created a voice.
    std::size_t sourceVoices() {
        std::size_t count = 0;
        for (xaudio2::IXAudio2Voice* voice : xaudio2::hooks::voices(m_rig.engine())) {
            if (xaudio2::hooks::voiceState(voice).kind == xaudio2::hooks::VoiceKind::Source)
                ++count;
        }
        return count;
    }

private:
    z64test::AudioRig m_rig;
    z64test::SoundBankPayloads m_payloads;
    ManagerBlock m_block;
    SSeBankPair m_pair{};
    CMsndSeManager* m_manager = nullptr;
    std::int32_t m_result = MSND_E_NOT_INITIALIZED;
};

// Returns the largest absolute sample over both channels, and 0 for an empty capture, so a result
// of exactly 0 means complete silence.
float peak(const std::vector<float>& samples) {
    float out = 0.0f;
    for (float s : samples) out = std::max(out, std::fabs(s));
    return out;
}

// Everything of the handle lists a refused call must leave alone, record by record.
struct RecordImage {
    // The index never changes for a given record, while the id does on reuse. Keeping both shows
    // which record stands at each place in a list.
    std::uint32_t index, id;
    std::uint16_t state, pending;
    std::uint32_t updateCount, stopMode, stopFade;
    std::vector<std::uint8_t> request;
    bool operator==(const RecordImage&) const = default;
};
struct ListsImage {
    std::vector<RecordImage> active, free2D, free3D;
    bool operator==(const ListsImage&) const = default;
};
// Walks from head to tail and keeps the list order, because the order of the free lists decides
// which record is handed out next. It takes no lock, so nothing else may be changing the lists
// meanwhile.
std::vector<RecordImage> imageOf(const impl::se::SSeList<SSeHandle>& list) {
    std::vector<RecordImage> out;
    for (const SSeHandle* r = list.head; r != nullptr; r = r->next) {
        // The request is compared as raw bytes, so a refused call that altered any field of it is
        // noticed without the test having to name the field.
        std::vector<std::uint8_t> request(sizeof(r->request));
        std::memcpy(request.data(), &r->request, sizeof(r->request));
        out.push_back({r->request.index, r->id, r->state, r->pending, r->updateCount, r->stopMode,
                       r->stopFade, request});
    }
    return out;
}
ListsImage imageOf(const CMsndSeManager& se) {
    return {imageOf(se.activeHandles()), imageOf(se.freeHandles2D()), imageOf(se.freeHandles3D())};
}

std::uint32_t indexOf(std::uint32_t handle) { return handle & 0xFFFFu; }

// ---------------------------------------------------------------------------------------------
// Creation in caller memory

TEST(SeManagerCreate, ExactBlockWorksAndOneByteLessBuildsNothing) {
    // This test uses the bare rig without a bank, so that the manager sits in a block sized for it
    // alone.
    z64test::AudioRig rig(stereoDevice());
    ASSERT_EQ(rig.result(), MSND_OK);
    const SSeManagerParams params{0, 1, 1, 4, 3, 2};
    const std::size_t size = CMsndSeManager::getCreateSize(&params);
    // These are lower bounds, leaving room for alignment. The work area has to hold the engine's
    // own work, the 3 + 2 = 5 handle records, and one more byte for each record.
    EXPECT_GE(size, sizeof(CMsndSeManager) + CMsndSeManager::getWorkSize(&params));
    EXPECT_GE(CMsndSeManager::getWorkSize(&params),
              impl::se::CSeEngine::getWorkSize(params) + 5 * sizeof(SSeHandle) + 5);

    ManagerBlock small(size - 1);
    // The out pointer starts with an arbitrary non-null value; otherwise the null check after the
    // refused call would pass even if create never cleared it.
    CMsndSeManager* manager = reinterpret_cast<CMsndSeManager*>(&small);
    EXPECT_EQ(CMsndSeManager::create(&manager, rig.core(), &params, small.memory, small.size),
              MSND_E_INVALID_ARG);
    EXPECT_EQ(manager, nullptr);

    // Nothing was built or registered: a manager of exactly the size takes the slot.
    ManagerBlock exact(size);
    // If the refused creation had left itself registered with the device core, this one would
    // answer MSND_E_ALREADY, as the registration test below shows for a second manager.
    ASSERT_EQ(CMsndSeManager::create(&manager, rig.core(), &params, exact.memory, exact.size),
              MSND_OK);
    ASSERT_EQ(manager, exact.memory);
    EXPECT_EQ(manager->getDeviceSlot(), 0);
    SSeManagerParams back{};
    EXPECT_EQ(manager->getParams(&back), MSND_OK);
    EXPECT_EQ(std::memcmp(&back, &params, sizeof(params)), 0);
    EXPECT_EQ(manager->freeHandles2D().count, 3u);
    EXPECT_EQ(manager->freeHandles3D().count, 2u);

    // It plays in the block (every record and the scratch bytes written at least once).
    for (int i = 0; i < 3; ++i) EXPECT_EQ(manager->play(0, nullptr, nullptr), MSND_E_INVALID_ARG);
    // The three refused calls above must not have used up records: the pool has exactly three for
    // 2D, and the next three plays need them all.
    SSePlayParams p = play2D(kShortCue);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(manager->play(0, &p, nullptr), MSND_OK);
    SSePlayParams3D p3 = play3DParams(kShortCue);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(manager->play3D(0, &p3, nullptr), MSND_OK);
    // play returned MSND_OK although no bank is registered, because the cue is not looked up until
    // the update applies the start. The refused starts have no retained handle, so the same update
    // gives their records back.
    rig.core()->update(0);
    rig.render(1);
    EXPECT_EQ(manager->activeHandles().count, 0u);  // no bank: every start refused, recycled
    // Destroying the manager leaves the block allocated, which is why the refusals below can still
    // pass its memory as an argument.
    CMsndSeManager::destroy(manager);

    // Null arguments.
    EXPECT_EQ(CMsndSeManager::create(nullptr, rig.core(), &params, exact.memory, size),
              MSND_E_INVALID_ARG);
    EXPECT_EQ(CMsndSeManager::create(&manager, nullptr, &params, exact.memory, size),
              MSND_E_INVALID_ARG);
    EXPECT_EQ(CMsndSeManager::create(&manager, rig.core(), &params, nullptr, size),
              MSND_E_INVALID_ARG);
    // The pointer still held the destroyed manager's address before these calls, so finding null
    // here shows that the refusals cleared it.
    EXPECT_EQ(manager, nullptr);
}

TEST(SeManagerCreate, HandleCountsAndParameterLimits) {
    z64test::AudioRig rig(stereoDevice());
    ASSERT_EQ(rig.result(), MSND_OK);
    struct Case {
        SSeManagerParams params;
        std::int32_t result;
    };
    // The accepted rows sit on the upper limits: 64 groups, 16 banks per group, 128 voices and 240
    // records. The refused rows step just past a limit or down to zero. The record limit is on the
    // sum, so 240 + 1 is refused although 240 alone is accepted.
    const Case cases[] = {
        {{0, 1, 1, 4, 240, 0}, MSND_OK},
        {{0, 1, 1, 4, 0, 240}, MSND_OK},
        {{0, 1, 1, 4, 120, 120}, MSND_OK},
        {{0, 64, 16, 128, 1, 0}, MSND_OK},
        {{0, 1, 1, 4, 240, 1}, MSND_E_INVALID_ARG},
        {{0, 1, 1, 4, 241, 0}, MSND_E_INVALID_ARG},
        {{0, 1, 1, 4, 0, 0}, MSND_E_INVALID_ARG},
        {{0, 0, 1, 4, 1, 0}, MSND_E_INVALID_ARG},
        {{0, 1, 0, 4, 1, 0}, MSND_E_INVALID_ARG},
        {{0, 65, 1, 4, 1, 0}, MSND_E_INVALID_ARG},
        {{0, 1, 17, 4, 1, 0}, MSND_E_INVALID_ARG},
        {{0, 1, 1, 0, 1, 0}, MSND_E_INVALID_ARG},
        {{0, 1, 1, 129, 1, 0}, MSND_E_INVALID_ARG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.params.groupCount << "/" << c.params.banksPerGroup
                                        << "/" << c.params.voiceCount << "/" << c.params.handles2D
                                        << "/" << c.params.handles3D);
        ManagerBlock block(CMsndSeManager::getCreateSize(&c.params));
        CMsndSeManager* manager = nullptr;
        EXPECT_EQ(CMsndSeManager::create(&manager, rig.core(), &c.params, block.memory, block.size),
                  c.result);
        EXPECT_EQ(manager != nullptr, c.result == MSND_OK);
        // Among the accepted rows just the first one has 240 records for 2D. No update runs in
        // between, so no record is recycled and the 241st play must find the pool empty.
        if (manager != nullptr && c.params.handles2D == 240) {
            SSePlayParams p = play2D(kShortCue);
            std::uint32_t handle = 0;
            for (int i = 0; i < 240; ++i) ASSERT_EQ(manager->play(0, &p, &handle), MSND_OK);
            // A fresh free list hands records out in index order, so the last of 240 has index
            // 239.
            EXPECT_EQ(indexOf(handle), 239u);
            EXPECT_EQ(manager->play(0, &p, &handle), MSND_E_NO_HANDLE);
        }
        CMsndSeManager::destroy(manager);  // frees the registration slot for the next case
    }
}

TEST(SeManagerCreate, RegistrationFailuresUndoEverything) {
    z64test::AudioRig rig(stereoDevice());
    ASSERT_EQ(rig.result(), MSND_OK);
    const SSeManagerParams params{0, 1, 1, 4, 2, 2};
    const std::size_t size = CMsndSeManager::getCreateSize(&params);
    ManagerBlock first(size), second(size);
    CMsndSeManager* a = nullptr;
    ASSERT_EQ(CMsndSeManager::create(&a, rig.core(), &params, first.memory, size), MSND_OK);

    // The device's one manager slot is taken.
    CMsndSeManager* b = a;
    // b is preset to a non-null pointer so that the check below sees it cleared. The core accepts
    // one sound-effect manager at a time, so a valid second block does not help.
    EXPECT_EQ(CMsndSeManager::create(&b, rig.core(), &params, second.memory, size), MSND_E_ALREADY);
    EXPECT_EQ(b, nullptr);
    // The first keeps working and its slot is freed by its destruction.
    SSePlayParams p = play2D(kShortCue);
    std::uint32_t handle = 0;
    EXPECT_EQ(a->play(0, &p, &handle), MSND_OK);
    EXPECT_NE(handle, 0u);
    CMsndSeManager::destroy(a);
    // This reuses the block of the failed creation. It succeeds because that failure left nothing
    // behind and destroying the first manager freed the slot.
    ASSERT_EQ(CMsndSeManager::create(&b, rig.core(), &params, second.memory, size), MSND_OK);
    CMsndSeManager::destroy(b);

    // A device core that was never initialised.
    auto bare = std::make_unique<CMsndDeviceCore>();
    CMsndSeManager* c = a;
    EXPECT_EQ(CMsndSeManager::create(&c, bare.get(), &params, first.memory, size),
              MSND_E_NOT_INITIALIZED);
    EXPECT_EQ(c, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Handles through device updates

TEST(SeManagerHandles, PlayWithoutOutPointerPlaysAndIsRecycledWhenItEnds) {
    ManagerRig r;
    ASSERT_TRUE(r.ok());
    SSePlayParams p = play2D(kShortCue);
    // Passing no handle pointer means the record is not retained, so it returns to the pool by
    // itself once the sound ends. No release call is needed, nor would one be possible without the
    // id.
    ASSERT_EQ(r.se().play(0, &p, nullptr), MSND_OK);
    EXPECT_EQ(r.se().activeHandles().count, 1u);
    EXPECT_EQ(r.se().freeHandles2D().count, 7u);

    // The record moved to the active list when play was called, but the instance and its voice
    // appear with this first update, which applies the start.
    std::vector<float> mix = r.step();
    EXPECT_EQ(r.se().activeHandles().count, 1u);
    EXPECT_EQ(r.se().engine().activeInstances(), 1u);
    EXPECT_EQ(r.sourceVoices(), 1u);
    mix = r.step(2);
    EXPECT_GT(peak(mix), 0.1f);

    // Three passes of wave: gone after a few more updates, its record back in the free list.
    for (int i = 0; i < 10 && r.se().activeHandles().count != 0; ++i) r.step();
    EXPECT_EQ(r.se().activeHandles().count, 0u);
    EXPECT_EQ(r.se().freeHandles2D().count, 8u);
    EXPECT_EQ(r.se().engine().activeInstances(), 0u);
    EXPECT_EQ(peak(r.step()), 0.0f);
}

TEST(SeManagerHandles, ReleasedHandleIsRefusedWhileTheSoundPlaysOn) {
    ManagerRig r;
    ASSERT_TRUE(r.ok());
    // The looping cue does not end by itself, so whatever ends the sound in this test has to be a
    // request.
    SSePlayParams p = play2D(kLoopCue);
    std::uint32_t h = 0;
    ASSERT_EQ(r.se().play(0, &p, &h), MSND_OK);
    r.step(2);
    std::uint32_t state = 0;
    ASSERT_EQ(r.se().getState(h, &state), MSND_OK);
    EXPECT_EQ(state, SE_STATE_PLAYING);
    ASSERT_EQ(r.se().release(h), MSND_OK);

    SSeHandleInfo info{};
    SSe3DParams params3D{};
    const float v3[3] = {};
    struct Call {
        const char* name;
        std::int32_t result;
    };
    // The calls run in order while the array is being built, right after the release and with no
    // update between. Their values are within range, so a refusal comes from the handle and not
    // from a bad argument.
    const Call calls[] = {
        {"stop", r.se().stop(h, SE_STOP_NOW, 0)},
        {"release", r.se().release(h)},
        {"pause", r.se().pause(h)},
        {"resume", r.se().resume(h)},
        {"setVolume", r.se().setVolume(h, 0.5f)},
        {"setPitch", r.se().setPitch(h, 0.5f)},
        {"setPan", r.se().setPan(h, 0.5f)},
        {"setLowPass", r.se().setLowPass(h, 1000)},
        {"setSendLevel", r.se().setSendLevel(h, 2.0f)},
        {"setPosition", r.se().setPosition(h, 1.0f, 2.0f, 3.0f)},
        {"setPositionVelocity", r.se().setPositionVelocity(h, v3, v3)},
        {"set3DParams", r.se().set3DParams(h, &params3D, 0)},
        {"getState", r.se().getState(h, &state)},
        {"getHandleInfo", r.se().getHandleInfo(h, &info)},
    };
    for (const Call& c : calls) EXPECT_EQ(c.result, MSND_E_STALE_HANDLE) << c.name;
    // The word held SE_STATE_PLAYING before the calls above, so the zero shows that getState
    // clears its output even when it refuses the handle.
    EXPECT_EQ(state, 0u);

    // The sound plays on in its record, which is no longer retained.
    const std::vector<float> mix = r.step(3);
    EXPECT_GT(peak(mix), 0.1f);
    ASSERT_EQ(r.se().activeHandles().count, 1u);
    // The head is the released record, since the check above found exactly one active. Release
    // clears the retained bit and leaves the playing bit, so recycling waits for the sound to end.
    const SSeHandle& record = *r.se().activeHandles().head;
    EXPECT_EQ(record.state & impl::se::HANDLE_RETAINED, 0);
    EXPECT_NE(record.state & impl::se::HANDLE_PLAYING, 0);
    EXPECT_EQ(r.se().engine().activeInstances(), 1u);

    // Only the walk and the bulk operations reach it now.
    EXPECT_EQ(r.se().stopAll(SE_STOP_NOW, 0), MSND_OK);
    r.step(2);
    EXPECT_EQ(r.se().activeHandles().count, 0u);
    EXPECT_EQ(r.se().engine().activeInstances(), 0u);
}

TEST(SeManagerHandles, StopBeforeTheNextUpdateCancelsTheStart) {
    ManagerRig r;
    ASSERT_TRUE(r.ok());
    SSePlayParams p = play2D(kLoopCue);
    std::uint32_t retained = 0;
    // Two starts are queued, one retained and one not, to show what the same cancellation does to
    // each kind of record.
    ASSERT_EQ(r.se().play(0, &p, &retained), MSND_OK);
    ASSERT_EQ(r.se().play(0, &p, nullptr), MSND_OK);
    std::uint32_t state = 0;
    ASSERT_EQ(r.se().getState(retained, &state), MSND_OK);
    // A queued start already reports itself as playing, with the pending bit on top, so a caller
    // polling right after play does not take the sound for ended.
    EXPECT_EQ(state, SE_STATE_PLAYING | SE_STATE_START_PENDING);

    EXPECT_EQ(r.se().stop(retained, SE_STOP_NOW, 0), MSND_OK);
    EXPECT_EQ(r.se().stopAll(0, 0), MSND_OK);
    const std::vector<float> mix = r.step(3);
    EXPECT_EQ(peak(mix), 0.0f);
    // No voice was created at all: the stop removed the pending start instead of starting the
    // sound and then silencing it.
    EXPECT_EQ(r.sourceVoices(), 0u);
    EXPECT_EQ(r.se().engine().activeInstances(), 0u);
    // The unretained record went back at the first update; the retained one waits, not playing.
    ASSERT_EQ(r.se().activeHandles().count, 1u);
    EXPECT_EQ(r.se().activeHandles().head->id, retained);
    EXPECT_EQ(r.se().getState(retained, &state), MSND_OK);
    EXPECT_EQ(state, 0u);
}

TEST(SeManagerHandles, PauseBeforeTheFirstUpdateHoldsTheStartUntilResume) {
    ManagerRig r;
    ASSERT_TRUE(r.ok());
    SSePlayParams p = play2D(kShortCue);
    std::uint32_t h = 0;
    ASSERT_EQ(r.se().play(0, &p, &h), MSND_OK);
    ASSERT_EQ(r.se().pause(h), MSND_OK);
    std::uint32_t state = 0;
    // The start request survives each of these updates while the pause is in force, so neither
    // sound nor a source voice may appear.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(peak(r.step()), 0.0f);
        EXPECT_EQ(r.sourceVoices(), 0u);
    }
    ASSERT_EQ(r.se().getState(h, &state), MSND_OK);
    EXPECT_EQ(state, SE_STATE_PLAYING | SE_STATE_START_PENDING | SE_STATE_PAUSED);
    SSeHandleInfo info{};
    ASSERT_EQ(r.se().getHandleInfo(h, &info), MSND_OK);
    // The count rises with each device update even though the sound has not started: five steps
    // give five.
    EXPECT_EQ(info.updateCount, 5u);

    ASSERT_EQ(r.se().resume(h), MSND_OK);
    const std::vector<float> mix = r.step(4);
    // The first sound in the mix is the ramp's first sample: it started from its beginning.
    std::size_t first = 0;
    while (first < mix.size() && mix[first] == 0.0f) first += 2;
    // The capture interleaves two channels, so frame i of the left channel is at first + 2 * i.
    // The bound makes sure the 64 frames compared below lie within the capture.
    ASSERT_LT(first + 2 * 64, mix.size());
    // Dividing by the first sample cancels the gain. The ramp's sample i is 16 * (i + 1) against a
    // first sample of 16, so the ratio is i + 1: 2 at i = 1 and 64 at i = 63. The tolerance grows
    // with the expected value.
    for (std::uint32_t i = 1; i < 64; ++i) {
        EXPECT_NEAR(mix[first + 2 * i] / mix[first], static_cast<float>(i + 1), 1e-3f * (i + 1))
            << i;
    }
    ASSERT_EQ(r.se().getState(h, &state), MSND_OK);
    EXPECT_EQ(state & SE_STATE_START_PENDING, 0u);
}

TEST(SeManagerHandles, RetainedRecordOfAnEndedSoundAnswersZeroUntilReleased) {
    ManagerRig r;
    ASSERT_TRUE(r.ok());
    SSePlayParams p = play2D(kShortCue);
    std::uint32_t h = 0;
    ASSERT_EQ(r.se().play(0, &p, &h), MSND_OK);
    r.step();
    std::uint32_t state = 0;
    ASSERT_EQ(r.se().getState(h, &state), MSND_OK);
    EXPECT_EQ(state, SE_STATE_PLAYING);
    // Ten more passes are well over the 30 ms of the cue, so the sound has ended by the time the
    // state is read.
    r.step(10);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(r.se().getState(h, &state), MSND_OK);
        EXPECT_EQ(state, 0u);
        r.step();
    }
    // Because the handle is retained, the ended sound's record stays on the active list. A caller
    // that never releases its handles would therefore run the pool dry.
    EXPECT_EQ(r.se().activeHandles().count, 1u);
    EXPECT_EQ(r.se().release(h), MSND_OK);
    r.step();
    EXPECT_EQ(r.se().activeHandles().count, 0u);
    EXPECT_EQ(r.se().getState(h, &state), MSND_E_STALE_HANDLE);
    // The handle is stale here as well, yet the null output pointer is what gets reported, so the
    // argument is checked before the handle.
    EXPECT_EQ(r.se().getState(h, nullptr), MSND_E_INVALID_ARG);
}

TEST(SeManagerHandles, PoolsOfEachKindAndReuseInTheOrderFreed) {
    ManagerRig r({0, 1, 1, 8, 3, 1});
    ASSERT_TRUE(r.ok());
    SSePlayParams p = play2D(kAbsentCue);  // refused by the engine: never playing
    std::uint32_t h[3] = {};
    for (std::uint32_t& handle : h) ASSERT_EQ(r.se().play(0, &p, &handle), MSND_OK);
    // Starting from 1 makes the clearing visible: a play refused for lack of a record must still
    // set the handle to 0.
    std::uint32_t extra = 1;
    EXPECT_EQ(r.se().play(0, &p, &extra), MSND_E_NO_HANDLE);
    EXPECT_EQ(extra, 0u);
    SSePlayParams3D p3 = play3DParams(kShortCue);
    std::uint32_t h3 = 0;
    EXPECT_EQ(r.se().play3D(0, &p3, &h3), MSND_OK);
    // The three 2D records take indices 0 to 2, so the single 3D record has index 3. It can be had
    // although the 2D pool is empty, because the pools do not lend to each other.
    EXPECT_EQ(indexOf(h3), 3u);
    EXPECT_EQ(r.se().play3D(0, &p3, nullptr), MSND_E_NO_HANDLE);

    r.step();  // every 2D start refused; the records wait for their release
    // Recycling happens in the update, so stepping after each release puts the records on the free
    // list one at a time in this order. Releasing all three before one step would not fix the
    // order this way.
    const std::uint32_t order[3] = {2, 0, 1};
    for (std::uint32_t i : order) {
        ASSERT_EQ(r.se().release(h[i]), MSND_OK);
        r.step();
    }
    // The free list is a queue: records freed as 2, 0, 1 are handed out again as 2, 0, 1. This
    // keeps a freed record out of use for as long as possible.
    for (std::uint32_t i : order) {
        std::uint32_t handle = 0;
        ASSERT_EQ(r.se().play(0, &p, &handle), MSND_OK);
        EXPECT_EQ(indexOf(handle), i);
        // The index is the same but the serial differs, which is how an old id is recognised as
        // stale after its record has been reused.
        EXPECT_NE(handle, h[i]);
        // The old id of the reused record is stale.
        EXPECT_EQ(r.se().pause(h[i]), MSND_E_STALE_HANDLE);
    }
}

TEST(SeManagerHandles, KindChecksAndTheSendLevelRange) {
    ManagerRig r;
    ASSERT_TRUE(r.ok());
    SSePlayParams p = play2D(kLoopCue);
    SSePlayParams3D p3 = play3DParams(kLoopCue);
    std::uint32_t h2 = 0, h3 = 0;
    ASSERT_EQ(r.se().play(0, &p, &h2), MSND_OK);
    ASSERT_EQ(r.se().play3D(0, &p3, &h3), MSND_OK);
    // A handle of the wrong kind gets the same answer as a stale one: pan belongs to 2D records
    // and position to 3D records.
    EXPECT_EQ(r.se().setPan(h3, 0.5f), MSND_E_STALE_HANDLE);
    EXPECT_EQ(r.se().setPan(h2, 0.5f), MSND_OK);
    EXPECT_EQ(r.se().setPosition(h2, 1.0f, 0.0f, 0.0f), MSND_E_STALE_HANDLE);
    EXPECT_EQ(r.se().setPosition(h3, 1.0f, 0.0f, 5.0f), MSND_OK);

    const std::uint32_t free2D = r.se().freeHandles2D().count;
    std::uint32_t h = 0;
    // The range ends at 10.0 inclusive, as the accepted play further down shows, so 10.5 lies just
    // outside it.
    p.sendLevel = 10.5f;
    EXPECT_EQ(r.se().play(SE_PLAY_SEND_LEVEL, &p, &h), MSND_E_INVALID_ARG);
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(r.se().freeHandles2D().count, free2D);
    EXPECT_EQ(r.se().play(0, &p, &h), MSND_OK);  // unused without the flag
    p.sendLevel = 10.0f;
    EXPECT_EQ(r.se().play(SE_PLAY_SEND_LEVEL, &p, &h), MSND_OK);
    // Of the three plays since the count was taken one was refused, so two records are gone.
    EXPECT_EQ(r.se().freeHandles2D().count, free2D - 2);
    SSeHandleInfo info{};
    ASSERT_EQ(r.se().getHandleInfo(h3, &info), MSND_OK);
    EXPECT_EQ(info.kind, 2u);
    EXPECT_EQ(info.position.x, 1.0f);
    EXPECT_EQ(info.position.y, 0.0f);
    EXPECT_EQ(info.position.z, 5.0f);
    // No update has run in this test, so the info comes from the stored request: a setter's value
    // can be read back before it has reached the voice.
    ASSERT_EQ(r.se().getHandleInfo(h2, &info), MSND_OK);
    EXPECT_EQ(info.kind, 1u);
    EXPECT_EQ(info.pan, 0.5f);
}

TEST(SeManagerHandles, SerialWrapsWithoutProducingZero) {
    ManagerRig r({0, 1, 1, 8, 8, 0});
    ASSERT_TRUE(r.ok());
    // The serial counter is shared by the whole process, so its value is saved here and put back
    // at the end for the tests that follow.
    const std::uint32_t saved = impl::se::handleSerial();
    impl::se::setHandleSerial(0xFFFE);
    SSePlayParams p = play2D(kAbsentCue);
    std::uint32_t serials[4] = {};
    // Four plays here and one below need five records of the eight in the pool, so none has to be
    // recycled while the serials are being checked.
    for (std::uint32_t& serial : serials) {
        std::uint32_t h = 0;
        ASSERT_EQ(r.se().play(0, &p, &h), MSND_OK);
        serial = h >> 16;
    }
    EXPECT_EQ(serials[0], 0xFFFEu);
    EXPECT_EQ(serials[1], 0xFFFFu);
    EXPECT_EQ(serials[2], 0x0001u);  // 0x10000 skipped
    EXPECT_EQ(serials[3], 0x0002u);

    // A counter standing on a zero serial hands out the next one.
    impl::se::setHandleSerial(0x20000);
    std::uint32_t h = 0;
    ASSERT_EQ(r.se().play(0, &p, &h), MSND_OK);
    // The low 16 bits of 0x20000 are 0, so that value is passed over and 0x20001 is used, which
    // leaves 1 in the handle.
    EXPECT_EQ(h >> 16, 1u);
    impl::se::setHandleSerial(saved);
}

TEST(SeManagerHandles, RefusedCallsLeaveTheManagerAsItWas) {
    ManagerRig r({0, 2, 2, 16, 2, 2});
    ASSERT_TRUE(r.ok());
    SSePlayParams p = play2D(kLoopCue, 1);
    SSePlayParams3D p3 = play3DParams(kLoopCue);
    std::uint32_t h2 = 0, h3 = 0;
    ASSERT_EQ(r.se().play(0, &p, &h2), MSND_OK);
    // Stepping now makes the first sound a running one, while the two plays after it remain
    // queued, so the snapshots cover both situations.
    r.step();
    ASSERT_EQ(r.se().play(0, &p, nullptr), MSND_OK);  // the 2D records are all taken
    ASSERT_EQ(r.se().play3D(0, &p3, &h3), MSND_OK);
    ASSERT_EQ(r.se().setVolume(h2, 0.25f), MSND_OK);  // something pending
    // Flipping the lowest serial bit keeps the index valid, so the refusal has to come from
    // comparing the serial and not from the index range.
    const std::uint32_t stale = h2 ^ 0x10000u;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float finite3[3] = {1.0f, 2.0f, 3.0f};

    SSePlayParams badSend = p;
    badSend.sendLevel = nan;
    SSePlayParams3D badPosition = p3;
    badPosition.position.y = inf;
    SSePlayParams3D badVelocity = p3;
    badVelocity.velocity.x = nan;
    SSePlayParams3D badDistances = p3;
    badDistances.minDistance = 200.0f;  // above the maximum
    SSePlayParams3D zeroDistance = p3;
    zeroDistance.minDistance = 0.0f;
    SSe3DParams nanPosition{{nan, 0, 0, 0}, {0, 0, 0, 0}, 1.0f, 10.0f};
    // Its position is finite, so with flags 3 the infinite velocity component is the one thing
    // that can cause the refusal.
    SSe3DParams nanVelocity{{0, 0, 0, 0}, {0, inf, 0, 0}, 1.0f, 10.0f};
    SSeGroupParams badGroup{101, 0, 1.0f};
    std::uint32_t out = 0;

    // The call is wrapped so that it runs inside the loop below, between the two snapshots.
    // Calling it while building the table would leave nothing to compare.
    struct Refusal {
        const char* name;
        std::function<std::int32_t()> call;
        std::int32_t result;
    };
    // The 2D pool is full throughout, so the NaN send level answering MSND_E_INVALID_ARG rather
    // than MSND_E_NO_HANDLE shows that arguments are checked before a record is taken. Index 9 is
    // past the manager's four records, so that handle fails on its index.
    const std::vector<Refusal> refusals = {
        {"play full", [&] { return r.se().play(0, &p, &out); }, MSND_E_NO_HANDLE},
        {"play send NaN", [&] { return r.se().play(SE_PLAY_SEND_LEVEL, &badSend, &out); },
         MSND_E_INVALID_ARG},
        {"play3D position", [&] { return r.se().play3D(0, &badPosition, &out); },
         MSND_E_INVALID_ARG},
        {"play3D velocity", [&] { return r.se().play3D(0, &badVelocity, &out); },
         MSND_E_INVALID_ARG},
        {"play3D distances", [&] { return r.se().play3D(SE_PLAY_DISTANCES, &badDistances, &out); },
         MSND_E_INVALID_ARG},
        {"play3D zero distance",
         [&] { return r.se().play3D(SE_PLAY_DISTANCES, &zeroDistance, &out); }, MSND_E_INVALID_ARG},
        {"setVolume", [&] { return r.se().setVolume(h2, 1.5f); }, MSND_E_INVALID_ARG},
        {"setVolume NaN", [&] { return r.se().setVolume(h2, nan); }, MSND_E_INVALID_ARG},
        {"setPitch", [&] { return r.se().setPitch(h2, -2.5f); }, MSND_E_INVALID_ARG},
        {"setPan", [&] { return r.se().setPan(h2, 1.5f); }, MSND_E_INVALID_ARG},
        {"setLowPass", [&] { return r.se().setLowPass(h2, 24001); }, MSND_E_INVALID_ARG},
        {"setSendLevel", [&] { return r.se().setSendLevel(h2, 10.5f); }, MSND_E_INVALID_ARG},
        {"set3DParams position", [&] { return r.se().set3DParams(h3, &nanPosition, 1); },
         MSND_E_INVALID_ARG},
        {"set3DParams velocity", [&] { return r.se().set3DParams(h3, &nanVelocity, 3); },
         MSND_E_INVALID_ARG},
        {"setVolumeCategory", [&] { return r.se().setVolumeCategory(1, -0.1f); },
         MSND_E_INVALID_ARG},
        {"setPitchCategory", [&] { return r.se().setPitchCategory(1, 1.5f); }, MSND_E_INVALID_ARG},
        {"setLowPassCategory", [&] { return r.se().setLowPassCategory(1, 30000); },
         MSND_E_INVALID_ARG},
        {"setSendLevelCategory", [&] { return r.se().setSendLevelCategory(1, 11.0f); },
         MSND_E_INVALID_ARG},
        {"setGroupParams", [&] { return r.se().setGroupParams(0, &badGroup, 1); },
         MSND_E_INVALID_ARG},
        {"setMasterVolume", [&] { return r.se().setMasterVolume(0.5f, 30001); },
         MSND_E_INVALID_ARG},
        {"stop stale", [&] { return r.se().stop(stale, SE_STOP_NOW, 0); }, MSND_E_STALE_HANDLE},
        {"release stale", [&] { return r.se().release(stale); }, MSND_E_STALE_HANDLE},
        {"pause stale", [&] { return r.se().pause(stale); }, MSND_E_STALE_HANDLE},
        {"resume index past", [&] { return r.se().resume(0x10000u | 9u); }, MSND_E_STALE_HANDLE},
        {"setVolume stale", [&] { return r.se().setVolume(stale, 0.5f); }, MSND_E_STALE_HANDLE},
        {"setPan 3D", [&] { return r.se().setPan(h3, 0.0f); }, MSND_E_STALE_HANDLE},
        {"setPosition 2D", [&] { return r.se().setPosition(h2, 0, 0, 0); }, MSND_E_STALE_HANDLE},
        {"setPositionVelocity 2D", [&] { return r.se().setPositionVelocity(h2, finite3, finite3); },
         MSND_E_STALE_HANDLE},
        {"set3DParams 2D", [&] { return r.se().set3DParams(h2, &nanPosition, 0); },
         MSND_E_STALE_HANDLE},
    };
    for (const Refusal& refusal : refusals) {
        // The snapshot is taken afresh for each row, so a failure is reported under the name of
        // the call that caused it and does not spread to later rows.
        const ListsImage before = imageOf(r.se());
        SSeGroupParams group{};
        ASSERT_EQ(r.se().getGroupParams(0, &group), MSND_OK);
        std::uint32_t master = 0;
        r.se().getMasterVolume(&master);
        EXPECT_EQ(refusal.call(), refusal.result) << refusal.name;
        EXPECT_TRUE(imageOf(r.se()) == before) << refusal.name;
        SSeGroupParams groupAfter{};
        ASSERT_EQ(r.se().getGroupParams(0, &groupAfter), MSND_OK);
        EXPECT_EQ(std::memcmp(&group, &groupAfter, sizeof(group)), 0) << refusal.name;
        std::uint32_t masterAfter = 0;
        r.se().getMasterVolume(&masterAfter);
        EXPECT_EQ(master, masterAfter) << refusal.name;
    }
}

TEST(SeManagerHandles, SettersMarkPendingBitsThatTheNextUpdateApplies) {
    ManagerRig r;
    ASSERT_TRUE(r.ok());
    SSePlayParams p = play2D(kLoopCue, 2);
    SSePlayParams3D p3 = play3DParams(kLoopCue);
    p3.category = 2;
    std::uint32_t h2 = 0, h3 = 0;
    ASSERT_EQ(r.se().play(0, &p, &h2), MSND_OK);
    ASSERT_EQ(r.se().play3D(0, &p3, &h3), MSND_OK);
    // New records join the active list at its tail, so the head is the 2D play and the tail the 3D
    // one. Records stay at fixed places in the work area, so these references remain valid across
    // the steps below.
    const SSeHandle& record2 = *r.se().activeHandles().head;
    const SSeHandle& record3 = *r.se().activeHandles().tail;
    EXPECT_EQ(record2.pending, impl::se::REQ_START);
    // Distances set while the start is pending apply at the start.
    SSe3DParams d{{1, 2, 3, 0}, {0, 0, 0, 0}, 2.0f, 50.0f};
    ASSERT_EQ(r.se().set3DParams(h3, &d, 1 | 4 | 8), MSND_OK);
    // The start has not been applied yet, so the distances go into the start request, and this
    // flag is raised so that the start uses them. The play itself was made with flags 0.
    EXPECT_NE(record3.request.flags & SE_PLAY_DISTANCES, 0u);
    EXPECT_EQ(record3.request.minDistance, 2.0f);
    EXPECT_EQ(record3.request.position.y, 2.0f);
    r.step();
    // The update clears the pending bits once they are applied, which lets the bits set below be
    // checked from an empty state.
    EXPECT_EQ(record2.pending, 0);
    EXPECT_EQ(r.se().engine().activeInstances(), 2u);

    using namespace impl::se;
    ASSERT_EQ(r.se().setVolume(h2, 0.5f), MSND_OK);
    ASSERT_EQ(r.se().setLowPass(h2, 4000), MSND_OK);
    ASSERT_EQ(r.se().setPitchCategory(2, -1.0f), MSND_OK);
    ASSERT_EQ(r.se().pauseCategory(4), MSND_OK);  // shares no bit: nothing
    EXPECT_EQ(record2.pending, REQ_VOLUME | REQ_LOW_PASS | REQ_PITCH);
    EXPECT_EQ(record3.pending, REQ_PITCH);
    ASSERT_EQ(r.se().pause(h2), MSND_OK);
    ASSERT_EQ(r.se().resume(h2), MSND_OK);
    // Pause and resume exclude each other: the later call removes the earlier one's bit, so the
    // update never sees both. The unrelated bits are kept.
    EXPECT_EQ(record2.pending, REQ_VOLUME | REQ_LOW_PASS | REQ_PITCH | REQ_RESUME);
    ASSERT_EQ(r.se().pauseAll(), MSND_OK);
    EXPECT_EQ(record2.pending & (REQ_PAUSE | REQ_RESUME), REQ_PAUSE);
    std::uint32_t state = 0;
    ASSERT_EQ(r.se().getState(h3, &state), MSND_OK);
    // The paused bit shows as soon as pauseAll returns, ahead of the update that actually pauses
    // the sound.
    EXPECT_EQ(state, SE_STATE_PLAYING | SE_STATE_PAUSED);
    ASSERT_EQ(r.se().stop(h3, SE_STOP_FADE, 250), MSND_OK);
    // The stop parameters wait in the record beside the request until the update carries them out.
    EXPECT_EQ(record3.stopMode, SE_STOP_FADE);
    EXPECT_EQ(record3.stopFade, 250u);
    r.step();
    EXPECT_EQ(record2.pending, 0);
    // Applying a request clears its pending bit but keeps the value, so later queries still see
    // the last volume and pitch asked for.
    EXPECT_EQ(record2.request.volume, 0.5f);
    EXPECT_EQ(record2.request.pitch, -1.0f);
    SSeHandleInfo info{};
    ASSERT_EQ(r.se().getHandleInfo(h2, &info), MSND_OK);
    EXPECT_EQ(info.lowPass, 4000u);
    EXPECT_EQ(info.updateCount, 2u);
}

TEST(SeManagerHandles, LockHandlesWalksTheActiveRecords) {
    ManagerRig r;
    ASSERT_TRUE(r.ok());
    SSeHandleInfo info{};
    // With no active record the walk does not begin and no lock is held, so there must be no
    // matching unlockHandles call.
    EXPECT_FALSE(r.se().lockHandles());
    EXPECT_FALSE(r.se().nextHandle(&info));

    SSePlayParams p = play2D(kLoopCue);
    SSePlayParams3D p3 = play3DParams(kLoopCue);
    std::uint32_t a = 0, c = 0;
    ASSERT_EQ(r.se().play(0, &p, &a), MSND_OK);
    ASSERT_EQ(r.se().play(0, &p, nullptr), MSND_OK);
    ASSERT_EQ(r.se().play3D(0, &p3, &c), MSND_OK);
    r.step();

    // From here until unlockHandles the manager stays locked, and its operations on other threads,
    // the device update included, have to wait. The walk should therefore be short and always be
    // closed.
    ASSERT_TRUE(r.se().lockHandles());
    std::vector<SSeHandleInfo> walked;
    while (r.se().nextHandle(&info)) walked.push_back(info);
    EXPECT_FALSE(r.se().nextHandle(&info));
    r.se().unlockHandles();
    ASSERT_EQ(walked.size(), 3u);
    EXPECT_EQ(walked[0].handle, a);
    EXPECT_EQ(walked[0].kind, 1u);
    // The second play kept no handle, so its record is recognised by its index instead.
    EXPECT_EQ(walked[1].index, 1u);
    EXPECT_EQ(walked[2].handle, c);
    EXPECT_EQ(walked[2].kind, 2u);
    EXPECT_EQ(walked[2].updateCount, 1u);
    EXPECT_FALSE(r.se().nextHandle(&info));  // the cursor ended with the walk
}

// ---------------------------------------------------------------------------------------------
// Banks and cue queries

TEST(SeManagerQueries, CueNamesLengthsAndLoopFlags) {
    ManagerRig r;
    ASSERT_TRUE(r.ok());
    SSeCueName name{};
    // The flags select which fields the query fills in; the later call without the name flag
    // leaves the name as it was.
    name.flags = SE_CUE_NAME_WANTED | SE_CUE_FAMILY_WANTED;
    // Filling the buffer leaves no stray zero in it, so the string comparison passes only if the
    // query writes the terminator itself.
    std::memset(name.name, 'x', sizeof(name.name));
    ASSERT_EQ(r.se().getCueName(0, 0, kShortCue, 0, &name), MSND_OK);
    EXPECT_STREQ(name.name, "short");
    EXPECT_EQ(name.family, 7u);
    ASSERT_EQ(r.se().getCueName(0, 0, kFarCue, 0, &name), MSND_OK);
    // The bank gives this cue a name, but the position lies beyond the named cues. The query
    // succeeds with an empty string, so an empty name does not mean that the cue is missing.
    EXPECT_STREQ(name.name, "");
    EXPECT_EQ(name.family, 7u);
    name.flags = SE_CUE_FAMILY_WANTED;  // the name is left alone
    std::strcpy(name.name, "kept");
    ASSERT_EQ(r.se().getCueName(0, 0, kLoopCue, 0, &name), MSND_OK);
    EXPECT_STREQ(name.name, "kept");
    EXPECT_EQ(name.family, 0u);

    SSeCueNameW wide{};
    wide.flags = SE_CUE_NAME_WANTED;
    ASSERT_EQ(r.se().getCueNameW(0, 0, kLoopCue, 0, &wide), MSND_OK);
    EXPECT_EQ(std::u16string(wide.name), u"\u30C6\u30B9\u30C8");
    ASSERT_EQ(r.se().getCueNameW(0, 0, kFarCue, 0, &wide), MSND_OK);
    EXPECT_EQ(wide.name[0], u'\0');

    struct Refusal {
        std::uint32_t group, bank, cue;
    };
    // The rows are a group past the 2 configured, a slot past the 2 in the group, an empty slot, a
    // cue marked absent, and a cue past the bank's 130 entries. The three queries answer them
    // alike.
    for (const Refusal& c : {Refusal{2, 0, 0}, Refusal{0, 2, 0}, Refusal{0, 1, 0},
                             Refusal{0, 0, kAbsentCue}, Refusal{0, 0, 200}}) {
        EXPECT_EQ(r.se().getCueName(c.group, c.bank, c.cue, 0, &name), MSND_E_INVALID_ARG);
        EXPECT_EQ(r.se().getCueNameW(c.group, c.bank, c.cue, 0, &wide), MSND_E_INVALID_ARG);
        std::int32_t ms = -1;
        EXPECT_EQ(r.se().getCueLength(c.group, c.bank, c.cue, 0, &ms), MSND_E_INVALID_ARG);
    }
    EXPECT_EQ(r.se().getCueName(0, 0, 0, 0, nullptr), MSND_E_INVALID_ARG);

    std::int32_t ms = 0;
    ASSERT_EQ(r.se().getCueLength(0, 0, kTimedCue, 0, &ms), MSND_OK);
    EXPECT_EQ(ms, 45);  // 1000 samples at 22050 Hz, truncated
    ASSERT_EQ(r.se().getCueLength(0, 0, kShortCue, 0, &ms), MSND_OK);
    // 1440 / 48000 s is exactly 30 ms. For the cue before, the answer was the longest of its
    // waves, 45.35 ms cut to 45, rather than the 20 ms wave or the stop time.
    EXPECT_EQ(ms, 30);
    EXPECT_EQ(r.se().getCueLength(0, 0, kShortCue, 0, nullptr), MSND_E_INVALID_ARG);

    // The answers start at 9, which is none of the possible results, so an entry the call skipped
    // would be noticed.
    SSeCueState cues[] = {{kShortCue, 9},  {kLoopCue, 9}, {kTimedCue, 9},
                          {kAbsentCue, 9}, {kFarCue, 9},  {200, 9}};
    ASSERT_EQ(r.se().getCueLoopFlags(0, 0, cues, 6), MSND_OK);
    // The answer is 1 for the endless loop, 0 for a cue that ends, the timed one included, and 255
    // where there is no such cue. A missing cue does not make the whole call fail.
    const std::uint8_t expected[] = {0, 1, 0, 255, 0, 255};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(cues[i].answer, expected[i]) << i;
    EXPECT_EQ(r.se().getCueLoopFlags(2, 0, cues, 1), MSND_E_INVALID_ARG);
    ASSERT_EQ(r.se().getCueLoopFlags(0, 1, cues, 1), MSND_OK);  // empty slot: no cue
    EXPECT_EQ(cues[0].answer, 255u);
}

TEST(SeManagerQueries, BankSlotsAndMalformedBanks) {
    ManagerRig r;
    ASSERT_TRUE(r.ok());
    SSeBankPair pair{};
    ASSERT_EQ(r.se().getBank(0, 0, &pair), MSND_OK);
    // The address is the one passed to registerBank, so the bank is used in place and not copied.
    EXPECT_EQ(pair.header, r.pair().header);
    std::uintptr_t header = 0;
    ASSERT_EQ(r.se().getBankHeader(0, 0, &header), MSND_OK);
    EXPECT_EQ(header, reinterpret_cast<std::uintptr_t>(r.pair().header));
    ASSERT_EQ(r.se().getBankHeader(1, 1, &header), MSND_OK);
    // An empty slot within range is a valid question with the answer 0, unlike a slot outside the
    // configured groups, which is refused.
    EXPECT_EQ(header, 0u);
    EXPECT_EQ(r.se().getBank(2, 0, &pair), MSND_E_INVALID_ARG);
    EXPECT_EQ(r.se().getBank(0, 0, nullptr), MSND_E_INVALID_ARG);
    std::uint8_t kind = 0;
    ASSERT_EQ(r.se().setBankOutputKind(0, 0, 4), MSND_OK);
    ASSERT_EQ(r.se().getBankOutputKind(0, 0, &kind), MSND_OK);
    EXPECT_EQ(kind, 4u);

    // A playing sound and a pending start of the slot; a malformed bank changes neither.
    SSePlayParams p = play2D(kLoopCue);
    std::uint32_t playing = 0, pendingStart = 0;
    ASSERT_EQ(r.se().play(0, &p, &playing), MSND_OK);
    r.step();
    ASSERT_EQ(r.se().play(0, &p, &pendingStart), MSND_OK);
    const ListsImage before = imageOf(r.se());
    for (const z64test::SoundBankFault& fault : z64test::soundBankFaults()) {
        const SSeBankPair bad{fault.header.data(), fault.data.data(),
                              static_cast<std::uint32_t>(fault.header.size()),
                              static_cast<std::uint32_t>(fault.data.size())};
        const std::int32_t result = r.se().registerBank(0, 0, &bad);
        if (result == MSND_E_BAD_MAGIC) continue;  // checked below on its own
        // These faults are found before anything is touched, so the registered bank, the running
        // sound and the queued start all have to survive the failed replacement.
        EXPECT_EQ(result, MSND_E_INVALID_ARG) << fault.name;
        ASSERT_EQ(r.se().getBank(0, 0, &pair), MSND_OK);
        EXPECT_EQ(pair.header, r.pair().header) << fault.name;
        EXPECT_TRUE(imageOf(r.se()) == before) << fault.name;
    }
    EXPECT_EQ(r.se().engine().activeInstances(), 1u);

    // Removing the bank drops the pending start and stops the sound.
    ASSERT_EQ(r.se().unregisterBank(0, 0), MSND_OK);
    // No update was stepped in between: the removal runs on the worker and is finished when the
    // call returns, so the sound has already let go of the bank's memory.
    EXPECT_EQ(r.se().engine().activeInstances(), 0u);
    std::uint32_t state = 1;
    ASSERT_EQ(r.se().getState(pendingStart, &state), MSND_OK);
    // Both handles remain valid after the bank is gone and simply report that nothing plays, so
    // their owners still have to release them.
    EXPECT_EQ(state, 0u);
    ASSERT_EQ(r.se().getState(playing, &state), MSND_OK);
    EXPECT_EQ(state, 0u);
    EXPECT_EQ(peak(r.step(2)), 0.0f);
    EXPECT_EQ(r.se().unregisterBank(0, 2), MSND_E_INVALID_ARG);
    EXPECT_EQ(r.se().registerBank(0, 0, nullptr), MSND_E_INVALID_ARG);

    // A header without the magic leaves the slot empty.
    ASSERT_EQ(r.se().registerBank(0, 0, &r.pair()), MSND_OK);
    // The header is copied because the rig's own payload must stay intact; changing its first byte
    // is enough to break the magic.
    std::vector<std::uint8_t> noMagic(r.pair().header, r.pair().header + r.pair().headerSize);
    noMagic[0] = 'X';
    const SSeBankPair bad{noMagic.data(), r.pair().data, r.pair().headerSize, r.pair().dataSize};
    EXPECT_EQ(r.se().registerBank(0, 0, &bad), MSND_E_BAD_MAGIC);
    ASSERT_EQ(r.se().getBank(0, 0, &pair), MSND_OK);
    // This failure differs from the malformed banks above, which kept the old bank: a caller that
    // gets MSND_E_BAD_MAGIC must expect its previous bank to be gone as well.
    EXPECT_EQ(pair.header, nullptr);
}

TEST(SeManagerQueries, GroupParamsMasterVolumeAndMute) {
    ManagerRig r;
    ASSERT_TRUE(r.ok());
    SSeGroupParams g{40, 3, 0.5f};
    ASSERT_EQ(r.se().setGroupParams(1, &g, SE_GROUP_PRIORITY | SE_GROUP_VOLUME), MSND_OK);
    SSeGroupParams back{};
    ASSERT_EQ(r.se().getGroupParams(1, &back), MSND_OK);
    EXPECT_EQ(back.priority, 40u);
    // The voice limit of 3 was in the structure, but its flag was not passed, so the stored limit
    // stays 0.
    EXPECT_EQ(back.voiceLimit, 0u);
    EXPECT_EQ(back.volume, 0.5f);
    // A null output is accepted here and by getMasterVolume, whereas getBank and getState refuse
    // it.
    EXPECT_EQ(r.se().getGroupParams(1, nullptr), MSND_OK);
    EXPECT_EQ(r.se().getGroupParams(2, &back), MSND_E_INVALID_ARG);
    g.voiceLimit = 17;  // above the 16 voices
    EXPECT_EQ(r.se().setGroupParams(1, &g, SE_GROUP_VOICE_LIMIT), MSND_E_INVALID_ARG);
    EXPECT_EQ(r.se().setGroupParams(2, &g, 0), MSND_E_INVALID_ARG);

    std::uint32_t word = 0;
    ASSERT_EQ(r.se().getMasterVolume(&word), MSND_OK);
    // The word carries the bits of a float, so it is reinterpreted; converting the integer by
    // value would give a huge number for 1.0.
    EXPECT_EQ(std::bit_cast<float>(word), 1.0f);
    ASSERT_EQ(r.se().setMasterVolume(0.25f, 0), MSND_OK);
    ASSERT_EQ(r.se().getMasterVolume(&word), MSND_OK);
    // With a fade of 0 the new volume is in force when the call returns, without an update.
    EXPECT_EQ(std::bit_cast<float>(word), 0.25f);
    EXPECT_EQ(r.se().setMasterVolume(1.5f, 0), MSND_E_INVALID_ARG);
    EXPECT_EQ(r.se().getMasterVolume(nullptr), MSND_OK);

    SSePlayParams p = play2D(kLoopCue);
    ASSERT_EQ(r.se().play(0, &p, nullptr), MSND_OK);
    r.step(2);
    EXPECT_GT(peak(r.step()), 0.0f);
    ASSERT_EQ(r.se().setMute(true), MSND_OK);
    // Muting silences the mix without stopping the sound: after unmuting, the same looping cue is
    // heard again with no new play.
    EXPECT_EQ(peak(r.step()), 0.0f);
    ASSERT_EQ(r.se().setMute(false), MSND_OK);
    EXPECT_GT(peak(r.step()), 0.0f);
}

}  // namespace msnd_se_manager_test
