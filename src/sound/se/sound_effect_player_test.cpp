// The sound-effect player on a device over the manual audio stand-in: bank registration, the
// same-frame rule, delays, the voice pool, the play records the effect manager receives, 3D
// updates, the level in the capture, and the stream sound effect read in the background.
#include "sound/se/sound_effect_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/com.h"
#include "platform/win32/win32.h"
#include "sound/bgm/bgm_channel_set.h"
#include "sound/mgfx/sound_device.h"
#include "sound/mgfx/sound_effect_manager.h"
#include "sound/mgfx/sound_forwarding.h"
#include "sound/mgfx/sound_stream_players.h"
#include "sound/msnd/msnd_device_core.h"
#include "sound/msnd/msnd_str_command.h"
#include "system/files/background_runner.h"
#include "system/files/file_faults.h"
#include "testing/audio_rig.h"
#include "testing/debug_output.h"
#include "testing/failing_allocator.h"
#include "testing/mounted_folder.h"
#include "testing/platform_hooks.h"
#include "testing/sound_bank_writer.h"
#include "testing/wave_writer.h"

namespace sound_effect_player_test {

using Buffer = vantor::VNSoundBuffer;

// A sample value just under half of 16-bit full scale (16000 of 32768), so a playing cue gives a
// steady level that the capture can compare sample by sample.
constexpr std::int16_t kLevel = 16000;

// Eight looping cues of one constant level each, so a started cue keeps playing.
z64test::SoundBank loopingBank() {
    z64test::SoundBank bank;
    for (int i = 0; i < 8; ++i) {
        z64test::SoundBankCue cue;
        cue.flags = 0x0001;
        z64test::SoundBankEntry entry;
        entry.sampleRate = 48000;
        // 4800 samples at 48000 Hz make a loop of 0.1 s, which repeats from sample 0.
        entry.samples.assign(4800, kLevel);
        entry.flags = 0x01;
        entry.loopStart = 0;
        cue.entries.push_back(entry);
        bank.cues.push_back(cue);
    }
    return bank;
}

// Creates the parent folders first, so a nested name such as Sound/SE/stream/sse.fp works on a
// fresh folder. Binary mode keeps Windows from turning 0x0A bytes into two characters and shifting
// every offset after them.
void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Appends the value as four bytes, lowest first, whatever the host's byte order: 64 becomes 40 00
// 00 00.
void putWord(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The debug hook is a plain function pointer and cannot capture a local, so the lines go to this
// global. A test has to clear it before installing the hook.
std::vector<std::string> g_debugLines;
void keepDebugLine(const char* text) { g_debugLines.emplace_back(text); }

// The most recent handle record of the manager (the list's head is the newest start).
const msnd::impl::se::SSeHandle* newestRecord(mgfx::CSoundEffectManager* manager,
                                              std::uint32_t handle) {
    for (auto* r = manager->getManager()->activeHandles().head; r != nullptr; r = r->next) {
        if (r->id == handle) return r;
    }
    return nullptr;
}

// A player that was not initialised must take every call below without a crash and answer with its
// refusal value: -1 for a play, false for a stream.
TEST(SoundEffectPlayerAlone, WithoutADevicePlaysNothing) {
    SoundEffectPlayer player;
    EXPECT_EQ(player.play(3, 0, -1), -1);
    EXPECT_EQ(player.play3d(3, 0, -1, {0, 0, 0, 1}, 1.0f, 10.0f), -1);
    EXPECT_FALSE(player.playStream(0));
    player.stopStream();
    player.update(0.016f);
    // -7 is a value no registration would hand out, so finding it afterwards proves the handle was
    // left alone even though registerBank answers 0 here.
    std::int32_t handle = -7;
    EXPECT_EQ(player.registerBank("RES:none.wh2", "RES:none.wb2", &handle), 0);
    EXPECT_EQ(handle, -7);
    EXPECT_EQ(player.getVoice(0)->handle(), 0u);
    EXPECT_EQ(player.startedThisFrame()[0], -1) << "a refused play is not listed";
}

TEST(SoundEffectPlayerAlone, EnvironmentCallsReachMusicChannelTwo) {
    SoundEffectPlayer player;
    BgmChannelSet& set = getBgmChannelSet();
    // The channel set is shared by the whole process, so it is reset both before the checks and
    // after them. Otherwise values from one test would show up in the next.
    set.reset();
    const BgmChannel* two = set.channel(2);
    ASSERT_NE(two, nullptr);
    player.setEnvironmentMasterLevel(0.4f);
    EXPECT_EQ(two->masterLevel, 0.4f);
    // The level is multiplied by the master level set just above: 0.4 x 0.5 = 0.2.
    player.fadeEnvironment(0.5f, 2.0f);
    EXPECT_FLOAT_EQ(two->fadeLevel, 0.2f) << "master level x level";
    player.stopEnvironment();
    EXPECT_EQ(two->fadeLevel, 1.0f);
    player.setAllVolumes(0.7f);
    EXPECT_EQ(two->startVolume, 0.7f);
    player.setEnvironmentStartVolume(0.6f);
    EXPECT_EQ(two->startVolume, 0.6f);
    // -1.5 lies inside channel 2's range and arrives unchanged, although the same value would be
    // cut to -1 for a sound effect.
    player.setNextPitch(-1.5f);
    EXPECT_EQ(two->pitch, -1.5f) << "channel 2 takes -2..1";
    EXPECT_EQ(set.channel(0)->masterLevel, 1.0f) << "the music channels keep theirs";
    set.reset();
}

// A stereo device with no master effects over the rig's core, its in-memory player, the player
// initialised on them, and "RES:" mounted on a fresh folder.
class SoundEffectPlayerTest : public ::testing::Test {
protected:
    // Builds from the bottom up: folder, COM, core, device, stream player, background runner, then
    // the player that uses them. An ASSERT leaves the function at once, so the members set so far
    // tell TearDown what there is to undo.
    void SetUp() override {
        mounted = std::make_unique<z64test::MountedFolder>("RES:", 4, 8u << 20);
        ASSERT_TRUE(mounted->ok());
        // The result is kept because CoUninitialize may be called only for a CoInitializeEx that
        // succeeded.
        m_com = win32::SUCCEEDED(win32::CoInitializeEx(nullptr, win32::COINIT_MULTITHREADED));
        ASSERT_TRUE(m_com);
        rig = std::make_unique<z64test::AudioRig>(msnd::SDeviceCoreParams{0, 0, 2, 0, 0});
        ASSERT_EQ(rig->result(), msnd::MSND_OK);
        mgfx::SSoundDeviceDesc desc;
        // The device runs on the rig's core instead of one of its own, so audio moves on only when
        // a test updates and renders that core.
        desc.externalCore = rig->core();
        device = mgfx::createSoundDevice(0, &desc, &heap);
        ASSERT_NE(device, nullptr);
        // Four voices give the indices 0 to 3; the stream tests look for the stream sound effect
        // on voice 3.
        memory = device->createInMemoryStreamPlayer(4, &heap);
        ASSERT_NE(memory, nullptr);
        ASSERT_TRUE(vantor::initBackgroundRunner());
        runner = true;
        ASSERT_TRUE(player.initialize(device, memory));

        const z64test::SoundBankPayloads bank = z64test::soundBankPayloads(loopingBank());
        writeHost("Sound/SE/loop.wh2", z64test::frameBankFile("_HBW", bank.header));
        writeHost("Sound/SE/loop.wb2", z64test::frameBankFile("_DBW", bank.data));
        // The same two files are registered twice and take handles 0 and 1. Banks 0 and 1
        // therefore sound alike, and tests tell them apart by the bank number in the play record.
        for (std::int32_t expected : {0, 1}) {
            std::int32_t handle = -1;
            ASSERT_EQ(
                player.registerBank("RES:Sound/SE/loop.wh2", "RES:Sound/SE/loop.wb2", &handle), 0);
            ASSERT_EQ(handle, expected);
        }
    }
    // Undoes SetUp from the top down. The player goes first because its voices and its stream
    // still use the device and the memory player, and the rig goes after the device that runs on
    // its core. The null checks cover a SetUp that stopped halfway.
    void TearDown() override {
        player.release();
        if (memory != nullptr) memory->release();
        if (device != nullptr) {
            EXPECT_EQ(device->release(), 0);
        }
        if (runner) vantor::shutdownBackgroundRunner();
        // Checked after both releases, when everything the device and the stream player took from
        // this allocator must have been given back.
        EXPECT_EQ(heap.live(), 0);
        rig.reset();
        if (m_com) win32::CoUninitialize();
        mounted.reset();
    }

    // The name is relative to the mounted folder, so a file written as Sound/SE/loop.wh2 is read
    // back as RES:Sound/SE/loop.wh2.
    void writeHost(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        writeFile(mounted->folder() / name, bytes);
    }
    mgfx::CSoundEffectManager* manager() { return player.effectManager(); }
    // Device updates, each followed by one rendered pass; the capture of those passes.
    std::vector<float> run(int passes) {
        // Clearing first means the returned samples come from these passes alone. Note that
        // player.update is not called here, so delays and the same-frame list stand still during a
        // run.
        rig->clearCapture();
        for (int i = 0; i < passes; ++i) {
            rig->core()->update(0);
            rig->render(1);
        }
        return rig->capture();
    }

    std::unique_ptr<z64test::MountedFolder> mounted;
    bool m_com = false;
    bool runner = false;
    std::unique_ptr<z64test::AudioRig> rig;
    z64test::FailingAllocator heap;
    mgfx::CSoundDevice* device = nullptr;
    mgfx::CSoundInMemoryStreamPlayer* memory = nullptr;
    SoundEffectPlayer player;
};

// Runs each bad pair through registerBank and checks four things: the result code, the one debug
// line naming the file, the untouched handle, and the empty slot. A good registration at the end
// shows that no refusal used up a slot.
TEST_F(SoundEffectPlayerTest, RegisterBankAnswersTenForAMissingFileAndTwentyThreeForARefusal) {
    const z64test::SoundBankPayloads good = z64test::soundBankPayloads(loopingBank());
    // Three bytes are too few for the frame around a bank file, so this one fails before its
    // content is looked at.
    writeHost("bad/frame.wh2", {1, 2, 3});
    const std::vector<z64test::SoundBankFault> faults = z64test::soundBankFaults();
    ASSERT_FALSE(faults.empty());
    writeHost("bad/fault.wh2", z64test::frameBankFile("_HBW", faults[0].header));
    writeHost("bad/fault.wb2", z64test::frameBankFile("_DBW", faults[0].data));
    std::vector<std::uint8_t> noMagic = good.header;
    // Flipping all eight bits guarantees a different first byte whatever the magic is, while the
    // frame around it stays correct.
    noMagic[0] ^= 0xFF;
    writeHost("bad/magic.wh2", z64test::frameBankFile("_HBW", noMagic));

    struct Case {
        const char* header;
        const char* data;
        int result;
        const char* line;  // the file named
    };
    // The second case pairs a good header with a missing data file: the header alone must not
    // register anything, and the line names the data file instead.
    const Case cases[] = {
        {"RES:Sound/SE/none.wh2", "RES:Sound/SE/loop.wb2", 10,
         "z64: the sound-effect bank header RES:Sound/SE/none.wh2 could not be read (missing)\n"},
        {"RES:Sound/SE/loop.wh2", "RES:Sound/SE/none.wb2", 10,
         "z64: the sound-effect bank RES:Sound/SE/none.wb2 could not be read (missing)\n"},
        {"RES:bad/frame.wh2", "RES:Sound/SE/loop.wb2", 23,
         "z64: the sound-effect bank header RES:bad/frame.wh2 could not be read (not of its "
         "format)\n"},
        {"RES:bad/magic.wh2", "RES:Sound/SE/loop.wb2", 23,
         "z64: the sound-effect bank header RES:bad/magic.wh2 could not be read (refused by its "
         "check)\n"},
        {"RES:bad/fault.wh2", "RES:bad/fault.wb2", 23,
         "z64: the sound-effect bank header RES:bad/fault.wh2 could not be read (refused by its "
         "check)\n"},
    };
    vantor::resetFileReports();
    z64test::DebugOutputCapture capture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        std::int32_t handle = -7;
        EXPECT_EQ(player.registerBank(c.header, c.data, &handle), c.result);
        // take hands over the text gathered since the previous take, so each case is compared with
        // exactly its own line.
        EXPECT_EQ(capture.take(), c.line);
        EXPECT_EQ(handle, -7) << "no handle for a bank that is not there";
        // Starts at 1 so that the 0 expected below must have been written by getBankHeader. Slot 2
        // is the one after the two banks of SetUp.
        std::uintptr_t header = 1;
        EXPECT_EQ(manager()->getManager()->getBankHeader(0, 2, &header), 0);
        EXPECT_EQ(header, 0u) << "the slot stays empty";
    }
    // The refusals used no handle: the next good bank takes slot 2, and names nothing.
    std::int32_t handle = -1;
    EXPECT_EQ(player.registerBank("RES:Sound/SE/loop.wh2", "RES:Sound/SE/loop.wb2", &handle), 0);
    EXPECT_EQ(handle, 2);
    EXPECT_EQ(capture.take(), "");
}

TEST_F(SoundEffectPlayerTest, OneSoundIndexStartsOncePerFrameWhateverItsBank) {
    const std::int32_t first = player.play(5, 0, -1);
    ASSERT_GE(first, 0);
    EXPECT_EQ(player.getVoice(first)->state(), Buffer::STATE_PLAYING);
    // Set just before a play that will be refused, to show further down that a refusal uses up the
    // one-shot settings as a start does.
    player.setNextVolume(0.25f);
    EXPECT_EQ(player.play(5, 0, -1), -1);
    EXPECT_EQ(player.play(5, 1, -1), -1) << "the list holds sound indices only";
    EXPECT_GE(player.play(4, 1, -1), 0);
    EXPECT_EQ(player.startedThisFrame()[0], 5);
    EXPECT_EQ(player.startedThisFrame()[1], 4);

    // The update empties the list of started indices, which is what lets index 5 start again.
    player.update(0.016f);
    EXPECT_EQ(player.startedThisFrame()[0], -1);
    const std::int32_t again = player.play(5, 1, -1);
    ASSERT_GE(again, 0);
    EXPECT_NE(again, first);
    // The refused play dropped its one-shot volume.
    const auto* record = newestRecord(manager(), player.getVoice(again)->handle());
    ASSERT_NE(record, nullptr);
    // The plain 2D volume, 1.0 x 0.3. Had the 0.25 survived the refusal, the record would hold
    // 0.075.
    EXPECT_FLOAT_EQ(record->request.volume, 0.3f);

    // stopIndex frees index 5 in both banks and leaves index 4 playing.
    player.stopIndex(5);
    EXPECT_EQ(player.getVoice(first)->state(), Buffer::STATE_FREE);
    EXPECT_EQ(player.getVoice(again)->state(), Buffer::STATE_FREE);
    // Three voices were in use; stopping index 5 freed two of them, and the one playing index 4 is
    // still taken.
    EXPECT_EQ(player.countFreeVoices(), SoundEffectPlayer::kVoices - 1);
}

TEST_F(SoundEffectPlayerTest, ADelayedPlayStartsOnceItsTimeHasPassed) {
    // The delay belongs to the next play alone, so the second play of index 7 below starts at
    // once.
    player.setNextDelay(0.5f);
    const std::int32_t voice = player.play(7, 0, -1);
    ASSERT_GE(voice, 0);
    const Buffer* buffer = player.getVoice(voice);
    EXPECT_EQ(buffer->state(), Buffer::STATE_PENDING);
    EXPECT_EQ(buffer->handle(), 0u);
    EXPECT_EQ(player.startedThisFrame()[0], -1) << "a delayed play is not listed";
    EXPECT_GE(player.play(7, 0, -1), 0) << "so the same index may start now";

    // The delay runs 0.5, 0.3, 0.1 and then about -0.1. The voice starts in the update that takes
    // it below zero, which is the third.
    player.update(0.2f);
    player.update(0.2f);
    EXPECT_EQ(buffer->state(), Buffer::STATE_PENDING) << "0.4 s passed";
    player.update(0.2f);
    EXPECT_NE(buffer->handle(), 0u) << "0.6 s passed";
    EXPECT_EQ(buffer->state(), Buffer::STATE_PLAYING);
}

TEST_F(SoundEffectPlayerTest, The97thConcurrentPlayIsRefused) {
    for (int i = 0; i < SoundEffectPlayer::kVoices; ++i) {
        ASSERT_EQ(player.play(i % 8, 0, -1), i);
        // Empties the same-frame list between plays. There are just eight indices, so without it
        // the ninth play would repeat index 0 and be refused for that reason and not for want of a
        // voice. A step of 0 moves no delay.
        player.update(0.0f);
    }
    EXPECT_EQ(player.countFreeVoices(), 0);
    player.setNextVolume(0.5f);
    EXPECT_EQ(player.play(1, 0, -1), -1);
    // A released voice is free again once the device has recycled its handle.
    player.getVoice(10)->release();
    run(1);
    EXPECT_EQ(player.play(1, 0, -1), 10);
    const auto* record = newestRecord(manager(), player.getVoice(10)->handle());
    ASSERT_NE(record, nullptr);
    // With the 0.5 still in force this would be 0.15.
    EXPECT_FLOAT_EQ(record->request.volume, 0.3f) << "the refusal reset the one-shot volume";
}

// Follows one 2D and one 3D play into the records the manager holds. Each uses its own bank, cue
// and out-of-range pitch, so a value that landed in the wrong record would be noticed.
TEST_F(SoundEffectPlayerTest, PlayRecordsCarryTheScaledVolumeClampedPitchAndOutputKind) {
    player.setMasterVolume(0.8f);
    player.setNextVolume(0.5f);
    player.setNextPitch(3.0f);
    player.setNextPan(-0.5f);
    const std::int32_t plain = player.play(2, 1, -1);
    ASSERT_GE(plain, 0);
    player.setNextPitch(-4.0f);
    const std::int32_t placed = player.play3d(3, 0, 9, {10.0f, 20.0f, 30.0f, 1.0f}, 5.0f, 500.0f);
    // 3D voices are numbered apart from the 2D ones and are fetched with get3dVoice, so this 0
    // does not refer to the same voice as a 2D result of 0.
    ASSERT_EQ(placed, 0);
    EXPECT_EQ(player.play3d(3, 1, -1, {0, 0, 0, 1}, 1.0f, 2.0f), -1) << "index 3 started";

    const auto* r2 = newestRecord(manager(), player.getVoice(plain)->handle());
    const auto* r3 = newestRecord(manager(), player.get3dVoice(placed)->handle());
    ASSERT_NE(r2, nullptr);
    ASSERT_NE(r3, nullptr);
    struct Want {
        const msnd::impl::se::SSeRequest* got;
        int bank, cue;
        float volume, pitch;
        std::uint8_t outputKind;
        std::uint32_t flags;
    };
    // Both volumes come to 0.12: 0.8 x 0.5 x 0.3 for the 2D play, and 0.8 x 0.15 for the 3D one,
    // whose next-play volume is back at 1. The pitches 3 and -4 are cut to 1 and -1.
    for (const Want& w : {Want{&r2->request, 1, 2, 0.8f * 0.5f * 0.3f, 1.0f, 0, 0},
                          Want{&r3->request, 0, 3, 0.8f * 0.15f, -1.0f, 1, 1}}) {
        SCOPED_TRACE(w.cue);
        EXPECT_EQ(w.got->group, 0);
        EXPECT_EQ(w.got->bank, w.bank);
        EXPECT_EQ(w.got->cue, w.cue);
        EXPECT_EQ(w.got->note, 60);
        EXPECT_FLOAT_EQ(w.got->volume, w.volume);
        EXPECT_EQ(w.got->pitch, w.pitch);
        EXPECT_EQ(w.got->outputKind, w.outputKind);
        EXPECT_EQ(w.got->flags, w.flags);
        EXPECT_EQ(w.got->sendLevel, 0.0f);
        EXPECT_EQ(w.got->lowPass, 0u);
        EXPECT_EQ(w.got->startOffset, 0u);
    }
    EXPECT_EQ(r2->request.pan, -0.5f);
    EXPECT_EQ(r3->request.position.x, 10.0f);
    EXPECT_EQ(r3->request.position.z, 30.0f);
    EXPECT_EQ(r3->request.minDistance, 5.0f);
    EXPECT_EQ(r3->request.maxDistance, 500.0f);
    EXPECT_EQ(player.get3dVoice(placed)->extra(), 9);
    EXPECT_EQ(player.getVoice(plain)->extra(), 0) << "-1 is kept as 0";
}

// setNextPitch feeds two receivers with different ranges: the next sound effect gets -1.5 cut to
// -1, and music channel 2 keeps -1.5. The second play must show the defaults again, 0.3 and 0.
TEST_F(SoundEffectPlayerTest, SetAllVolumesAndTheSharedNextPitchReachTheNextPlayOnly) {
    BgmChannelSet& set = getBgmChannelSet();
    set.reset();
    player.setAllVolumes(0.7f);
    player.setNextPitch(-1.5f);
    const std::int32_t first = player.play(1, 0, -1);
    const std::int32_t second = player.play(2, 0, -1);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    const auto* r1 = newestRecord(manager(), player.getVoice(first)->handle());
    const auto* r2 = newestRecord(manager(), player.getVoice(second)->handle());
    ASSERT_NE(r1, nullptr);
    ASSERT_NE(r2, nullptr);
    EXPECT_FLOAT_EQ(r1->request.volume, 0.7f * 0.3f) << "setAllVolumes' next-play factor";
    EXPECT_EQ(r1->request.pitch, -1.0f) << "the sound effects take -1..1";
    EXPECT_FLOAT_EQ(r2->request.volume, 0.3f) << "one play only";
    EXPECT_EQ(r2->request.pitch, 0.0f);
    EXPECT_EQ(set.channel(2)->pitch, -1.5f);
    set.reset();
}

TEST_F(SoundEffectPlayerTest, ADirty3dVoiceSendsPositionAndDistancesAtTheNextUpdate) {
    const std::int32_t placed = player.play3d(1, 0, -1, {1.0f, 2.0f, 3.0f, 1.0f}, 5.0f, 50.0f);
    ASSERT_GE(placed, 0);
    // A new 3D voice begins dirty. This update sends its first parameters and clears the mark, so
    // the changes made below are the sole reason for the next send.
    player.update(0.0f);
    run(1);  // the start is applied
    vantor::VNSoundBuffer3D* voice = player.get3dVoice(placed);
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->dirty, 0);
    voice->position = {7.0f, 8.0f, 9.0f, 1.0f};
    voice->velocity = {4.0f, 4.0f, 4.0f, 0.0f};
    voice->farDistance = 80.0f;
    voice->dirty = 1;
    // Fetched once and read both before and after the update: the manager changes the record in
    // place, so the same pointer shows the new values.
    const auto* record = newestRecord(manager(), voice->handle());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->request.position.x, 1.0f) << "nothing sent before the update";
    player.update(0.0f);
    EXPECT_EQ(voice->dirty, 0);
    EXPECT_EQ(record->request.position.x, 7.0f);
    EXPECT_EQ(record->request.position.z, 9.0f);
    EXPECT_EQ(record->request.maxDistance, 80.0f);
    EXPECT_EQ(record->request.velocity.x, 0.0f) << "the velocity is not sent";
}

