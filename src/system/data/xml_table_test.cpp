// The XML table reader: column kinds and defaults, row walk, coded tables through "ROOT:".
#include "system/data/xml_table.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <map>

#include "system/data/coded_file_test_support.h"
#include "testing/coded_file_writer.h"

namespace {

using vantor::VNXMLVector;
using z64test::XmlRow;

// The initial values mostly differ from what an absent attribute gives, so a column that was
// skipped shows up as 55, 5.5 or "unset". The 9s and 8s mark vector components that no text
// replaced.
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

// An unknown or empty tag gives -1 and not the field's initial 0, so a row without a kind
// attribute still proves that the converter ran.
int kindOfTag(const std::string& tag) {
    static const std::map<std::string, int> tags = {{"WEAPON", 1}, {"ARMOR", 2}};
    const auto found = tags.find(tag);
    return found != tags.end() ? found->second : -1;
}

// Clearing first keeps a second call on the same reader from doubling the columns. The converter
// depends on kindTag being filled already, which holds because it runs after all columns of the
// row are read.
void describeItems(vantor::VNXMLTableReader<ItemRow>& reader) {
    auto& f = reader.fields;
    f.clear();
    f.add<vantor::XML_FIELD_BOOL>(&ItemRow::usable, "usable");
    f.add<vantor::XML_FIELD_INT>(&ItemRow::count, "count");
    f.add<vantor::XML_FIELD_INT_OR_MINUS_ONE>(&ItemRow::id, "id");
    f.add<vantor::XML_FIELD_FLOAT>(&ItemRow::rate, "rate");
    f.add<vantor::XML_FIELD_FLOAT_OR_MAX>(&ItemRow::limit, "limit");
    f.add<vantor::XML_FIELD_VECTOR3>(&ItemRow::position, "position");
    f.add<vantor::XML_FIELD_VECTOR4>(&ItemRow::color, "color");
    f.add<vantor::XML_FIELD_STRING>(&ItemRow::name, "name");
    f.add<vantor::XML_FIELD_STRING>(&ItemRow::kindTag, "kind");
    reader.converter = [](ItemRow& row) { row.kind = kindOfTag(row.kindTag); };
}

// One value per column of ItemRow, except that the raw tag is left out and only the converted kind
// is checked.
struct Expected {
    bool usable;
    std::int32_t count, id;
    float rate, limit;
    VNXMLVector position, color;
    std::string name;
    std::int32_t kind;
};

// Floats are compared exactly, which works because the finite expected values are exact in binary
// or FLT_MAX itself. The vectors have no equality operator, so their 16 bytes are compared and the
// components printed on failure.
void expectRow(const ItemRow& row, const Expected& e) {
    EXPECT_EQ(row.usable, e.usable);
    EXPECT_EQ(row.count, e.count);
    EXPECT_EQ(row.id, e.id);
    EXPECT_EQ(row.rate, e.rate);
    EXPECT_EQ(row.limit, e.limit);
    EXPECT_EQ(std::memcmp(&row.position, &e.position, 16), 0)
        << row.position.x << "," << row.position.y << "," << row.position.z << ","
        << row.position.w;
    EXPECT_EQ(std::memcmp(&row.color, &e.color, 16), 0)
        << row.color.x << "," << row.color.y << "," << row.color.z << "," << row.color.w;
    EXPECT_EQ(row.name, e.name);
    EXPECT_EQ(row.kind, e.kind);
}

struct RowCase {
    const char* what;
    XmlRow cells;
    Expected expected;
};

// Absent and empty differ: an absent id gives -1 and an absent limit FLT_MAX, while empty text is
// scanned as 0, and an empty bool is true because it is not "false". Vectors start from the
// record's own values: "1,2" over {9, 9, 9, 9} sets x and y, keeps z at 9, and w becomes 0 as for
// any three-component text that is present. That is why the unscannable "x" still gives {9, 9, 9,
// 0}, but an absent position leaves w at 9.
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

// Adds only a suite name to the base fixture. The tests write tables under its folder and load
// them back by the same relative name.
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
    // Must stop the test on a mismatch, since the loop below uses the same index for kRowCases.
    // Rows come out in document order, so row i belongs to case i.
    ASSERT_EQ(out.size(), std::size(kRowCases));
    for (std::size_t i = 0; i < out.size(); ++i) {
        SCOPED_TRACE(kRowCases[i].what);
        expectRow(out[i], kRowCases[i].expected);
    }
    // Rows are appended, not replaced.
    ASSERT_TRUE(reader.load("Saves/item/itemData.xml", out, 0x40000));
    // The vector still holds the first load's 11 rows, so the second load brings it to 22.
    EXPECT_EQ(out.size(), 2 * std::size(kRowCases));
}

