// The XML table reader: column kinds and defaults, row walk, coded tables through "ROOT:".
#include "system/files/data/xml_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "system/files/data/coded_file_test_support.h"
#include "testing/coded_file_writer.h"

namespace {

using vantor::VNXMLVector;
using z64test::XmlRow;

// The starting values differ from what the reader stores for an absent attribute, so a test can
// tell a column set to its default from one left alone. An absent count becomes 0 rather than 55,
// while an absent position keeps its four 9s.
struct ItemRow {
    ItemRow() : position{9, 9, 9, 9}, color{8, 8, 8, 8} {}
    bool usable = true;
    std::int32_t count = 55;
    std::int32_t id = 55;
    float rate = 5.5f;
    float limit = 5.5f;
    VNXMLVector position;
    VNXMLVector color;
    std::string name = "unset";
    std::string kindTag;
    std::int32_t kind = 0;  // from kindTag, by the converter
};

// Looks the tag up whole and case-sensitively, so "weapon" and the empty text both give -1.
// ItemRow::kind starts at 0, which this never returns, so a row still holding 0 was not converted.
int kindOfTag(const std::string& tag) {
    static const std::map<std::string, int> tags = {{"WEAPON", 1}, {"ARMOR", 2}};
    const auto found = tags.find(tag);
    return found != tags.end() ? found->second : -1;
}

// Clears the list first so that describing the same reader again does not double its columns. The
// column names are the attribute names that the kRowCases cells use.
void describeItems(vantor::VNXMLTableReader<ItemRow>& reader) {
    auto& f = reader.fields;
    f.clear();
    // Absent gives false. A present attribute is true unless it spells false in some case: "FALSE"
    // is false, but "no" and even the empty text are true.
    f.add<vantor::XML_FIELD_BOOL>(&ItemRow::usable, "usable");
    // Takes the leading number and saturates to 32 bits: "12x" gives 12, "99999999999" gives
    // INT32_MAX. Absent and empty both give 0.
    f.add<vantor::XML_FIELD_INT>(&ItemRow::count, "count");
    // Differs from a plain int only when the attribute is absent, which gives -1. An empty value
    // counts as present and gives 0.
    f.add<vantor::XML_FIELD_INT_OR_MINUS_ONE>(&ItemRow::id, "id");
    f.add<vantor::XML_FIELD_FLOAT>(&ItemRow::rate, "rate");
    // FLT_MAX stands for an absent attribute only; a present text without a number, such as "x" or
    // "", gives 0.
    f.add<vantor::XML_FIELD_FLOAT_OR_MAX>(&ItemRow::limit, "limit");
    // An absent vector is left untouched. A present one overwrites only the components that scan,
    // then sets w to 0: over the 9s, "1,2" gives 1,2,9,0 and "x" gives 9,9,9,0.
    f.add<vantor::XML_FIELD_VECTOR3>(&ItemRow::position, "position");
    // Here w is a scanned component like the others, so it is not zeroed: "5" over the 8s gives
    // 5,8,8,8.
    f.add<vantor::XML_FIELD_VECTOR4>(&ItemRow::color, "color");
    f.add<vantor::XML_FIELD_STRING>(&ItemRow::name, "name");
    // The attribute "kind" lands in the text member kindTag; the numeric kind has no column of its
    // own and is derived by the converter.
    f.add<vantor::XML_FIELD_STRING>(&ItemRow::kindTag, "kind");
    // Needs kindTag already filled, so it relies on running after the row's columns are read. It
    // also has to run for rows without the attribute, whose empty tag must end as -1.
    reader.converter = [](ItemRow& row) { row.kind = kindOfTag(row.kindTag); };
}

// The members stand in the order in which the braces in kRowCases fill them, so moving one
// silently shifts the expected values. kindTag is left out because kind is computed from it.
struct Expected {
    bool usable;
    std::int32_t count, id;
    float rate, limit;
    VNXMLVector position, color;
    std::string name;
    std::int32_t kind;
};

// Plain equality on the floats works because the expected values are exact in binary (0.5, 2.25,
// 15) or are FLT_MAX or infinity.
void expectRow(const ItemRow& row, const Expected& e) {
    EXPECT_EQ(row.usable, e.usable);
    EXPECT_EQ(row.count, e.count);
    EXPECT_EQ(row.id, e.id);
    EXPECT_EQ(row.rate, e.rate);
    EXPECT_EQ(row.limit, e.limit);
    // Compares all 16 bytes, so w is checked too and 0 differs from -0. On a mismatch the
    // components are printed, since memcmp itself tells nothing about them.
    EXPECT_EQ(std::memcmp(&row.position, &e.position, 16), 0)
        << row.position.x << "," << row.position.y << "," << row.position.z << ","
        << row.position.w;
    EXPECT_EQ(std::memcmp(&row.color, &e.color, 16), 0)
        << row.color.x << "," << row.color.y << "," << row.color.z << "," << row.color.w;
    EXPECT_EQ(row.name, e.name);
    EXPECT_EQ(row.kind, e.kind);
}

// One row of the table and what must come out of it; what names the case in a failure message.
struct RowCase {
    const char* what;
    XmlRow cells;
    Expected expected;
};

// The position in this array is also the row number in the file, as the test compares out[i] with
// entry i. Cases list only the attributes they are about; the others show the absent defaults:
// false, 0, -1, 0, FLT_MAX, untouched vectors, an empty name and kind -1.
const RowCase kRowCases[] = {
    {"no described attribute",
     {{"other", "1"}},
     {false, 0, -1, 0.0f, FLT_MAX, {9, 9, 9, 9}, {8, 8, 8, 8}, "", -1}},
    {"every column",
     {{"usable", "yes"},
      {"count", "12"},
      {"id", "40"},
      {"rate", "0.5"},
      {"limit", "2.25"},
      {"position", "1,2,3"},
      {"color", "0.5,0.25,1,4"},
      {"name", "Long Sword"},
      {"kind", "WEAPON"}},
     {true, 12, 40, 0.5f, 2.25f, {1, 2, 3, 0}, {0.5f, 0.25f, 1, 4}, "Long Sword", 1}},
    {"empty values count as present",
     {{"usable", ""}, {"count", ""}, {"id", ""}, {"limit", ""}, {"name", ""}, {"kind", ""}},
     {true, 0, 0, 0.0f, 0.0f, {9, 9, 9, 9}, {8, 8, 8, 8}, "", -1}},
    {"FALSE in capitals",
     {{"usable", "FALSE"}, {"kind", "ARMOR"}},
     {false, 0, -1, 0.0f, FLT_MAX, {9, 9, 9, 9}, {8, 8, 8, 8}, "", 2}},
    {"no is true",
     {{"usable", "no"}},
     {true, 0, -1, 0.0f, FLT_MAX, {9, 9, 9, 9}, {8, 8, 8, 8}, "", -1}},
    {"leading numbers",
     {{"count", "12x"}, {"id", " -7"}, {"rate", "1.5e1z"}, {"limit", "x"}},
     {false, 12, -7, 15.0f, 0.0f, {9, 9, 9, 9}, {8, 8, 8, 8}, "", -1}},
    {"out of range",
     {{"count", "99999999999"}, {"id", "-99999999999"}, {"rate", "1e60"}},
     {false, INT32_MAX, INT32_MIN, HUGE_VALF, FLT_MAX, {9, 9, 9, 9}, {8, 8, 8, 8}, "", -1}},
    {"short vectors keep the rest",
     {{"position", "1,2"}, {"color", "5"}},
     {false, 0, -1, 0.0f, FLT_MAX, {1, 2, 9, 0}, {5, 8, 8, 8}, "", -1}},
    {"unscannable vectors",
     {{"position", "x"}, {"color", ""}},
     {false, 0, -1, 0.0f, FLT_MAX, {9, 9, 9, 0}, {8, 8, 8, 8}, "", -1}},
    {"names are case-sensitive",
     {{"Count", "3"}, {"NAME", "x"}, {"Kind", "WEAPON"}},
     {false, 0, -1, 0.0f, FLT_MAX, {9, 9, 9, 9}, {8, 8, 8, 8}, "", -1}},
    {"tags match exactly",
     {{"kind", "weapon"}, {"name", " a&b "}},
     {false, 0, -1, 0.0f, FLT_MAX, {9, 9, 9, 9}, {8, 8, 8, 8}, " a&b ", -1}},
};

// The fixture supplies folder, under which the tests write a file that load then opens by the same
// relative name.
class XmlTableTest : public z64test::RootFolderTest {};

// Every row case, read from one coded table file in one call.
TEST_F(XmlTableTest, ReadsEveryColumnKindFromACodedTable) {
    std::vector<XmlRow> rows;
    for (const RowCase& c : kRowCases) rows.push_back(c.cells);
    z64test::writeCodedFile(folder, "Saves/item/itemData.xml", z64test::xmlTableText(rows));

    vantor::VNXMLTableReader<ItemRow> reader;
    describeItems(reader);
    std::vector<ItemRow> out;
    ASSERT_TRUE(reader.load("Saves/item/itemData.xml", out, 0x40000));
    // Has to stop the test on a mismatch, because the loop below uses the index of out to reach
    // into kRowCases.
    ASSERT_EQ(out.size(), std::size(kRowCases));
    for (std::size_t i = 0; i < out.size(); ++i) {
        SCOPED_TRACE(kRowCases[i].what);
        expectRow(out[i], kRowCases[i].expected);
    }
    // Rows are appended, not replaced.
    ASSERT_TRUE(reader.load("Saves/item/itemData.xml", out, 0x40000));
    EXPECT_EQ(out.size(), 2 * std::size(kRowCases));
}

// Separates a failed load from a good table that has no rows: both append nothing, but only the
// first returns false. In the parse error case the first Row is complete, yet it must not be kept
// once the text after it fails.
TEST_F(XmlTableTest, UnloadableTablesAppendNothing) {
    struct Case {
        const char* what;
        std::string text;
        bool ok;
        std::size_t rows;
    } cases[] = {
        {"parse error", "<Table><Row count=\"1\"/><Row", false, 0},
        {"empty file", "", false, 0},
        {"white space only", "  \n", false, 0},
        {"root without rows", "<Table>text<!-- c --></Table>", true, 0},
        {"no root element", "<!-- only a comment -->", true, 0},
        {"comments, text, any tag", "<T><!-- a --><A count=\"1\"/>x<B count=\"2\"/><C/></T>", true,
         3},
    };
    vantor::VNXMLTableReader<ItemRow> reader;
    describeItems(reader);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        z64test::writeCodedFile(folder, "t.xml", c.text, z64test::CodedHeader::None);
        // Starts with one row, so the size check below also proves that rows already in the vector
        // survive both a failure and an empty table.
        std::vector<ItemRow> out(1);
        EXPECT_EQ(reader.load("t.xml", out, 0x40000), c.ok);
        EXPECT_EQ(out.size(), 1 + c.rows);
        // Only the last case has three rows. Each child element of the root is a row whatever its
        // tag, while the comment and the loose "x" are passed over. C has no attributes, so its
        // count is 0, not the 55 the member starts with.
        if (c.rows == 3) {
            EXPECT_EQ(out[1].count, 1);
            EXPECT_EQ(out[2].count, 2);
            EXPECT_EQ(out[3].count, 0);
        }
    }
    // A file that cannot be opened behaves like a parse error: false, with the two existing rows
    // kept.
    std::vector<ItemRow> out(2);
    EXPECT_FALSE(reader.load("missing.xml", out, 0x40000));
    EXPECT_EQ(out.size(), 2u);
}

