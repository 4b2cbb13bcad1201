// The table reader's fast path: texts in the plain form scan to the rows the document parser
// reads, other texts are left to it; and the reader answers as the document does on tables
// mutated at random, from memory and from coded files.
#include "system/files/data/xml_row_scan.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "system/files/data/coded_file_test_support.h"
#include "system/files/data/xml_document.h"
#include "system/files/data/xml_table.h"
#include "testing/coded_file_writer.h"

namespace xml_row_scan_test {

using Attributes = std::vector<std::pair<std::string, std::string>>;
using Rows = std::vector<Attributes>;

// The root's element children and their attributes as the document reads them; nothing when
// the text does not parse.
std::optional<Rows> documentRows(const std::string& text) {
    vantor::VNXMLDocument document;
    if (document.parse(text.data(), text.size()) != vantor::XML_ID_SUCCESS) return std::nullopt;
    Rows rows;
    const tinyxml2::XMLElement* root = document.FirstChildElement();
    // A text that parses without an element gives an empty list of rows, which stays distinct from
    // the nullopt of a text that does not parse.
    if (root == nullptr) return rows;
    // The element iterators step over comments and text between the rows, so only elements become
    // entries.
    for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e != nullptr;
         e = e->NextSiblingElement()) {
        rows.emplace_back();
        for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a != nullptr; a = a->Next())
            rows.back().emplace_back(a->Name(), a->Value());
    }
    return rows;
}

// The rows of the scan, read back from a terminated copy; nothing when the text is not plain.
std::optional<Rows> scannedRows(const std::string& text) {
    vantor::xml_table_detail::XmlRowScan scan;
    if (!scan.scan(text.data(), text.size())) {
        // A refusal may come after several rows were already read; scan() must then drop them, so
        // that a caller cannot take half a table for a whole one.
        EXPECT_TRUE(scan.rows().empty());
        return std::nullopt;
    }
    // terminate() overwrites the byte after each name and the closing quote of each value, so it
    // works on a copy. The copy has the same layout, which keeps the scan's offsets valid in it.
    std::string copy = text;
    scan.terminate(copy.data());
    Rows rows;
    const auto& attributes = scan.attributes();
    for (std::size_t r = 0; r < scan.rows().size(); ++r) {
        const auto& row = scan.rows()[r];
        rows.emplace_back();
        for (std::uint32_t i = 0; i < row.attributeCount; ++i) {
            const auto& a = attributes[row.firstAttribute + i];
            // Reading as C strings loses nothing: the scan refuses a value with a zero byte, so
            // the first zero met is the one terminate() put there.
            rows.back().emplace_back(copy.c_str() + a.name, copy.c_str() + a.value);
        }
        // The flag promises the names of the row before.
        if (row.sameNames) {
            // The first row has no row before it and must not carry the flag. EXPECT_GT lets the
            // test go on, so the next line keeps rows[r - 1] from reaching before the start.
            EXPECT_GT(r, 0u);
            if (r == 0) continue;
            const Attributes& before = rows[r - 1];
            EXPECT_EQ(before.size(), rows.back().size()) << "row " << r;
            // Both sizes bound the loop because a mismatch reported by the line above does not
            // stop the function.
            for (std::size_t i = 0; i < before.size() && i < rows.back().size(); ++i)
                EXPECT_EQ(before[i].first, rows.back()[i].first) << "row " << r;
        }
    }
    return rows;
}

// The text is a std::string so that it can hold zero bytes. plain is the answer expected from
// scan(), not whether the document parser accepts the text.
struct FormCase {
    const char* what;
    std::string text;
    bool plain;
};