TEST_F(SoundEffectPlayerTest, TheCaptureHoldsTheCueAtPointThreeOfTheMasterVolume) {
    // The cue at volume 1 straight through the manager, for reference.
    msnd::SSePlayParams direct{};
    direct.bank = 0;
    direct.cue = 6;
    direct.note = 60;
    direct.volume = 1.0f;
    std::uint32_t handle = 0;
    ASSERT_EQ(mgfx::seManagerPlay(manager()->getManager(), 0, &direct, &handle), 0);
    const std::vector<float> reference = run(6);
    // The reference has to be gone before the second capture. The four passes after the release
    // let the stop take effect, so none of its level is mixed into the played cue.
    mgfx::seManagerStop(manager()->getManager(), handle, msnd::SE_STOP_NOW, 0);
    mgfx::seManagerRelease(manager()->getManager(), handle);
    run(4);

    player.setMasterVolume(0.5f);
    ASSERT_GE(player.play(6, 0, -1), 0);
    const std::vector<float> played = run(6);
    ASSERT_EQ(played.size(), reference.size());
    float peak = 0.0f;
    for (std::size_t i = 0; i < played.size(); ++i) {
        ASSERT_NEAR(played[i], reference[i] * 0.15f, 1e-5f) << i;
        peak = std::max(peak, std::fabs(played[i]));
    }
    // Two silent captures would also satisfy the loop above, so the peak shows there was something
    // to compare.
    EXPECT_GT(peak, 0.01f) << "the cue is heard";
}

