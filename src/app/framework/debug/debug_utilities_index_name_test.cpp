// The index,name table reader: which lines give records, line ends, the index and name rules, a
// full table and the file paths.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/framework/debug/debug_utilities.h"
#include "testing/mounted_folder.h"

namespace index_name_test {
namespace {

// Checks the table reader through its two public functions, first on text in memory and then on
// files. The memory tests go through parseTable, which fills the table with a known byte pattern,
// parses, and copies the counted records into Record values that compare easily. The file tests
// share a fixture that mounts a folder, writes a file into it and reads it back by its "ROOT:"
// path. Failing calls are checked for the count they leave as well as for their result.
struct Record {
    std::int32_t index;
    std::string name;
};

// Parses text into a table of the given capacity; answers the result and the records.
bool parseTable(const std::string& text, std::uint32_t capacity, std::vector<Record>* out) {
    // The extra element is outside the capacity given to the parser. It keeps records[count]
    // readable even with capacity 0.
    std::vector<S_INDEX_NAME> records(capacity + 1);
    // Each untouched index then reads 0x7E7E7E7E, which the check after the loop looks for in the
    // first unused slot.
    std::memset(records.data(), 0x7E, records.size() * sizeof(S_INDEX_NAME));
    // A start value other than 0 shows that the parser resets the count itself.
    std::uint32_t count = 99;
    const bool ok = parseIndexNameText(text.data(), text.size(), records.data(), capacity, &count);
    out->clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(records[i].name[31], '\0') << "record " << i << " is terminated";
        out->push_back({records[i].index, records[i].name});
    }
    EXPECT_EQ(records[count].index, 0x7E7E7E7E) << "nothing past the count is written";
    return ok;
}

// Each text goes into a table of 16, so room is never the reason for a missing record. In " ;7,a"
// the blank starts the number and the ';' ends it before a digit, which gives index 0; in "7;,b"
// the 7 is already read.
TEST(IndexNameTable, LinesCommentsAndLineEnds) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<Record> want;
    };
    const Case cases[] = {
        {"empty text", "", {}},
        {"LF", "1,one\n2,two\n", {{1, "one"}, {2, "two"}}},
        {"CR", "1,one\r2,two\r", {{1, "one"}, {2, "two"}}},
        {"CR LF", "1,one\r\n2,two\r\n", {{1, "one"}, {2, "two"}}},
        {"mixed, last line unended", "1,a\n\r\n\r2,b\r\n3,c", {{1, "a"}, {2, "b"}, {3, "c"}}},
        {"comments and empty lines", ";0,skip\n\n\n; x\n5,kept\n;\n", {{5, "kept"}}},
        {"a ';' after the start is not a comment", " ;7,a\n7;,b\n", {{0, "a"}, {7, "b"}}},
        {"lines without a comma", "12 no comma\n3,yes\nnone\n", {{3, "yes"}}},
        {"the name is everything after the first comma", "4,a,b, c \n", {{4, "a,b, c "}}},
        {"an empty name", "8,\n", {{8, ""}}},
        {"an empty index", ",x\n", {{0, "x"}}},
    };
    for (const Case& c : cases) {
        std::vector<Record> got;
        EXPECT_TRUE(parseTable(c.text, 16, &got)) << c.what;
        ASSERT_EQ(got.size(), c.want.size()) << c.what;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].index, c.want[i].index) << c.what << " " << i;
            EXPECT_EQ(got[i].name, c.want[i].name) << c.what << " " << i;
        }
    }
}

// The lines have no line end, so finish stores each one. In "- 3" the blank after the sign ends
// the number, hence 0. The twenty nines pass the limit at the tenth digit and stay clamped there,
// ending one lower on the positive side than on the negative.
TEST(IndexNameTable, IndicesReadAsAtoiAndNamesAreCutTo31Characters) {
    struct Case {
        const char* line;
        std::int32_t index;
    };
    const Case cases[] = {
        {"  \t42,n", 42},
        {"-17,n", -17},
        {"+8,n", 8},
        {"12abc,n", 12},
        {"abc,n", 0},
        {"- 3,n", 0},
        {"--3,n", 0},
        {"2147483647,n", 2147483647},
        {"-2147483648,n", -2147483647 - 1},
        {"99999999999999999999,n", 2147483647},
        {"-99999999999999999999,n", -2147483647 - 1},
        {"0007,n", 7},
    };
    for (const Case& c : cases) {
        std::vector<Record> got;
        EXPECT_TRUE(parseTable(c.line, 4, &got)) << c.line;
        ASSERT_EQ(got.size(), 1u) << c.line;
        EXPECT_EQ(got[0].index, c.index) << c.line;
    }

    const std::string name31(31, 'n');
    std::vector<Record> got;
    // The first name fits exactly and the second is three characters too long; both must come out
    // the same.
    EXPECT_TRUE(parseTable("1," + name31 + "\n2," + name31 + "XYZ\n", 4, &got));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].name, name31);
    EXPECT_EQ(got[1].name, name31);
}

