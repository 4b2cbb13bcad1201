// The XML table reader: a loader's column descriptors (kind, byte offset, attribute name) and
// the read of every row element of a coded XML table into fixed-size records.
//
// Column kinds, the member type each is declared over, and the value a missing attribute gives:
//   1 bool ("false" in any case is false, anything else true)  absent: false
//   2 std::int32_t (atoi)  absent: 0          3 std::int32_t (atoi)  absent: -1
//   4 float (atof)  absent: 0.0                5 float (atof)  absent: 3.4028235e38
//   6 VNXMLVector from "%f,%f,%f" (w = 0), 7 from "%f,%f,%f,%f": components that do not scan
//     keep the record's values; absent: the record's 16 bytes unchanged
//   8 std::string, the text unchanged  absent: empty
//   9 char[N], the text's first N - 1 bytes at most, then zeros to the end  absent: all zeros
// Columns are declared from a pointer to the record's member, and only over the member type of
// their kind: a string column over a char array (or any other mismatch) does not compile.
// Invariant: a descriptor writes only inside its member of the record being read. A reader and
// its list belong to one thread at a time; reads on different threads share only the file layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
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
    XML_FIELD_TEXT = 9,  // bounded text in a char[N]
};

// The 16-byte field of kinds 6 and 7.
struct VNXMLVector {
    float x, y, z, w;
};
static_assert(sizeof(VNXMLVector) == 16);

// True when a member of type Member can hold a column of the kind.
template <VNXMLFieldKind Kind, class Member>
constexpr bool xmlColumnFits() {
    if constexpr (Kind == XML_FIELD_BOOL) {
        return std::is_same_v<Member, bool>;
    } else if constexpr (Kind == XML_FIELD_INT || Kind == XML_FIELD_INT_OR_MINUS_ONE) {
        return std::is_same_v<Member, std::int32_t>;
    } else if constexpr (Kind == XML_FIELD_FLOAT || Kind == XML_FIELD_FLOAT_OR_MAX) {
        return std::is_same_v<Member, float>;
    } else if constexpr (Kind == XML_FIELD_VECTOR3 || Kind == XML_FIELD_VECTOR4) {
        return std::is_same_v<Member, VNXMLVector>;
    } else if constexpr (Kind == XML_FIELD_STRING) {
        return std::is_same_v<Member, std::string>;
    } else if constexpr (Kind == XML_FIELD_TEXT) {
        return std::is_bounded_array_v<Member> && std::rank_v<Member> == 1 &&
               std::is_same_v<std::remove_extent_t<Member>, char>;
    } else {
        return false;
    }
}

template <VNXMLFieldKind Kind, class Member>
concept VNXMLColumnOf = xmlColumnFits<Kind, Member>();

template <class Record>
class VNXMLFieldDescList;
template <class Record>
class VNXMLTableReader;

// One column. Built only by VNXMLFieldDescList<Record>::add, which takes kind, offset and size
// from a member of Record of the kind's type; applied only by the reader of that Record.
class VNXMLFieldDesc {
public:
    std::int32_t kind() const { return m_kind; }
    std::uint32_t offset() const { return m_offset; }
    std::size_t size() const { return m_size; }  // bytes of the member
    const std::string& name() const { return m_name; }
    // Writes the attribute's text (null when absent), or the kind's default, into the member of
    // a record of recordSize bytes; nothing when the member does not lie inside it.
    void write(void* record, std::size_t recordSize, const char* text) const;

private:
    template <class>
    friend class VNXMLFieldDescList;
    template <class>
    friend class VNXMLTableReader;

    VNXMLFieldDesc(std::int32_t kind, std::uint32_t offset, std::size_t size, const char* name)
        : m_kind(kind), m_offset(offset), m_size(size), m_name(name != nullptr ? name : "") {}

    void setTarget(void* record, std::size_t recordSize);
    // Writes the attribute (or the kind's default) into the target's member.
    void read(const tinyxml2::XMLElement& element) const;

    std::int32_t m_kind;
    std::uint32_t m_offset;
    std::size_t m_size;
    void* m_target = nullptr;
    std::size_t m_targetSize = 0;  // bytes of the record at the target
    std::string m_name;
};

