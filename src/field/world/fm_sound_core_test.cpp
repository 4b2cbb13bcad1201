// The field sound core on map 20 of the world fixture: placed rows at points and on named parts
// (a plain sound too when the distances are equal), line sounds per sound and group at the
// point the listener hears nearest, the listener at the field camera, and switching off. The
// sound calls are read through the call hook; without a device every play answers -1.
#include "field/world/fm_sound_core.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "camera/camera/camera.h"
#include "data/tables/tag_tables.h"
#include "field/chara/fm_camera.h"
#include "field/data/fm_sound_table.h"
#include "field/world/fm_world_test_support.h"
#include "sound/system/sound_system.h"
#include "testing/coded_file_writer.h"

namespace fm_sound_core_test {
namespace {

using fm_world_test::linesWith;
using fm_world_test::soundLines;
using z64test::XmlRow;

using Lines = std::vector<std::string>;

// The tag text of row n of a tag list ("" when it has none).
std::string tagOf(vantor::TagList list, int n) {
    const vantor::TagEnumeration& e = vantor::tagEnumeration(list);
    for (std::int32_t t = 0; t < e.tableCount; ++t) {
        const vantor::TagTable& table = e.tables[t];
        if (n >= table.base && n < table.base + table.count && table.rows[n - table.base])
            return table.rows[n - table.base];
    }
    return "";
}

XmlRow pointRow(const std::string& part, const char* offset, int se, const char* maxDistance,
                const char* minDistance, const char* volume) {
    return {{"mapTag", tagOf(vantor::TagList::FieldMap, fm_world_test::kPlainMap)},
            {"objectName", part},
            {"offset", offset},
            {"seTag", tagOf(vantor::TagList::Se, se)},
            {"maxDistance", maxDistance},
            {"minDistance", minDistance},
            {"volume", volume}};
}

XmlRow lineRow(const char* start, const char* end, int group, int se,
               const std::string& part = "") {
    return {{"mapTag", tagOf(vantor::TagList::FieldMap, fm_world_test::kPlainMap)},
            {"objectName", part},
            {"startPos", start},
            {"endPos", end},
            {"groupNo", std::to_string(group)},
            {"seTag", tagOf(vantor::TagList::Se, se)},
            {"maxDistance", "15"},
            {"minDistance", "1"},
            {"volume", "0.6"}};
}

// The numbers of the lines that begin with the call's name, in order ("playSeAt 221 5 0 0 far
// 1500 near 100" gives 221 5 0 0 1500 100).
std::vector<std::vector<float>> numbersOf(const Lines& lines, const std::string& call) {
    std::vector<std::vector<float>> out;
    for (const std::string& line : linesWith(lines, call + " ")) {
        std::istringstream words(line.substr(call.size()));
        std::vector<float> numbers;
        for (std::string word; words >> word;) {
            if (word != "far" && word != "near") numbers.push_back(std::stof(word));
        }
        out.push_back(numbers);
    }
    return out;
}

// Each row's numbers as expected, within rounding (the line position is found by a sum).
void expectNumbers(const std::vector<std::vector<float>>& actual,
                   const std::vector<std::vector<float>>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        ASSERT_EQ(actual[i].size(), expected[i].size()) << i;
        for (std::size_t k = 0; k < actual[i].size(); ++k)
            EXPECT_NEAR(actual[i][k], expected[i][k], 0.01f) << "line " << i << " number " << k;
    }
}

class SoundCoreTest : public fm_world_test::WorldTest {
protected:
    void TearDown() override {
        fm_world_test::WorldTest::TearDown();
        FMSoundTable::destroy();
    }

    // Both tables written and read; then map 20 entered with the three fountains and a post
    // (scene units: each part 1 m further along x), its sounds switched off and every record
    // forgotten.
    void enterWith(const std::vector<XmlRow>& points, const std::vector<XmlRow>& lines) {
        z64test::writeCodedFile(folder, FMSoundTable::kPointFile,
                                z64test::xmlTableText(points, "FMSound", "Data"));
        z64test::writeCodedFile(folder, FMSoundTable::kLineFile,
                                z64test::xmlTableText(lines, "FMSoundLine", "Data"));
        ASSERT_TRUE(FMSoundTable::instance()->load());
        enterPlain({z64test::placementInstance("fountain_a", {100.0f, 0.0f, 0.0f}),
                    z64test::placementInstance("post", {400.0f, 0.0f, 0.0f}),
                    z64test::placementInstance("fountain_b", {200.0f, 0.0f, 0.0f}),
                    z64test::placementInstance("fountain_c", {300.0f, 0.0f, 0.0f})});
        sound->setEnabled(false);
        forget();
    }

    // Where the line voices were last placed, in order.
    void expectPositions(const std::vector<std::vector<float>>& expected) {
        std::vector<std::vector<float>> placed;
        for (const FMSoundCore::LineVoice& line : sound->lineVoices())
            placed.push_back({line.position.x, line.position.y, line.position.z});
        expectNumbers(placed, expected);
    }