TEST(IndexNameTable, AFullTableAnswersFalseWithTheRecordsThatFit) {
    // Capacity 3 keeps two records: a third record is due when count + 1 has reached 3.
    std::vector<Record> got;
    // A table with no room left is still a success as long as the remaining lines give no record.
    EXPECT_TRUE(parseTable("1,a\n2,b\n; more\nno comma\n", 3, &got));
    EXPECT_EQ(got.size(), 2u);
    EXPECT_FALSE(parseTable("1,a\n2,b\n3,c\n4,d\n", 3, &got));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].name, "b");
    // Here the refusal comes from finish, not from feed, since no line end triggers the store.
    EXPECT_FALSE(parseTable("1,a", 1, &got)) << "an unended last line counts too";
    EXPECT_TRUE(got.empty());
    EXPECT_FALSE(parseTable("1,a\n", 0, &got));
    EXPECT_TRUE(parseTable("\n;x\n", 0, &got)) << "no record was due";

    std::uint32_t count = 5;
    // The capacity of 8 must not count when the table is null, and the count is still set to 0.
    EXPECT_FALSE(parseIndexNameText("1,a\n", 4, nullptr, 8, &count)) << "no table: no room";
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(parseIndexNameText("1,a\n", 4, nullptr, 8, nullptr));
}

class IndexNameFile : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::make_unique<z64test::MountedFolder>("ROOT:", 4);
        ASSERT_TRUE(root->ok());
    }
    void write(const char* name, const std::string& bytes) {
        // Binary mode keeps CR LF pairs as written on every platform.
        std::ofstream out(root->folder() / name, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // The folder must stay mounted while a test reads, so the fixture holds it for the whole test.
    std::unique_ptr<z64test::MountedFolder> root;
    S_INDEX_NAME records[8] = {};
    std::uint32_t count = 99;
};

TEST_F(IndexNameFile, AFileIsReadWholeAndAMissingOneAnswersFalse) {
    write("names.txt", "; table\r\n10,first\r\n\r\n20,second\r\n");
    ASSERT_TRUE(readIndexNameFile("ROOT:names.txt", records, 8, &count));
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(records[0].index, 10);
    EXPECT_STREQ(records[0].name, "first");
    EXPECT_EQ(records[1].index, 20);
    EXPECT_STREQ(records[1].name, "second");

    EXPECT_FALSE(readIndexNameFile("ROOT:missing.txt", records, 8, &count));
    // The count was 2 after the first read, so 0 shows that it is cleared before the open is
    // tried.
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(readIndexNameFile(nullptr, records, 8, &count));
}

TEST_F(IndexNameFile, ALargeFileIsReadAcrossItsWindowAndAFullTableStopsIt) {
    // Lines that straddle the reader's 4096-byte window, and a long name.
    std::string text(5000, ';');
    // The comment line runs over offset 4096. The name starts at offset 5003 and runs over 8192,
    // so both the Skip and the Name phase must carry on from one window to the next.
    text += "\n3," + std::string(5000, 'k') + "\n4,four";
    write("big.txt", text);
    ASSERT_TRUE(readIndexNameFile("ROOT:big.txt", records, 8, &count));
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(records[0].index, 3);
    EXPECT_EQ(std::string(records[0].name), std::string(31, 'k'));
    EXPECT_STREQ(records[1].name, "four");

    std::string many;
    for (int i = 0; i < 20; ++i) many += std::to_string(i) + ",n\n";
    write("many.txt", many);
    EXPECT_FALSE(readIndexNameFile("ROOT:many.txt", records, 8, &count));
    // Capacity 8 keeps seven records, with indices 0 to 6; the eighth line is the one refused.
    EXPECT_EQ(count, 7u);
    EXPECT_EQ(records[6].index, 6);
}

}  // namespace
}  // namespace index_name_test