// ---- the stream sound effect

class SoundEffectStreamTest : public SoundEffectPlayerTest {
protected:
    void SetUp() override {
        SoundEffectPlayerTest::SetUp();
        // An ASSERT in the base SetUp returns from that function alone; without this check the
        // code below would go on with a player or folder that may not exist.
        if (HasFatalFailure()) return;
        std::vector<std::int16_t> samples(4800, 8000);
        wave = z64test::waveFile(z64test::pcm16Wave(1, 48000, samples));
        // 64 bytes before the wave, which entry 0 skips.
        std::vector<std::uint8_t> data(64 + wave.size(), 0xEE);
        std::memcpy(data.data() + 64, wave.data(), wave.size());
        std::vector<std::uint8_t> index;
        // The index is a count followed by a size and an offset for each entry. Entry 0 is the
        // wave at offset 64; entry 1 claims as many bytes as the whole stream block, which
        // playStream refuses.
        putWord(index, 2);
        putWord(index, static_cast<std::uint32_t>(wave.size()));
        putWord(index, 64);
        putWord(index, SoundEffectPlayer::kStreamBlockBytes);
        putWord(index, 0);
        writeHost("Sound/SE/stream/sse.fp", data);
        writeHost("Sound/SE/stream/sse.fpl", index);
        EXPECT_TRUE(
            player.loadStreamList("RES:Sound/SE/stream/sse.fp", "RES:Sound/SE/stream/sse.fpl"));
    }