    Camera& camera() { return *FMCamera::instance()->camera(); }
    // The eye, a target 1 m ahead along z and up along y.
    void placeCamera(float x, float y, float z) {
        const float eye[4] = {x, y, z, 1.0f};
        const float target[4] = {x, y, z + 100.0f, 1.0f};
        const float up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
        camera().setEye(eye);
        camera().setTarget(target);
        camera().setUp(up);
    }
};

TEST_F(SoundCoreTest, PlacedRowsPlayAtTheirPointAndOnEveryMatchingPart) {
    enterWith({pointRow("fountain", "0,1,0", 220, "20", "2", "0.8"),
               pointRow("", "2,0,-3", 221, "5", "5", "0.5"),
               pointRow("nothing_named_so", "0,0,0", 222, "20", "2", "1")},
              {});
    ASSERT_NE(FMCamera::instance(), nullptr);
    sound->loadMapSounds(fm_world_test::kPlainMap);
    // Metres x 100; the part rows at each fountain, in set order, 1 m above it.
    EXPECT_EQ(soundLines(), (Lines{
                                "setNextSeVolume 0.8",
                                "playSeAt 220 100 100 0 far 2000 near 200",
                                "setNextSeVolume 0.8",
                                "playSeAt 220 200 100 0 far 2000 near 200",
                                "setNextSeVolume 0.8",
                                "playSeAt 220 300 100 0 far 2000 near 200",
                                // Equal distances: a plain sound as well.
                                "setNextSeVolume 0.5",
                                "playSe 221",
                                "setNextSeVolume 0.5",
                                "playSeAt 221 200 0 -300 far 500 near 500",
                            }));
    EXPECT_EQ(sound->placedVoices(), (std::vector<std::int32_t>(4, -1)));
    EXPECT_EQ(sound->plainSounds(), (std::vector<std::int32_t>{221}));
    EXPECT_TRUE(sound->lineVoices().empty());
    EXPECT_EQ(sound->map(), fm_world_test::kPlainMap);
}

TEST_F(SoundCoreTest, LoadingLeavesTheCoreDisabledAndSwitchingOffStopsOnce) {
    enterWith({pointRow("", "2,0,-3", 221, "5", "5", "0.5")}, {lineRow("0,0,0", "10,0,0", 0, 220)});
    const Lines plays = {"setNextSeVolume 0.5", "playSe 221", "setNextSeVolume 0.5",
                         "playSeAt 221 200 0 -300 far 500 near 500"};
    // The positioned voices stop unreported; the plain sound is reported.
    const Lines stops = {"stopSe 221"};
    const std::int32_t map = fm_world_test::kPlainMap;

    sound->loadMapSounds(map);
    EXPECT_FALSE(sound->isEnabled());
    EXPECT_EQ(sound->placedVoices().size(), 1u);
    EXPECT_EQ(sound->plainSounds().size(), 1u);
    EXPECT_EQ(sound->lineVoices().size(), 1u);
    // Not enabled: the same map loads again, stopping what the first load started.
    soundLines().clear();
    sound->loadMapSounds(map);
    Lines reload = stops;
    reload.insert(reload.end(), plays.begin(), plays.end());
    ASSERT_GE(soundLines().size(), reload.size());
    EXPECT_EQ(Lines(soundLines().begin(), soundLines().begin() + 5), reload);
    EXPECT_EQ(sound->placedVoices().size(), 1u);
    EXPECT_EQ(sound->lineVoices().size(), 1u);
    // Switching on reloads once; then the same map is left alone.
    soundLines().clear();
    sound->setEnabled(true);
    EXPECT_TRUE(sound->isEnabled());
    EXPECT_EQ(linesWith(soundLines(), "stop"), stops);
    soundLines().clear();
    sound->loadMapSounds(map);
    sound->setEnabled(true);
    EXPECT_TRUE(soundLines().empty());
    EXPECT_TRUE(sound->isEnabled());

    // Off: the placed voice, the line voice and the plain sound; a second time nothing.
    sound->setEnabled(false);
    EXPECT_EQ(soundLines(), stops);
    EXPECT_FALSE(sound->isEnabled());
    EXPECT_TRUE(sound->placedVoices().empty());
    EXPECT_TRUE(sound->plainSounds().empty());
    EXPECT_TRUE(sound->lineVoices().empty());
    soundLines().clear();
    sound->setEnabled(false);
    EXPECT_TRUE(soundLines().empty());

    // Released: the stored map is 0 and the environment flag cleared.
    sound->setEnabled(true);
    sound->environmentChange = true;
    soundLines().clear();
    sound->release();
    EXPECT_EQ(soundLines(), stops);
    EXPECT_EQ(sound->map(), 0);
    EXPECT_FALSE(sound->environmentChange);
    EXPECT_FALSE(sound->isEnabled());
}

TEST_F(SoundCoreTest, ALineSoundFollowsTheFieldCameraAtItsNearestPoint) {
    // One segment along x from the origin to 10 m; the same line relative to the fountains.
    enterWith({},
              {lineRow("0,0,0", "10,0,0", 0, 221), lineRow("0,0,0", "10,0,0", 0, 222, "fountain")});
    placeCamera(500.0f, 100.0f, 300.0f);
    sound->loadMapSounds(fm_world_test::kPlainMap);
    expectNumbers(numbersOf(soundLines(), "playSeAt"), {{221, 500, 0, 0, 1500, 100},
                                                        // Each fountain's position plus the
                                                        // line's.
                                                        {222, 600, 0, 0, 1500, 100},
                                                        {222, 700, 0, 0, 1500, 100},
                                                        {222, 800, 0, 0, 1500, 100}});
    ASSERT_EQ(sound->lineVoices().size(), 4u);
    expectPositions({{500, 0, 0}, {600, 0, 0}, {700, 0, 0}, {800, 0, 0}});
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(sound->lineVoices()[i].handle, -1);
        EXPECT_EQ(sound->lineVoices()[i].group, 0);
        EXPECT_EQ(sound->lineVoices()[i].id, i == 0 ? 221 : 222);
    }