// Columns take their offset and size from the member; the row count stops at the capacity given.
TEST_F(XmlTableTest, ColumnsComeFromTheMemberAndRowsStopAtTheCapacity) {
    struct Small {
        // Gets no column although the table has an attribute "a", so it must keep its 1.
        std::int32_t a = 1;
        std::int32_t b = 2;
        // Filled without a terminator, so the zeros expected later must come from the reader.
        char text[3] = {'x', 'y', 'z'};
    };
    vantor::VNXMLTableReader<Small> reader;
    // Describing b and not a gives the column an offset other than 0, so an offset that was never
    // set would show up.
    reader.fields.add<vantor::XML_FIELD_INT>(&Small::b, "b");  // the last int field
    reader.fields.add<vantor::XML_FIELD_TEXT>(&Small::text, "s");
    ASSERT_EQ(reader.fields.size(), 2u);
    const vantor::VNXMLFieldDesc& b = *reader.fields.begin();
    // The list keeps the columns in the order they were added, which this lookup by position
    // depends on.
    const vantor::VNXMLFieldDesc& text = *(reader.fields.begin() + 1);
    EXPECT_EQ(b.kind(), vantor::XML_FIELD_INT);
    EXPECT_EQ(b.offset(), offsetof(Small, b));
    EXPECT_EQ(b.size(), 4u);
    EXPECT_EQ(b.name(), "b");
    EXPECT_EQ(text.kind(), vantor::XML_FIELD_TEXT);
    EXPECT_EQ(text.offset(), offsetof(Small, text));
    EXPECT_EQ(text.size(), 3u);

    const std::string table = z64test::xmlTableText(
        {{{"a", "7"}, {"b", "8"}, {"s", "text"}}, {{"b", "9"}}, {{"b", "10"}}});
    std::vector<Small> out;
    // The table has three rows and the capacity is 2: the row with b = 10 is dropped and the call
    // still returns true.
    ASSERT_TRUE(reader.parse(table.data(), table.size(), out, 2));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].a, 1);
    EXPECT_EQ(out[0].b, 8);
    // "text" in a char[3] keeps two letters and the terminator. The explicit length of 3 makes the
    // comparison include that zero byte.
    EXPECT_EQ(std::string(out[0].text, 3), std::string("te\0", 3));
    EXPECT_EQ(out[1].b, 9);
    // The second row has no "s": the whole array is zeroed instead of keeping "xyz".
    EXPECT_EQ(std::string(out[1].text, 3), std::string(3, '\0'));
    // A capacity of 0 is not an error and does not mean unlimited: the call succeeds and adds
    // nothing.
    ASSERT_TRUE(reader.parse(table.data(), table.size(), out, 0));
    EXPECT_EQ(out.size(), 2u);
}

