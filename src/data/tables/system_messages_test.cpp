// System message tables: rows and their tag conversions, numbering by row position, the lookup's
// range, what each list keeps when one of the three files is missing or damaged, and the field's
// own messages in the sample table.
#include "data/tables/system_messages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "data/tables/tag_converters.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/coded_file_writer.h"
#include "testing/known_answer.h"

namespace {

using vantor::getSystemMessage;
using vantor::SystemMessage;
using vantor::SystemMessageTables;

// Fixture that gives a test a fresh root folder and no tables instance, then fills the folder with
// plain XML files under the names the loaders read. A test writes its files, calls a load, and
// looks at the lists through tables() or getSystemMessage. The instance is one global for the
// whole process, so it is destroyed both before and after a test; otherwise rows loaded by one
// test would still be there in the next.
class SystemMessagesTest : public z64test::RootFolderTest {
protected:
    void SetUp() override {
        z64test::RootFolderTest::SetUp();
        SystemMessageTables::destroy();
    }
    void TearDown() override {
        SystemMessageTables::destroy();
        z64test::RootFolderTest::TearDown();
    }

    // Takes the length from the string, not from a terminator, so an empty text gives a file of
    // zero bytes, which the damage cases use.
    void writePlain(const char* name, const std::string& text) {
        z64test::writeHostFile(
            folder, name,
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                          text.size()));
    }
    // A row may leave out columns; those fields then keep the defaults of the row struct, as the
    // third row of the conversion test shows.
    void writeMessages(const std::vector<z64test::XmlRow>& rows) {
        writePlain(SystemMessageTables::kMessagesFile,
                   z64test::xmlTableText(rows, "SysMess", "Message"));
    }
    // The column has to be the one the loader asks for: "Text" for the information texts,
    // "LineHelp" for the line help.
    void writeTexts(const char* file, const char* column, const std::vector<std::string>& texts) {
        std::vector<z64test::XmlRow> rows;
        for (const std::string& text : texts) rows.push_back({{column, text}});
        writePlain(file, z64test::xmlTableText(rows, "Texts", "Row"));
    }
    void writeAllThree() {
        writeMessages({{{"Text", "new message"}}});
        writeTexts(SystemMessageTables::kInfoTextsFile, "Text", {"info 0", "info 1"});
        writeTexts(SystemMessageTables::kLineHelpFile, "LineHelp", {"help 0"});
    }
    void removeFile(const char* name) { std::filesystem::remove(folder / name); }

    // Makes the instance when there is none. A reference taken from here dies with destroy, so it
    // must be fetched again afterwards.
    SystemMessageTables& tables() { return *SystemMessageTables::instance(); }
};

std::vector<std::string> sysMessTexts(const std::vector<SystemMessage>& messages) {
    std::vector<std::string> out;
    for (const SystemMessage& m : messages) out.push_back(m.text);
    return out;
}