    // The listener at the eye facing the target, then each line voice at the new nearest point
    // (the line's own, without the part).
    placeCamera(700.0f, 150.0f, -200.0f);
    sound->update(0.1f);
    const msnd::SListenerParams& heard = vantor::getSoundListener();
    EXPECT_EQ(heard.position.x, 700.0f);
    EXPECT_EQ(heard.position.y, 150.0f);
    EXPECT_EQ(heard.position.z, -200.0f);
    EXPECT_EQ(heard.front.z, 1.0f);
    EXPECT_EQ(heard.front.x, 0.0f);
    EXPECT_EQ(heard.top.y, 1.0f);
    EXPECT_EQ(heard.velocity.x, 0.0f);
    EXPECT_EQ(heard.velocity.z, 0.0f);
    EXPECT_TRUE(sound->lastListener().set);
    EXPECT_EQ(sound->lastListener().position.x, 700.0f);
    expectPositions({{700, 0, 0}, {700, 0, 0}, {700, 0, 0}, {700, 0, 0}});

    // An eye on its target keeps the facing it had.
    const float eye[4] = {100.0f, 0.0f, 0.0f, 1.0f};
    camera().setEye(eye);
    camera().setTarget(eye);
    sound->update(0.1f);
    EXPECT_EQ(vantor::getSoundListener().position.x, 100.0f);
    EXPECT_EQ(vantor::getSoundListener().front.z, 1.0f);
    expectPositions({{100, 0, 0}, {100, 0, 0}, {100, 0, 0}, {100, 0, 0}});

    // Another controller (an event's camera): neither the listener nor the voices move.
    camera().setControllerKind(1);
    placeCamera(900.0f, 0.0f, 0.0f);
    sound->update(0.1f);
    EXPECT_EQ(vantor::getSoundListener().position.x, 100.0f);
    EXPECT_EQ(sound->lastListener().position.x, 100.0f);
    expectPositions({{100, 0, 0}, {100, 0, 0}, {100, 0, 0}, {100, 0, 0}});
}

TEST_F(SoundCoreTest, LinesTakeGroupsUpToTheFirstGapAndTenSegmentsEach) {
    std::vector<XmlRow> lines;
    // Group 0: ten copies of a segment 5 m ahead, then an eleventh at the camera, left out.
    for (int i = 0; i < 10; ++i) lines.push_back(lineRow("-5,0,5", "5,0,5", 0, 221));
    lines.push_back(lineRow("-5,0,0", "5,0,0", 0, 221));
    // Groups 1 and 3 of the same sound; 3 stands after the gap at 2.
    lines.push_back(lineRow("0,0,-2", "0,0,-2", 1, 221));
    lines.push_back(lineRow("0,0,-2", "0,0,-2", 1, 221));
    lines.push_back(lineRow("0,0,-7", "0,0,-7", 3, 221));
    enterWith({}, lines);
    placeCamera(0.0f, 0.0f, 0.0f);
    sound->loadMapSounds(fm_world_test::kPlainMap);
    expectNumbers(numbersOf(soundLines(), "playSeAt"),
                  {{221, 0, 0, 500, 1500, 100}, {221, 0, 0, -200, 1500, 100}});
    ASSERT_EQ(sound->lineVoices().size(), 2u);
    EXPECT_EQ(sound->lineVoices()[0].group, 0);
    EXPECT_EQ(sound->lineVoices()[1].group, 1);
    // A frame later, 1 m along x.
    placeCamera(100.0f, 0.0f, 0.0f);
    sound->update(0.1f);
    expectPositions({{100, 0, 500}, {0, 0, -200}});
}

TEST_F(SoundCoreTest, WithoutTheFieldCameraAGroupHearsFromThePreviousGroupsPoint) {
    // Group 0 found from the origin at (0, 0, 3 m); group 1 then from there, not the origin.
    enterWith({}, {lineRow("-5,0,3", "5,0,3", 0, 221), lineRow("3,0,-5", "3,0,5", 1, 221)});
    camera().setControllerKind(1);
    sound->loadMapSounds(fm_world_test::kPlainMap);
    expectNumbers(numbersOf(soundLines(), "playSeAt"),
                  {{221, 0, 0, 300, 1500, 100}, {221, 300, 0, 300, 1500, 100}});
}

}  // namespace
}  // namespace fm_sound_core_test