std::vector<FormCase> formCases() {
    using std::string;
    // The first name holds '&' and '<', which a plain value may hold only as named entities, so
    // this case also ties the writer's escaping to the scan.
    const string table = z64test::xmlTableText(
        {{{"id", "1"}, {"name", "Sword & \"Shield\" <x>"}}, {{"id", "2"}, {"name", "Ring"}}});
    // The row is 49 bytes long (6 before the dots, 40 dots, 3 after), so at least sixteen bytes
    // follow a value placed before it. Where SSE2 is used, valueStop() then finds the bad byte
    // with its wide compare; the cases named "at the end" leave too few bytes and go through the
    // byte loop.
    const string pad = "<R a=\"" + string(40, '.') + "\"/>";
    // Cases with a zero byte give their length by hand, since a string built from the literal
    // alone would end at that byte. In the first of them ten bytes run up to the 1, then the zero
    // byte, the quote, the slash and the bracket make 14.
    return {
        {"the writer's table", table, true},
        {"byte order mark", "\xEF\xBB\xBF" + table, true},
        {"two declarations",
         "<?xml version=\"1.0\"?>\r\n<?xml encoding=\"x\" ?><T><R a=\"1\"/></T>", true},
        {"CR LF and tabs",
         "<T>\r\n\t<R\ta=\"1\"\r\n\tb=\"2\"/>\r\n\t<R a=\"3\" b=\"4\" />\r\n</T>\r\n", true},
        {"comments around", "<!-- a --><T><!-- b -->\n<R a=\"1\"/><!----><R/></T><!-- c -->\n",
         true},
        {"empty root", "<T/>", true},
        {"root with attributes", "<T a=\"1\" b='2' ></T >", true},
        {"rows opened and closed", "<T><R a=\"1\"></R><R a=\"2\">\n  </R  ></T>", true},
        {"quotes inside quotes", "<T><R a='say \"hi\"' b=\"it's\"/></T>", true},
        {"named entities", "<T><R a=\"&amp;&lt;&gt;&quot;&apos;\" b=\"&amp;amp;x&lt;\"/></T>",
         true},
        {"bytes kept as they are",
         "<T><R a=\"1>2\" b=\"x\ny\tz\" c=\"\xE3\x81\x82\x82\xA0\\\" d=\"\"/></T>", true},
        {"spaces around =", "<T><R a = \"1\" b\n=\n'2'/></T>", true},
        {"name characters", "<T><R.x-y:z_0 _a.b-c:d9=\"1\" :e=\"2\"/></T>", true},
        {"rows of changing names",
         "<T><R a=\"1\" b=\"2\"/><R a=\"3\" b=\"4\"/><R b=\"5\" a=\"6\"/><R a=\"7\"/>"
         "<R a=\"8\" b=\"9\" c=\"0\"/><R ab=\"1\" b=\"2\" c=\"3\"/><Q a=\"1\" b=\"2\" "
         "c=\"3\"/></T>",
         true},
        {"long names and values",
         "<T><R " + string(40, 'n') + "=\"" + string(300, 'v') + "\" m=\"" + string(17, 'w') +
             "\"/><R " + string(40, 'n') + "=\"1\" m=\"2\"/></T>",
         true},

        // Values are read sixteen bytes at a time away from the end: a padding row follows.
        {"numeric reference", "<T><R a=\"&#65;\"/>" + pad + "</T>", false},
        {"unknown entity", "<T><R a=\"&foo;\"/>" + pad + "</T>", false},
        {"bare ampersand", "<T><R a=\"a&b\"/>" + pad + "</T>", false},
        {"capital entity", "<T><R a=\"&AMP;\"/>" + pad + "</T>", false},
        {"entity cut by the quote", "<T><R a=\"&amp\"/>" + pad + "</T>", false},
        {"less-than in a value", "<T><R a=\"1<2\"/>" + pad + "</T>", false},
        {"CR in a value", "<T><R a=\"1\r\n2\"/>" + pad + "</T>", false},
        {"CR in a value at the end", "<T><R a=\"1\r\n2\"/></T>", false},
        {"zero byte in a value", string("<T><R a=\"1\0\"/>", 14) + pad + "</T>", false},
        {"zero byte in a value at the end", string("<T><R a=\"1\0\"/></T>", 18), false},
        {"zero byte after the root", string("<T/>\0<x", 7), false},
        {"duplicate attribute", "<T><R a=\"1\" b=\"2\"/><R a=\"1\" a=\"2\"/></T>", false},
        {"duplicate after a repeated row",
         "<T><R a=\"1\"/><R a=\"1\"/><R a=\"1\" b=\"\" a=\"\"/></T>", false},
        {"duplicate root attribute", "<T a=\"1\" a=\"2\"/>", false},
        {"text in the root", "<T>text<R/></T>", false},
        {"text in a row", "<T><R>x</R></T>", false},
        {"element in a row", "<T><R a=\"1\"><S/></R></T>", false},
        {"comment in a row", "<T><R><!-- c --></R></T>", false},
        {"CDATA", "<T><![CDATA[x]]></T>", false},
        {"DOCTYPE", "<!DOCTYPE T><T/>", false},
        {"declaration in the root", "<T><?xml version=\"1.0\"?></T>", false},
        {"declaration after a comment", "<!-- c --><?xml version=\"1.0\"?><T/>", false},
        {"no space between attributes", "<T><R a=\"1\"b=\"2\"/></T>", false},
        {"space inside />", "<T><R a=\"1\"/ ></T>", false},
        {"mismatched closing tag", "<T><R></Q></T>", false},
        {"closing tag of a longer name", "<T><R></Rx></T>", false},
        {"unclosed root", "<T><R/>", false},
        {"second root", "<T></T><U/>", false},
        {"text after the root", "<T/> x", false},
        {"non-ASCII name", "<T><R\xE3\x81\x82 a=\"1\"/></T>", false},
        {"mark after white space", " \xEF\xBB\xBF<T/>", false},
        {"vertical tab", "<T>\v<R/></T>", false},
        {"double dash in a comment", "<T><!-- a -- b --><R/></T>", false},
        {"unterminated comment", "<T><!-- a </T>", false},
        {"unquoted value", "<T><R a=1/></T>", false},
        {"only a declaration", "<?xml version=\"1.0\"?>", false},
        {"white space only", " \n", false},
        {"empty", "", false},
    };
}