// A column can be declared only over a member of its kind's type.
template <class R, vantor::VNXMLFieldKind K, class M>
concept XmlTableDeclarable = requires(vantor::VNXMLFieldDescList<R>& list, M R::*member) {
    // An add that refuses the member makes the concept false instead of stopping the build, which
    // lets the negative asserts below compile. That works only while add states its limits in its
    // declaration; a static_assert inside its body would not be seen here. The template keyword is
    // needed because the type of list depends on R.
    list.template add<K>(member, "c");
};
// Can stay empty: the concept only names the type "pointer to member of type M", and no such
// member has to exist.
struct XmlTableAnyRow {};
using vantor::XML_FIELD_BOOL;
using vantor::XML_FIELD_FLOAT;
using vantor::XML_FIELD_INT;
using vantor::XML_FIELD_STRING;
using vantor::XML_FIELD_TEXT;
using vantor::XML_FIELD_VECTOR4;
static_assert(XmlTableDeclarable<XmlTableAnyRow, XML_FIELD_STRING, std::string>);
static_assert(!XmlTableDeclarable<XmlTableAnyRow, XML_FIELD_STRING, char[24]>);
// A const member is refused because reading a row has to assign to it.
static_assert(!XmlTableDeclarable<XmlTableAnyRow, XML_FIELD_STRING, const std::string>);
static_assert(!XmlTableDeclarable<XmlTableAnyRow, XML_FIELD_STRING, std::int32_t>);
static_assert(XmlTableDeclarable<XmlTableAnyRow, XML_FIELD_TEXT, char[24]>);
// One byte is the smallest array accepted; it has room for the terminator alone.
static_assert(XmlTableDeclarable<XmlTableAnyRow, XML_FIELD_TEXT, char[1]>);
static_assert(!XmlTableDeclarable<XmlTableAnyRow, XML_FIELD_TEXT, std::string>);
static_assert(!XmlTableDeclarable<XmlTableAnyRow, XML_FIELD_TEXT, unsigned char[24]>);
// An array of arrays has char[12] as its element type, not char, so its total of 24 bytes does not
// help it.
static_assert(!XmlTableDeclarable<XmlTableAnyRow, XML_FIELD_TEXT, char[2][12]>);
// A pointer carries no length to cut the text at, unlike an array.
static_assert(!XmlTableDeclarable<XmlTableAnyRow, XML_FIELD_TEXT, char*>);
static_assert(!XmlTableDeclarable<XmlTableAnyRow, XML_FIELD_INT, float>);
// The width must match as well as the sort of number: 64-bit integers are refused here and double
// just below.
static_assert(!XmlTableDeclarable<XmlTableAnyRow, XML_FIELD_INT, std::int64_t>);
static_assert(!XmlTableDeclarable<XmlTableAnyRow, XML_FIELD_FLOAT, double>);
static_assert(!XmlTableDeclarable<XmlTableAnyRow, XML_FIELD_BOOL, std::int32_t>);
static_assert(!XmlTableDeclarable<XmlTableAnyRow, XML_FIELD_VECTOR4, float>);
// XML_FIELD_BOOL does accept a bool member, so this refusal is due to the kind value 0 and not to
// the type.
static_assert(!XmlTableDeclarable<XmlTableAnyRow, static_cast<vantor::VNXMLFieldKind>(0), bool>);

