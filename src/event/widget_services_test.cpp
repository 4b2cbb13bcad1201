// The event area's widget services: message paths, speaker names and groups, voice bases, and
// message files read into pages, whole or not at all.
#include "event/widget_services.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "event/chara/chara_data_table.h"
#include "event/script/event.h"
#include "event/script/event_index_tables.h"
#include "event/script/event_runner.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/coded_file_writer.h"
#include "testing/event_message_writer.h"
#include "widgets/balloon/balloon_message.h"

namespace {

using vantor::EventWidgetServices;
using vantor::loadEventMessagesByIndex;
using z64test::EventMessageFault;
using z64test::EventMessageFileOptions;
using z64test::EventMessageRecord;

// Checks the widget services against the compiled tables, against message files written to a test
// folder, and against a live runner. The file tests share a fixture that writes under the event
// folder and loads over a list already holding a page, so an empty list afterwards proves that the
// load cleared it. Damaged files must yield no page at all, even when the fault lies in the last
// record. This helper turns a null name or path into printable text, so that null and non-null
// results can be compared as strings.
std::string widgetServicesText(const char* text) { return text != nullptr ? text : "(null)"; }

TEST(EventWidgetServicesTables, PathsNamesGroupsAndVoiceBasesByIndex) {
    EventWidgetServices services;
    // Covers both ends of the index range, the neighbours just outside it and the lowest int32,
    // written as a subtraction because 2147483648 does not fit an int literal.
    const struct {
        std::int32_t index;
        const char* path;
    } paths[] = {{0, "event/AA01/EVENT_MESSAGE_AA01_010.ebm"},
                 {2, "event/MM01/EVENT_MESSAGE_MM01_015.ebm"},
                 {1314, "event/ZZ01/EVENT_MESSAGE_ZZ01_240.ebm"},
                 {-1, nullptr},
                 {1315, nullptr},
                 {-2147483647 - 1, nullptr}};
    for (const auto& c : paths)
        EXPECT_EQ(widgetServicesText(services.getEventMessagePath(c.index)),
                  widgetServicesText(c.path))
            << c.index;

    // The speaker records' names.
    for (const std::int32_t id : {0, 17, 95, 96, -1}) {
        // The expected name comes from the same record table, so this checks the lookup and its
        // null result, not the wording of the names.
        const SpeakerRecord* record = getSpeakerRecord(id);
        EXPECT_EQ(widgetServicesText(services.speakerNameOf(id)),
                  widgetServicesText(record != nullptr ? record->name : nullptr))
            << id;
    }
    // The loop would also pass if both sides were null, so these two lines pin the edge: 95 has a
    // name and 96 has none.
    EXPECT_NE(services.speakerNameOf(95), nullptr);
    EXPECT_EQ(services.speakerNameOf(96), nullptr);

    // The one group maps 0 to member 0; every other id is its own group. The list is replaced.
    for (const std::int32_t id : {0, 1, 95, -1, 400}) {
        // The three nines must be gone afterwards, which shows that the list is replaced and not
        // appended to.
        std::vector<std::int32_t> out = {9, 9, 9};
        services.expandSpeakerGroup(id, out);
        EXPECT_EQ(out, std::vector<std::int32_t>{id}) << id;
    }

    // The compiled voice bases until a test sets one.
    const struct {
        std::int32_t index;
        std::int32_t base;
    } bases[] = {{0, -1}, {1, 0}, {4, 8842}, {291, 3500}, {700, -1}, {-1, -1}, {1315, -1}};
    for (const auto& c : bases) EXPECT_EQ(services.getEventVoiceBase(c.index), c.base) << c.index;
    services.setEventVoiceBase(700, 12000);
    // Neither this write nor the next may land anywhere; the reads below still give -1 for both
    // indexes.
    services.setEventVoiceBase(1315, 5);
    services.setEventVoiceBase(-1, 5);
    EXPECT_EQ(services.getEventVoiceBase(700), 12000);
    EXPECT_EQ(services.getEventVoiceBase(1315), -1);
    EXPECT_EQ(services.getEventVoiceBase(-1), -1);
    services.clearEventVoiceBases();
    EXPECT_EQ(services.getEventVoiceBase(700), -1);
}

// Each test gets its own services object and page list. Files go below "Event/" in the test
// folder, which matches the prefix the loader puts before a path.
class EventMessageFileTest : public z64test::RootFolderTest {
protected:
    void write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
        z64test::writeHostFile(folder, "Event/" + path, bytes);
    }
    // Loads over a page list that already holds a page.
    bool load(const char* path) {
        pages.assign(1, BalloonMessage());
        pages[0].text = "left over";
        return services.loadEventMessages(path, pages);
    }

    EventWidgetServices services;
    std::vector<BalloonMessage> pages;
};