TEST(XmlRowScan, PlainTextsScanAsTheDocumentReadsThem) {
    for (const FormCase& c : formCases()) {
        SCOPED_TRACE(c.what);
        const std::optional<Rows> scanned = scannedRows(c.text);
        EXPECT_EQ(scanned.has_value(), c.plain);
        // A refused text is not compared further: it is the document parser's to judge, which may
        // accept it (a numeric reference) or reject it (a mismatched closing tag).
        if (!scanned) continue;
        const std::optional<Rows> document = documentRows(c.text);
        // This check has to be fatal, because the next line dereferences the optional.
        ASSERT_TRUE(document.has_value()) << "a plain text the document does not parse";
        EXPECT_EQ(*scanned, *document);
    }
}

// ---- the reader beside the document on mutated tables

struct Record {
    // The fields start at values other than the usual zero or empty ones, so a field the reader
    // left untouched differs from one it wrote with zero.
    bool flag = true;
    std::int32_t a = 7;
    std::int32_t b = 7;
    std::int32_t alsoA = 7;
    float f = 7;
    float g = 7;
    vantor::VNXMLVector v3{7, 7, 7, 7};
    vantor::VNXMLVector v4{7, 7, 7, 7};
    std::string s = "unset";
    // The array is compared over its full six bytes, so what lies behind a short text counts too.
    // The mutator's values include one of eight characters, which does not fit.
    char t[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    // Written by the converter alone; it tells whether the converter ran and what it saw.
    std::int32_t converted = 0;
};

// Compares field by field, since the bytes of a whole Record would include the string's pointer
// and padding.
bool sameRecord(const Record& x, const Record& y) {
    // Floats are compared by their bits: a NaN then equals the same NaN, and 0 differs from -0,
    // the reverse of what == answers.
    auto bits = [](const auto& v) {
        std::vector<unsigned char> out(sizeof v);
        std::memcpy(out.data(), &v, sizeof v);
        return out;
    };
    return x.flag == y.flag && x.a == y.a && x.b == y.b && x.alsoA == y.alsoA &&
           bits(x.f) == bits(y.f) && bits(x.g) == bits(y.g) && bits(x.v3) == bits(y.v3) &&
           bits(x.v4) == bits(y.v4) && x.s == y.s && std::memcmp(x.t, y.t, sizeof x.t) == 0 &&
           x.converted == y.converted;
}

void describe(vantor::VNXMLTableReader<Record>& reader) {
    auto& f = reader.fields;
    f.add<vantor::XML_FIELD_BOOL>(&Record::flag, "flag");
    f.add<vantor::XML_FIELD_INT>(&Record::a, "a");
    f.add<vantor::XML_FIELD_INT_OR_MINUS_ONE>(&Record::b, "b");
    // A second column on the attribute "a": one attribute has to reach every column that names it.
    // "v" and "s" are shared in the same way between columns of different kinds.
    f.add<vantor::XML_FIELD_INT>(&Record::alsoA, "a");
    f.add<vantor::XML_FIELD_FLOAT>(&Record::f, "f");
    f.add<vantor::XML_FIELD_FLOAT_OR_MAX>(&Record::g, "g");
    f.add<vantor::XML_FIELD_VECTOR3>(&Record::v3, "v");
    f.add<vantor::XML_FIELD_VECTOR4>(&Record::v4, "v");
    f.add<vantor::XML_FIELD_STRING>(&Record::s, "s");
    f.add<vantor::XML_FIELD_TEXT>(&Record::t, "s");
    // The result depends on two columns, so a converter that ran before both were written would
    // show. With eight characters in s and 1 in a it gives 8 ^ 1 = 9.
    reader.converter = [](Record& r) { r.converted = static_cast<std::int32_t>(r.s.size()) ^ r.a; };
}

// What the reader promises, from the document: each column the first attribute of its name (or
// its default), in list order, then the converter.
struct Expected {
    // True with no rows is a valid outcome: the text parsed but has no root, or the root has no
    // element children.
    bool ok = false;
    std::vector<Record> rows;
};

Expected expectedRows(const vantor::VNXMLTableReader<Record>& reader, const std::string& text,
                      std::size_t maxRows) {
    Expected out;
    // The document parser also answers an empty text with an error (15), so this return agrees
    // with it.
    if (text.empty()) return out;
    vantor::VNXMLDocument document;
    if (document.parse(text.data(), text.size()) != vantor::XML_ID_SUCCESS) return out;
    out.ok = true;
    const tinyxml2::XMLElement* root = document.FirstChildElement();
    if (root == nullptr) return out;
    // The limit cuts only the rows, not the verdict: the whole text was parsed before, so an error
    // behind the second row still gives ok = false with maxRows 2.
    for (const tinyxml2::XMLElement* e = root->FirstChildElement();
         e != nullptr && out.rows.size() < maxRows; e = e->NextSiblingElement()) {
        Record& r = out.rows.emplace_back();
        // Attribute() answers null for a missing name, and write() is called all the same so that
        // the column can take its default. The values come from the reader's own column
        // descriptions, so the comparison is about which attribute reaches which column, and in
        // what order, more than about converting text.
        for (const vantor::VNXMLFieldDesc& column : reader.fields)
            column.write(&r, sizeof r, e->Attribute(column.name().c_str()));
        // Called without a test for an empty converter: the reader must have gone through
        // describe() first.
        reader.converter(r);
    }
    return out;
}

// Tables of rows listing some of the columns' attributes (and others) in varying orders, then a
// few random edits from pieces that matter to the syntax.
class TableMutator {
public:
    // A fixed seed repeats the same texts on each run with the same standard library, so a failure
    // can be reproduced.
    explicit TableMutator(std::uint32_t seed) : m_rng(seed) {}

