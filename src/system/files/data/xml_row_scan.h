// The fast path of the XML table reader: the rows of a table in its plain form read straight
// from the text, without building a document.
//
// The plain form: an optional UTF-8 byte order mark at the very start, then XML declarations
// ("<?xml ...?>"), comments and white space (space, tab, CR, LF) around one root element; inside
// the root only white space, comments and row elements; a row holds attributes and at most white
// space. Names are ASCII ([A-Za-z_:][A-Za-z0-9_:.-]*), the attributes of an element are distinct,
// a value holds no '<', CR or zero byte and no '&' other than the five named entities
// (&amp; &lt; &gt; &quot; &apos;). The document parser reads every such text with success and
// gives the same root children, names and values; scan() answers false for every other text,
// which the reader then gives to the document parser. Scans own no state between calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantor::xml_table_detail {

// Byte offsets into the scanned text.
struct XmlScannedAttribute {
    std::uint32_t name;
    std::uint32_t nameLength;
    std::uint32_t value;
    std::uint32_t valueLength;  // the bytes between the quotes; kXmlValueHasEntities set when any
};
constexpr std::uint32_t kXmlValueHasEntities = 1u << 31;

struct XmlScannedRow {
    std::uint32_t firstAttribute;
    std::uint32_t attributeCount;
    bool sameNames;  // the names of the row before, in the same order
};

class XmlRowScan {
public:
    // Reads the rows of a text in the plain form. False, the rows empty, for any other text.
    bool scan(const char* text, std::size_t length);
    // Ends every name and value of the rows with a zero byte and replaces the entities of the
    // values, in place. text is a writable copy of the text scanned (or that text itself);
    // names and values then read as C strings at text + offset.
    void terminate(char* text) const;

    const std::vector<XmlScannedRow>& rows() const { return m_rows; }
    const std::vector<XmlScannedAttribute>& attributes() const { return m_attributes; }

private:
    std::vector<XmlScannedRow> m_rows;
    std::vector<XmlScannedAttribute> m_attributes;
};

}  // namespace vantor::xml_table_detail
