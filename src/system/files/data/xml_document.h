// The engine's XML document: tinyxml2's document and parser with file loads and saves through
// the engine's file layers, and the printer that writes straight to a file-system handle.
//
// Error ids are the program's own numbering (XmlError below), whatever tinyxml2 build is linked:
// loadFile, saveFile, parse and errorId() answer them. Loading reads the whole file through the
// buffered file stream; saving prints to a temporary file through the graphics library's file
// system and moves it over the path once it is whole. A document belongs to one thread at a time.
#pragma once

#include <tinyxml2.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vantor {

// The error ids of the program.
enum XmlError : int {
    XML_ID_SUCCESS = 0,
    XML_ID_NO_ATTRIBUTE = 1,
    XML_ID_WRONG_ATTRIBUTE_TYPE = 2,
    XML_ID_FILE_NOT_FOUND = 3,
    XML_ID_FILE_COULD_NOT_BE_OPENED = 4,
    XML_ID_FILE_READ_ERROR = 5,
    XML_ID_ELEMENT_MISMATCH = 6,
    XML_ID_PARSING_ELEMENT = 7,
    XML_ID_PARSING_ATTRIBUTE = 8,
    XML_ID_IDENTIFYING_TAG = 9,
    XML_ID_PARSING_TEXT = 10,
    XML_ID_PARSING_CDATA = 11,
    XML_ID_PARSING_COMMENT = 12,
    XML_ID_PARSING_DECLARATION = 13,
    XML_ID_PARSING_UNKNOWN = 14,
    XML_ID_EMPTY_DOCUMENT = 15,
    XML_ID_MISMATCHED_ELEMENT = 16,
    XML_ID_PARSING = 17,
    XML_ID_CAN_NOT_CONVERT_TEXT = 18,
    XML_ID_NO_TEXT_NODE = 19,
    XML_ID_ELEMENT_DEPTH_EXCEEDED = 20,
};

// The program's id of a tinyxml2 error.
int toXmlErrorId(tinyxml2::XMLError error);

class VNXMLDocument : public tinyxml2::XMLDocument {
public:
    VNXMLDocument() : tinyxml2::XMLDocument(true) {}
    ~VNXMLDocument();

    // Clears the document and parses the whole file; 3 (error text 1 = the path) when it cannot
    // be opened, 15 when it is empty or holds only white space around a UTF-8 byte order mark
    // (the mark sets the write-BOM flag), else the parser's id.
    int loadFile(const char* path);
    // Prints the document (the mark first when the flag is set) to a temporary file beside the
    // path, flushes it and moves it over the path. 4 when a step fails: the file at the path is
    // then untouched and the temporary file removed. Else the document's error id.
    int saveFile(const char* path);
    int loadRootFile(const char* name);
    int saveRootFile(const char* name);

    // tinyxml2's parse from memory; answers the program's id.
    int parse(const char* text, std::size_t length);
    // Hides the base's Parse so that a file error of an earlier load never outlives a parse.
    tinyxml2::XMLError Parse(const char* text, std::size_t length = static_cast<std::size_t>(-1));

    // The document's error id: the file error of the last load or save, else the parser's.
    int errorId() const;
    // The path for error 3, tinyxml2's description for a parse error, empty otherwise.
    const char* errorText1() const;

private:
    void setFileError(int id, const char* text);

    int m_fileError = XML_ID_SUCCESS;
    std::string m_errorText1;
};

// tinyxml2's printer that, given a file-system handle, writes every piece straight to the file
// (waiting for each write); with handle 0 it prints into its own memory buffer as tinyxml2 does.
// A formatted piece of any length is written whole.
class VNXMLPrinter : public tinyxml2::XMLPrinter {
public:
    explicit VNXMLPrinter(std::uint64_t fileHandle, bool compact = false);

    // The printer's formatted output.
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // True when a write to the file failed; later pieces are then dropped.
    bool failed() const { return m_failed; }

    static constexpr std::size_t kPieceBytes = 2560;

protected:
    using tinyxml2::XMLPrinter::Write;
    void Print(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    void Write(const char* data, std::size_t size) override;
    void Putc(char ch) override;

private:
    void vprint(const char* format, std::va_list args);

    std::uint64_t m_handle = 0;
    bool m_failed = false;
};

}  // namespace vantor
