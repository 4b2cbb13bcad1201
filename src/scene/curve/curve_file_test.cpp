// The curve file: entry numbers, ignored elements, key slots, data faults, failures and the
// round trip through the writer.
#include "scene/curve/curve_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "scene/curve/curve_test_support.h"
#include "scene/curve/envelope.h"
#include "system/files/data/xml_document.h"

namespace vantor {
namespace {

// Builds small XML documents from string helpers, loads them through the fixture and checks the
// resulting table field by field. Keys are nested in a linker, the linker in an element with an
// id, and those elements in a root. Values go in as text, so a test can also write malformed or
// oversized numbers. The table is shared state that a load replaces, so entry pointers are fetched
// again after it; the fixture releases the table at the end of a test.
struct CurveFileTestKey {
    const char* point;
    const char* frame;
    const char* liner;
};

// One key element.
std::string curveFileTestKey(const CurveFileTestKey& key) {
    return std::string("<CURVE_ENVELOPE_DATA point=\"") + key.point + "\" frame=\"" + key.frame +
           "\" liner=\"" + key.liner + "\"/>";
}

// One "CurveData" element with its linker; 'inner' is the linker's content.
std::string curveFileTestData(const std::string& id, const std::string& linkerAttributes,
                              const std::string& inner) {
    return "<CurveData id=\"" + id + "\"><CURVE_ENVELOPE_LINKER_DATA " + linkerAttributes + ">" +
           inner + "</CURVE_ENVELOPE_LINKER_DATA></CurveData>";
}

std::string curveFileTestDocument(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"SHIFT-JIS\"?>\n<root>" + body + "</root>\n";
}

// Counts matches by restarting one character after each hit, so overlapping matches would count
// too. The search strings used below end in a space, which keeps a longer element name with the
// same beginning out of the count.
std::size_t curveFileTestCount(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

using CurveFileTest = testing::CurveFolderTest;

TEST_F(CurveFileTest, IdsNameEntries) {
    struct Case {
        const char* id;
        int entry;
    } cases[] = {
        {"curve_obj_5", 5},   {"curve_obj_005", 5},
        {"curve_obj_71", 71}, {"curve_obj_3x", 3},  // leading digits
        {"curve_5", 0},       {"", 0},
        {"curve_obj_", 0},  // no match: entry 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The linker claims nine keys but holds one: num comes from the attribute and is not
        // counted from the elements.
        ASSERT_TRUE(loadText(curveFileTestDocument(
            curveFileTestData(c.id, "num=\"9\"", curveFileTestKey({"0.5", "6", "1"})))));
        ASSERT_EQ(getCurveFileEntryCount(), 72u);
        // Walks the whole table, so an id that filled a second entry, or a value left from the
        // previous case, would show.
        for (int n = 0; n < 72; ++n) {
            const CurveFileEntry* entry = getCurveFileEntry(n);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->num, n == c.entry ? 9 : 0) << n;
        }
        EXPECT_EQ(getCurveFileEntry(c.entry)->keys[0].point, 0.5f);
    }
    // A missing id is entry 0 too.
    ASSERT_TRUE(
        loadText("<root><CurveData><CURVE_ENVELOPE_LINKER_DATA num=\"4\"/></CurveData>"
                 "</root>"));
    EXPECT_EQ(getCurveFileEntry(0)->num, 4);
    // The two nearest ids outside the table: with 72 entries the last valid one is 71.
    EXPECT_EQ(getCurveFileEntry(-1), nullptr);
    EXPECT_EQ(getCurveFileEntry(72), nullptr);
}

TEST_F(CurveFileTest, FieldsAndIgnoredElements) {
    const std::string body =
        "<!-- a comment -->" +
        curveFileTestData("curve_obj_1", "initData=\"2.5\" num=\"2\" bLoop=\"1\" offset=\"-7\"",
                          curveFileTestKey({"0.25", "30", "2"}) + "<!-- between -->" +
                              curveFileTestKey({"-1.5", "-60", "0"})) +
        // Another first child: the element is ignored.
        "<CurveData id=\"curve_obj_2\"><Other/><CURVE_ENVELOPE_LINKER_DATA num=\"5\"/>"
        "</CurveData>" +
        // Another root child holding a linker: ignored.
        "<CurveDatum id=\"curve_obj_3\"><CURVE_ENVELOPE_LINKER_DATA num=\"5\"/></CurveDatum>" +
        // Missing attributes read 0; numbers take their leading digits.
        curveFileTestData("curve_obj_4", "num=\"3abc\"", "<CURVE_ENVELOPE_DATA point=\"1\"/>");
    // The easing base doubles as the table size: base 10 gives entries 0 to 9, and ids from 10 on
    // would name easings.
    ASSERT_TRUE(loadText(curveFileTestDocument(body), 10));
    EXPECT_EQ(getCurveFileEntryCount(), 10u);
    EXPECT_EQ(getCurveEasingBase(), 10);

    const CurveFileEntry& e1 = *getCurveFileEntry(1);
    EXPECT_EQ(e1.initData, 2.5f);
    EXPECT_EQ(e1.num, 2);
    EXPECT_EQ(e1.bLoop, 1);
    EXPECT_EQ(e1.offset, -7);
    EXPECT_EQ(e1.keys[0].point, 0.25f);
    EXPECT_EQ(e1.keys[0].frame, 30);
    EXPECT_EQ(e1.keys[0].liner, 2);
    EXPECT_EQ(e1.keys[1].point, -1.5f);  // the comment took no slot
    EXPECT_EQ(e1.keys[1].frame, -60);
    EXPECT_EQ(e1.keys[1].liner, 0);
    // Entries 2 and 3 keep the zeros the table starts with, since neither ignored element may
    // write its num of 5.
    EXPECT_EQ(getCurveFileEntry(2)->num, 0);
    EXPECT_EQ(getCurveFileEntry(3)->num, 0);
    const CurveFileEntry& e4 = *getCurveFileEntry(4);
    EXPECT_EQ(e4.num, 3);
    EXPECT_EQ(e4.keys[0].point, 1.0f);
    EXPECT_EQ(e4.keys[0].frame, 0);
    EXPECT_EQ(e4.keys[0].liner, 0);
}

TEST_F(CurveFileTest, KeySlots) {
    // Frames run from 1 to 17, so slot k must hold frame k + 1 and the key with frame 17 has no
    // slot. A slot 16 would start at byte 16 * 12 = 192, on top of initData, num and bLoop, which
    // is why num is checked after the keys.
    std::string seventeen;
    for (int k = 0; k < 17; ++k) {
        const std::string frame = std::to_string(k + 1);
        seventeen += curveFileTestKey({"1", frame.c_str(), "1"});
    }
    const std::string body = curveFileTestData("curve_obj_0", "num=\"40\"", seventeen) +
                             // A first child of another name uses slot 0 up.
                             curveFileTestData("curve_obj_1", "num=\"3\"",
                                               "<Other point=\"9\" frame=\"9\" liner=\"9\"/>" +
                                                   curveFileTestKey({"0.5", "10", "1"}) +
                                                   curveFileTestKey({"0.75", "20", "1"}));
    ASSERT_TRUE(loadText(curveFileTestDocument(body)));
    const CurveFileEntry& e0 = *getCurveFileEntry(0);
    for (int k = 0; k < kCurveFileKeys; ++k) EXPECT_EQ(e0.keys[k].frame, k + 1);
    EXPECT_EQ(e0.num, 40);  // a data fault kept as read ...
    VNCurve<float> curve;
    // A start at rate 1 turns frames into seconds at 60 per second, so the last key taken, frame
    // 16, lies at 16/60 s.
    curve.start(0, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(curve.keyCount(), 16u);  // ... of which no more than 16 keys are taken
    EXPECT_FLOAT_EQ(curve.key(15).time, 16.0f / 60.0f);

    // The foreign first child takes up slot 0 without being read into it: its nines are dropped,
    // the slot stays zero and the real keys land in slots 1 and 2.
    const CurveFileEntry& e1 = *getCurveFileEntry(1);
    EXPECT_EQ(e1.keys[0].point, 0.0f);
    EXPECT_EQ(e1.keys[0].frame, 0);
    EXPECT_EQ(e1.keys[0].liner, 0);
    EXPECT_EQ(e1.keys[1].point, 0.5f);
    EXPECT_EQ(e1.keys[2].point, 0.75f);
}

TEST_F(CurveFileTest, TheEarlierOfTwoElementsWinsAndNumbersOutsideTheTableAreSkipped) {
    // Entry 6 appears twice, with different key counts, around three ids that miss the table: one
    // past its end, one negative and one too large for 32 bits. Entry 7 comes last to show that
    // none of them ends the read.
    const std::string body =
        curveFileTestData("curve_obj_6", "num=\"1\"", curveFileTestKey({"0.5", "1", "1"})) +
        curveFileTestData("curve_obj_72", "num=\"5\"", "") +
        curveFileTestData("curve_obj_-1", "num=\"5\"", "") +
        curveFileTestData("curve_obj_99999999999", "num=\"5\"", "") +
        curveFileTestData(
            "curve_obj_6", "num=\"2\" offset=\"3\"",
            curveFileTestKey({"0.25", "2", "1"}) + curveFileTestKey({"1", "3", "1"})) +
        curveFileTestData("curve_obj_7", "num=\"1\"", curveFileTestKey({"2", "4", "1"}));
    ASSERT_TRUE(loadText(curveFileTestDocument(body)));
    const CurveFileEntry& e6 = *getCurveFileEntry(6);
    // The result is a merge by slot and not a choice of one whole element. The linker fields and
    // key 0 come from the earlier element, while key 1 comes from the later one, which alone has a
    // second key.
    EXPECT_EQ(e6.num, 1);
    EXPECT_EQ(e6.keys[0].point, 0.5f);
    EXPECT_EQ(e6.offset, 0);            // absent in the earlier element: 0
    EXPECT_EQ(e6.keys[1].point, 1.0f);  // a slot the earlier element does not reach stays
    EXPECT_EQ(getCurveFileEntry(7)->keys[0].point, 2.0f);  // the read went on
    EXPECT_EQ(getCurveFileEntry(0)->num, 0);
    EXPECT_EQ(getCurveFileEntryCount(), 72u);
}

TEST_F(CurveFileTest, AnUnreadableFileAnswersFalseAndCurveIdsStartTweens) {
    struct Case {
        const char* what;
        const char* text;  // null: no file
    } cases[] = {
        {"missing", nullptr},
        {"not XML", "<root><CurveData></root>"},
        {"no element", "<?xml version=\"1.0\"?><!-- nothing -->"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Loads a good table first, so that the failing load has something to clear; without it an
        // empty table would prove nothing.
        ASSERT_TRUE(loadText(curveFileTestDocument(
            curveFileTestData("curve_obj_5", "num=\"1\"", curveFileTestKey({"1", "1", "1"})))));
        ASSERT_NE(getCurveFileEntry(5), nullptr);
        if (c.text != nullptr) {
            EXPECT_FALSE(loadText(c.text));
        } else {
            EXPECT_FALSE(loadCurveFile("Saves/curve/none.xml", 72));
        }
        EXPECT_EQ(getCurveFileEntryCount(), 0u);
        EXPECT_EQ(getCurveFileEntry(5), nullptr);
        // The base outlives the failed load, which is what lets id 72 still name easing 0 below.
        EXPECT_EQ(getCurveEasingBase(), 72);

        VNCurve<float> curve;
        // Easing 0 is linear and needs no table: halfway from 0 to 4 is 2.
        curve.start(72, 0.0f, 4.0f, 1.0f);
        EXPECT_EQ(curve.easing(), 0);
        curve.advance(0.5f);
        EXPECT_FLOAT_EQ(curve.evaluate(), 2.0f);
        // Id 5 lies below the base but has no entry in the empty table, so the running tween has
        // to stop. This differs from an entry that exists with no keys, which leaves the curve as
        // it was.
        curve.start(5, 0.0f, 4.0f, 1.0f);  // a keyed curve without keys: never runs
        EXPECT_FALSE(curve.isRunning());
    }
}

TEST_F(CurveFileTest, SaveWritesTheWholeTableAndReadsBackTheSame) {
    std::string sixteen;
    for (int k = 0; k < 16; ++k) {
        // Steps of 0.125 are exact both in a float and in the six decimals of std::to_string, so
        // no rounding can blur the comparison at the end. The frames run from -9 to 51 to cover
        // negative numbers.
        const std::string point = std::to_string(k * 0.125);
        const std::string frame = std::to_string(k * 4 - 9);
        sixteen += curveFileTestKey({point.c_str(), frame.c_str(), k % 2 ? "1" : "0"});
    }
    const std::string body =
        curveFileTestData("curve_obj_0", "initData=\"-0.5\" num=\"16\" bLoop=\"1\" offset=\"12\"",
                          sixteen) +
        curveFileTestData("curve_obj_71", "num=\"2\"",
                          curveFileTestKey({"0.375", "15", "2"}) +
                              curveFileTestKey({"1e3", "-2147483648", "2147483647"}));
    ASSERT_TRUE(loadText(curveFileTestDocument(body)));
    // Copies the table by value, because the load further down replaces it. The pointer range
    // relies on the 72 entries being contiguous.
    const std::vector<CurveFileEntry> before(getCurveFileEntry(0), getCurveFileEntry(0) + 72);

    ASSERT_TRUE(saveCurveFile("Saves/curve/out.xml"));
    const std::string text = hostText("Saves/curve/out.xml");
    EXPECT_NE(text.find("<?xml version=\"1.0\" encoding=\"SHIFT-JIS\"?>"), std::string::npos);
    EXPECT_NE(text.find("<root>"), std::string::npos);
    EXPECT_EQ(curveFileTestCount(text, "<CurveData "), 72u);
    EXPECT_EQ(curveFileTestCount(text, "<CURVE_ENVELOPE_LINKER_DATA "), 72u);
    // All sixteen slots are written for each entry, whatever its num, which gives 72 * 16 = 1152
    // key elements.
    EXPECT_EQ(curveFileTestCount(text, "<CURVE_ENVELOPE_DATA "), 72u * 16u);
    EXPECT_NE(text.find("id=\"curve_obj_000\""), std::string::npos);
    EXPECT_NE(text.find("id=\"curve_obj_071\""), std::string::npos);
    EXPECT_NE(text.find("initData=\"-0.500000\" num=\"16\" bLoop=\"1\" offset=\"12\""),
              std::string::npos);
    // The point was read from "1e3" and comes back in plain decimals, while frame and liner carry
    // the two ends of the 32-bit range unchanged.
    EXPECT_NE(text.find("point=\"1000.000000\" frame=\"-2147483648\" liner=\"2147483647\""),
              std::string::npos);

    ASSERT_TRUE(loadCurveFile("Saves/curve/out.xml", 72));
    ASSERT_EQ(getCurveFileEntryCount(), 72u);
    // A byte comparison is valid because an entry has no padding: sixteen keys of 12 bytes and
    // four 4-byte fields make 208. It also covers the slots beyond num.
    EXPECT_EQ(std::memcmp(before.data(), getCurveFileEntry(0), 72 * sizeof(CurveFileEntry)), 0);
}

TEST_F(CurveFileTest, AFailedSaveAnswersFalse) {
    // An empty root still counts as an element, so this load succeeds and gives 72 zero entries to
    // save.
    ASSERT_TRUE(loadText(curveFileTestDocument("")));
    // A directory now holds the target's name, and the folder inside it keeps it from being
    // removed as an empty one.
    std::filesystem::create_directories(folder / "Saves/curve/taken.xml/inside");
    EXPECT_FALSE(saveCurveFile("Saves/curve/taken.xml"));
    // The same table saves under a free name, so the failure above came from the path.
    EXPECT_TRUE(saveCurveFile("Saves/curve/free.xml"));
}

}  // namespace
}  // namespace vantor