TEST_F(EventMessageFileTest, AnEventIndexReadsItsMessagePath) {
    const char* path = services.getEventMessagePath(3);
    ASSERT_NE(path, nullptr);
    write(path,
          z64test::eventMessageFile({z64test::eventMessageRecord(3, -1, -1, -1, 3, "three")}));
    pages.assign(1, BalloonMessage());
    ASSERT_TRUE(loadEventMessagesByIndex(3, pages));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].text, "three");
    // Event 4 has a path but no file here; -1 and 1315 have no path.
    for (std::int32_t index : {4, -1, 1315}) {
        // Refilled on each pass, so the empty list is the work of this call and not of the one
        // before.
        pages.assign(1, BalloonMessage());
        EXPECT_FALSE(loadEventMessagesByIndex(index, pages)) << index;
        EXPECT_TRUE(pages.empty()) << index;
    }
}

TEST_F(EventMessageFileTest, RecordsFillTheFirstEightFieldsAndTheTextInCodePage932) {
    // Five characters of three UTF-8 bytes each, 15 in all, which become ten bytes in code page
    // 932.
    EventMessageRecord kana = z64test::eventMessageRecord(
        0, 12, 5, 3, 1, "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF");
    // Words 2, 4 and 5 are set by hand so that the eight values, 0, 12, 77, 5, 14, 2, 3 and 1, all
    // differ. Two swapped fields would then show up in the comparison.
    kana.words[2] = 77;
    kana.words[4] = 14;
    kana.words[5] = 2;
    EventMessageRecord cut = z64test::eventMessageRecord(3, -1, 96, -1, 3, "");
    // The explicit size of 9 keeps the NUL and the four letters after it; built from the literal
    // alone, the string would stop at "ends".
    cut.text = std::string("ends\0here", 9);  // a NUL byte ends the text
    const EventMessageRecord empty = z64test::eventMessageRecord(7, 4, -1, 9999, 4, "");
    write("a.ebm", z64test::eventMessageFile({kana, cut, empty}));

    ASSERT_TRUE(load("a.ebm"));
    ASSERT_EQ(pages.size(), 3u);
    const BalloonMessage& p = pages[0];
    EXPECT_EQ(std::vector<std::int32_t>({p.kind, p.characterId, p.reserved, p.speakerNameId,
                                         p.talkMotion, p.talkExpression, p.voice, p.windowKind}),
              std::vector<std::int32_t>({0, 12, 77, 5, 14, 2, 3, 1}));
    EXPECT_EQ(p.text, "\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD");
    // The page index is not one of the eight words read from the file, so it stays at 0.
    EXPECT_EQ(p.pageIndex, 0);
    EXPECT_EQ(pages[1].kind, 3);
    EXPECT_EQ(pages[1].speakerNameId, 96);
    EXPECT_EQ(pages[1].text, "ends");
    EXPECT_EQ(pages[2].kind, 7);
    EXPECT_EQ(pages[2].voice, 9999);
    EXPECT_EQ(pages[2].windowKind, 4);
    EXPECT_EQ(pages[2].text, "");

    // No records, with bytes after them: read, no pages.
    std::vector<std::uint8_t> none = z64test::eventMessageFile({});
    // One byte follows the zero count. The loader reads no record and ignores that byte.
    none.push_back(0x55);
    write("none.ebm", none);
    EXPECT_TRUE(load("none.ebm"));
    EXPECT_TRUE(pages.empty());

    // The sample message file reads whole, at the message path of event 1.
    EXPECT_STREQ(getEventMessagePath(1), z64test::kEventMessageSamplePath);
    // Written straight to the folder, since write() would put another "Event/" before these paths.
    for (const auto& [path, bytes] : z64test::eventMessageSampleFiles())
        z64test::writeHostFile(folder, path, bytes);
    ASSERT_TRUE(load(z64test::kEventMessageSamplePath));
    const std::vector<EventMessageRecord> sample = z64test::eventMessageSampleRecords();
    ASSERT_EQ(pages.size(), sample.size());
    for (std::size_t i = 0; i < sample.size(); ++i) {
        // The text is compared without conversion, which holds only where the UTF-8 and code page
        // 932 bytes agree, as they do for ASCII.
        EXPECT_EQ(pages[i].text, sample[i].text) << i;
        EXPECT_EQ(pages[i].kind, sample[i].words[0]) << i;
    }
}