// Over-long texts: a string column keeps the whole text; a char[N] column keeps the first N - 1
// bytes and a terminator. Guard bytes around each field show nothing else is written.
struct XmlTextRow {
    unsigned char guard0[4] = {0xA5, 0xA5, 0xA5, 0xA5};
    // Filled with 'Z' so that bytes the reader skips can be told from bytes it zeroes.
    char name[8] = {'Z', 'Z', 'Z', 'Z', 'Z', 'Z', 'Z', 'Z'};
    unsigned char guard1[4] = {0xA5, 0xA5, 0xA5, 0xA5};
    // With N = 1 no text byte fits, so each input, even "x", must leave just the terminator.
    char flag[1] = {'Z'};
    // Seven bytes follow the single byte of flag so that, with a string aligned to 8, no unguarded
    // padding lies between flag and note.
    unsigned char guard2[7] = {0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5};
    std::string note = "unset";
    unsigned char guard3[4] = {0xA5, 0xA5, 0xA5, 0xA5};
};

TEST_F(XmlTableTest, OverLongTextsStayInsideTheirFields) {
    const std::string longText(5000, 'L');
    // There is no expected flag here because it is '\0' in every case. The two middle cases mark
    // the boundary: "1234567" fits with its terminator, and "12345678" loses its last digit.
    struct Case {
        const char* what;
        XmlRow cells;
        std::string name;  // all 8 bytes of the array
        std::string note;
    } cases[] = {
        {"absent", {{"other", "1"}}, std::string(8, '\0'), ""},
        {"empty", {{"name", ""}, {"flag", ""}, {"note", ""}}, std::string(8, '\0'), ""},
        {"short",
         {{"name", "abc"}, {"flag", "x"}, {"note", "n"}},
         std::string("abc\0\0\0\0\0", 8),
         "n"},
        {"N - 1 bytes", {{"name", "1234567"}}, std::string("1234567\0", 8), ""},
        {"N bytes", {{"name", "12345678"}}, std::string("1234567\0", 8), ""},
        {"far over",
         {{"name", longText}, {"flag", longText}, {"note", longText}},
         std::string("LLLLLLL\0", 8),
         longText},
    };
    std::vector<XmlRow> rows;
    for (const Case& c : cases) rows.push_back(c.cells);
    z64test::writeCodedFile(folder, "texts.xml", z64test::xmlTableText(rows));

    vantor::VNXMLTableReader<XmlTextRow> reader;
    reader.fields.add<vantor::XML_FIELD_TEXT>(&XmlTextRow::name, "name");
    reader.fields.add<vantor::XML_FIELD_TEXT>(&XmlTextRow::flag, "flag");
    reader.fields.add<vantor::XML_FIELD_STRING>(&XmlTextRow::note, "note");
    std::vector<XmlTextRow> out;
    ASSERT_TRUE(reader.load("texts.xml", out, 0x40000));
    ASSERT_EQ(out.size(), std::size(cases));
    // Supplies the untouched guard pattern that each row read is compared with.
    const XmlTextRow fresh;
    for (std::size_t i = 0; i < out.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const XmlTextRow& row = out[i];
        // Compares the full 8 bytes, not just up to the terminator: after "abc" the other five
        // must be zero, with no 'Z' left over.
        EXPECT_EQ(std::string(row.name, sizeof row.name), cases[i].name);
        EXPECT_EQ(row.flag[0], '\0');
        EXPECT_EQ(row.note, cases[i].note);
        EXPECT_EQ(std::memcmp(row.guard0, fresh.guard0, sizeof row.guard0), 0);
        EXPECT_EQ(std::memcmp(row.guard1, fresh.guard1, sizeof row.guard1), 0);
        EXPECT_EQ(std::memcmp(row.guard2, fresh.guard2, sizeof row.guard2), 0);
        EXPECT_EQ(std::memcmp(row.guard3, fresh.guard3, sizeof row.guard3), 0);
    }
}

}  // namespace

