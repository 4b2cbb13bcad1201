// The game's sound calls: the line each call hands to the hook, the record kept without a device,
// the id and name tables, the once-only start and the voice language, and on the engine's sound
// objects over the audio stand-in: sound effects by kind, music with its downloadable
// replacements and cross-fades, and voices from their series.
#include "sound/calls/sound_calls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/xaudio2/xaudio2.h"
#include "sound/bgm/bgm_channel_set.h"
#include "sound/calls/sound_content.h"
#include "sound/calls/sound_services.h"
#include "sound/mgfx/sound_device.h"
#include "sound/mgfx/sound_forwarding.h"
#include "sound/mgfx/sound_stream_players.h"
#include "sound/msnd/msnd_in_memory_stream_player.h"
#include "sound/msnd/msnd_str_command.h"
#include "sound/msnd/msnd_str_player.h"
#include "sound/msnd/msnd_stream_player.h"
#include "sound/se/sound_effect_player.h"
#include "sound/system/sound_system.h"
#include "sound/voice/voice_player_object.h"
#include "system/files/engine_files.h"
#include "testing/audio_rig.h"
#include "testing/mounted_folder.h"
#include "testing/packed_list_writer.h"
#include "testing/platform_hooks.h"
#include "testing/sound/sound_session.h"
#include "testing/tone_synth.h"
#include "testing/vorbis_writer.h"
#include "testing/wave_writer.h"
#include "testing/zvs_writer.h"

namespace sound_calls_test {

using z64test::eventually;
using z64test::StreamBytes;

constexpr float kFrame = 1.0f / 60.0f;
constexpr std::uint32_t kRate = 48000;
constexpr std::uint32_t kPass = xaudio2::PASS_FRAMES;

// ---------------------------------------------------------------------------------------------
// Shared helpers

void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A stereo tone as Ogg Vorbis: a sine on the left, seeded noise on the right, so that no stretch
// repeats and two tones are never proportional.
StreamBytes toneStream(std::uint32_t frames, double frequency, std::uint32_t seed) {
    const std::vector<std::int16_t> left = z64test::sineTone(frames, kRate, frequency, 9000);
    const std::vector<std::int16_t> noise = z64test::seededNoise(frames, seed, 2000);
    z64test::VorbisTone tone;
    tone.rate = kRate;
    tone.samples.resize(std::size_t{frames} * 2);
    for (std::uint32_t i = 0; i < frames; ++i) {
        tone.samples[std::size_t{i} * 2] = left[i];
        tone.samples[std::size_t{i} * 2 + 1] = static_cast<std::int16_t>(noise[i] + 3000);
    }
    return z64test::vorbisStream(tone);
}

StreamBytes zvsOf(const StreamBytes& ogg) {
    z64test::ZvsFile file;
    file.payload = ogg;
    return z64test::zvsFile(file);
}

// The host path below a mounted folder of an alias path ("RES:Sound/x" -> folder/Sound/x).
std::filesystem::path hostPath(const std::filesystem::path& folder, const std::string& path) {
    return folder / path.substr(path.find(':') + 1);
}

std::string stemOf(std::int32_t number) { return vantor::musicRow(number)->stem; }

// Services the tests script: a registry of groups, assignments and tracks, and the heard marks.
class ScriptedServices : public SoundServices {
public:
    bool registry = false;
    std::vector<std::int32_t> groups;
    std::set<std::int32_t> assigned;
    std::map<std::int32_t, std::pair<std::int32_t, std::int32_t>> draws;
    std::map<std::pair<std::int32_t, std::int32_t>, DownloadableTrack> tracks;
    std::vector<std::string> askedPaths;
    std::vector<std::int32_t> drawnGroups;
    std::vector<std::int32_t> marks;
    std::int32_t language = 0;
    std::int32_t volume = 100;