TEST_F(SystemMessagesTest, RowsConvertTheirTagsAndAreNumberedByPosition) {
    // Two double-byte characters of code page 932; the text must come back byte for byte, with no
    // conversion on the way.
    const std::string shiftJis = "\x82\xa0\x82\xa2";
    // One full row, one with an empty tag, unknown tags and no VoiceNo, and one with nothing but a
    // negative VoiceNo.
    writeMessages({
        {{"CharaTag", "CHARA_PC01"},
         {"NameTag", "NAME_PC01"},
         {"BucTag", "BUC_DEFAULT"},
         {"BalloonMode", "BALLOON_MODE_CHASYS"},
         {"VoiceNo", "12"},
         {"Text", "Shall we?"}},
        {{"CharaTag", ""},
         {"NameTag", "NAME_NO_SUCH"},
         {"BucTag", "BUC_NO_SUCH"},
         {"BalloonMode", "BALLOON_MODE_NO_SUCH"},
         {"Text", shiftJis}},
        {{"VoiceNo", "-3"}},
    });
    ASSERT_TRUE(SystemMessageTables::loadMessages());
    ASSERT_EQ(tables().messages.size(), 3u);

    struct Case {
        std::int32_t index;
        std::int32_t chara, name, buc, balloonMode, voiceNo;
        std::string text;
    };
    // Empty, unknown and absent tags all end as -1, while an absent VoiceNo ends as 0 and an
    // absent Text as the empty string.
    const Case cases[] = {
        {0, vantor::charaTagToIndex("CHARA_PC01"), vantor::nameTagToIndex("NAME_PC01"), 0, 4, 12,
         "Shall we?"},
        {1, -1, -1, -1, -1, 0, shiftJis},
        {2, -1, -1, -1, -1, -3, ""},
    };
    // An unknown tag converts to -1, so without these two checks a tag missing from the lists
    // would compare -1 with -1 and the case would pass for nothing.
    ASSERT_GE(cases[0].chara, 0);
    ASSERT_GE(cases[0].name, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const SystemMessage* m = getSystemMessage(c.index);
        ASSERT_NE(m, nullptr);
        // The lookup hands out the address of the list's own element, not a copy.
        EXPECT_EQ(m, &tables().messages[static_cast<std::size_t>(c.index)]);
        EXPECT_EQ(
            (std::vector<std::int32_t>{m->chara, m->name, m->buc, m->balloonMode, m->voiceNo}),
            (std::vector<std::int32_t>{c.chara, c.name, c.buc, c.balloonMode, c.voiceNo}));
        EXPECT_EQ(m->text, c.text);
    }
    // Both edges of the range: with three rows, 2 is the last number and 3 the first refused.
    EXPECT_EQ(getSystemMessage(-1), nullptr);
    EXPECT_EQ(getSystemMessage(3), nullptr);

    // Removing the first row renumbers the others; comments between rows are not rows.
    writePlain(SystemMessageTables::kMessagesFile,
               "<SysMess><!-- gone --><M Text=\"second\"/>text<M Text=\"third\"/></SysMess>");
    // A second load replaces the list instead of adding to it: two rows remain, not five. The rows
    // are now M elements and still load.
    ASSERT_TRUE(SystemMessageTables::loadMessages());
    EXPECT_EQ(sysMessTexts(tables().messages), (std::vector<std::string>{"second", "third"}));
    EXPECT_EQ(getSystemMessage(0)->text, "second");
    EXPECT_EQ(getSystemMessage(2), nullptr);
}

// For each case all three files are written whole, one is damaged, the lists are filled with old
// texts, and loadAll runs. Old, new or empty contents then show how far it came.
TEST_F(SystemMessagesTest, AFailedLoadStopsLoadAllAndEachListKeepsWhatThePartSays) {
    enum Damage { kNone, kMissing, kUnclosed, kEmptyFile };
    struct Case {
        const char* file;  // the file damaged, or null
        Damage damage;
        bool result;
        std::vector<std::string> messages, info, help;
    };
    const std::vector<std::string> oldMessages{"old message"};
    const std::vector<std::string> oldInfo{"old info"};
    const std::vector<std::string> oldHelp{"old help"};
    const std::vector<std::string> newMessages{"new message"};
    const std::vector<std::string> newInfo{"info 0", "info 1"};
    const std::vector<std::string> newHelp{"help 0"};
    // Messages are parsed into a local vector first, so a bad file leaves the old list. The text
    // lists are cleared before reading, so a bad file leaves them empty. With SysInfo.xml missing,
    // the messages are new, the information texts empty, and the line help still old because its
    // load never ran.
    const Case cases[] = {
        {nullptr, kNone, true, newMessages, newInfo, newHelp},
        {SystemMessageTables::kMessagesFile, kMissing, false, oldMessages, oldInfo, oldHelp},
        {SystemMessageTables::kMessagesFile, kUnclosed, false, oldMessages, oldInfo, oldHelp},
        {SystemMessageTables::kMessagesFile, kEmptyFile, false, oldMessages, oldInfo, oldHelp},
        {SystemMessageTables::kInfoTextsFile, kMissing, false, newMessages, {}, oldHelp},
        {SystemMessageTables::kInfoTextsFile, kUnclosed, false, newMessages, {}, oldHelp},
        {SystemMessageTables::kLineHelpFile, kMissing, false, newMessages, newInfo, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.file ? c.file : "none") << " " << c.damage);
        // Rewrites the files in every round, since an earlier case may have removed or damaged
        // one.
        writeAllThree();
        if (c.damage == kMissing) removeFile(c.file);
        // The row itself is complete but the root is never closed; the whole document must be
        // refused, not its first row kept.
        if (c.damage == kUnclosed) writePlain(c.file, "<Table><Row Text=\"x\"/>");
        if (c.damage == kEmptyFile) writePlain(c.file, "");
        SystemMessageTables& t = tables();
        t.messages.assign(1, SystemMessage{});
        t.messages[0].text = "old message";
        t.infoTexts = oldInfo;
        t.lineHelpTexts = oldHelp;

        EXPECT_EQ(SystemMessageTables::loadAll(), c.result);
        EXPECT_EQ(sysMessTexts(t.messages), c.messages);
        EXPECT_EQ(t.infoTexts, c.info);
        EXPECT_EQ(t.lineHelpTexts, c.help);
    }
}