    // Makes zero to three edits, each on the result of the one before. About a quarter of the
    // tables stay as table() built them, which is the plain form.
    std::string next() {
        std::string text = table();
        const int edits = static_cast<int>(m_rng() % 4);
        for (int i = 0; i < edits; ++i) edit(text);
        return text;
    }

private:
    // The list must not be empty, as its size is the divisor.
    std::string pick(const std::vector<std::string>& from) { return from[m_rng() % from.size()]; }

    std::string table() {
        // "x" belongs to no column of describe(), so the reader has to pass over it.
        static const std::vector<std::string> names = {"flag", "a", "b", "f", "g", "v", "s", "x"};
        // The values write markup characters as named entities and hold no bare quotes, so either
        // kind of quote may enclose them and an unedited table stays well formed.
        static const std::vector<std::string> values = {"1",
                                                        "-12",
                                                        "0.5",
                                                        "1e3",
                                                        "FALSE",
                                                        "true",
                                                        "1,2,3",
                                                        "0.25,-1,2,9",
                                                        "",
                                                        " 4 ",
                                                        "abcdefgh",
                                                        "&amp;",
                                                        "&quot;&apos;",
                                                        "a&lt;b&gt;c",
                                                        "\xE3\x81\x82",
                                                        "9999999999"};
        std::string text = m_rng() % 3 == 0 ? "<?xml version=\"1.0\"?>\r\n" : "";
        text += "<Table>\n";
        // The order carries over from row to row and is reshuffled for about one row in three.
        // Neighbouring rows thus often share leading names, which exercises the scanner's compare
        // with the row before as well as its fallback.
        std::vector<std::string> order = names;
        const int rows = 1 + static_cast<int>(m_rng() % 6);
        for (int r = 0; r < rows; ++r) {
            if (m_rng() % 3 == 0) std::shuffle(order.begin(), order.end(), m_rng);
            // Zero to eight names from the front of a permutation, so a row has no duplicate
            // attribute until an edit makes one.
            const std::size_t count = m_rng() % (order.size() + 1);
            text += "  <Row";
            for (std::size_t i = 0; i < count; ++i) {
                const char quote = m_rng() % 4 == 0 ? '\'' : '"';
                text += " " + order[i] + "=" + quote + pick(values) + quote;
            }
            text += m_rng() % 4 == 0 ? "></Row>\n" : " />\n";
        }
        return text + "</Table>\n";
    }

