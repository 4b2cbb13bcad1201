// The XML table reader: a loader's column descriptors (kind, byte offset, attribute name) and
// the read of every row element of a coded XML table into fixed-size records.
//
// Column kinds and the value a missing attribute gives:
//   1 bool (8-bit; "false" in any case is false, anything else true)  absent: false
//   2 int32 (atoi)  absent: 0          3 int32 (atoi)  absent: -1
//   4 float (atof)  absent: 0.0        5 float (atof)  absent: 3.4028235e38
//   6 VNXMLVector from "%f,%f,%f" (w = 0), 7 from "%f,%f,%f,%f": components that do not scan
//     keep the record's values; absent: the record's 16 bytes unchanged
//   8 std::string, the text unchanged  absent: empty
// Any other kind, and a column whose field would pass the record's end, writes nothing.
// Invariant: a descriptor writes only inside [target, target + record size). A reader and its
// list belong to one thread at a time; reads on different threads share only the file layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace tinyxml2 {
class XMLElement;
}

namespace vantor {

enum VNXMLFieldKind : std::int32_t {
    XML_FIELD_BOOL = 1,
    XML_FIELD_INT = 2,
    XML_FIELD_INT_OR_MINUS_ONE = 3,
    XML_FIELD_FLOAT = 4,
    XML_FIELD_FLOAT_OR_MAX = 5,
    XML_FIELD_VECTOR3 = 6,
    XML_FIELD_VECTOR4 = 7,
    XML_FIELD_STRING = 8,
};

// The 16-byte field of kinds 6 and 7.
struct VNXMLVector {
    float x, y, z, w;
};
static_assert(sizeof(VNXMLVector) == 16);

struct VNXMLFieldDesc {
    std::int32_t kind = 0;
    std::uint32_t offset = 0;
    void* target = nullptr;
    std::string name;
    std::size_t targetSize = 0;  // bytes of the record at target

    void setTarget(void* record, std::size_t recordSize);
    // Writes the attribute (or the kind's default) into the target at the offset.
    void read(const tinyxml2::XMLElement& element) const;
};

class VNXMLFieldDescList {
public:
    void add(std::int32_t kind, std::uint32_t offset, const char* name);
    void clear() { m_fields.clear(); }
    std::size_t size() const { return m_fields.size(); }
    std::vector<VNXMLFieldDesc>::iterator begin() { return m_fields.begin(); }
    std::vector<VNXMLFieldDesc>::iterator end() { return m_fields.end(); }

private:
    std::vector<VNXMLFieldDesc> m_fields;
};

namespace xml_table_detail {
using RowFn = void (*)(void* context, const tinyxml2::XMLElement& row);
// Parses the text and calls fn for each element child of the root, in order, at most maxRows
// times. False when the text does not parse (an empty text does not).
bool readRows(const char* text, std::size_t length, std::size_t maxRows, RowFn fn, void* context);
// "ROOT:" + name + ".e" decoded and read as readRows; false when it cannot be loaded.
bool loadRows(const char* name, std::uint32_t decodeSlack, std::size_t maxRows, RowFn fn,
              void* context);
}  // namespace xml_table_detail

// Reads tables of one record type. Each row starts as a value-initialised Record, every column
// of 'fields' is read into it in list order, the converter (when set) then turns the row's raw
// columns (enumeration tags read as text) into their final values, and the row is appended.
// Rows are appended to the caller's vector, never cleared, and at most 'capacity' per call.
template <class Record>
class VNXMLTableReader {
public:
    static constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

    VNXMLFieldDescList fields;
    std::function<void(Record&)> converter;

    // The coded table "ROOT:" + name (+ ".e"); true when it loaded and parsed.
    bool load(const char* name, std::vector<Record>& rows, std::uint32_t decodeSlack,
              std::size_t capacity = kNoLimit) {
        Context context{this, &rows};
        return xml_table_detail::loadRows(name, decodeSlack, capacity, &readRow, &context);
    }
    // A table from XML text in memory; true when it parsed.
    bool parse(const char* text, std::size_t length, std::vector<Record>& rows,
               std::size_t capacity = kNoLimit) {
        Context context{this, &rows};
        return xml_table_detail::readRows(text, length, capacity, &readRow, &context);
    }

private:
    struct Context {
        VNXMLTableReader* reader;
        std::vector<Record>* rows;
    };
    static void readRow(void* context, const tinyxml2::XMLElement& element) {
        auto* c = static_cast<Context*>(context);
        Record record{};
        for (VNXMLFieldDesc& field : c->reader->fields) {
            field.setTarget(&record, sizeof(Record));
            field.read(element);
        }
        for (VNXMLFieldDesc& field : c->reader->fields) field.setTarget(nullptr, 0);
        if (c->reader->converter) c->reader->converter(record);
        c->rows->push_back(record);
    }
};

}  // namespace vantor