// The checked-in table: the basket's "no room" notice (565) has no speaker, the barrel's (31)
// and the message stone's (32) texts are the leader's, and each of the three texts is its own.
TEST_F(SystemMessagesTest, TheSampleTableHoldsTheFieldsOwnMessages) {
    const std::filesystem::path to = folder / SystemMessageTables::kMessagesFile;
    // copy_file does not create directories, so the folders of the target path must exist first.
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::copy_file(
        z64test::sourceRoot() / "sample-data" / SystemMessageTables::kMessagesFile, to);
    ASSERT_TRUE(SystemMessageTables::loadMessages());
    // The same count as the SystemMessage content list: 9 x 100 member rows, 13 miscellaneous ones
    // and 2 more.
    ASSERT_EQ(tables().messages.size(), 915u);
    const struct {
        std::int32_t number, chara;
    } own[] = {{565, -1},
               {31, vantor::charaTagToIndex("CHARA_PC00")},
               {32, vantor::charaTagToIndex("CHARA_PC00")}};
    for (const auto& c : own) {
        SCOPED_TRACE(c.number);
        const SystemMessage* m = getSystemMessage(c.number);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->chara, c.chara);
        EXPECT_FALSE(m->text.empty());
        std::int32_t same = 0;
        // The scan also meets the message itself, so a text found nowhere else gives exactly 1.
        for (const SystemMessage& other : tables().messages) same += other.text == m->text ? 1 : 0;
        EXPECT_EQ(same, 1) << m->text;
    }
    EXPECT_EQ(getSystemMessage(565)->balloonMode,
              vantor::balloonModeTagToIndex("BALLOON_MODE_SYSTEM"));
}

TEST_F(SystemMessagesTest, DestroyFreesTheTablesAndTheNextUseStartsEmpty) {
    writeAllThree();
    ASSERT_TRUE(SystemMessageTables::loadAll());
    ASSERT_NE(getSystemMessage(0), nullptr);
    SystemMessageTables::destroy();
    // The second call finds no instance and must do nothing.
    SystemMessageTables::destroy();
    // The lookup itself makes a new, empty instance here, so null comes from the range check and
    // not from a missing instance.
    EXPECT_EQ(getSystemMessage(0), nullptr);
    ASSERT_NE(SystemMessageTables::instance(), nullptr);
    EXPECT_TRUE(tables().messages.empty());
    EXPECT_TRUE(tables().infoTexts.empty());
    EXPECT_TRUE(tables().lineHelpTexts.empty());
}

}  // namespace
