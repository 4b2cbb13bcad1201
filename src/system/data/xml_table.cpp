// The XML table reader: column reads by kind and the walk over a table's rows.
#include "system/data/xml_table.h"

#include <strings.h>
#include <tinyxml2.h>

#include <cerrno>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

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

// atoi's leading number; out of range saturates instead of wrapping.
std::int32_t toInt(const char* text) {
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

// atof's leading number, converted without leaving the float range undefined.
float toFloat(const char* text) { return std::strtof(text, nullptr); }

template <class T>
void put(std::uint8_t* at, T value) {
    std::memcpy(at, &value, sizeof value);
}

}  // namespace

void VNXMLFieldDesc::setTarget(void* record, std::size_t recordSize) {
    m_target = record;
    m_targetSize = record != nullptr ? recordSize : 0;
}

void VNXMLFieldDesc::read(const tinyxml2::XMLElement& element) const {
    // The list built this column from a member of the record's type; the checks below only
    // guard that promise.
    const std::size_t bytes = m_kind == XML_FIELD_TEXT ? m_size : fieldBytes(m_kind);
    if (m_target == nullptr || bytes == 0 || bytes != m_size || m_offset > m_targetSize ||
        bytes > m_targetSize - m_offset)
        return;
    std::uint8_t* at = static_cast<std::uint8_t*>(m_target) + m_offset;
    const char* text = element.Attribute(m_name.c_str());
    switch (m_kind) {
        case XML_FIELD_BOOL:
            put<std::uint8_t>(at, text != nullptr && strcasecmp(text, "false") != 0);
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
                std::sscanf(text, "%f,%f,%f", &v.x, &v.y, &v.z);
                v.w = 0.0f;
            } else {
                std::sscanf(text, "%f,%f,%f,%f", &v.x, &v.y, &v.z, &v.w);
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

bool readRows(const char* text, std::size_t length, std::size_t maxRows, RowFn fn, void* context) {
    VNXMLDocument document;
    if (text == nullptr || length == 0) return false;  // an empty document
    if (document.parse(text, length) != XML_ID_SUCCESS) return false;
    const tinyxml2::XMLElement* root = document.FirstChildElement();
    if (root == nullptr) return true;
    std::size_t count = 0;
    for (const tinyxml2::XMLElement* row = root->FirstChildElement();
         row != nullptr && count < maxRows; row = row->NextSiblingElement(), ++count) {
        fn(context, *row);
    }
    return true;
}

bool loadRows(const char* name, std::uint32_t decodeSlack, std::size_t maxRows, RowFn fn,
              void* context) {
    const std::string path = "ROOT:" + std::string(name != nullptr ? name : "");
    ByteBuffer buffer;
    if (!loadCodedFile(path.c_str(), buffer, decodeSlack)) return false;
    return readRows(reinterpret_cast<const char*>(buffer.getData()), buffer.getLength(), maxRows,
                    fn, context);
}

}  // namespace xml_table_detail
}  // namespace vantor