    void edit(std::string& text) {
        // The zero byte is built by count, because a literal would turn into an empty string.
        static const std::vector<std::string> pieces = {"<",
                                                        ">",
                                                        "/",
                                                        "=",
                                                        "\"",
                                                        "'",
                                                        "&",
                                                        "&amp;",
                                                        "&#65;",
                                                        "&lt;",
                                                        ";",
                                                        "!",
                                                        "-",
                                                        "<!--",
                                                        "-->",
                                                        "?",
                                                        "<?xml ",
                                                        "?>",
                                                        " ",
                                                        "\t",
                                                        "\r",
                                                        "\n",
                                                        std::string(1, '\0'),
                                                        "a",
                                                        "b",
                                                        "1",
                                                        ".",
                                                        "\xEF\xBB\xBF",
                                                        "\x82",
                                                        "</",
                                                        "/>",
                                                        "<Row",
                                                        " a=\"2\"",
                                                        "\v",
                                                        "<![CDATA["};
        // The position may equal the size: an insertion then appends, and an erasure removes
        // nothing.
        const std::size_t at = m_rng() % (text.size() + 1);
        switch (m_rng() % 3) {
            case 0:
                text.insert(at, pick(pieces));
                break;
            case 1:
                text.erase(at, 1 + m_rng() % 4);
                break;
            default:
                // Overwrites one byte with the first byte of a piece, so the comment opener counts
                // here as a bare '<'. Unlike the other two edits it needs a byte to replace, hence
                // the test for the end.
                if (at < text.size()) text[at] = pick(pieces)[0];
                break;
        }
    }