// The columns of one record type, in the order they were added.
template <class Record>
class VNXMLFieldDescList {
public:
    // A column of the kind over the member, e.g. add<XML_FIELD_STRING>(&Row::name, "Name").
    template <VNXMLFieldKind Kind, class Member>
    requires VNXMLColumnOf<Kind, Member>
    void add(Member Record::*member, const char* name) {
        const Record probe{};
        const auto* base = reinterpret_cast<const unsigned char*>(std::addressof(probe));
        const auto* field = reinterpret_cast<const unsigned char*>(std::addressof(probe.*member));
        m_fields.push_back(
            VNXMLFieldDesc(Kind, static_cast<std::uint32_t>(field - base), sizeof(Member), name));
    }
    void clear() { m_fields.clear(); }
    std::size_t size() const { return m_fields.size(); }
    const VNXMLFieldDesc* data() const { return m_fields.data(); }
    std::vector<VNXMLFieldDesc>::iterator begin() { return m_fields.begin(); }
    std::vector<VNXMLFieldDesc>::iterator end() { return m_fields.end(); }
    std::vector<VNXMLFieldDesc>::const_iterator begin() const { return m_fields.begin(); }
    std::vector<VNXMLFieldDesc>::const_iterator end() const { return m_fields.end(); }

private:
    std::vector<VNXMLFieldDesc> m_fields;
};

namespace xml_table_detail {
// One table read: the columns and the row vector behind plain callbacks, so that the walk is
// not a template.
struct RowSink {
    const VNXMLFieldDesc* fields;
    std::size_t fieldCount;
    std::size_t rowSize;
    void* context;
    void (*reserve)(void* context, std::size_t moreRows);
    // Appends a value-initialised row and answers it.
    void* (*append)(void* context);
    // Called once the row's columns are read (the converter).
    void (*finish)(void* context, void* row);
};
class XmlRowScan;
// Parses the text and appends a row for each element child of the root, in order, at most
// maxRows. False when the text does not parse (an empty text does not).
bool readRows(const char* text, std::size_t length, std::size_t maxRows, const RowSink& sink);
// Appends the first maxRows rows of a scan whose text has been terminated (XmlRowScan).
void fillRows(const char* text, const XmlRowScan& scan, std::size_t maxRows, const RowSink& sink);
// "ROOT:" + name + ".e" decoded and read as readRows; false, the file reported (file_faults.h),
// when it cannot be loaded.
bool loadRows(const char* name, std::uint32_t decodeSlack, std::size_t maxRows,
              const RowSink& sink);
}  // namespace xml_table_detail

// Reads tables of one record type. Each row starts as a value-initialised Record, every column
// of 'fields' is read into it in list order, the converter (when set) then turns the row's raw
// columns (enumeration tags read as text) into their final values, and the row is appended.
// Rows are appended to the caller's vector, never cleared, and at most 'capacity' per call.
// Tables in the plain form (xml_row_scan.h) are read straight from their text, any other through
// the document, with the same rows either way.
template <class Record>
class VNXMLTableReader {
public:
    static constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

    VNXMLFieldDescList<Record> fields;
    std::function<void(Record&)> converter;

    // The coded table "ROOT:" + name (+ ".e"); true when it loaded and parsed.
    bool load(const char* name, std::vector<Record>& rows, std::uint32_t decodeSlack,
              std::size_t capacity = kNoLimit) {
        Context context{this, &rows};
        return xml_table_detail::loadRows(name, decodeSlack, capacity, sink(context));
    }
    // A table from XML text in memory; true when it parsed.
    bool parse(const char* text, std::size_t length, std::vector<Record>& rows,
               std::size_t capacity = kNoLimit) {
        Context context{this, &rows};
        return xml_table_detail::readRows(text, length, capacity, sink(context));
    }

    // The rows of a text already scanned and terminated (XmlRowScan): the last step of a load
    // or parse on its own.
    void fill(const char* text, const xml_table_detail::XmlRowScan& scan, std::vector<Record>& rows,
              std::size_t capacity = kNoLimit) {
        Context context{this, &rows};
        xml_table_detail::fillRows(text, scan, capacity, sink(context));
    }

private:
    struct Context {
        VNXMLTableReader* reader;
        std::vector<Record>* rows;
    };
    xml_table_detail::RowSink sink(Context& context) {
        return {fields.data(), fields.size(), sizeof(Record), &context,
                &reserveRows,  &appendRow,    &finishRow};
    }
    // Room for the rows about to come, keeping the vector's growth geometric across calls.
    static void reserveRows(void* context, std::size_t moreRows) {
        std::vector<Record>& rows = *static_cast<Context*>(context)->rows;
        if (moreRows > rows.max_size() - rows.size()) return;
        const std::size_t need = rows.size() + moreRows;
        if (need <= rows.capacity()) return;
        const std::size_t doubled =
            rows.capacity() <= rows.max_size() / 2 ? 2 * rows.capacity() : rows.max_size();
        rows.reserve(need > doubled ? need : doubled);
    }
    static void* appendRow(void* context) {
        return std::addressof(static_cast<Context*>(context)->rows->emplace_back());
    }
    static void finishRow(void* context, void* row) {
        auto* c = static_cast<Context*>(context);
        if (c->reader->converter) c->reader->converter(*static_cast<Record*>(row));
    }
};

}  // namespace vantor