TEST_F(EventMessageFileTest, AFileThatDoesNotHoldWhatItCountsReadsNoPage) {
    const std::vector<EventMessageRecord> two = {
        z64test::eventMessageRecord(0, 1, 2, 3, 0, "first page"),
        z64test::eventMessageRecord(2, 4, 5, 6, 2, "second page")};
    const std::vector<std::uint8_t> good = z64test::eventMessageFile(two);
    std::vector<std::uint8_t> negativeLength = good;
    // Offset 36 is the 4-byte count plus the first record's eight 4-byte words.
    negativeLength[4 + 32] = 0xFE;  // the first length's low byte: -2 with the others
    for (int i = 1; i < 4; ++i) negativeLength[static_cast<std::size_t>(4 + 32 + i)] = 0xFF;
    // A fault in record 1 strikes after the first page has been built, so those cases also check
    // that the finished page is dropped. The huge count is 0x7FFFFFFF with four bytes behind it,
    // which must fail before any memory is reserved for pages.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"count_past", z64test::eventMessageFile(two, {EventMessageFault::CountPastBytes})},
        {"length_past_first",
         z64test::eventMessageFile(two, {EventMessageFault::LengthPastBytes, 0, std::nullopt})},
        {"length_past_last",
         z64test::eventMessageFile(two, {EventMessageFault::LengthPastBytes, 1, std::nullopt})},
        {"bad_utf8_last", z64test::eventMessageFile(two, {EventMessageFault::BadUtf8, 1})},
        {"negative_count", {0xFF, 0xFF, 0xFF, 0xFF}},
        {"huge_count", {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0}},
        {"negative_length", negativeLength},
    };
    for (const auto& c : cases) {
        write(std::string(c.name) + ".ebm", c.bytes);
        // load() puts a stale page in the list first, so a reader that returned early without
        // clearing would fail the next check.
        EXPECT_FALSE(load((std::string(c.name) + ".ebm").c_str())) << c.name;
        EXPECT_TRUE(pages.empty()) << c.name;
    }
    // Every file cut short of its end, down to nothing.
    for (std::size_t keep = 0; keep < good.size(); ++keep) {
        // Runs from 0 bytes to one short of the full size. The last record's text ends the file,
        // so losing a single byte already makes its length run past the data.
        write("short.ebm", z64test::eventMessageFile(two, {EventMessageFault::None, 0, keep}));
        EXPECT_FALSE(load("short.ebm")) << keep;
        EXPECT_TRUE(pages.empty()) << keep;
    }
    // Missing file and no path.
    EXPECT_FALSE(load("absent.ebm"));
    EXPECT_TRUE(pages.empty());
    EXPECT_FALSE(load(nullptr));
    EXPECT_TRUE(pages.empty());
    // The whole file still reads.
    write("good.ebm", good);
    EXPECT_TRUE(load("good.ebm"));
    EXPECT_EQ(pages.size(), 2u);
}

// The command words of an event's sequence 0.
std::vector<std::int32_t> sequenceZero(const Event& event) {
    // A missing sequence gives an empty list, so a comparison with the expected words fails
    // instead of following a null pointer.
    const EventSequenceData* sequence = event.data().sequence(0);
    return sequence != nullptr ? sequence->commandWords() : std::vector<std::int32_t>{};
}

TEST(EventsBuiltInCode, TheServicesBuildSequenceZeroAndPutTheEventInFront) {
    EventRunner runner(nullptr);
    vantor::EventWidgetServices services;
    // The two word lists differ, so the order of the events can be told from their contents.
    const std::vector<std::int32_t> first = {0x73000058, 7, -1, -1, 5, 0x7f000000};
    const std::vector<std::int32_t> second = {0x7f000000};
    EXPECT_TRUE(services.pushEvent(&runner, first));
    EXPECT_TRUE(services.pushEvent(&runner, second));
    EXPECT_FALSE(services.pushEvent(nullptr, first));
    EXPECT_FALSE(services.pushEvent(&runner, {}));
    // The runner refuses a null event as well. The count of 2 below shows that none of the refused
    // calls added anything.
    EXPECT_FALSE(runner.pushEvent(nullptr, 1));
    // Each goes in front of the running one (position 1), unnumbered, at sequence 0.
    ASSERT_EQ(runner.eventCount(), 2u);
    // The event pushed last comes first in the list, ahead of the one pushed before it.
    const Event& front = *runner.events()[0];
    const Event& behind = *runner.events()[1];
    EXPECT_EQ(sequenceZero(front), second);
    EXPECT_EQ(sequenceZero(behind), first);
    for (const Event* event : runner.events()) {
        EXPECT_EQ(event->eventIndex(), -1);
        EXPECT_EQ(event->runner(), &runner);
        // The stack holds just sequence 0, the one that pushEvent selected after adding the words.
        EXPECT_EQ(event->data().sequenceStack(), (std::deque<std::int32_t>{0}));
        // Listed, not run yet: nothing fetched.
        EXPECT_EQ(event->data().sequence(0)->readPosition(), 0);
    }
    EXPECT_TRUE(runner.isRunning());
    // The event pushed last is the current one, although none of its words has been read.
    EXPECT_EQ(runner.currentEvent(), &front);
}

TEST(EventWidgetServicesTables, ACharactersModelComesFromItsTableRow) {
    // Stops the test here if there is no table, since the next lines write through the pointer.
    ASSERT_NE(CharaDataTable::instance(), nullptr);
    CharaDataTable::instance()->rows[7].modelId = 12;
    CharaDataTable::instance()->rows[8].modelId = -1;
    vantor::EventWidgetServices services;
    EXPECT_EQ(services.charaModelIdOf(7), 12);
    EXPECT_EQ(services.charaModelIdOf(8), -1);
    // One below the first row and one past the last must both give -1, the same answer as a row
    // that holds -1.
    EXPECT_EQ(services.charaModelIdOf(-1), -1);
    EXPECT_EQ(services.charaModelIdOf(kCharaCount), -1);
    // With the table gone, character 7 gives -1 instead of the 12 set above, so the lookup has to
    // cope with having no table.
    CharaDataTable::destroy();
    EXPECT_EQ(services.charaModelIdOf(7), -1);
}

}  // namespace