    bool hasMusicRegistry() override { return registry; }
    void findTargetsFor(const char* path, std::vector<std::int32_t>* out) override {
        askedPaths.emplace_back(path);
        out->insert(out->end(), groups.begin(), groups.end());
    }
    bool hasBgmAssignment(std::int32_t group) override { return assigned.count(group) != 0; }
    bool drawBgmAssignment(std::int32_t group, std::int32_t* pack, std::int32_t* track) override {
        drawnGroups.push_back(group);
        const auto found = draws.find(group);
        if (found == draws.end()) return false;
        *pack = found->second.first;
        *track = found->second.second;
        return true;
    }
    bool getPackTrack(std::int32_t pack, std::int32_t track, DownloadableTrack* out) override {
        const auto found = tracks.find({pack, track});
        if (found == tracks.end()) return false;
        *out = found->second;
        return true;
    }
    void setBgmHeard(std::int32_t number, bool heard) override {
        if (heard) marks.push_back(number);
    }
    std::int32_t voiceLanguageOption() override { return language; }
    std::int32_t voiceVolumeOption() override { return volume; }
};

// Quit after the given number of questions (negative: never).
int g_quitAfter = -1;
int g_quitQuestions = 0;
bool scriptedQuit() { return g_quitAfter >= 0 && g_quitQuestions++ >= g_quitAfter; }
void quitAfter(int questions) {
    g_quitAfter = questions;
    g_quitQuestions = 0;
    vantor::setSoundQuitQuery(&scriptedQuit);
}

std::vector<std::string>* g_lines = nullptr;
void keepLine(const char* line) {
    if (g_lines != nullptr) g_lines->emplace_back(line);
}

// ---------------------------------------------------------------------------------------------
// Without a device: the hook, the record of music and voices, the tables

class SoundCallsAlone : public ::testing::Test {
protected:
    void SetUp() override {
        resetSoundCallsForTest();
        getBgmChannelSet().reset();
        setSoundServices(&services);
        g_lines = &lines;
        setSoundCallHook(&keepLine);
    }
    void TearDown() override {
        setSoundCallHook(nullptr);
        g_lines = nullptr;
        setSoundServices(nullptr);
        vantor::setSoundQuitQuery(nullptr);
        setSePitch(0.0f);
        setNextSeVolume(1.0f);
        getBgmChannelSet().reset();
        resetSoundCallsForTest();
    }
    std::vector<std::string> lines;
    ScriptedServices services;
};

TEST_F(SoundCallsAlone, EveryCallIsReportedAsOneLine) {
    struct Case {
        std::function<void()> call;
        const char* line;
    };
    const Case cases[] = {
        {[] { playBgm(150, 0, -1, -1, false, false); }, "playBgm 150 0"},
        {[] { playBgm(213, 1); }, "playBgm 213 1"},
        {[] { fadeInBgm(1.0f, 0); }, "fadeInBgm 1 0"},
        {[] { fadeInBgm(0.25f, 2); }, "fadeInBgm 0.25 2"},
        {[] { stopBgm(1.0f, 1); }, "stopBgm 1 1"},
        {[] { stopBgm(0.3f, 0); }, "stopBgm 0.3 0"},
        {[] { stopBgmNow(0); }, "stopBgmNow 0"},
        {[] { stopBgmNow(7); }, "stopBgmNow 7"},
        {[] { EXPECT_EQ(playVoice(12366, 1), 12366); }, "playVoice 12366 1"},
        {[] { EXPECT_EQ(playVoice(16000, 0), 16000); }, "playVoice 16000 0"},
        {[] { stopVoice(0); }, "stopVoice 0"},
        {[] { stopVoice(4); }, "stopVoice 4"},
        {[] { EXPECT_EQ(playSe(271), 271); }, "playSe 271"},
        {[] { EXPECT_EQ(playSe(-1), -1); }, "playSe -1"},
        {[] { stop3dSeById(261); }, "stop3dSeById 261"},
        {[] { stop3dSeById(-1); }, "stop3dSeById -1"},
        {[] { EXPECT_EQ(playVoiceAnySlot(12366), 12366); }, "playVoiceAnySlot 12366"},
        {[] { setNextSeVolume(0.5f); }, "setNextSeVolume 0.5"},
        {[] { setSePitch(2.0f); }, "setSePitch 2"},
        {[] { setNextSePan(64.0f); }, "setNextSePan 64"},
        {[] { setNextSeDelay(0.0f); }, "setNextSeDelay 0"},
        {[] { setBgmStartInFrames(true, 1); }, "setBgmStartInFrames 1 1"},
        {[] { setBgmStartVolume(0.5f, 0); }, "setBgmStartVolume 0.5 0"},
        {[] { fadeBgmVolume(2.0f, 0.25f, 2); }, "fadeBgmVolume 2 0.25 2"},
    };
    for (const Case& c : cases) {
        lines.clear();
        c.call();
        EXPECT_EQ(lines, std::vector<std::string>{c.line});
    }
    // Queries report nothing.
    lines.clear();
    isBgmPlaying(0);
    getBgmNumber(0);
    isVoicePlaying(12366);
    voiceNumberOnSlot(1);
    voiceLevelOnSlot(1);
    // Nor do the positioned voices' stops and moves, which follow a line sound every frame.
    stop3dSeVoice(3);
    setSe3DVoicePosition(3, {1.5f, 0.0f, -2.0f, 1.0f});
    setVoiceSlotPlaying(1, true);
    setVoiceSlotLevel(1, 0.5f);
    EXPECT_TRUE(lines.empty());
    // Without a hook nothing is reported.
    setSoundCallHook(nullptr);
    playSe(3);
    EXPECT_TRUE(lines.empty());
}

TEST_F(SoundCallsAlone, VoiceSlotsHoldTheirVoiceAndPlayOnlyAsScripted) {
    EXPECT_EQ(playVoice(100, 0), 100);
    EXPECT_EQ(playVoice(200, 1), 200);
    EXPECT_EQ(playVoice(15999, 2), 15999);
    EXPECT_EQ(voiceNumberOnSlot(0), 100);
    EXPECT_EQ(voiceNumberOnSlot(1), 200);
    EXPECT_EQ(voiceNumberOnSlot(2), 15999);
    // Numbers past 15999, negative numbers and slots outside 0..2 change nothing.
    for (const auto& [number, slot] :
         std::vector<std::pair<int, int>>{{16000, 1}, {-5, 1}, {7, 3}, {7, -1}}) {
        EXPECT_EQ(playVoice(number, slot), number);
    }
    EXPECT_EQ(voiceNumberOnSlot(0), 100);
    EXPECT_EQ(voiceNumberOnSlot(1), 200);
    EXPECT_EQ(voiceNumberOnSlot(2), 15999);
    EXPECT_EQ(voiceNumberOnSlot(3), -1);
    stopVoice(2);

    // Started is not playing: without a device only a test makes a voice play.
    EXPECT_FALSE(isVoicePlaying(100));
    setVoiceSlotLevel(0, 0.5f);
    EXPECT_EQ(voiceLevelOnSlot(0), 0.0f);
    setVoiceSlotPlaying(0, true);
    EXPECT_TRUE(isVoicePlaying(100));
    EXPECT_FALSE(isVoicePlaying(200));
    EXPECT_EQ(voiceLevelOnSlot(0), 0.5f);
    EXPECT_EQ(voiceLevelOnSlot(1), 0.0f);
    EXPECT_EQ(findPlayingVoiceSlot(100), 0);
    EXPECT_EQ(findPlayingVoiceSlot(200), -1);

    // The same voice on two slots: the first slot holding it decides.
    playVoice(100, 2);
    setVoiceSlotPlaying(2, true);
    stopVoice(0);
    EXPECT_TRUE(isVoicePlaying(100));
    EXPECT_EQ(voiceNumberOnSlot(0), -1);
    EXPECT_EQ(voiceLevelOnSlot(0), 0.0f);
    // A voice that ends by itself stays on its slot but no longer plays.
    setVoiceSlotPlaying(2, false);
    EXPECT_FALSE(isVoicePlaying(100));
    EXPECT_TRUE(isVoiceAssigned(100));
    EXPECT_EQ(voiceNumberOnSlot(2), 100);

    // playVoiceAnySlot takes the first empty slot, and nothing when none is.
    EXPECT_EQ(playVoiceAnySlot(300), 300);
    EXPECT_EQ(voiceNumberOnSlot(0), 300);
    playVoiceAnySlot(400);
    EXPECT_FALSE(isVoiceAssigned(400));
    stopVoiceNumber(100);
    EXPECT_EQ(voiceNumberOnSlot(2), -1);
    EXPECT_EQ(voiceNumberOnSlot(1), 200);
}

TEST_F(SoundCallsAlone, WithoutADeviceMusicIsRecordedAndPlaysOnlyWithItsStreamFile) {
    // No file system at all: nothing plays, the number is still recorded.
    playBgm(150, 0);
    EXPECT_FALSE(isBgmPlaying(0));
    EXPECT_EQ(getBgmNumber(0), 150);

    z64test::MountedFolder disc("DISC:", 1);
    ASSERT_TRUE(disc.ok());
    writeBytes(disc.folder() / "Sound" / "BGM" / (stemOf(150) + ".zvs"), {'z', 'v', 's'});

    // The file exists for 150 only.
    playBgm(151, 1);
    EXPECT_FALSE(isBgmPlaying(1));
    EXPECT_EQ(getBgmNumber(1), 151);
    playBgm(213, 1);
    EXPECT_EQ(getBgmNumber(1), 151);
    playBgm(150, 0);
    ASSERT_TRUE(isBgmPlaying(0));
    EXPECT_FALSE(isBgmPlaying(1));
    // Music plays on channels 0 and 1 only.
    playBgm(150, 2);
    EXPECT_FALSE(isBgmPlaying(2));
    EXPECT_EQ(getBgmNumber(2), -1);

    // stopBgm (seconds, channel): still playing through its fade-out, stopped at its end.
    stopBgm(0.5f, 0);
    int frames = 0;
    while (isBgmPlaying(0) && frames < 600) {
        getBgmChannelSet().update(kFrame);
        ++frames;
    }
    EXPECT_EQ(frames, 30);

    // Stopped, the same number starts again; stopBgmNow and a fade of 0 stop at once.
    playBgm(150, 0);
    EXPECT_TRUE(isBgmPlaying(0));
    stopBgmNow(0);
    EXPECT_FALSE(isBgmPlaying(0));
    EXPECT_EQ(getBgmNumber(0), 150);
    playBgm(150, 0);
    stopBgm(0.0f, 0);
    EXPECT_FALSE(isBgmPlaying(0));
}

TEST_F(SoundCallsAlone, KindsFirstIdsAndIndicesBeforeAndAfterLoading) {
    struct Case {
        std::int32_t id;
        std::int32_t kind;
        std::int32_t index;  // after loading
    };
    const Case cases[] = {
        {0, 0, 0},        {127, 0, 127},        {128, 1, 0},  {255, 1, 127},  {256, 2, 0},
        {261, 2, 5},      {383, 2, 127},        {384, 3, 0},  {385, 3, 1},    {783, 3, 399},
        {784, 4, 0},      {816, 4, 32},         {820, 4, 36}, {821, -1, 821}, {-1, -1, -1},
        {-821, -1, -821}, {100000, -1, 100000},
    };
    for (std::int32_t kind = 0; kind < kSeKinds; ++kind) EXPECT_EQ(seKindFirstId(kind), -1);
    for (const Case& c : cases) {
        EXPECT_EQ(seKind(c.id), c.kind) << c.id;
        EXPECT_EQ(toKindIndex(c.id), c.id) << c.id << ": the id itself before loading";
    }
    // A quit leaves the tables as they were.
    quitAfter(0);
    EXPECT_FALSE(loadSeTables());
    EXPECT_EQ(seKindFirstId(3), -1);
    vantor::setSoundQuitQuery(nullptr);

    ASSERT_TRUE(loadSeTables());
    const std::int32_t firstIds[kSeKinds] = {0, 128, 256, 384, 784};
    for (std::int32_t kind = 0; kind < kSeKinds; ++kind) {
        EXPECT_EQ(seKindFirstId(kind), firstIds[kind]) << kind;
    }
    EXPECT_EQ(seKindFirstId(5), -1);
    EXPECT_EQ(seKindFirstId(-1), -1);
    for (const Case& c : cases) EXPECT_EQ(toKindIndex(c.id), c.index) << c.id;
}

TEST_F(SoundCallsAlone, InitSoundRunsOnceAndAQuitLeavesItNotReady) {
    services.language = 1;
    quitAfter(0);
    EXPECT_FALSE(initSound());
    EXPECT_FALSE(isSoundReady());
    EXPECT_EQ(currentVoiceLanguage(), -1);

    // The quit comes while the voice language is applied.
    quitAfter(3);
    EXPECT_FALSE(initSound());
    EXPECT_FALSE(isSoundReady());

    resetSoundCallsForTest();
    vantor::setSoundQuitQuery(nullptr);
    EXPECT_TRUE(initSound());
    EXPECT_TRUE(isSoundReady());
    EXPECT_EQ(currentVoiceLanguage(), 1);
    EXPECT_EQ(getVoiceLanguage(), 1);
    EXPECT_STREQ(getVoicePlayer().seriesPath(12), "RES:Sound/EnglishVoice/Series12000.fp");
    EXPECT_EQ(seKindFirstId(4), 784);
    EXPECT_FALSE(initSound()) << "a second time";
    EXPECT_TRUE(isSoundReady());

    services.volume = 35;
    EXPECT_FLOAT_EQ(getVoiceVolumeSetting(), 0.35f);
}

TEST_F(SoundCallsAlone, FindBgmByNameMatchesTheFirstLookupPathHoldingTheText) {
    for (std::int32_t n = 0; n <= kBgmLast; ++n) {
        const std::string lookup = bgmLookupPath(n);
        EXPECT_EQ(lookup, stemOf(n) + ".bgl");
        EXPECT_EQ(bgmPlayPath(n), "DISC:Sound/BGM/" + stemOf(n) + ".zvs");
        const std::int32_t found = findBgmByName(lookup.c_str());
        // The first row holding it: this row, or an earlier one whose path contains it.
        ASSERT_GE(found, 0);
        ASSERT_LE(found, n);
        EXPECT_NE(std::strstr(bgmLookupPath(found), lookup.c_str()), nullptr);
    }
    struct Case {
        const char* text;
        std::int32_t row;
    };
    const Case cases[] = {
        {"", 0},       {".bgl", 0},           {"worldmap_night", 17}, {".zvs", -1},
        {"DISC:", -1}, {"no such music", -1}, {nullptr, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(findBgmByName(c.text), c.row) << (c.text != nullptr ? c.text : "null");
    }
    EXPECT_STREQ(bgmLookupPath(213), "");
    EXPECT_STREQ(bgmPlayPath(-1), "");
    EXPECT_TRUE(isWorldMapBgm(16));
    EXPECT_TRUE(isWorldMapBgm(17));
    EXPECT_FALSE(isWorldMapBgm(15));
    EXPECT_FALSE(isWorldMapBgm(18));
}

TEST_F(SoundCallsAlone, ToEnglishVoicePathReplacesTheFirstVoiceFolder) {
    struct Case {
        const char* path;
        std::size_t outSize;
        const char* english;
    };
    const Case cases[] = {
        {"RES:Sound/Voice/Series0000.fp", 64, "RES:Sound/EnglishVoice/Series0000.fp"},
        {"RES:Sound/Voice/Sound/Voice.fpl", 64, "RES:Sound/EnglishVoice/Sound/Voice.fpl"},
        {"Sound/Voice", 64, "Sound/EnglishVoice"},
        {"RES:Sound/SE/bank.wh2", 64, "RES:Sound/SE/bank.wh2"},
        {"RES:sound/voice/x", 64, "RES:sound/voice/x"},
        {"", 64, ""},
        {nullptr, 64, ""},
        {"RES:Sound/Voice/Series0000.fp", 12, "RES:Sound/E"},
    };
    for (const Case& c : cases) {
        char out[64];
        std::memset(out, 'x', sizeof out);
        toEnglishVoicePath(c.path, out, c.outSize);
        EXPECT_STREQ(out, c.english) << (c.path != nullptr ? c.path : "null");
    }
    for (std::int32_t row = 0; row < kVoiceSeriesRows; ++row) {
        const std::string number = row == 0 ? "0000" : std::to_string(row * 1000);
        EXPECT_EQ(voiceSeriesDataPath(row), "RES:Sound/Voice/Series" + number + ".fp");
        EXPECT_EQ(voiceSeriesIndexPath(row), "RES:Sound/Voice/Series" + number + ".fpl");
    }
    EXPECT_STREQ(voiceSeriesDataPath(16), "");
}

// ---------------------------------------------------------------------------------------------
// On the engine's sound objects

class SoundCalls : public ::testing::Test {
protected:
    explicit SoundCalls(const msnd::SDeviceCoreParams& params = z64test::SoundSession::gameCore())
        : session(16, params) {}
    void SetUp() override {
        ASSERT_TRUE(session.ok());
        setSoundServices(&services);
    }
    void TearDown() override {
        setSoundServices(nullptr);
        vantor::setSoundQuitQuery(nullptr);
    }

    void write(const std::string& aliasPath, const std::vector<std::uint8_t>& bytes) {
        writeBytes(hostPath(session.folder(), aliasPath), bytes);
    }
    // Music file of a row in "DISC:Sound/BGM".
    void writeMusic(std::int32_t number, const StreamBytes& ogg) {
        write(bgmPlayPath(number), zvsOf(ogg));
    }
    msnd::CMsndStreamPlayer* playerOf(std::int32_t logical) {
        BgmChannel* ch = getBgmChannelSet().channel(logical);
        return ch != nullptr && ch->player != nullptr ? ch->player->getPlayer() : nullptr;
    }
    msnd::SStrPlayerStatus statusOf(std::int32_t logical) {
        msnd::SStrPlayerStatus status{};
        EXPECT_TRUE(getBgmChannelSet().getStatus(logical, &status));
        return status;
    }
    // The device's update, then every music player's command carried out.
    bool settle() {
        session.device()->update(0);
        return eventually([&] {
            for (std::int32_t c = 0; c < BgmChannelSet::kChannels; ++c) {
                msnd::CMsndStreamPlayer* player = playerOf(c);
                if (player->streamPlayer().commandPending() ||
                    (player->getState() & msnd::STR_STATE_PLAY_PENDING) != 0) {
                    return false;
                }
            }
            return true;
        });
    }
    // A new frame of the sound-effect player (the same-frame rule opens again).
    static void nextFrame() { getSoundEffectPlayer().update(kFrame); }
    static z64test::SoundSession::Voices busyVoices() {
        return z64test::SoundSession::busyVoices();
    }

    z64test::SoundSession session;
    ScriptedServices services;
};

TEST_F(SoundCalls, BankIdsPlayTheirCueFromTheirKindsBank) {
    for (std::int32_t row = 0; row < 3; ++row) EXPECT_EQ(seBankHandle(row), row);
    EXPECT_EQ(seBankHandle(3), -1);
    EXPECT_EQ(seBankHandle(4), -1);
    struct Case {
        std::int32_t id;
        int bank;  // -1: nothing plays
        int index;
    };
    const Case cases[] = {{0, 0, 0},     {5, 0, 5},    {127, 0, 127}, {133, 1, 5},   {271, 2, 15},
                          {383, 2, 127}, {821, -1, 0}, {-1, -1, 0},   {5000, -1, 0}, {-400, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        getSoundEffectPlayer().stopIndex(-1);
        nextFrame();
        EXPECT_EQ(playSe(c.id), c.id);
        const auto busy = busyVoices();
        if (c.bank < 0) {
            EXPECT_TRUE(busy.empty());
            EXPECT_EQ(getSoundEffectPlayer().currentStream(), -1);
            EXPECT_FALSE(isBgmPlaying(2));
        } else {
            EXPECT_EQ(busy, (std::vector<std::pair<int, int>>{{c.bank, c.index}}));
        }
    }
    // Positioned: kinds 3 and 4 and ids outside answer -1.
    nextFrame();
    const msnd::SVector4 at{10.0f, 0.0f, 5.0f, 1.0f};
    const std::int32_t voice = playSeAt(261, at, 50000.0f, 1000.0f);
    ASSERT_GE(voice, 0);
    const vantor::VNSoundBuffer3D* placed = getSoundEffectPlayer().get3dVoice(voice);
    EXPECT_EQ(placed->bank(), 2);
    EXPECT_EQ(placed->index(), 5);
    EXPECT_EQ(placed->nearDistance, 1000.0f);
    EXPECT_EQ(placed->farDistance, 50000.0f);
    for (std::int32_t id : {384, 784, 821, -1}) EXPECT_EQ(playSeAt(id, at, 1.0f, 0.0f), -1) << id;
}

TEST_F(SoundCalls, PositionedVoicesAreReachedByHandleAndOnlyInsideTheirRange) {
    nextFrame();
    const std::int32_t a = playSeAt(261, {10.0f, 0.0f, 5.0f, 1.0f}, 5000.0f, 100.0f);
    nextFrame();
    const std::int32_t b = playSeAt(262, {-10.0f, 0.0f, 5.0f, 1.0f}, 5000.0f, 100.0f);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_NE(a, b);
    auto playing = [](std::int32_t voice) {
        return getSoundEffectPlayer().get3dVoice(voice)->state() !=
               vantor::VNSoundBuffer::STATE_FREE;
    };
    // A failed play's -1 and values past the last voice reach no voice (the player itself
    // would stop them all).
    for (const std::int32_t outside : {-1, SoundEffectPlayer::k3dVoices, 1000}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(getSe3DVoice(outside), nullptr);
        stop3dSeVoice(outside);
        setSe3DVoicePosition(outside, {1.0f, 1.0f, 1.0f, 1.0f});
        EXPECT_TRUE(playing(a));
        EXPECT_TRUE(playing(b));
    }
    EXPECT_EQ(getSe3DVoice(a), getSoundEffectPlayer().get3dVoice(a));

    // A move is kept and marked for the next update; the other voice stays where it was.
    getSe3DVoice(a)->dirty = 0;
    getSe3DVoice(b)->dirty = 0;
    setSe3DVoicePosition(a, {3.0f, 4.0f, -5.0f, 1.0f});
    EXPECT_EQ(getSe3DVoice(a)->position.x, 3.0f);
    EXPECT_EQ(getSe3DVoice(a)->position.y, 4.0f);
    EXPECT_EQ(getSe3DVoice(a)->position.z, -5.0f);
    EXPECT_EQ(getSe3DVoice(a)->dirty, 1);
    EXPECT_EQ(getSe3DVoice(b)->position.x, -10.0f);
    EXPECT_EQ(getSe3DVoice(b)->dirty, 0);

    stop3dSeVoice(a);
    EXPECT_FALSE(playing(a));
    EXPECT_TRUE(playing(b));
}

TEST_F(SoundCalls, StopSeStopsTheIndexInEveryBank) {
    for (std::int32_t stopper : {5, 133, 261}) {
        SCOPED_TRACE(stopper);
        getSoundEffectPlayer().stopIndex(-1);
        // One index per frame: index 5 of one bank blocks index 5 of another.
        for (std::int32_t id : {5, 133, 261, 6}) {
            nextFrame();
            playSe(id);
        }
        ASSERT_EQ(busyVoices().size(), 4u);
        EXPECT_EQ(countFreeSeVoices(), SoundEffectPlayer::kVoices - 4);
        stopSe(stopper);
        EXPECT_EQ(busyVoices(), (std::vector<std::pair<int, int>>{{0, 6}}));
    }
}

TEST_F(SoundCalls, StreamIdsStartTheirListEntry) {
    // Two entries of different lengths; the player reads them through the background runner.
    const std::vector<std::int16_t> shortSamples(4800, 6000);
    const std::vector<std::int16_t> longSamples(9600, -6000);
    const z64test::PackedListFiles list =
        z64test::packedList({{z64test::waveFile(z64test::pcm16Wave(1, kRate, shortSamples))},
                             {z64test::waveFile(z64test::pcm16Wave(1, kRate, longSamples))}},
                            16);
    ASSERT_TRUE(z64test::savePackedList(list, session.folder() / "Sound/SE/stream/sse"));
    session.reloadTables();
    ASSERT_EQ(getSoundEffectPlayer().streamList().size(), 2u);

    const msnd::CMsndInMemoryStreamPlayer* memory = session.inMemoryPlayer()->getPlayer();
    struct Case {
        std::int32_t id;
        std::int32_t entry;  // -1: refused
        std::uint32_t frames;
    };
    const Case cases[] = {{384, 0, 4800}, {385, 1, 9600}, {386, -1, 0}, {783, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(playSe(c.id), c.id);
        EXPECT_EQ(getSoundEffectPlayer().currentStream(), c.entry);
        if (c.entry < 0) continue;
        ASSERT_TRUE(eventually([&] {
            nextFrame();
            return getSoundEffectPlayer().isStreamPlaying();
        }));
        const msnd::SStrVoice* voice = memory->voice(3);
        ASSERT_NE(voice, nullptr);
        EXPECT_NE(voice->request.flags & msnd::STR_REQ_PLAY, 0u);
        msnd::SStrInfo info{};
        ASSERT_EQ(mgfx::inMemoryStreamPlayerGetFileInfo(voice->request.file, 0, &info), 0);
        EXPECT_EQ(info.totalFrames, c.frames);
        {
            z64test::InstantSleep sleep;
            stopSe(c.id + 100);  // any stream id stops the stream voice
        }
        EXPECT_EQ(getSoundEffectPlayer().currentStream(), -1);
    }
}

TEST_F(SoundCalls, EnvironmentIdsPlayTheirLoopOnChannelTwo) {
    // Only row 0's file exists.
    const StreamBytes ogg = toneStream(kRate / 5, 220.0, 5);
    write(vantor::environmentRow(0)->path, zvsOf(ogg));
    BgmChannelSet& channels = getBgmChannelSet();

    setSePitch(0.5f);
    setEnvVolume(0.5f, 0.0f);
    EXPECT_FLOAT_EQ(channels.channel(2)->fadeLevel, 0.5f);
    EXPECT_EQ(playSe(784), 784);
    EXPECT_EQ(channels.channel(2)->pitch, 0.0f) << "the next sound effects' pitch back to 0";
    EXPECT_EQ(channels.channel(2)->fadeLevel, 1.0f);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(isBgmPlaying(2));
    EXPECT_FALSE(isBgmPlaying(0));
    EXPECT_EQ(statusOf(2).info.totalFrames, kRate / 5);
    EXPECT_FLOAT_EQ(statusOf(2).volume, 0.125f);
    EXPECT_TRUE(busyVoices().empty());

    // Any environment id stops the loop; the index selects nothing.
    stopSe(800);
    EXPECT_FALSE(isBgmPlaying(2));
    playSe(784);
    EXPECT_TRUE(isBgmPlaying(2));
    // Row 1's file is missing: the loop playing stops and the channel stays silent.
    playSe(785);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(isBgmPlaying(2));
}

TEST_F(SoundCalls, MusicPlayingGoesOnUnlessForced) {
    writeMusic(150, toneStream(kRate / 2, 440.0, 31));
    writeMusic(151, toneStream(kRate / 4, 550.0, 32));
    msnd::CMsndStreamPlayer* player = playerOf(0);
    EXPECT_EQ(playBgm(150, 0, -1, -1, false, false), 150);
    EXPECT_TRUE(isBgmPlaying(0));
    ASSERT_TRUE(settle());
    session.rig().render(5);
    const mgfx::CSoundStreamset* set = getBgmChannelSet().channel(0)->streamSet;
    ASSERT_NE(set, nullptr);

    // Again: marked heard, the stream not touched.
    EXPECT_EQ(playBgm(150, 0, -1, -1, false, false), 150);
    EXPECT_EQ(player->getState() & msnd::STR_STATE_PLAY_PENDING, 0u);
    EXPECT_EQ(getBgmChannelSet().channel(0)->streamSet, set);
    EXPECT_EQ(services.marks, (std::vector<std::int32_t>{150, 150}));

    // Forced, or another number: the channel starts again.
    struct Case {
        std::int32_t number;
        bool force;
        std::uint32_t frames;
    };
    const Case cases[] = {{150, true, kRate / 2}, {151, false, kRate / 4}, {151, true, kRate / 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        session.rig().render(3);
        EXPECT_EQ(playBgm(c.number, 0, -1, -1, c.force, false), c.number);
        EXPECT_NE(player->getState() & msnd::STR_STATE_PLAY_PENDING, 0u);
        EXPECT_EQ(getBgmNumber(0), c.number);
        ASSERT_TRUE(settle());
        const msnd::SStrPlayerStatus status = statusOf(0);
        EXPECT_EQ(status.info.totalFrames, c.frames);
        EXPECT_NE(status.state & msnd::STR_STATE_PLAYING, 0u);
        EXPECT_FLOAT_EQ(status.volume, 0.25f * vantor::musicRow(c.number)->volume);
    }
    EXPECT_EQ(services.marks.size(), 5u);

    // The save menu's stop: a 1 s fade-out of the channel's stream.
    stopBgm(1.0f, 0);
    EXPECT_FALSE(isBgmPlaying(0));
    ASSERT_TRUE(settle());
    EXPECT_NE(player->getState() & msnd::STR_STATE_FADING_OUT, 0u);
    EXPECT_EQ(getBgmNumber(0), 151);
}

TEST_F(SoundCalls, OutOfRangeOrDisabledMusicNeitherPlaysNorMarks) {
    writeMusic(150, toneStream(kRate / 4, 440.0, 31));
    services.registry = true;
    for (std::int32_t number : {213, -1, 1000}) {
        EXPECT_EQ(playBgm(number, 0, -1, -1, true, false), number);
    }
    setBgmDisabled(true);
    EXPECT_EQ(playBgm(150, 0), 150);
    EXPECT_FALSE(isBgmPlaying(0));
    EXPECT_TRUE(services.marks.empty());
    EXPECT_EQ(getBgmNumber(0), -1);
    EXPECT_TRUE(services.askedPaths.empty());

    setBgmDisabled(false);
    playBgm(150, 0);
    EXPECT_TRUE(isBgmPlaying(0));
    EXPECT_EQ(services.marks, std::vector<std::int32_t>{150});
    EXPECT_EQ(services.askedPaths, std::vector<std::string>{bgmPlayPath(150)});
}

TEST_F(SoundCalls, DownloadableReplacementChoosesThePathAndRecordsThePair) {
    constexpr std::int32_t kNumber = 40;
    constexpr std::uint32_t kRowFrames = kRate / 10;
    constexpr std::uint32_t kPackFrames = kRate / 5;
    constexpr std::uint32_t kDecoyFrames = kRate / 4;
    const StreamBytes rowFile = zvsOf(toneStream(kRowFrames, 440.0, 1));
    const StreamBytes packFile = zvsOf(toneStream(kPackFrames, 660.0, 2));
    const StreamBytes decoyFile = zvsOf(toneStream(kDecoyFrames, 330.0, 3));
    write(bgmPlayPath(kNumber), rowFile);
    const std::filesystem::path dlc = session.folder() / "dlc";
    vantor::mountPathAlias(z64test::MountedFolder::nativeOf(dlc).c_str(), "DLC:");
    // The alias is left registered for no one else: it is pointed nowhere at the end.
    struct Unregister {
        ~Unregister() { vantor::mountPathAlias("", "DLC:"); }
    } unregister;
    const std::filesystem::path pack3 = dlc / "Sound" / "BGM" / "pack03";
    writeBytes(pack3 / "bonus_theme.zvs", packFile);
    // Files that unchecked texts would reach.
    writeBytes(pack3 / "sub" / "x.zvs", decoyFile);
    writeBytes(pack3 / "..zvs", decoyFile);
    writeBytes(pack3 / "...zvs", decoyFile);
    writeBytes(dlc / "Sound" / "BGM" / "x.zvs", decoyFile);

    using Pair = std::pair<std::int32_t, std::int32_t>;
    const DownloadableTrack good{"DLC:", "bonus_theme"};
    struct Case {
        const char* what;
        bool registry;
        std::vector<std::int32_t> groups;
        std::set<std::int32_t> assigned;
        std::map<std::int32_t, Pair> draws;
        DownloadableTrack track;  // the registry's texts of (3, 5); (3, 9) is always good
        Pair given;               // the pack and track arguments
        bool noDownloadable;
        bool dlcDisabled;
        std::uint32_t frames;  // which file plays
        Pair recorded;
        std::vector<std::int32_t> drawn;
    };
    const std::map<std::int32_t, Pair> both{{4, {3, 5}}, {7, {3, 5}}};
    const std::map<std::int32_t, Pair> split{{4, {3, 9}}, {7, {3, 5}}};
    // clang-format off
    const Case cases[] = {
        {"no registry", false, {4}, {4}, both, good, {3, 5}, false, false, kRowFrames, {-1, -1}, {}},
        {"no matching group", true, {}, {}, both, good, {3, 5}, false, false, kRowFrames, {-1, -1}, {}},
        {"replacement disabled", true, {4}, {4}, both, good, {3, 5}, false, true, kRowFrames, {-1, -1}, {}},
        {"not for this call", true, {4}, {4}, both, good, {3, 5}, true, false, kRowFrames, {-1, -1}, {}},
        {"given pair", true, {4}, {}, {}, good, {3, 5}, false, false, kPackFrames, {3, 5}, {}},
        {"drawn pair", true, {4}, {4}, both, good, {-1, -1}, false, false, kPackFrames, {3, 5}, {4}},
        {"second group assigned", true, {4, 7}, {7}, split, good, {-1, 2}, false, false, kPackFrames, {3, 5}, {7}},
        {"second group unassigned", true, {4, 7}, {}, split, good, {2, -1}, false, false, kPackFrames, {3, 9}, {4}},
        {"nothing to draw", true, {4}, {}, {}, good, {5, -1}, false, false, kRowFrames, {-1, -1}, {4}},
        {"unknown to the registry", true, {4}, {4}, {{4, {6, 1}}}, good, {-1, -1}, false, false, kRowFrames, {6, 1}, {4}},
    };
    // clang-format on
    // Texts from outside that would steer the path elsewhere: the row's own path plays, the
    // pair is still recorded.
    const DownloadableTrack refused[] = {
        {"C:", "bonus_theme"}, {"../", "bonus_theme"}, {"", "bonus_theme"}, {"DISC", "bonus_theme"},
        {"DLC:", "sub/x"},     {"DLC:", "sub\\x"},     {"DLC:", "../x"},    {"DLC:", "DLC:x"},
        {"DLC:", "."},         {"DLC:", ".."},         {"DLC:", ""},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    Case refusedCase = cases[4];  // the given pair (3, 5)
    refusedCase.what = "refused texts";
    refusedCase.frames = kRowFrames;
    for (const DownloadableTrack& track : refused) {
        refusedCase.track = track;
        all.push_back(refusedCase);
    }
    for (const Case& c : all) {
        SCOPED_TRACE(std::string(c.what) + " [" + c.track.devicePrefix + "|" + c.track.file + "]");
        services.registry = c.registry;
        services.groups = c.groups;
        services.assigned = c.assigned;
        services.draws = c.draws;
        services.tracks = {{{3, 5}, c.track}, {{3, 9}, good}};
        services.askedPaths.clear();
        services.drawnGroups.clear();
        setDlcBgmDisabled(c.dlcDisabled);
        EXPECT_EQ(playBgm(kNumber, 0, c.given.first, c.given.second, true, c.noDownloadable),
                  kNumber);
        ASSERT_TRUE(settle());
        ASSERT_TRUE(isBgmPlaying(0));
        EXPECT_EQ(statusOf(0).info.totalFrames, c.frames);
        EXPECT_EQ(getBgmNumber(0), kNumber);
        EXPECT_EQ(getBgmPack(0), c.recorded.first);
        EXPECT_EQ(getBgmPackTrack(0), c.recorded.second);
        EXPECT_EQ(services.drawnGroups, c.drawn);
        const bool asks = c.registry && !c.noDownloadable && !c.dlcDisabled;
        EXPECT_EQ(services.askedPaths, asks ? std::vector<std::string>{bgmPlayPath(kNumber)}
                                            : std::vector<std::string>{});
    }
    setDlcBgmDisabled(false);
}

TEST_F(SoundCalls, VoiceLanguageRegistersTheSeriesOncePerChange) {
    VoicePlayer& voices = getVoicePlayer();
    const char* marker = "RES:marker.fp";
    auto markAll = [&] {
        for (std::int32_t row = 0; row < kVoiceSeriesRows; ++row) {
            voices.registerSeries(row, marker, "RES:none.fpl");
        }
    };
    EXPECT_EQ(currentVoiceLanguage(), -1);
    // The first call after start registers even language 0.
    markAll();
    EXPECT_TRUE(setVoiceLanguage(0));
    EXPECT_STREQ(voices.seriesPath(0), "RES:Sound/Voice/Series0000.fp");
    EXPECT_STREQ(voices.seriesPath(15), "RES:Sound/Voice/Series15000.fp");
    EXPECT_STREQ(voices.seriesPath(16), "");

    struct Case {
        std::int32_t language;
        bool registers;
        const char* row12;
    };
    const Case cases[] = {
        {1, true, "RES:Sound/EnglishVoice/Series12000.fp"},
        {1, false, nullptr},
        {0, true, "RES:Sound/Voice/Series12000.fp"},
        {0, false, nullptr},
        {2, true, "RES:Sound/EnglishVoice/Series12000.fp"},
        {1, true, "RES:Sound/EnglishVoice/Series12000.fp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        markAll();
        EXPECT_TRUE(setVoiceLanguage(c.language));
        EXPECT_EQ(currentVoiceLanguage(), c.language);
        EXPECT_STREQ(voices.seriesPath(12), c.registers ? c.row12 : marker);
    }

    // A quit stops the registering between two series, with false.
    markAll();
    quitAfter(4);
    EXPECT_FALSE(setVoiceLanguage(0));
    for (std::int32_t row = 0; row < kVoiceSeriesRows; ++row) {
        EXPECT_EQ(std::string(voices.seriesPath(row)) == marker, row >= 4) << row;
    }
    vantor::setSoundQuitQuery(nullptr);
    // applyVoiceLanguage takes the option.
    services.language = 1;
    markAll();
    EXPECT_TRUE(applyVoiceLanguage());
    EXPECT_STREQ(voices.seriesPath(3), "RES:Sound/EnglishVoice/Series3000.fp");
}

TEST_F(SoundCalls, VoicesPlayFromTheirSeriesOnTheirSlots) {
    // Series 12: every entry names one short phrase, entry 400 one of its own.
    std::vector<z64test::PackedListItem> items(401);
    items[0].bytes = z64test::waveFile(
        z64test::pcm16Wave(1, kRate, z64test::sineTone(kRate / 2, kRate, 300.0, 8000)));
    for (std::size_t i = 1; i < 400; ++i) items[i].sameAs = 0;
    items[400].bytes = z64test::waveFile(
        z64test::pcm16Wave(1, kRate, z64test::sineTone(kRate / 4, kRate, 500.0, 8000)));
    ASSERT_TRUE(z64test::savePackedList(z64test::packedList(items),
                                        session.folder() / "Sound/Voice/Series12000"));
    ASSERT_TRUE(setVoiceLanguage(0));
    ASSERT_EQ(getVoicePlayer().seriesIndex(12).size(), 401u);
    VoicePlayer& voices = getVoicePlayer();

    EXPECT_EQ(playVoice(12366, 1), 12366);
    voices.update(kFrame);
    EXPECT_EQ(getVoiceSlotNumber(1), 12366);
    EXPECT_TRUE(isVoicePlaying(12366));
    EXPECT_TRUE(isVoiceSlotPlaying(1));
    EXPECT_EQ(findPlayingVoiceSlot(12366), 1);
    EXPECT_EQ(getVoiceSlotNumber(0), -1);

    // Numbers past 15999 and slots outside 0..2 do nothing.
    EXPECT_EQ(playVoice(16000, 0), 16000);
    EXPECT_EQ(playVoice(12367, 3), 12367);
    voices.update(kFrame);
    EXPECT_EQ(getVoiceSlotNumber(0), -1);
    EXPECT_EQ(getVoiceSlotNumber(2), -1);
    EXPECT_EQ(getVoiceSlotNumber(3), -1);

    // Any slot: the first free one.
    EXPECT_EQ(playVoiceAnySlot(12400), 12400);
    voices.update(kFrame);
    EXPECT_EQ(getVoiceSlotNumber(0), 12400);
    EXPECT_TRUE(isVoicePlaying(12400));
    EXPECT_TRUE(isVoiceAssigned(12400));

    {
        z64test::InstantSleep sleep;
        stopVoiceNumber(12366);
    }
    voices.update(kFrame);
    EXPECT_EQ(getVoiceSlotNumber(1), -1);
    EXPECT_FALSE(isVoicePlaying(12366));
    EXPECT_FALSE(isVoiceAssigned(12366));
    EXPECT_TRUE(isVoicePlaying(12400));
    // A number its series does not list: the slot stays free.
    playVoice(12401, 2);
    voices.update(kFrame);
    EXPECT_EQ(getVoiceSlotNumber(2), -1);
    {
        z64test::InstantSleep sleep;
        stopVoice(0);
    }
    EXPECT_FALSE(isVoiceAssigned(12400));
}

// ---------------------------------------------------------------------------------------------
// The cross-fade, read from the mix of a plain stereo device

class SoundCallsMix : public SoundCalls {
protected:
    SoundCallsMix() : SoundCalls(z64test::SoundSession::plainStereoCore()) {}

    // One pass once every started source voice has three buffers queued.
    bool renderFed() {
        const bool fed = eventually([&] {
            for (xaudio2::IXAudio2Voice* voice : xaudio2::hooks::voices(session.rig().engine())) {
                const xaudio2::hooks::VoiceState s = xaudio2::hooks::voiceState(voice);
                if (s.kind == xaudio2::hooks::VoiceKind::Source && s.started &&
                    s.buffersQueued < 3) {
                    return false;
                }
            }
            return true;
        });
        return fed && session.rig().render(1) == 1;
    }
    // The pass clock the players' faders run on, in milliseconds (10 a pass).
    std::uint32_t passClock() { return session.rig().core()->engineCallback().passCount() * 10; }
    // renderFed once both music players' control threads have updated their faders at the pass
    // clock: while a fade runs a thread wakes only every few milliseconds, and passes rendered
    // meanwhile would keep its old level. A thread whose fades ended at fadesEnd wakes no more,
    // so from then on its update at that time is enough.
    bool renderSynced(std::uint32_t fadesEnd) {
        const std::uint32_t due = std::min(passClock(), fadesEnd);
        for (std::int32_t c = 0; c < 2; ++c) {
            msnd::CMsndStrPlayer& player = playerOf(c)->streamPlayer();
            if (!eventually([&] { return player.lastUpdateTime() >= due; })) return false;
        }
        return renderFed();
    }
};

// The levels a and b that best give the pass as a x old + b x new, and the largest difference
// left.
struct PassFit {
    double a = 0.0;
    double b = 0.0;
    double residual = 0.0;
};
PassFit fitPass(const float* capture, const std::int16_t* old, const std::int16_t* fresh,
                std::size_t count) {
    double aa = 0.0, bb = 0.0, ab = 0.0, ca = 0.0, cb = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double x = old[i] / 32768.0;
        const double y = fresh[i] / 32768.0;
        aa += x * x;
        bb += y * y;
        ab += x * y;
        ca += capture[i] * x;
        cb += capture[i] * y;
    }
    PassFit fit;
    const double det = aa * bb - ab * ab;
    if (det <= 0.0) return fit;
    fit.a = (ca * bb - cb * ab) / det;
    fit.b = (cb * aa - ca * ab) / det;
    for (std::size_t i = 0; i < count; ++i) {
        const double want = fit.a * old[i] / 32768.0 + fit.b * fresh[i] / 32768.0;
        fit.residual = std::max(fit.residual, std::fabs(capture[i] - want));
    }
    return fit;
}

TEST_F(SoundCallsMix, CrossFadeSumsTheTwoStreamsAtTheirFadeLevels) {
    // The world map's day and night tracks, one second each.
    const StreamBytes day = toneStream(kRate, 440.0, 31);
    const StreamBytes night = toneStream(kRate, 620.0, 77);
    writeMusic(16, day);
    writeMusic(17, night);
    const std::vector<std::int16_t> a = z64test::pcmSamples(z64test::decodeVorbis(day).pcm);
    const std::vector<std::int16_t> b = z64test::pcmSamples(z64test::decodeVorbis(night).pcm);
    ASSERT_EQ(a.size(), std::size_t{kRate} * 2);
    ASSERT_EQ(b.size(), std::size_t{kRate} * 2);
    const float full = 0.25f * vantor::musicRow(16)->volume;
    ASSERT_EQ(vantor::musicRow(17)->volume, vantor::musicRow(16)->volume);

    playBgm(16, 0);
    ASSERT_TRUE(settle());
    constexpr int kBefore = 25;
    session.rig().clearCapture();
    for (int i = 0; i < kBefore; ++i) ASSERT_TRUE(renderFed()) << i;
    std::vector<float> capture = session.rig().capture();
    ASSERT_EQ(capture.size(), std::size_t{kBefore} * kPass * 2);
    for (std::size_t i = 0; i < capture.size(); ++i) {
        ASSERT_NEAR(capture[i], a[i] / 32768.0f * full, 1e-6f) << i;
    }
    // The progress follows the stream's thread: wait until it reports the passes rendered.
    ASSERT_TRUE(eventually([] { return std::fabs(getBgmProgress(0) - 0.25f) < 1e-4f; }))
        << getBgmProgress(0);
    const float fraction = getBgmProgress(0);

    // 0.1 s: ten passes.
    EXPECT_EQ(crossFadeBgm(17, 0.1f, 0), 17);
    EXPECT_EQ(getBgmNumber(0), 17);
    EXPECT_EQ(getBgmNumber(1), 16);
    EXPECT_EQ(getBgmChannelSet().physicalChannel(0), 1);
    ASSERT_TRUE(settle());
    // Both fades started at the clock of the cross-fade: no pass has run since.
    const std::uint32_t fadesEnd = passClock() + 100;

    constexpr int kAfter = 16;
    session.rig().clearCapture();
    for (int i = 0; i < kAfter; ++i) ASSERT_TRUE(renderSynced(fadesEnd)) << i;
    capture = session.rig().capture();
    ASSERT_EQ(capture.size(), std::size_t{kAfter} * kPass * 2);

    // Where the new music started: the frame whose stretch fits the last pass best (by then
    // the old music is silent), searched two passes around the old one's fraction.
    const auto expectedStart = static_cast<std::uint32_t>(std::lround(fraction * kRate));
    const std::size_t lastAt = std::size_t{kAfter - 1} * kPass * 2;
    const std::size_t oldLastAt = std::size_t{kBefore} * kPass * 2 + lastAt;
    std::uint32_t startFrame = 0;
    double best = 1e9;
    for (std::uint32_t frame = expectedStart - 2 * kPass; frame <= expectedStart + 2 * kPass;
         ++frame) {
        const std::size_t at = (std::size_t{frame} + std::size_t{kAfter - 1} * kPass) * 2;
        const PassFit fit =
            fitPass(capture.data() + lastAt, a.data() + oldLastAt, b.data() + at, kPass * 2);
        if (fit.residual < best) {
            best = fit.residual;
            startFrame = frame;
        }
    }
    EXPECT_EQ(startFrame, expectedStart) << "the new music starts at the old one's fraction";

    // Each pass is the sum of the two streams at the levels of the linear ten-pass fades at
    // the pass's start: the old music fades out, the new one in, and both end at pass 10.
    for (int p = 0; p < kAfter; ++p) {
        SCOPED_TRACE(p);
        const std::size_t at = static_cast<std::size_t>(p) * kPass * 2;
        const PassFit f =
            fitPass(capture.data() + at, a.data() + std::size_t{kBefore} * kPass * 2 + at,
                    b.data() + std::size_t{startFrame} * 2 + at, kPass * 2);
        EXPECT_LT(f.residual, 1e-6) << "the pass is the sum of the two streams";
        const double step = std::min(p, 10) / 10.0;
        EXPECT_NEAR(f.a, full * (1.0 - step), 1e-6);
        EXPECT_NEAR(f.b, full * step, 1e-6);
    }
    EXPECT_TRUE(eventually([&] {
        return (playerOf(1)->getState() & msnd::STR_STATE_PLAYING) == 0;
    })) << "the old music stopped";
    EXPECT_TRUE(isBgmPlaying(0));
}

}  // namespace sound_calls_test
