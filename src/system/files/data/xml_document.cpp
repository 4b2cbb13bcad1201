// The engine's XML document: file loads and saves, error ids, the file-handle printer.
#include "system/files/data/xml_document.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <new>

#include "system/files/data/coded_file.h"
#include "system/files/buffered_stream.h"
#include "system/files/engine_files.h"
#include "system/fs/file_system.h"
#include "system/fs/handle_call.h"
#include "system/mgfx/system.h"

namespace vantor {
namespace {

// Gives tinyxml2's document and printer access to the engine's files. A load passes the stream's
// memory block to the base parser; a save walks the document with Accept, and the printer sends
// each piece to a file handle. Two error states exist side by side, the base class's own and
// m_fileError, and the file error wins while it is set. For that reason loads, saves and parses
// reset it before they do anything that can fail.
constexpr int kFilePriority = 2;
// Beside the target while a save is written.
constexpr const char* kSaveTempSuffix = ".saving";

// tinyxml2's white-space rule.
bool isXmlSpace(unsigned char c) { return c < 128 && std::isspace(c) != 0; }

// True when the text holds something besides white space around one UTF-8 byte order mark.
bool hasContent(const std::uint8_t* p, std::uint32_t size, bool* bom) {
    // The scan ends at the size or at the first zero byte, whichever comes first, so two spaces, a
    // zero byte and then an element count as empty.
    const std::uint8_t* end = p + size;
    while (p < end && *p != 0 && isXmlSpace(*p)) ++p;
    *bom = end - p >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF;
    // White space is skipped again behind the mark: EF BB BF 20 0A runs to the end and answers
    // false, with bom true.
    if (*bom) p += 3;
    while (p < end && *p != 0 && isXmlSpace(*p)) ++p;
    return p < end && *p != 0;
}

}  // namespace

// Translates by name because the two numberings are independent. XML_ID_ELEMENT_MISMATCH and
// XML_ID_IDENTIFYING_TAG are never answered here.
int toXmlErrorId(tinyxml2::XMLError error) {
    switch (error) {
        case tinyxml2::XML_SUCCESS:
            return XML_ID_SUCCESS;
        case tinyxml2::XML_NO_ATTRIBUTE:
            return XML_ID_NO_ATTRIBUTE;
        case tinyxml2::XML_WRONG_ATTRIBUTE_TYPE:
            return XML_ID_WRONG_ATTRIBUTE_TYPE;
        case tinyxml2::XML_ERROR_FILE_NOT_FOUND:
            return XML_ID_FILE_NOT_FOUND;
        case tinyxml2::XML_ERROR_FILE_COULD_NOT_BE_OPENED:
            return XML_ID_FILE_COULD_NOT_BE_OPENED;
        case tinyxml2::XML_ERROR_FILE_READ_ERROR:
            return XML_ID_FILE_READ_ERROR;
        case tinyxml2::XML_ERROR_PARSING_ELEMENT:
            return XML_ID_PARSING_ELEMENT;
        case tinyxml2::XML_ERROR_PARSING_ATTRIBUTE:
            return XML_ID_PARSING_ATTRIBUTE;
        case tinyxml2::XML_ERROR_PARSING_TEXT:
            return XML_ID_PARSING_TEXT;
        case tinyxml2::XML_ERROR_PARSING_CDATA:
            return XML_ID_PARSING_CDATA;
        case tinyxml2::XML_ERROR_PARSING_COMMENT:
            return XML_ID_PARSING_COMMENT;
        case tinyxml2::XML_ERROR_PARSING_DECLARATION:
            return XML_ID_PARSING_DECLARATION;
        case tinyxml2::XML_ERROR_PARSING_UNKNOWN:
            return XML_ID_PARSING_UNKNOWN;
        case tinyxml2::XML_ERROR_EMPTY_DOCUMENT:
            return XML_ID_EMPTY_DOCUMENT;
        case tinyxml2::XML_ERROR_MISMATCHED_ELEMENT:
            return XML_ID_MISMATCHED_ELEMENT;
        case tinyxml2::XML_ERROR_PARSING:
            return XML_ID_PARSING;
        case tinyxml2::XML_CAN_NOT_CONVERT_TEXT:
            return XML_ID_CAN_NOT_CONVERT_TEXT;
        case tinyxml2::XML_NO_TEXT_NODE:
            return XML_ID_NO_TEXT_NODE;
        case tinyxml2::XML_ELEMENT_DEPTH_EXCEEDED:
            return XML_ID_ELEMENT_DEPTH_EXCEEDED;
        // An error without a case of its own becomes the general parsing error, so it can never
        // pass for success.
        default:
            return XML_ID_PARSING;
    }
}

// ---- document

VNXMLDocument::~VNXMLDocument() = default;

// Also clears the file error when given XML_ID_SUCCESS. Null text becomes an empty string, since a
// std::string must not be assigned a null pointer.
void VNXMLDocument::setFileError(int id, const char* text) {
    m_fileError = id;
    m_errorText1 = text != nullptr ? text : "";
}

int VNXMLDocument::errorId() const {
    return m_fileError != XML_ID_SUCCESS ? m_fileError : toXmlErrorId(ErrorID());
}

// The pointer belongs to the document and holds only until its error state next changes.
const char* VNXMLDocument::errorText1() const {
    if (m_fileError != XML_ID_SUCCESS) return m_errorText1.c_str();
    return Error() ? ErrorStr() : "";
}

// The base's Parse is not virtual: a call through a tinyxml2::XMLDocument reference bypasses this
// one and leaves an earlier file error in place.
tinyxml2::XMLError VNXMLDocument::Parse(const char* text, std::size_t length) {
    setFileError(XML_ID_SUCCESS, nullptr);
    return tinyxml2::XMLDocument::Parse(text, length);
}

int VNXMLDocument::parse(const char* text, std::size_t length) {
    return toXmlErrorId(Parse(text, length));
}

int VNXMLDocument::loadFile(const char* path) {
    // Cleared before the open, so a failed load leaves an empty document and not the previous one.
    Clear();
    setFileError(XML_ID_SUCCESS, nullptr);
    VNBufferedFileInputStreamMemory stream;
    if (path == nullptr || !stream.open(path, 0, kFilePriority, 0)) {
        // The stream holds no empty file; an empty file is an empty document, not a missing one.
        if (path != nullptr && fileExists(path) && getFileSize(path) == 0) {
            setFileError(XML_ID_EMPTY_DOCUMENT, nullptr);
            return XML_ID_EMPTY_DOCUMENT;
        }
        setFileError(XML_ID_FILE_NOT_FOUND, path);
        return XML_ID_FILE_NOT_FOUND;
    }
    // tinyxml2 skips the same white space and mark itself; only the empty case differs (it
    // takes white space behind the mark for an empty but valid document).
    const std::uint8_t* data = stream.getData();
    const std::uint32_t size = stream.getSize();
    bool bom = false;
    if (data == nullptr || !hasContent(data, size, &bom)) {
        // The parser, which normally records the mark, is not run on this path, so the flag is set
        // by hand; a later save then still writes the mark.
        SetBOM(bom);
        setFileError(XML_ID_EMPTY_DOCUMENT, nullptr);
        return XML_ID_EMPTY_DOCUMENT;
    }
    // tinyxml2 parses a copy of the text of its own, so the nodes stay valid when the stream is
    // destroyed on return.
    return toXmlErrorId(tinyxml2::XMLDocument::Parse(reinterpret_cast<const char*>(data), size));
}

int VNXMLDocument::saveFile(const char* path) {
    // Both error states are cleared, or the errorId() at the end would report an old parse error
    // as the result of this save.
    ClearError();
    setFileError(XML_ID_SUCCESS, nullptr);
    mgfx::CFileSystem* fs = mgfx::systemFileSystem();
    if (path == nullptr || fs == nullptr) {
        setFileError(XML_ID_FILE_COULD_NOT_BE_OPENED, nullptr);
        return XML_ID_FILE_COULD_NOT_BE_OPENED;
    }
    // The document goes to a temporary file beside the target, which replaces the target only
    // once it is whole and flushed: a failed save never costs the previous file.
    const std::string temp = std::string(path) + kSaveTempSuffix;
    mgfx::FileHandle handle = 0;
    if (fs->open(temp.c_str(), mgfx::FS_OPEN_WRITE | mgfx::FS_OPEN_CREATE, kFilePriority, &handle,
                 0, false) < 0) {
        setFileError(XML_ID_FILE_COULD_NOT_BE_OPENED, nullptr);
        return XML_ID_FILE_COULD_NOT_BE_OPENED;
    }
    bool failed = false;
    {
        // The scope ends the printer before the handle is flushed and closed; its failure flag has
        // to be read inside.
        VNXMLPrinter printer(handle);
        Accept(&printer);
        failed = printer.failed();
    }
    if (!failed && fs->flush(handle, false) < 0) failed = true;
    // Closes after a failed print or flush too, so the handle is not leaked, and before the
    // replace or delete touches the file. A failing close also stops the replace.
    if (fs->close(&handle, false) < 0) failed = true;
    if (!failed && fs->replaceFile(temp.c_str(), path) < 0) failed = true;
    if (failed) {
        fs->deleteFile(temp.c_str());
        setFileError(XML_ID_FILE_COULD_NOT_BE_OPENED, nullptr);
    }
    return errorId();
}

int VNXMLDocument::loadRootFile(const char* name) {
    // A null name turns into the bare alias. The joined string lives until loadFile has returned,
    // so its pointer stays good throughout.
    return loadFile(("ROOT:" + std::string(name != nullptr ? name : "")).c_str());
}

int VNXMLDocument::saveRootFile(const char* name) {
    return saveFile(("ROOT:" + std::string(name != nullptr ? name : "")).c_str());
}

// ---- printer

VNXMLPrinter::VNXMLPrinter(std::uint64_t fileHandle, bool compact)
    : tinyxml2::XMLPrinter(nullptr, compact, 0), m_handle(fileHandle) {}

void VNXMLPrinter::print(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    vprint(format, args);
    va_end(args);
}

// The override the base class calls for its formatted output; it shares vprint with the public
// print.
void VNXMLPrinter::Print(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    vprint(format, args);
    va_end(args);
}

void VNXMLPrinter::vprint(const char* format, std::va_list args) {
    char piece[kPieceBytes];
    std::va_list again;
    // The first vsnprintf uses up args, so the second pass for a long piece needs a copy taken
    // beforehand.
    va_copy(again, args);
    const int length = std::vsnprintf(piece, sizeof piece, format, args);
    if (length < 0) {
        va_end(again);
        return;
    }
    // The length excludes the terminating zero: 2559 characters still fit the 2560 bytes, 2560
    // need the larger buffer.
    if (static_cast<std::size_t>(length) < sizeof piece) {
        va_end(again);
        Write(piece, static_cast<std::size_t>(length));
        return;
    }
    // A longer piece gets a buffer of its own, so that it is written whole.
    const std::size_t bytes = static_cast<std::size_t>(length) + 1;
    // Running out of memory sets the failure flag instead of throwing, so saveFile can still close
    // the handle and delete its temporary file.
    std::unique_ptr<char[]> large(new (std::nothrow) char[bytes]);
    if (large == nullptr) {
        m_failed = true;
    } else {
        std::vsnprintf(large.get(), bytes, format, again);
        Write(large.get(), static_cast<std::size_t>(length));
    }
    va_end(again);
}

void VNXMLPrinter::Write(const char* data, std::size_t size) {
    if (m_handle == 0) {
        tinyxml2::XMLPrinter::Write(data, size);
        return;
    }
    mgfx::CFileSystem* fs = mgfx::systemFileSystem();
    // After one failure nothing more is written, so no later piece lands behind a gap.
    if (m_failed || size == 0) return;
    std::uint64_t written = 0;
    // A short write counts as a failure even when the call itself succeeds.
    if (fs == nullptr || fs->write(m_handle, data, size, &written, false) < 0 || written != size)
        m_failed = true;
}

// Without this override single characters would go to the base's memory buffer and be missing from
// the file.
void VNXMLPrinter::Putc(char ch) { Write(&ch, 1); }

}  // namespace vantor
