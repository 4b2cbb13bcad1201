// Script files for tests: a script text as 8-bit, UTF-8 with or without its mark, UTF-16 in
// either byte order (each with its mark), or compiled into our compiled form.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace z64test {

enum class ScriptTextEncoding {
    Bytes,     // the text's bytes as they stand
    Utf8,      // UTF-8, no mark
    Utf8Mark,  // EF BB BF, then UTF-8
    Utf16Le,   // FF FE, then one little-endian unit per code point (surrogate pairs above FFFF)
    Utf16Be,   // FE FF, then one big-endian unit per code point
};

// The file bytes of text (given as UTF-8; Bytes and Utf8 copy it) in encoding. Invalid UTF-8 in
// text is copied byte by byte as code points 0x80-0xFF for the UTF-16 forms.
std::vector<std::uint8_t> encodeScriptText(const std::string& text, ScriptTextEncoding encoding);

// The text compiled by a VM of its own on the C heap and written with sq::writeCompiledScript;
// empty when it does not compile or cannot be written.
std::vector<std::uint8_t> compileScriptText(const std::string& text,
                                            const char* sourceName = "script");

// Writes bytes to the host path, making its folders. False when the write fails.
bool writeScriptFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace z64test
