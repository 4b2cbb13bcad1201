// The sound services answer from the real registry, music selections, system data and options,
// and the neutral ones answer once they are uninstalled.
#include "app/entry/sound_services_impl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "extra/dlc_bgm.h"
#include "platform/win32/win32.h"
#include "save/image/system_data.h"
#include "save/options/system_options.h"
#include "save/state/music_selection.h"

namespace {

// The registry, the heard-music bytes, the options and the music selections are process-wide, so
// each test starts from a known state. The heard bytes and options are put back afterwards; the
// selections are emptied, not restored.
class SoundServicesImplTest : public ::testing::Test {
protected:
    void SetUp() override {
        DLCBgm::destroy();
        // The copy has to come before the memset, or TearDown would put zeros back. Starting from
        // zero lets the tests compare whole bytes.
        std::memcpy(savedHeard, systemDataRecord().bgm, sizeof savedHeard);
        std::memset(systemDataRecord().bgm, 0, sizeof savedHeard);
        savedOptions = systemOptionValues();
        clearMusicSelectionBlock();
    }
    void TearDown() override {
        uninstallSoundServices();
        DLCBgm::destroy();
        std::memcpy(systemDataRecord().bgm, savedHeard, sizeof savedHeard);
        systemOptionValues() = savedOptions;
        clearMusicSelectionBlock();
    }
    // Empty is -1 in both halves. Zero would not do, as it is a valid track index: the pair {5, 0}
    // is drawn in a test below.
    static void clearMusicSelectionBlock() {
        for (auto& slot : musicSelectionBlock().musicSelections)
            for (MusicPair& pair : slot) pair = MusicPair{-1, -1};
    }
    // A registry whose targets 2 and 5 cover "cave" and whose pack 4 holds seven tracks.
    static void makeRegistry() {
        DLCBgm& registry = DLCBgm::create();
        // A target's number is its position here, so "cave" is 2 and "cave_" belongs to 5. The
        // empty list at 3 and the capitalised "Cave" at 4 must not match the cave path.
        const std::vector<std::vector<std::string>> targets = {
            {"town"}, {"field"}, {"cave"}, {}, {"Cave"}, {"castle", "cave_"}};
        for (const auto& files : targets) registry.addTarget(files);
        ASSERT_TRUE(registry.addPack(4));
        for (int i = 0; i < 7; ++i) {
            // The index is part of the name, so a lookup that returned a neighbouring track would
            // show as the wrong file.
            const std::string stem = "song" + std::to_string(i);
            ASSERT_TRUE(registry.addTrack(
                4, DownloadableTrackInfo{"cat", stem, "DLC:", "product", "title " + stem}));
        }
    }

