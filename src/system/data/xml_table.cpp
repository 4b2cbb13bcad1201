// The XML table reader: column reads by kind and the walk over a table's rows.
#include "system/data/xml_table.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>

#include "app/memory/byte_buffer.h"
#include "system/data/coded_file.h"
#include "system/data/xml_document.h"

namespace vantor {
namespace {

std::size_t fieldBytes(std::int32_t kind) {
    switch (kind) {
        case XML_FIELD_BOOL:
            return 1;
        case XML_FIELD_INT:
        case XML_FIELD_INT_OR_MINUS_ONE:
            return sizeof(std::int32_t);
        case XML_FIELD_FLOAT:
        case XML_FIELD_FLOAT_OR_MAX:
            return sizeof(float);
        case XML_FIELD_VECTOR3:
        case XML_FIELD_VECTOR4:
            return sizeof(VNXMLVector);
        case XML_FIELD_STRING:
            return sizeof(std::string);
        default:
            return 0;
    }
}

bool xmlIsDigit(char c) { return c >= '0' && c <= '9'; }

// The end of the plain decimal ([-] digits [. digits]) that the text starts with, or null.
// strtof and from_chars give the same float for such a text.
const char* xmlPlainDecimalEnd(const char* p) {
    if (*p == '-') ++p;
    if (!xmlIsDigit(*p)) return nullptr;
    while (xmlIsDigit(*p)) ++p;
    if (*p == '.') {
        ++p;
        if (!xmlIsDigit(*p)) return nullptr;
        while (xmlIsDigit(*p)) ++p;
    }
    return p;
}

// The plain decimal [p, end) as a float; false when it is out of the float range.
bool xmlPlainFloat(const char* p, const char* end, float* out) {
    // Up to 2^24 over a power of ten up to 10^10: both exact floats, so the one division rounds
    // the decimal correctly, as strtof does.
    static constexpr float kPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                        1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    const bool negative = *p == '-';
    const char* q = negative ? p + 1 : p;
    std::uint32_t mantissa = 0;
    int digits = 0;
    int decimals = -1;  // digits after the point, once it is seen
    int zeros = 0;      // zeros after the point not yet taken into the mantissa
    for (; q < end && digits <= 9; ++q) {
        if (*q == '.') {
            decimals = 0;
        } else if (*q == '0' && decimals >= 0) {
            ++zeros;  // trailing zeros change nothing
        } else {
            for (; zeros > 0 && digits <= 9; --zeros, ++digits, ++decimals) mantissa *= 10;
            mantissa = mantissa * 10 + static_cast<std::uint32_t>(*q - '0');
            ++digits;
            if (decimals >= 0) ++decimals;
        }
    }
    if (q == end && digits <= 9 && mantissa <= (1u << 24) && decimals <= 10) {
        const float value = static_cast<float>(mantissa) / kPowers[decimals < 0 ? 0 : decimals];
        *out = negative ? -value : value;
        return true;
    }
    float value = 0.0f;
    const std::from_chars_result r = std::from_chars(p, end, value, std::chars_format::fixed);
    if (r.ec != std::errc() || r.ptr != end) return false;
    *out = value;
    return true;
}

// atoi's leading number; out of range saturates instead of wrapping.
std::int32_t toInt(const char* text) {
    // Up to nine digits and nothing else: no overflow, no white space or sign rules.
    const char* p = text[0] == '-' ? text + 1 : text;
    std::int32_t value = 0;
    int digits = 0;
    while (digits < 9 && xmlIsDigit(p[digits])) value = value * 10 + (p[digits++] - '0');
    if (digits > 0 && p[digits] == '\0') return p != text ? -value : value;
    const long long wide = std::strtoll(text, nullptr, 10);
    if (wide > INT32_MAX) return INT32_MAX;
    if (wide < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(wide);
}

// atof's leading number, converted without leaving the float range undefined.
float toFloat(const char* text) {
    const char* end = xmlPlainDecimalEnd(text);
    float value;
    if (end != nullptr && *end == '\0' && xmlPlainFloat(text, end, &value)) return value;
    return std::strtof(text, nullptr);
}

// strcasecmp(text, "false") == 0 in the C locale.
bool xmlIsFalseText(const char* text) {
    static constexpr char kFalse[] = "false";
    for (std::size_t i = 0; i < 5; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kFalse[i]) return false;
    }
    return text[5] == '\0';
}

template <class T>
void put(std::uint8_t* at, T value) {
    std::memcpy(at, &value, sizeof value);
}

// sscanf(text, "%f,%f,%f[,%f]") into the first 'count' components. Texts of plain decimals
// joined by single commas are converted directly, with what scanf's %f gives for them; any other
// text goes to sscanf itself.
void xmlScanVector(const char* text, int count, VNXMLVector* v) {
    float parts[4];
    int done = 0;
    const char* p = text;
    while (done < count) {
        const char* end = xmlPlainDecimalEnd(p);
        if (end == nullptr || (*end != ',' && *end != '\0') || !xmlPlainFloat(p, end, &parts[done]))
            break;
        ++done;
        if (*end == '\0' || done == count) {
            // Ends here: the components read are all the scan would give.
            float* out[4] = {&v->x, &v->y, &v->z, &v->w};
            for (int i = 0; i < done; ++i) *out[i] = parts[i];
            return;
        }
        p = end + 1;
    }
    if (count == 3) {
        std::sscanf(text, "%f,%f,%f", &v->x, &v->y, &v->z);
    } else {
        std::sscanf(text, "%f,%f,%f,%f", &v->x, &v->y, &v->z, &v->w);
    }
}

}  // namespace

void VNXMLFieldDesc::setTarget(void* record, std::size_t recordSize) {
    m_target = record;
    m_targetSize = record != nullptr ? recordSize : 0;
}

void VNXMLFieldDesc::read(const tinyxml2::XMLElement& element) const {
    write(m_target, m_targetSize, element.Attribute(m_name.c_str()));
}

void VNXMLFieldDesc::write(void* record, std::size_t recordSize, const char* text) const {
    // The list built this column from a member of the record's type; the checks below only
    // guard that promise.
    const std::size_t bytes = m_kind == XML_FIELD_TEXT ? m_size : fieldBytes(m_kind);
    if (record == nullptr || bytes == 0 || bytes != m_size || m_offset > recordSize ||
        bytes > recordSize - m_offset)
        return;
    std::uint8_t* at = static_cast<std::uint8_t*>(record) + m_offset;
    switch (m_kind) {
        case XML_FIELD_BOOL:
            put<std::uint8_t>(at, text != nullptr && !xmlIsFalseText(text));
            break;
        case XML_FIELD_INT:
            put(at, text != nullptr ? toInt(text) : 0);
            break;
        case XML_FIELD_INT_OR_MINUS_ONE:
            put(at, text != nullptr ? toInt(text) : -1);
            break;
        case XML_FIELD_FLOAT:
            put(at, text != nullptr ? toFloat(text) : 0.0f);
            break;
        case XML_FIELD_FLOAT_OR_MAX:
            put(at, text != nullptr ? toFloat(text) : FLT_MAX);
            break;
        case XML_FIELD_VECTOR3:
        case XML_FIELD_VECTOR4: {
            if (text == nullptr) break;
            VNXMLVector v;
            std::memcpy(&v, at, sizeof v);
            if (m_kind == XML_FIELD_VECTOR3) {
                xmlScanVector(text, 3, &v);
                v.w = 0.0f;
            } else {
                xmlScanVector(text, 4, &v);
            }
            std::memcpy(at, &v, sizeof v);
            break;
        }
        case XML_FIELD_STRING:
            if (m_offset % alignof(std::string) != 0) break;
            *std::launder(reinterpret_cast<std::string*>(at)) = text != nullptr ? text : "";
            break;
        case XML_FIELD_TEXT: {
            // At most N - 1 bytes, the rest of the array zero: always terminated.
            const std::size_t length = text != nullptr ? strnlen(text, bytes - 1) : 0;
            if (length > 0) std::memcpy(at, text, length);
            std::memset(at + length, 0, bytes - length);
            break;
        }
        default:
            break;
    }
}

namespace xml_table_detail {
namespace {

bool xmlSameName(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// Each column's attribute text in one pass over the row's attributes (the first attribute of a
// name counts, as with a lookup by name), then the columns written in list order. Rows of a
// table mostly list their attributes in the same order, so each position first tries the column
// that the previous row matched there.
class XmlRowColumns {
public:
    explicit XmlRowColumns(const RowSink& sink)
        : m_sink(sink), m_texts(sink.fieldCount), m_next(sink.fieldCount, kNone) {
        for (std::size_t i = 0; i < sink.fieldCount; ++i) {
            bool lead = true;
            for (std::size_t j = 0; j < i && lead; ++j) lead = name(j) != name(i);
            if (!lead) continue;
            m_leads.push_back(i);
            std::size_t last = i;
            for (std::size_t j = i + 1; j < sink.fieldCount; ++j) {
                if (name(j) != name(i)) continue;
                m_next[last] = j;
                last = j;
            }
        }
    }

    void read(const tinyxml2::XMLElement& element, void* row) {
        std::fill(m_texts.begin(), m_texts.end(), nullptr);
        std::size_t left = m_leads.size();
        std::size_t position = 0;
        for (const tinyxml2::XMLAttribute* a = element.FirstAttribute(); a != nullptr && left > 0;
             a = a->Next(), ++position) {
            const std::size_t lead = match(a->Name(), position);
            if (lead == kNone || m_texts[lead] != nullptr) continue;
            const char* value = a->Value();
            for (std::size_t i = lead; i != kNone; i = m_next[i]) m_texts[i] = value;
            --left;
        }
        for (std::size_t i = 0; i < m_sink.fieldCount; ++i)
            m_sink.fields[i].write(row, m_sink.rowSize, m_texts[i]);
    }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    static constexpr std::size_t kMaxHints = 256;

    const std::string& name(std::size_t field) const { return m_sink.fields[field].name(); }

    // The first column of the attribute's name, or kNone.
    std::size_t match(const char* attribute, std::size_t position) {
        if (position < m_hints.size()) {
            const std::size_t hint = m_hints[position];
            if (hint != kNone && xmlSameName(attribute, name(hint).c_str())) return hint;
        }
        std::size_t found = kNone;
        for (const std::size_t lead : m_leads) {
            const char* column = name(lead).c_str();
            if (column[0] == attribute[0] && xmlSameName(attribute, column)) {
                found = lead;
                break;
            }
        }
        if (position < m_hints.size()) {
            m_hints[position] = found;
        } else if (position == m_hints.size() && position < kMaxHints) {
            m_hints.push_back(found);
        }
        return found;
    }

    const RowSink& m_sink;
    std::vector<const char*> m_texts;  // per column
    std::vector<std::size_t> m_next;   // the next column of the same name
    std::vector<std::size_t> m_leads;  // the first column of each name
    std::vector<std::size_t> m_hints;  // per attribute position: the column matched last
};

}  // namespace

bool readRows(const char* text, std::size_t length, std::size_t maxRows, const RowSink& sink) {
    VNXMLDocument document;
    if (text == nullptr || length == 0) return false;  // an empty document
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
    std::size_t count = 0;
    for (const tinyxml2::XMLElement* row = root->FirstChildElement();
         row != nullptr && count < maxRows; row = row->NextSiblingElement(), ++count) {
        void* record = sink.append(sink.context);
        columns.read(*row, record);
        sink.finish(sink.context, record);
    }
    return true;
}

bool loadRows(const char* name, std::uint32_t decodeSlack, std::size_t maxRows,
              const RowSink& sink) {
    const std::string path = "ROOT:" + std::string(name != nullptr ? name : "");
    ByteBuffer buffer;
    if (!loadCodedFile(path.c_str(), buffer, decodeSlack)) return false;
    return readRows(reinterpret_cast<const char*>(buffer.getData()), buffer.getLength(), maxRows,
                    sink);
}

}  // namespace xml_table_detail
}  // namespace vantor