namespace {

// Numbers and vectors read exactly as the C library reads them (strtoll saturated to 32 bits,
// strtof, sscanf "%f,%f,%f[,%f]"), whatever shape the text has.
struct XmlNumberRow {
    std::int32_t count = 0;
    float rate = 0;
    // Nonzero start values make a component the scan did not reach visible; the expected row
    // starts from the same ones.
    VNXMLVector position{9, 9, 9, 9};
    VNXMLVector color{8, 8, 8, 8};
};

// strtoll itself stops at the 64-bit limits, so the clamp handles longer digit strings as well:
// "2147483648" and "99999999999999999999" both give 2147483647. Text without leading digits gives
// 0.
std::int32_t xmlNumberLibraryInt(const std::string& text) {
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<std::int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// Compares bits because == would call a NaN unequal to itself and would not tell -0 from 0, and
// both occur in the texts.
bool xmlNumberSameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(XmlTableNumbers, ConversionsMatchTheCLibrary) {
    // clang-format off
    std::vector<std::string> texts = {
        "0", "-0", "7", "-7", "007", "123456789", "-123456789", "999999999", "1234567890",
        "2147483647", "2147483648", "-2147483649", "99999999999999999999", "+5", " 5", "5 ",
        "12x", "-", "", "x", "1.5", "-1.5", "0.1", "1.", ".5", "1.5e1", "1e-50", "0x10", "inf",
        "nan", "16777216", "16777217", "16777218.5", "0.0000000001", "0.00000000001",
        "3.4028235e38", "340282356779733661637539395458142568448", "1.17549435e-38",
        "0.000000000000000000000000000000000000000000001",
        "0.30000000000000000555111512312578270211815834045410156250001", "1,2,3", "1,2",
        "1,2,3,4", "1,2,3,4,5", "1, 2,3", "1 ,2,3", " 1,2,3", "1,,3", ",1", "1;2;3", "1,2,3x",
        "1.5,-0,0.25,-4", "1e2,3,4", "0x1,2,3", "-1.25,-2.5,-3.75,-4", "1,2,", "1.,2",
        "9999999999,0.1,16777217,1e40", "4294967296,2.5", "99.900000", "0.000", "-0.000",
        "1.0000001", "16777216.000000", "16777217.0", "0.1000000000", "1.10000000000000000000"};
    // clang-format on
    std::mt19937 rng(11);
    // Adds 800 texts, two per pass. The generator has a fixed seed, so a failing text comes back
    // on the next run.
    for (int i = 0; i < 400; ++i) {
        // Plain decimals of every length around the exact float range.
        std::string text = rng() % 2 ? "-" : "";
        // One to ten digits, so values fall on both sides of 16777216, where a float stops holding
        // every integer, and ten digits can exceed the int range.
        const int whole = 1 + static_cast<int>(rng() % 10);
        // Zero to twelve decimals; with zero the point is left out too.
        const int decimals = static_cast<int>(rng() % 13);
        for (int d = 0; d < whole; ++d) text += static_cast<char>('0' + rng() % 10);
        if (decimals > 0) text += '.';
        for (int d = 0; d < decimals; ++d) text += static_cast<char>('0' + rng() % 10);
        texts.push_back(text);
        // When text is already negative the third part starts with two minus signs, as in
        // "-5,-5,--5". The scan stops there, so this also covers vectors cut short after two
        // components.
        texts.push_back(text + "," + text + ",-" + text);
    }
    std::vector<XmlRow> rows;
    // Each text goes into all four columns, so every conversion also meets text meant for another:
    // "0x10" is 0 as an int but 16 as a float.
    for (const std::string& t : texts)
        rows.push_back({{"count", t}, {"rate", t}, {"position", t}, {"color", t}});
    const std::string table = z64test::xmlTableText(rows);

    vantor::VNXMLTableReader<XmlNumberRow> reader;
    reader.fields.add<vantor::XML_FIELD_INT>(&XmlNumberRow::count, "count");
    reader.fields.add<vantor::XML_FIELD_FLOAT>(&XmlNumberRow::rate, "rate");
    reader.fields.add<vantor::XML_FIELD_VECTOR3>(&XmlNumberRow::position, "position");
    reader.fields.add<vantor::XML_FIELD_VECTOR4>(&XmlNumberRow::color, "color");
    std::vector<XmlNumberRow> out;
    ASSERT_TRUE(reader.parse(table.data(), table.size(), out));
    ASSERT_EQ(out.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string& t = texts[i];
        SCOPED_TRACE("text \"" + t + "\"");
        XmlNumberRow want;
        // sscanf leaves the components it does not reach alone, so they keep the 9s and 8s that
        // the reader must also preserve.
        std::sscanf(t.c_str(), "%f,%f,%f", &want.position.x, &want.position.y, &want.position.z);
        // The reader zeroes w of a three-component vector even when nothing scanned, so this does
        // not depend on the result of sscanf.
        want.position.w = 0;
        std::sscanf(t.c_str(), "%f,%f,%f,%f", &want.color.x, &want.color.y, &want.color.z,
                    &want.color.w);
        EXPECT_EQ(out[i].count, xmlNumberLibraryInt(t));
        EXPECT_TRUE(xmlNumberSameBits(out[i].rate, std::strtof(t.c_str(), nullptr))) << out[i].rate;
        EXPECT_EQ(std::memcmp(&out[i].position, &want.position, 16), 0)
            << out[i].position.x << "," << out[i].position.y << "," << out[i].position.z;
        EXPECT_EQ(std::memcmp(&out[i].color, &want.color, 16), 0)
            << out[i].color.x << "," << out[i].color.y << "," << out[i].color.z << ","
            << out[i].color.w;
    }
}

// Columns find their attribute wherever it stands in the row, rows listing attributes in
// different orders; two columns may read the same attribute.
TEST(XmlTableColumns, AttributesMatchInAnyOrder) {
    struct Pair {
        std::int32_t a = 5;
        std::int32_t b = 5;
        // Reads the same attribute as a, so a match must not use the attribute up for later
        // columns.
        std::int32_t alsoA = 5;
        std::string s = "unset";
    };
    vantor::VNXMLTableReader<Pair> reader;
    reader.fields.add<vantor::XML_FIELD_INT>(&Pair::a, "a");
    reader.fields.add<vantor::XML_FIELD_INT_OR_MINUS_ONE>(&Pair::b, "b");
    reader.fields.add<vantor::XML_FIELD_INT>(&Pair::alsoA, "a");
    // "ab" starts with the name of another column, so comparing only a prefix would mix the two
    // up.
    reader.fields.add<vantor::XML_FIELD_STRING>(&Pair::s, "ab");
    const std::string table = z64test::xmlTableText({
        {{"a", "1"}, {"b", "2"}, {"ab", "x"}},
        {{"b", "3"}, {"a", "4"}},
        {{"ab", "y"}, {"x", "0"}, {"a", "6"}, {"b", "7"}},
        {{"b", "8"}},
        {{"a", "9"}, {"b", "10"}, {"ab", "z"}},
    });
    std::vector<Pair> out;
    ASSERT_TRUE(reader.parse(table.data(), table.size(), out));
    // Holds no value for alsoA, as it must equal a. The second and fourth rows lack "ab" and the
    // fourth lacks "a", which must give "" and 0 rather than values carried over from the row
    // before.
    struct Want {
        std::int32_t a, b;
        const char* s;
    } const want[] = {{1, 2, "x"}, {4, 3, ""}, {6, 7, "y"}, {0, 8, ""}, {9, 10, "z"}};
    ASSERT_EQ(out.size(), std::size(want));
    for (std::size_t i = 0; i < out.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(out[i].a, want[i].a);
        EXPECT_EQ(out[i].alsoA, want[i].a);
        EXPECT_EQ(out[i].b, want[i].b);
        EXPECT_EQ(out[i].s, want[i].s);
    }
}

// Rows appended call after call keep the earlier rows and grow the vector geometrically.
TEST(XmlTableColumns, RepeatedReadsAppend) {
    struct One {
        std::int32_t a = 0;
    };
    vantor::VNXMLTableReader<One> reader;
    reader.fields.add<vantor::XML_FIELD_INT>(&One::a, "a");
    std::vector<One> out;
    std::size_t reallocations = 0;
    for (int i = 0; i < 300; ++i) {
        const std::string table = z64test::xmlTableText({{{"a", std::to_string(i)}}});
        // Kept only to be compared afterwards; it must not be read through, since parse may have
        // moved the rows.
        const One* before = out.data();
        ASSERT_TRUE(reader.parse(table.data(), table.size(), out));
        if (out.data() != before) ++reallocations;
    }
    ASSERT_EQ(out.size(), 300u);
    for (int i = 0; i < 300; ++i) EXPECT_EQ(out[static_cast<std::size_t>(i)].a, i);
    // Doubling from 1 up to 512 takes 10 allocations, the first one included, so 12 leaves a
    // little room. Reserving exactly one more row per call would take about 300.
    EXPECT_LE(reallocations, 12u);
}

}  // namespace