    std::vector<std::uint8_t> wave;
};

TEST_F(SoundEffectStreamTest, TheIndexIsReadAndOnlyACountItsBytesHoldIsTaken) {
    ASSERT_EQ(player.streamList().size(), 2u);
    EXPECT_EQ(player.streamList()[0].size, wave.size());
    EXPECT_EQ(player.streamList()[0].offset, 64u);
    std::vector<std::uint8_t> overlong;
    // Three entries need six words after the count, and five follow: 24 bytes where 28 are
    // required. The list must be refused whole, not cut down to the two entries that fit.
    putWord(overlong, 3);
    for (int i = 0; i < 5; ++i) putWord(overlong, 8);
    writeHost("bad.fpl", overlong);
    vantor::resetFileReports();
    z64test::DebugOutputCapture capture;
    EXPECT_FALSE(player.loadStreamList("RES:Sound/SE/stream/sse.fp", "RES:bad.fpl"));
    // A failed load also drops the list loaded in SetUp, so no entry of the old file can be played
    // afterwards.
    EXPECT_TRUE(player.streamList().empty());
    EXPECT_EQ(capture.take(),
              "z64: the stream sound-effect list RES:bad.fpl could not be read (cut short)\n");
    EXPECT_FALSE(player.loadStreamList("RES:Sound/SE/stream/sse.fp", "RES:none.fpl"));
    EXPECT_EQ(capture.take(),
              "z64: the stream sound-effect list RES:none.fpl could not be read (missing)\n");
}