// The result tells whether the text parsed, not whether it held rows: a bare comment or a root
// without row elements loads with true and appends nothing, while empty or blank text fails.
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
        // Every case reuses one file name, so the write must come before the load in each pass.
        z64test::writeCodedFile(folder, "t.xml", c.text, z64test::CodedHeader::None);
        // One row is there beforehand, so a failed load that cleared the vector would be noticed.
        // Loaded rows therefore start at index 1.
        std::vector<ItemRow> out(1);
        EXPECT_EQ(reader.load("t.xml", out, 0x40000), c.ok);
        EXPECT_EQ(out.size(), 1 + c.rows);
        if (c.rows == 3) {
            // Row elements are taken whatever their tag, and the comment and loose text between
            // them are passed over. The third element has no count, so it gets the default 0 and
            // not the constructor's 55.
            EXPECT_EQ(out[1].count, 1);
            EXPECT_EQ(out[2].count, 2);
            EXPECT_EQ(out[3].count, 0);
        }
    }
    std::vector<ItemRow> out(2);
    EXPECT_FALSE(reader.load("missing.xml", out, 0x40000));
    EXPECT_EQ(out.size(), 2u);
}

// Columns take their offset and size from the member; the row count stops at the capacity given.
TEST_F(XmlTableTest, ColumnsComeFromTheMemberAndRowsStopAtTheCapacity) {
    // Member a gets no column on purpose, and text starts full without a terminator, so any byte
    // the reader fails to write stays visible.
    struct Small {
        std::int32_t a = 1;
        std::int32_t b = 2;
        char text[3] = {'x', 'y', 'z'};
    };
    vantor::VNXMLTableReader<Small> reader;
    reader.fields.add<vantor::XML_FIELD_INT>(&Small::b, "b");  // the last int field
    reader.fields.add<vantor::XML_FIELD_TEXT>(&Small::text, "s");
    ASSERT_EQ(reader.fields.size(), 2u);
    // These references point into the list's own storage, so no column may be added while they are
    // in use.
    const vantor::VNXMLFieldDesc& b = *reader.fields.begin();
    const vantor::VNXMLFieldDesc& text = *(reader.fields.begin() + 1);
    EXPECT_EQ(b.kind(), vantor::XML_FIELD_INT);
    EXPECT_EQ(b.offset(), offsetof(Small, b));
    EXPECT_EQ(b.size(), 4u);
    EXPECT_EQ(b.name(), "b");
    EXPECT_EQ(text.kind(), vantor::XML_FIELD_TEXT);
    EXPECT_EQ(text.offset(), offsetof(Small, text));
    // The size is that of the whole array, terminator included, which leaves room for two
    // characters of text.
    EXPECT_EQ(text.size(), 3u);

    // Three rows against a capacity of two, so a reader that ignored the limit would also append
    // the 10.
    const std::string table = z64test::xmlTableText(
        {{{"a", "7"}, {"b", "8"}, {"s", "text"}}, {{"b", "9"}}, {{"b", "10"}}});
    std::vector<Small> out;
    ASSERT_TRUE(reader.parse(table.data(), table.size(), out, 2));
    ASSERT_EQ(out.size(), 2u);
    // The row does carry a="7", but an attribute without a column is ignored and the member keeps
    // its initial 1.
    EXPECT_EQ(out[0].a, 1);
    EXPECT_EQ(out[0].b, 8);
    // Of "text", N - 1 = 2 bytes fit, giving 't', 'e' and a zero. Building the strings with an
    // explicit length of 3 makes the comparison include that zero.
    EXPECT_EQ(std::string(out[0].text, 3), std::string("te\0", 3));
    EXPECT_EQ(out[1].b, 9);
    // An absent text column clears the whole array, so none of the initial "xyz" survives.
    EXPECT_EQ(std::string(out[1].text, 3), std::string(3, '\0'));
    // A capacity of 0 still parses the text and reports success, but appends nothing.
    ASSERT_TRUE(reader.parse(table.data(), table.size(), out, 0));
    EXPECT_EQ(out.size(), 2u);
}

