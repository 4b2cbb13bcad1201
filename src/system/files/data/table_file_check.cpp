// Whole-table checks: a coded or plain XML file that parses with a root element.
#include "system/files/data/table_file_check.h"

#include <string>

#include "app/memory/byte_buffer.h"
#include "system/files/data/coded_file.h"
#include "system/files/data/xml_document.h"
#include "system/files/file_faults.h"

namespace vantor {

// Answers whether XML tables load and parse, keeping nothing of what was read. The coded check
// decodes into a local buffer and parses that, the plain check lets the document load its own
// file, and the list check runs the coded one name by name.
bool isCodedXmlTableReadable(const char* name, std::uint32_t decodeSlack) {
    if (name == nullptr) return false;
    const std::string path = std::string("ROOT:") + name;
    const std::string file = path + ".e";
    ByteBuffer buffer;
    if (!loadCodedFile(path.c_str(), buffer, decodeSlack)) {
        reportUnreadableFile("data table", file.c_str());
        return false;
    }
    VNXMLDocument document;
    // Parsing can succeed without any element, as for a lone declaration, so the root is asked for
    // separately.
    if (buffer.getLength() == 0 ||
        document.parse(reinterpret_cast<const char*>(buffer.getData()), buffer.getLength()) !=
            XML_ID_SUCCESS ||
        document.RootElement() == nullptr) {
        reportFileFault("data table", file.c_str(), FileFault::notOfFormat);
        return false;
    }
    return true;
}

bool isRootXmlFileReadable(const char* name) {
    if (name == nullptr) return false;
    VNXMLDocument document;
    return document.loadRootFile(name) == XML_ID_SUCCESS && document.RootElement() != nullptr;
}

bool areCodedXmlTablesReadable(const char* const* names, std::size_t count,
                               std::uint32_t decodeSlack) {
    // A count of 0 answers true; names behind the first failure are neither loaded nor reported.
    for (std::size_t n = 0; n < count; ++n)
        if (!isCodedXmlTableReadable(names[n], decodeSlack)) return false;
    return true;
}

}  // namespace vantor
