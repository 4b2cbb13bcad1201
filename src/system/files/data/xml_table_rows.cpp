// The XML table reader: the walk over a table's rows, from a scan of its plain form or from the
// document, and the load of coded tables.
#include <tinyxml2.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "app/memory/byte_buffer.h"
#include "system/files/data/coded_file.h"
#include "system/files/data/xml_document.h"
#include "system/files/data/xml_row_scan.h"
#include "system/files/data/xml_table.h"
#include "system/files/file_faults.h"

namespace vantor::xml_table_detail {
namespace {

bool xmlSameName(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// Each column's attribute text (the first attribute of a name counts, as with a lookup by
// name), then the columns written in list order. Rows of a table mostly list their attributes
// in the same order, so each position first tries the column that the previous row matched
// there; a row known to have the previous row's names takes its columns as they are.
class XmlRowColumns {
public:
    explicit XmlRowColumns(const RowSink& sink)
        : m_sink(sink), m_texts(sink.fieldCount), m_next(sink.fieldCount, kNone) {
        for (std::size_t i = 0; i < sink.fieldCount; ++i) {
            bool lead = true;
            for (std::size_t j = 0; j < i && lead; ++j) lead = column(j) != column(i);
            if (!lead) continue;
            m_leads.push_back(i);
            std::size_t last = i;
            for (std::size_t j = i + 1; j < sink.fieldCount; ++j) {
                if (column(j) != column(i)) continue;
                m_next[last] = j;
                last = j;
            }
        }
    }

    // A row of count attributes: name(i) and value(i) answer C strings. sameNames: the names are
    // those of the previous row read, position by position.
    template <class Name, class Value>
    void read(std::size_t count, const Name& name, const Value& value, bool sameNames, void* row) {
        if (!sameNames || m_matched.size() < count) match(count, name);
        std::fill(m_texts.begin(), m_texts.end(), nullptr);
        for (std::size_t p = 0; p < count; ++p) {
            const std::size_t lead = m_matched[p];
            if (lead == kNone || m_texts[lead] != nullptr) continue;
            const char* text = value(p);
            for (std::size_t i = lead; i != kNone; i = m_next[i]) m_texts[i] = text;
        }
        for (std::size_t i = 0; i < m_sink.fieldCount; ++i)
            m_sink.fields[i].write(row, m_sink.rowSize, m_texts[i]);
    }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    const std::string& column(std::size_t field) const { return m_sink.fields[field].name(); }

    template <class Name>
    void match(std::size_t count, const Name& name) {
        if (m_matched.size() < count) m_matched.resize(count, kNone);
        for (std::size_t p = 0; p < count; ++p) {
            const char* attribute = name(p);
            const std::size_t hint = m_matched[p];
            if (hint != kNone && xmlSameName(attribute, column(hint).c_str())) continue;
            std::size_t found = kNone;
            for (const std::size_t lead : m_leads) {
                const char* c = column(lead).c_str();
                if (c[0] == attribute[0] && xmlSameName(attribute, c)) {
                    found = lead;
                    break;
                }
            }
            m_matched[p] = found;
        }
    }

    const RowSink& m_sink;
    std::vector<const char*> m_texts;    // per column
    std::vector<std::size_t> m_next;     // the next column of the same name
    std::vector<std::size_t> m_leads;    // the first column of each name
    std::vector<std::size_t> m_matched;  // per attribute position: the lead column, or kNone
};

// The rows of a text that is not in the plain form, through the document.
bool readDocumentRows(const char* text, std::size_t length, std::size_t maxRows,
                      const RowSink& sink) {
    VNXMLDocument document;
    if (document.parse(text, length) != XML_ID_SUCCESS) return false;
    const tinyxml2::XMLElement* root = document.FirstChildElement();
    if (root == nullptr) return true;
    std::size_t rows = 0;
    for (const tinyxml2::XMLElement* row = root->FirstChildElement();
         row != nullptr && rows < maxRows; row = row->NextSiblingElement())
        ++rows;
    if (rows == 0) return true;
    sink.reserve(sink.context, rows);
    XmlRowColumns columns(sink);
    std::vector<std::pair<const char*, const char*>> attributes;
    std::size_t count = 0;
    for (const tinyxml2::XMLElement* row = root->FirstChildElement();
         row != nullptr && count < maxRows; row = row->NextSiblingElement(), ++count) {
        attributes.clear();
        for (const tinyxml2::XMLAttribute* a = row->FirstAttribute(); a != nullptr; a = a->Next())
            attributes.emplace_back(a->Name(), a->Value());
        void* record = sink.append(sink.context);
        columns.read(
            attributes.size(), [&](std::size_t i) { return attributes[i].first; },
            [&](std::size_t i) { return attributes[i].second; }, false, record);
        sink.finish(sink.context, record);
    }
    return true;
}

// readRows over a text that may be changed.
bool readRowsInPlace(char* text, std::size_t length, std::size_t maxRows, const RowSink& sink) {
    if (text == nullptr || length == 0) return false;  // an empty document
    XmlRowScan scan;
    if (!scan.scan(text, length)) return readDocumentRows(text, length, maxRows, sink);
    scan.terminate(text);
    fillRows(text, scan, maxRows, sink);
    return true;
}

}  // namespace

void fillRows(const char* text, const XmlRowScan& scan, std::size_t maxRows, const RowSink& sink) {
    const std::size_t count = std::min(scan.rows().size(), maxRows);
    if (count == 0) return;
    sink.reserve(sink.context, count);
    XmlRowColumns columns(sink);
    for (std::size_t r = 0; r < count; ++r) {
        const XmlScannedRow& row = scan.rows()[r];
        const XmlScannedAttribute* a = scan.attributes().data() + row.firstAttribute;
        void* record = sink.append(sink.context);
        columns.read(
            row.attributeCount, [&](std::size_t i) { return text + a[i].name; },
            [&](std::size_t i) { return text + a[i].value; }, row.sameNames, record);
        sink.finish(sink.context, record);
    }
}

bool readRows(const char* text, std::size_t length, std::size_t maxRows, const RowSink& sink) {
    if (text == nullptr || length == 0) return false;  // an empty document
    XmlRowScan scan;
    if (!scan.scan(text, length)) return readDocumentRows(text, length, maxRows, sink);
    // Names and values end in place: on a copy, the caller's text stays as it is.
    const std::unique_ptr<char[]> copy(new (std::nothrow) char[length]);
    if (copy == nullptr) return readDocumentRows(text, length, maxRows, sink);
    std::memcpy(copy.get(), text, length);
    scan.terminate(copy.get());
    fillRows(copy.get(), scan, maxRows, sink);
    return true;
}

bool loadRows(const char* name, std::uint32_t decodeSlack, std::size_t maxRows,
              const RowSink& sink) {
    const std::string path = "ROOT:" + std::string(name != nullptr ? name : "");
    ByteBuffer buffer;
    const std::string file = path + ".e";
    if (!loadCodedFile(path.c_str(), buffer, decodeSlack)) {
        reportUnreadableFile("data table", file.c_str());
        return false;
    }
    if (readRowsInPlace(reinterpret_cast<char*>(buffer.getData()), buffer.getLength(), maxRows,
                        sink))
        return true;
    reportFileFault("data table", file.c_str(), FileFault::notOfFormat);
    return false;
}

}  // namespace vantor::xml_table_detail
