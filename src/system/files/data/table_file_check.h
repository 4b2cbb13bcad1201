// Whole-table checks for tables whose rows are not read yet: a file counts as read when it
// loads and parses as an XML document with a root element.
//
// Coded tables are "ROOT:" + name + ".e", decoded with the data codec; plain files are read
// through the engine's XML document. No state is kept; any thread may call.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantor {

// The decode room tables are read with when their coded header gives no size.
inline constexpr std::uint32_t kTableCheckDecodeSlack = 0x40000;

// True when the coded table name (+ ".e") decodes and parses with a root element; a table that
// does not is reported (file_faults.h).
bool isCodedXmlTableReadable(const char* name, std::uint32_t decodeSlack = kTableCheckDecodeSlack);
// True when the plain XML file "ROOT:" + name parses with a root element.
bool isRootXmlFileReadable(const char* name);
// The coded tables in order, stopping at the first that is not readable; true when all are.
bool areCodedXmlTablesReadable(const char* const* names, std::size_t count,
                               std::uint32_t decodeSlack = kTableCheckDecodeSlack);

}  // namespace vantor
