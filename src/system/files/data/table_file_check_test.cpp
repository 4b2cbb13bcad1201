// Whole-table checks over coded and plain files: a root element is needed, damage fails.
#include "system/files/data/table_file_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "system/files/data/coded_file_test_support.h"
#include "testing/coded_file_writer.h"

namespace {

// Runs one set of XML texts through both the coded and the plain check, so that the two must agree
// on what counts as readable. The texts are written below the folder mounted as "ROOT:", and the
// checks get the same relative path without the alias. Null names, missing files, undecodable
// bytes and lists are covered beside the shared set.
class TableFileCheckTest : public z64test::RootFolderTest {
protected:
    void writePlain(const std::string& name, const std::string& text) {
        z64test::writeHostFile(folder, name,
                               {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    }
};

struct TableCheckCase {
    const char* what;
    std::string text;
    bool readable;
};

// The unreadable texts fail in different ways: a lone declaration or comment has no root, a blank
// text has no content at all, and the last two are broken markup.
const TableCheckCase kTableCheckCases[] = {
    {"root without rows", "<?xml version=\"1.0\"?>\n<Table>\n</Table>\n", true},
    {"root with rows", "<Table><Row a=\"1\"/><Row/></Table>", true},
    {"declaration only", "<?xml version=\"1.0\"?>\n", false},
    {"comment only", "<!-- nothing -->", false},
    {"blank", "  \n", false},
    {"cut off", "<Table><Row a=", false},
    {"mismatched", "<Table></Row>", false},
};

TEST_F(TableFileCheckTest, CodedTablesNeedARootElement) {
    for (const TableCheckCase& c : kTableCheckCases) {
        SCOPED_TRACE(c.what);
        // Each case reuses one path, so the verdict belongs to the text written just before it.
        z64test::writeCodedFile(folder, "Saves/t/table.xml", c.text);
        EXPECT_EQ(vantor::isCodedXmlTableReadable("Saves/t/table.xml"), c.readable);
    }
    // Missing, and coded bytes that do not decode.
    EXPECT_FALSE(vantor::isCodedXmlTableReadable("Saves/t/none.xml"));
    z64test::writeHostFile(folder, "Saves/t/junk.xml.e", std::vector<std::uint8_t>(48, 0xA5));
    EXPECT_FALSE(vantor::isCodedXmlTableReadable("Saves/t/junk.xml"));
    EXPECT_FALSE(vantor::isCodedXmlTableReadable(nullptr));
    // The plain file beside a coded name is not read.
    writePlain("Saves/t/plain.xml", "<Table/>");
    EXPECT_FALSE(vantor::isCodedXmlTableReadable("Saves/t/plain.xml"));
}

TEST_F(TableFileCheckTest, PlainFilesNeedARootElement) {
    for (const TableCheckCase& c : kTableCheckCases) {
        SCOPED_TRACE(c.what);
        writePlain("DLC/x/file.xml", c.text);
        EXPECT_EQ(vantor::isRootXmlFileReadable("DLC/x/file.xml"), c.readable);
    }
    EXPECT_FALSE(vantor::isRootXmlFileReadable("DLC/x/none.xml"));
    EXPECT_FALSE(vantor::isRootXmlFileReadable(nullptr));
}

TEST_F(TableFileCheckTest, AListStopsAtItsFirstUnreadableTable) {
    z64test::writeCodedFile(folder, "Saves/t/a.xml", std::string("<A/>"));
    z64test::writeCodedFile(folder, "Saves/t/c.xml", std::string("<C/>"));
    const char* const all[] = {"Saves/t/a.xml", "Saves/t/c.xml"};
    EXPECT_TRUE(vantor::areCodedXmlTablesReadable(all, 2));
    // With a count of 0 no entry is looked at, and the answer is true.
    EXPECT_TRUE(vantor::areCodedXmlTablesReadable(all, 0));
    // The second table is never written while the third is good, so a later success must not cover
    // the gap.
    const char* const gap[] = {"Saves/t/a.xml", "Saves/t/b.xml", "Saves/t/c.xml"};
    EXPECT_FALSE(vantor::areCodedXmlTablesReadable(gap, 3));
}

}  // namespace