    std::uint8_t savedHeard[kSystemBgmBytes] = {};
    SystemOptionValues savedOptions;
};

TEST_F(SoundServicesImplTest, HeardMusicIsTheSystemDataSet) {
    ScopedSoundServices installed;
    ASSERT_TRUE(soundServicesInstalled());
    SoundServices& services = soundServices();
    // The byte is number / 8 and the bit 1 << (number % 8). For 150 that is byte 18 and bit 6,
    // 0x40; for 212, the last number, byte 26 and bit 4, 0x10.
    struct Case {
        std::int32_t number;
        std::int32_t byte;
        std::uint8_t bit;
    };
    const Case cases[] = {
        {0, 0, 0x01}, {7, 0, 0x80}, {8, 1, 0x01}, {150, 18, 0x40}, {212, 26, 0x10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        services.setBgmHeard(c.number, true);
        // Comparing the whole byte, zero beforehand, also shows that no neighbouring bit was set.
        EXPECT_EQ(systemDataRecord().bgm[c.byte], c.bit);
        EXPECT_TRUE(services.isBgmHeard(c.number));
        services.setBgmHeard(c.number, false);
        EXPECT_EQ(systemDataRecord().bgm[c.byte], 0);
        EXPECT_FALSE(services.isBgmHeard(c.number));
        // A bit the system data holds reads back through the services.
        systemDataRecord().bgm[c.byte] = c.bit;
        EXPECT_TRUE(services.isBgmHeard(c.number));
        systemDataRecord().bgm[c.byte] = 0;
    }
    // Setting one keeps its neighbours; numbers outside 0..212 change nothing.
    systemDataRecord().bgm[18] = 0xFF;
    services.setBgmHeard(150, false);
    EXPECT_EQ(systemDataRecord().bgm[18], 0xBF);
    // Numbers 213 to 215 would fall on bits 5 to 7 of this byte. With those set, 213 and 215 read
    // as not heard only if the range is checked before the bit.
    systemDataRecord().bgm[26] = 0xE0;  // bits past the set
    std::uint8_t before[kSystemBgmBytes];
    std::memcpy(before, systemDataRecord().bgm, sizeof before);
    for (std::int32_t number : {-1, 213, 215}) {
        services.setBgmHeard(number, true);
        EXPECT_FALSE(services.isBgmHeard(number)) << number;
    }
    EXPECT_EQ(std::memcmp(before, systemDataRecord().bgm, sizeof before), 0);
}

TEST_F(SoundServicesImplTest, VoiceOptionsAreTheSystemOptions) {
    ScopedSoundServices installed;
    // The neutral services answer language 0 and volume 100, so the other values are the ones that
    // show the options are read.
    for (std::int16_t value : {0, 1, 2}) {
        setOptionValue(kOptionVoiceLanguage, value);
        EXPECT_EQ(soundServices().voiceLanguageOption(), value);
    }
    for (std::int16_t value : {0, 35, 100}) {
        setOptionValue(kOptionVoiceVolume, value);
        EXPECT_EQ(soundServices().voiceVolumeOption(), value);
    }
}

TEST_F(SoundServicesImplTest, AssignmentsAreTheMusicSelectionsWithThePackFirst) {
    ScopedSoundServices installed;
    SoundServices& services = soundServices();
    // The first index is the group, the second one of its slots. MusicPair's track member holds
    // the pack and its variant member the track within it, so {3, 6} is drawn as pack 3, track 6.
    musicSelectionBlock().musicSelections[4][0] = MusicPair{3, 6};
    musicSelectionBlock().musicSelections[5][0] = MusicPair{3, -1};  // half a pair is empty
    musicSelectionBlock().musicSelections[7][0] = MusicPair{1, 2};
    // Slots 1 and 2 stay empty between the pairs, so the draw has to count filled slots, not slot
    // positions.
    musicSelectionBlock().musicSelections[7][3] = MusicPair{5, 0};

    EXPECT_TRUE(services.hasBgmAssignment(4));
    EXPECT_TRUE(services.hasBgmAssignment(7));
    for (std::int32_t group : {5, 6, -1, 100}) {
        SCOPED_TRACE(group);
        EXPECT_FALSE(services.hasBgmAssignment(group));
        // Marker values: a refused draw must leave both outputs as they were.
        std::int32_t pack = 77;
        std::int32_t track = 78;
        EXPECT_FALSE(services.drawBgmAssignment(group, &pack, &track));
        EXPECT_EQ(pack, 77);
        EXPECT_EQ(track, 78);
    }

    std::int32_t pack = -1;
    std::int32_t track = -1;
    ASSERT_TRUE(services.drawBgmAssignment(4, &pack, &track));
    EXPECT_EQ(pack, 3);
    EXPECT_EQ(track, 6);

    // Two filled pairs: the one at rand() modulo two.
    const MusicPair filled[] = {{1, 2}, {5, 0}};
    bool drawn[2] = {false, false};
    for (unsigned seed = 1; seed <= 8; ++seed) {
        // The same seed gives the same first number, so seeding again before the call makes the
        // service draw the number that expected was computed from.
        win32::srand(seed);
        const int expected = win32::rand() % 2;
        win32::srand(seed);
        ASSERT_TRUE(services.drawBgmAssignment(7, &pack, &track));
        EXPECT_EQ(pack, filled[expected].track) << seed;
        EXPECT_EQ(track, filled[expected].variant) << seed;
        drawn[expected] = true;
    }
    // Unless the eight seeds give both outcomes, a draw that always took one slot could pass.
    EXPECT_TRUE(drawn[0] && drawn[1]);
}

TEST_F(SoundServicesImplTest, TheRegistryAnswersWhileItExists) {
    ScopedSoundServices installed;
    SoundServices& services = soundServices();
    const char* const cavePath = "DISC:Sound/BGM/cave_01.zvs";
    std::vector<std::int32_t> groups;
    DownloadableTrack track{"kept:", "kept"};
    EXPECT_FALSE(services.hasMusicRegistry());
    services.findTargetsFor(cavePath, &groups);
    EXPECT_TRUE(groups.empty());
    EXPECT_FALSE(services.getPackTrack(4, 0, &track));

    makeRegistry();
    EXPECT_TRUE(services.hasMusicRegistry());
    groups = {9};  // the groups found are appended
    services.findTargetsFor(cavePath, &groups);
    EXPECT_EQ(groups, (std::vector<std::int32_t>{9, 2, 5}));
    groups.clear();
    services.findTargetsFor("DISC:Sound/BGM/town_night.zvs", &groups);
    EXPECT_EQ(groups, (std::vector<std::int32_t>{0}));
    groups.clear();
    services.findTargetsFor("DISC:Sound/BGM/shop.zvs", &groups);
    EXPECT_TRUE(groups.empty());

    struct Case {
        std::int32_t pack;
        std::int32_t track;
        const char* file;  // null: refused
    };
    // Pack 4 holds tracks 0 to 6, so 7 is one past the end; pack 3 was not added.
    const Case cases[] = {
        {4, 0, "song0"}, {4, 6, "song6"}, {4, 7, nullptr}, {4, -1, nullptr}, {3, 0, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pack " << c.pack << " track " << c.track);
        // The markers are set again for each case, so a refused lookup that writes to the output
        // shows, whatever an earlier success left there.
        track = DownloadableTrack{"kept:", "kept"};
        const bool found = services.getPackTrack(c.pack, c.track, &track);
        EXPECT_EQ(found, c.file != nullptr);
        EXPECT_EQ(track.devicePrefix, c.file != nullptr ? "DLC:" : "kept:");
        EXPECT_EQ(track.file, c.file != nullptr ? c.file : "kept");
    }

    DLCBgm::destroy();
    // The same services object must notice that the registry is gone, so it can't rely on a
    // pointer kept from an earlier call.
    EXPECT_FALSE(services.hasMusicRegistry());
    EXPECT_FALSE(services.getPackTrack(4, 0, &track));
}

TEST_F(SoundServicesImplTest, TheNeutralServicesAnswerOnceUninstalled) {
    makeRegistry();
    musicSelectionBlock().musicSelections[2][0] = MusicPair{4, 1};
    setOptionValue(kOptionVoiceLanguage, 1);
    setOptionValue(kOptionVoiceVolume, 35);
    {
        ScopedSoundServices installed;
        soundServices().setBgmHeard(10, true);
        EXPECT_TRUE(soundServices().hasBgmAssignment(2));
    }
    EXPECT_FALSE(soundServicesInstalled());
    // Fetched again after the scope: a reference taken inside it would still name the real
    // services.
    SoundServices& services = soundServices();
    EXPECT_FALSE(services.hasMusicRegistry());
    std::vector<std::int32_t> groups;
    services.findTargetsFor("cave", &groups);
    EXPECT_TRUE(groups.empty());
    EXPECT_FALSE(services.hasBgmAssignment(2));
    std::int32_t pack = -1;
    std::int32_t track = -1;
    EXPECT_FALSE(services.drawBgmAssignment(2, &pack, &track));
    DownloadableTrack info;
    EXPECT_FALSE(services.getPackTrack(4, 0, &info));
    EXPECT_FALSE(services.isBgmHeard(10));
    services.setBgmHeard(11, true);
    // 10 is bit 2 of byte 1, 0x04. Had 11 been stored too, the byte would read 0x0C.
    EXPECT_EQ(systemDataRecord().bgm[1], 0x04);  // only the bit set while installed
    EXPECT_EQ(services.voiceLanguageOption(), 0);
    EXPECT_EQ(services.voiceVolumeOption(), 100);
}

}  // namespace