// A column can be declared only over a member of its kind's type.
template <class R, vantor::VNXMLFieldKind K, class M>
concept XmlTableDeclarable = requires(vantor::VNXMLFieldDescList<R>& list, M R::*member) {
    // The list's type depends on R, so the call needs the template keyword. When add refuses the
    // member type, the concept becomes false instead of breaking the build, which lets the
    // assertions below state refusals.
    list.template add<K>(member, "c");
};
// Needs no members: the checks use only the type of a member pointer, which can be formed for any
// class.
struct XmlTableAnyRow {};
using vantor::XML_FIELD_BOOL;
using vantor::XML_FIELD_FLOAT;
using vantor::XML_FIELD_INT;
using vantor::XML_FIELD_STRING;
using vantor::XML_FIELD_TEXT;
using vantor::XML_FIELD_VECTOR4;
// A string column assigns to a live std::string, so a char array, a const string or an integer
// cannot stand in for one.
static_assert(XmlTableDeclarable<XmlTableAnyRow, XML_FIELD_STRING, std::string>);
static_assert(!XmlTableDeclarable<XmlTableAnyRow, XML_FIELD_STRING, char[24]>);
static_assert(!XmlTableDeclarable<XmlTableAnyRow, XML_FIELD_STRING, const std::string>);
static_assert(!XmlTableDeclarable<XmlTableAnyRow, XML_FIELD_STRING, std::int32_t>);
// A text column takes a one-dimensional array of plain char, down to char[1], which holds just the
// terminator. Writing raw bytes over a std::string or a pointer would destroy its value.
static_assert(XmlTableDeclarable<XmlTableAnyRow, XML_FIELD_TEXT, char[24]>);
static_assert(XmlTableDeclarable<XmlTableAnyRow, XML_FIELD_TEXT, char[1]>);
static_assert(!XmlTableDeclarable<XmlTableAnyRow, XML_FIELD_TEXT, std::string>);
static_assert(!XmlTableDeclarable<XmlTableAnyRow, XML_FIELD_TEXT, unsigned char[24]>);
static_assert(!XmlTableDeclarable<XmlTableAnyRow, XML_FIELD_TEXT, char[2][12]>);
static_assert(!XmlTableDeclarable<XmlTableAnyRow, XML_FIELD_TEXT, char*>);
// Numeric columns write a fixed number of bytes, so the type must match exactly: four bytes would
// fill only half of an int64 or a double, and sixteen would run past a single float.
static_assert(!XmlTableDeclarable<XmlTableAnyRow, XML_FIELD_INT, float>);
static_assert(!XmlTableDeclarable<XmlTableAnyRow, XML_FIELD_INT, std::int64_t>);
static_assert(!XmlTableDeclarable<XmlTableAnyRow, XML_FIELD_FLOAT, double>);
static_assert(!XmlTableDeclarable<XmlTableAnyRow, XML_FIELD_BOOL, std::int32_t>);
static_assert(!XmlTableDeclarable<XmlTableAnyRow, XML_FIELD_VECTOR4, float>);
// The enumeration has a fixed underlying type, so 0 is a valid value of it though it names no
// kind, and add must refuse it.
static_assert(!XmlTableDeclarable<XmlTableAnyRow, static_cast<vantor::VNXMLFieldKind>(0), bool>);

// Over-long texts: a string column keeps the whole text; a char[N] column keeps the first N - 1
// bytes and a terminator. Guard bytes around each field show nothing else is written.
struct XmlTextRow {
    unsigned char guard0[4] = {0xA5, 0xA5, 0xA5, 0xA5};
    // Filled with 'Z' so that a missing terminator or an uncleared tail shows up in the comparison
    // of all eight bytes.
    char name[8] = {'Z', 'Z', 'Z', 'Z', 'Z', 'Z', 'Z', 'Z'};
    unsigned char guard1[4] = {0xA5, 0xA5, 0xA5, 0xA5};
    char flag[1] = {'Z'};
    // The members before note add up to 4 + 8 + 4 + 1 + 7 = 24 bytes, so with an 8-byte aligned
    // string the guard reaches right up to it and no padding can hide a stray write.
    unsigned char guard2[7] = {0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5};
    std::string note = "unset";
    unsigned char guard3[4] = {0xA5, 0xA5, 0xA5, 0xA5};
};

// The cases step across the limit of the 8-byte array: seven characters fit whole, eight lose the
// last one, and 5000 are cut to seven, while the string column keeps all 5000.
TEST_F(XmlTableTest, OverLongTextsStayInsideTheirFields) {
    const std::string longText(5000, 'L');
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
    // An untouched record supplies the reference bytes for the guards.
    const XmlTextRow fresh;
    for (std::size_t i = 0; i < out.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const XmlTextRow& row = out[i];
        // Reads the array by its size and not as a C string, so bytes behind the terminator are
        // checked too.
        EXPECT_EQ(std::string(row.name, sizeof row.name), cases[i].name);
        // With N = 1 there is room for no characters, so "x", the long text and an absent
        // attribute all leave just the terminator.
        EXPECT_EQ(row.flag[0], '\0');
        EXPECT_EQ(row.note, cases[i].note);
        EXPECT_EQ(std::memcmp(row.guard0, fresh.guard0, sizeof row.guard0), 0);
        EXPECT_EQ(std::memcmp(row.guard1, fresh.guard1, sizeof row.guard1), 0);
        EXPECT_EQ(std::memcmp(row.guard2, fresh.guard2, sizeof row.guard2), 0);
        EXPECT_EQ(std::memcmp(row.guard3, fresh.guard3, sizeof row.guard3), 0);
    }
}

}  // namespace
