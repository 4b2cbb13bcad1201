// Fuzz target of the XML table reader: the bytes are parsed from memory as a table into records
// of every column kind, and into small char arrays between guard bytes; where the fast path's
// scan takes the bytes, its rows are the document's. Coded files reach the same reader only
// after the codec's decode, which the codec target covers.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_decode.h"
#include "system/files/data/xml_document.h"
#include "system/files/data/xml_row_scan.h"
#include "system/files/data/xml_table.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_xml_table {

namespace {

constexpr std::size_t kMaxInput = 1 << 16;
constexpr std::size_t kMaxRows = 4096;

using z64test::fuzzCheck;

struct Row {
    bool flag;
    std::int32_t a, b;
    float f, g;
    vantor::VNXMLVector v3, v4;
    std::string text;
};

constexpr unsigned char kGuard = 0xA5;

struct Tight {
    std::int32_t a;
    char one[1];
    unsigned char guard1[3] = {kGuard, kGuard, kGuard};
    char four[4];
    unsigned char guard2[4] = {kGuard, kGuard, kGuard, kGuard};
};

vantor::VNXMLTableReader<Row>& rowReader() {
    static vantor::VNXMLTableReader<Row> reader = [] {
        vantor::VNXMLTableReader<Row> r;
        r.fields.add<vantor::XML_FIELD_BOOL>(&Row::flag, "flag");
        r.fields.add<vantor::XML_FIELD_INT>(&Row::a, "a");
        r.fields.add<vantor::XML_FIELD_INT_OR_MINUS_ONE>(&Row::b, "b");
        r.fields.add<vantor::XML_FIELD_FLOAT>(&Row::f, "f");
        r.fields.add<vantor::XML_FIELD_FLOAT_OR_MAX>(&Row::g, "g");
        r.fields.add<vantor::XML_FIELD_VECTOR3>(&Row::v3, "v3");
        r.fields.add<vantor::XML_FIELD_VECTOR4>(&Row::v4, "v4");
        r.fields.add<vantor::XML_FIELD_STRING>(&Row::text, "s");
        r.converter = [](Row& row) { fuzzCheck(row.text.size() < kMaxInput); };
        return r;
    }();
    return reader;
}

vantor::VNXMLTableReader<Tight>& tightReader() {
    static vantor::VNXMLTableReader<Tight> reader = [] {
        vantor::VNXMLTableReader<Tight> r;
        r.fields.add<vantor::XML_FIELD_INT>(&Tight::a, "a");
        r.fields.add<vantor::XML_FIELD_TEXT>(&Tight::one, "s");
        r.fields.add<vantor::XML_FIELD_TEXT>(&Tight::four, "s");
        r.fields.add<vantor::XML_FIELD_TEXT>(&Tight::four, "b");
        r.converter = [](Tight& row) {
            fuzzCheck(row.one[0] == '\0');
            fuzzCheck(row.four[3] == '\0');
            for (unsigned char g : row.guard1) fuzzCheck(g == kGuard);
            for (unsigned char g : row.guard2) fuzzCheck(g == kGuard);
        };
        return r;
    }();
    return reader;
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(xml_table)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    const auto* text = reinterpret_cast<const char*>(data);

    std::vector<Row> rows;
    const bool parsed = rowReader().parse(text, size, rows, kMaxRows);
    fuzzCheck(rows.size() <= kMaxRows);
    if (!parsed) fuzzCheck(rows.empty());
    for (const Row& row : rows) fuzzCheck(row.flag == false || row.flag == true);

    std::vector<Tight> tight;
    fuzzCheck(tightReader().parse(text, size, tight, 3) == parsed);
    fuzzCheck(tight.size() == std::min<std::size_t>(rows.size(), 3));

    // The document agrees with the reader on whether the text parses.
    vantor::VNXMLDocument document;
    fuzzCheck((document.parse(text, size) == vantor::XML_ID_SUCCESS) == parsed);

    // Where the reader's fast path takes the text, it reads the rows the document holds.
    vantor::xml_table_detail::XmlRowScan scan;
    if (!scan.scan(text, size)) return 0;
    fuzzCheck(parsed);
    std::vector<char> copy(text, text + size);
    scan.terminate(copy.data());
    const tinyxml2::XMLElement* root = document.FirstChildElement();
    fuzzCheck(root != nullptr);
    const tinyxml2::XMLElement* element = root->FirstChildElement();
    for (const auto& row : scan.rows()) {
        fuzzCheck(element != nullptr);
        const tinyxml2::XMLAttribute* a = element->FirstAttribute();
        for (std::uint32_t i = 0; i < row.attributeCount; ++i, a = a->Next()) {
            const auto& scanned = scan.attributes()[row.firstAttribute + i];
            fuzzCheck(a != nullptr);
            fuzzCheck(std::strcmp(a->Name(), copy.data() + scanned.name) == 0);
            fuzzCheck(std::strcmp(a->Value(), copy.data() + scanned.value) == 0);
        }
        fuzzCheck(a == nullptr);
        element = element->NextSiblingElement();
    }
    fuzzCheck(element == nullptr);
    return 0;
}

// Its corpus keeps no valid/ folder: an XML table has no payload of its own to compare.
bool decodeForReplay(const std::uint8_t*, std::size_t, std::vector<std::uint8_t>&) { return false; }

}  // namespace z64fuzz_xml_table
