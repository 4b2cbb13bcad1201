// Coded data files and XML table texts for tests.
#include "testing/coded_file_writer.h"

#include <fstream>

namespace z64test {

void writeHostFile(const std::filesystem::path& folder, const std::string& name,
                   std::span<const std::uint8_t> bytes) {
    const std::filesystem::path path = folder / name;
    // The parent of the full path is created rather than just folder, because name may hold
    // subfolders: "a/b.bin" needs folder / "a" to exist before the stream can create the file.
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps newline bytes from being translated on Windows, and trunc drops an earlier
    // file's content, so a shorter rewrite leaves no old tail.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> writeCodedFile(const std::filesystem::path& folder,
                                         const std::string& name,
                                         std::span<const std::uint8_t> data, CodedHeader header,
                                         std::uint32_t seed) {
    std::vector<std::uint8_t> file = codedFile(data, header, seed);
    writeHostFile(folder, name + ".e", file);
    return file;
}

std::vector<std::uint8_t> writeCodedFile(const std::filesystem::path& folder,
                                         const std::string& name, const std::string& text,
                                         CodedHeader header, std::uint32_t seed) {
    // The span covers text.size() bytes, so embedded nulls are kept and the terminating null stays
    // out of the data.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    return writeCodedFile(folder, name, std::span(bytes, text.size()), header, seed);
}

std::string xmlEscaped(const std::string& value) {
    std::string out;
    // One pass over the input, so the ampersand that starts an entity just written is not escaped
    // again.
    for (char c : value) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string xmlTableText(const std::vector<XmlRow>& rows, const std::string& root,
                         const std::string& row) {
    // Only the cell values are escaped. Root, row and the attribute names go in as they are and
    // must be valid XML names. Without rows the result is an empty root element.
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<" + root + ">\n";
    for (const XmlRow& cells : rows) {
        text += "  <" + row;
        for (const XmlCell& cell : cells)
            text += " " + cell.first + "=\"" + xmlEscaped(cell.second) + "\"";
        text += " />\n";
    }
    return text + "</" + root + ">\n";
}

}  // namespace z64test
