// Script files for tests in the encodings the script loader reads.
#include "testing/script_file_writer.h"

#include <fstream>

#include "script/compiled.h"
#include "script/host.h"

namespace z64test {

namespace {

// The next code point of text at i (advancing i); a byte that starts no valid sequence is itself.
std::uint32_t scriptWriterNextCodePoint(const std::string& text, std::size_t& i) {
    const auto b = static_cast<std::uint8_t>(text[i++]);
    // The lead byte's high bits give the sequence length: 110 is 2, 1110 is 3, 11110 is 4. A stray
    // continuation byte gets 0 and is returned as itself.
    int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    // i is already past the lead byte, so length - 1 more bytes must remain; a sequence cut off by
    // the end of the text yields its lead byte alone.
    if (length <= 1 || i + static_cast<std::size_t>(length - 1) > text.size()) return b;
    // Keeps the lead byte's payload bits. For C3 A9 the mask is 0x1F, leaving 3, and the loop
    // makes 3 << 6 | 0x29 = 0xE9.
    std::uint32_t value = b & (0x7Fu >> length);
    for (int k = 1; k < length; ++k) {
        const auto c = static_cast<std::uint8_t>(text[i + static_cast<std::size_t>(k - 1)]);
        // i has not moved past the lead byte yet, so the bytes after a broken one are decoded
        // afresh by the next calls.
        if ((c & 0xC0) != 0x80) return b;
        value = value << 6 | (c & 0x3Fu);
    }
    i += static_cast<std::size_t>(length - 1);
    return value;
}

void scriptWriterPutUnit(std::vector<std::uint8_t>& out, std::uint32_t unit, bool bigEndian) {
    const auto lo = static_cast<std::uint8_t>(unit & 0xFF);
    const auto hi = static_cast<std::uint8_t>(unit >> 8 & 0xFF);
    out.push_back(bigEndian ? hi : lo);
    out.push_back(bigEndian ? lo : hi);
}

// Output callback for sq::writeCompiledScript; user must point to the byte vector, which gathers
// the pieces in call order.
bool scriptWriterSink(void* user, const unsigned char* bytes, std::size_t size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(user);
    out->insert(out->end(), bytes, bytes + size);
    return true;
}

}  // namespace

std::vector<std::uint8_t> encodeScriptText(const std::string& text, ScriptTextEncoding encoding) {
    std::vector<std::uint8_t> out;
    if (encoding == ScriptTextEncoding::Utf16Le || encoding == ScriptTextEncoding::Utf16Be) {
        const bool be = encoding == ScriptTextEncoding::Utf16Be;
        // Writing the mark through the same routine as the text gives it the matching byte order.
        scriptWriterPutUnit(out, 0xFEFF, be);
        // No increment here: the decoder moves i by at least one byte per call, which ends the
        // loop.
        for (std::size_t i = 0; i < text.size();) {
            const std::uint32_t cp = scriptWriterNextCodePoint(text, i);
            if (cp >= 0x10000) {
                // Above FFFF the code point becomes two units. For 1F600 the remainder is F600,
                // whose top ten bits give D83D and low ten bits DE00.
                scriptWriterPutUnit(out, 0xD800 + ((cp - 0x10000) >> 10), be);
                scriptWriterPutUnit(out, 0xDC00 + ((cp - 0x10000) & 0x3FF), be);
            } else {
                scriptWriterPutUnit(out, cp, be);
            }
        }
        return out;
    }
    out.reserve(text.size() + 3);
    if (encoding == ScriptTextEncoding::Utf8Mark) {
        for (const std::uint8_t b : {0xEF, 0xBB, 0xBF}) out.push_back(b);
    }
    for (const char c : text) out.push_back(static_cast<std::uint8_t>(c));
    return out;
}

std::vector<std::uint8_t> compileScriptText(const std::string& text, const char* sourceName) {
    std::vector<std::uint8_t> out;
    sq::VM* vm = sq::openVM(1024, nullptr);
    if (vm == nullptr) return out;
    if (sq::compileBufferToStack(*vm, text.data(), text.size(), sourceName, false)) {
        // The compiled closure is on top of the VM's stack, so it has to be written out before the
        // VM closes.
        const sq::Value closure = sq::stackValue(*vm, -1);
        // A failed write may already have passed some bytes to the sink; clearing them keeps a
        // partial script from looking valid.
        if (!sq::writeCompiledScript(*vm, closure, &scriptWriterSink, &out)) out.clear();
    }
    sq::closeVM(vm);
    return out;
}

bool writeScriptFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::error_code error;
    // A bare file name has no parent to create. The error code stops an exception and is not read:
    // if the folder is missing, the stream fails to open and the function returns false.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

}  // namespace z64test