TEST_F(SoundEffectStreamTest, AnEntryIsReadInTheBackgroundThenStartsOnVoiceThree) {
    EXPECT_FALSE(player.playStream(1)) << "650240 bytes";
    EXPECT_FALSE(player.playStream(2)) << "beyond the list";
    EXPECT_FALSE(player.playStream(-1));
    EXPECT_EQ(player.currentStream(), -1);

    player.setMasterVolume(0.8f);
    player.setStreamVolume(0.5f);
    ASSERT_TRUE(player.playStream(0));
    EXPECT_EQ(player.currentStream(), 0);
    EXPECT_FALSE(player.playStream(0)) << "the read is still pending";
    // The read ends on the background runner at no fixed time, so the player is updated repeatedly
    // until it has found the finished read and started the voice.
    ASSERT_TRUE(z64test::eventually([&] {
        player.update(0.016f);
        return player.isStreamPlaying();
    }));
    const msnd::SStrVoice* voice = memory->getPlayer()->voice(3);
    ASSERT_NE(voice, nullptr);
    EXPECT_NE(voice->request.flags & msnd::STR_REQ_PLAY, 0u);
    // Master volume x stream volume x the stream's own scale: 0.8 x 0.5 x 0.125 = 0.05.
    EXPECT_FLOAT_EQ(voice->request.play.volume, 0.8f * 0.5f * 0.125f);
    EXPECT_EQ(voice->request.play.sendLevel, 0.5f);
    EXPECT_EQ(voice->request.play.pitch, 0.0f);
    EXPECT_EQ(voice->request.play.outputSelector, 1);
    EXPECT_NE(voice->request.play.options & 4u, 0u);
    // Voices 0 to 2 have received no request, so the stream sound effect keeps to its own voice.
    for (std::uint32_t other = 0; other < 3; ++other) {
        EXPECT_EQ(memory->getPlayer()->voice(other)->request.flags, 0u) << other;
    }
    // The entry's bytes are what the block holds.
    msnd::SStrInfo info{};
    EXPECT_EQ(mgfx::inMemoryStreamPlayerGetFileInfo(voice->request.file, 0, &info), 0);

    // Stopping waits a bounded number of 1 ms steps and forgets the stream; a wait that runs
    // out is logged.
    g_debugLines.clear();
    win32::setDebugOutputHook(&keepDebugLine);
    {
        // Counts the waiting steps without spending real time on them. Whether the voice stops in
        // time is left open here: the count tells which way it went, and the log must agree with
        // it.
        z64test::InstantSleep sleep;
        player.stopStream();
        EXPECT_LE(sleep.calls(), static_cast<std::uint64_t>(SoundEffectPlayer::kStopWaitSteps));
        const bool gaveUp = sleep.calls() == SoundEffectPlayer::kStopWaitSteps;
        EXPECT_EQ(g_debugLines.size(), gaveUp ? 1u : 0u);
        if (gaveUp && !g_debugLines.empty()) {
            EXPECT_NE(g_debugLines[0].find("still playing"), std::string::npos);
        }
    }
    // Taken out again so that debug output from later tests does not keep growing the global list.
    win32::setDebugOutputHook(nullptr);
    EXPECT_EQ(player.currentStream(), -1);
    player.update(0.016f);
    EXPECT_EQ(player.currentStream(), -1);
}

}  // namespace sound_effect_player_test

namespace sound_effect_player_test {

// The voice reads its samples from a block the player owns, so release has to stop the voice
// before it gives the block up. The memory player belongs to the fixture and outlives the release,
// which is why it can still be asked about voice 3.
TEST_F(SoundEffectStreamTest, ReleaseStopsAPlayingStreamBeforeItsBlockGoes) {
    ASSERT_TRUE(player.playStream(0));
    ASSERT_TRUE(z64test::eventually([&] {
        player.update(0.016f);
        return player.isStreamPlaying();
    }));
    // A few passes put the voice to work on the block, so release meets a stream in use and not
    // merely a queued request.
    run(3);
    player.release();
    msnd::SStreamVoiceInfo info{};
    ASSERT_EQ(mgfx::inMemoryStreamPlayerGetVoiceInfo(memory->getPlayer(), 3, &info, nullptr), 0);
    EXPECT_EQ(info.state & (msnd::STR_STATE_PLAYING | msnd::STR_STATE_PLAY_PENDING), 0u);
    // Rendering goes on after the block is gone; a voice still running would read freed memory
    // here. TearDown then releases the player a second time.
    run(3);
}

}  // namespace sound_effect_player_test