    std::mt19937 m_rng;
};

void expectSameRows(const std::vector<Record>& got, const std::vector<Record>& want,
                    std::size_t first = 0) {
    // first is the number of rows got held before the reader appended. The size check is fatal
    // because the loop indexes got by the size of want, but it leaves only this function, so
    // callers look at HasFailure().
    ASSERT_EQ(got.size(), first + want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_TRUE(sameRecord(got[first + i], want[i])) << "row " << i;
}

TEST(XmlRowScan, ReaderAnswersAsTheDocumentOnMutatedTables) {
    vantor::VNXMLTableReader<Record> reader;
    describe(reader);
    TableMutator mutator(64);
    int plain = 0;
    int other = 0;
    for (int n = 0; n < 1500; ++n) {
        const std::string text = mutator.next();
        SCOPED_TRACE("text \"" + text + "\"");
        // Every fifth text is read with a limit of two rows, to check that reading stops at the
        // right row.
        const std::size_t maxRows = n % 5 == 0 ? 2 : vantor::VNXMLTableReader<Record>::kNoLimit;
        // This scan only counts how many texts are plain; its rows are not compared here.
        vantor::xml_table_detail::XmlRowScan scan;
        (scan.scan(text.data(), text.size()) ? plain : other) += 1;

        const Expected want = expectedRows(reader, text, maxRows);
        std::vector<Record> got(1);  // rows are appended
        // terminate() writes into the text it is given, so the reader must not use it on the
        // caller's bytes.
        const std::string before = text;
        // After a failed parse want.rows is empty, so got must still hold just the one row it
        // started with.
        ASSERT_EQ(reader.parse(text.data(), text.size(), got, maxRows), want.ok);
        EXPECT_EQ(text, before) << "the caller's text changed";
        expectSameRows(got, want.rows, 1);
        // Stops at the first text that fails instead of reporting up to 1500 of them.
        if (HasFailure()) return;
    }
    // Both paths ran often.
    EXPECT_GT(plain, 300);
    // Each kind must make up more than a fifth of the 1500 texts; a change to the mutator that
    // starves one of them fails here instead of quietly weakening the test.
    EXPECT_GT(other, 300);
}

// The load decodes into its own buffer and reads it in place: it answers as the parse of the
// same text.
class XmlRowScanLoadTest : public z64test::RootFolderTest {};

TEST_F(XmlRowScanLoadTest, LoadsAnswerAsParsesOfTheSameText) {
    vantor::VNXMLTableReader<Record> reader;
    describe(reader);
    TableMutator mutator(16);
    for (int n = 0; n < 60; ++n) {
        std::string text = mutator.next();
        // The first text is fixed so that a byte order mark, CR LF, a single-quoted value and
        // entities are sure to be loaded. The 13 bytes of the three entities become 3 characters,
        // and with a = 4 the converter gives 3 ^ 4 = 7.
        if (n == 0) text = "\xEF\xBB\xBF<T>\r\n<R s=\"&lt;&amp;&gt;\" a='4'/>\r\n</T>";
        if (text.empty()) continue;
        SCOPED_TRACE("text \"" + text + "\"");
        z64test::writeCodedFile(folder, "t.xml", text, z64test::CodedHeader::None);
        const Expected want =
            expectedRows(reader, text, vantor::VNXMLTableReader<Record>::kNoLimit);
        // Starts empty, unlike in the test above, so the rows are compared from index 0.
        std::vector<Record> got;
        ASSERT_EQ(reader.load("t.xml", got, 0x1000), want.ok);
        expectSameRows(got, want.rows);
        if (HasFailure()) return;
    }
}

}  // namespace xml_row_scan_test
