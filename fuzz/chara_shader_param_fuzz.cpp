// Fuzz target of the character shader parameter table, start-up step 0's rows. The input is the
// XML text of "Saves/shader/chara_shader_param.xml", written as a coded file and read by the
// step's reader. Each row's two text fields must end inside their 24 bytes and hold the first
// 23 bytes (at most) of their attribute, as a plain parse of the same text gives them.
#include <tinyxml2.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/framework/chara_shader_params.h"
#include "fuzz_decode.h"
#include "testing/coded_file_writer.h"
#include "testing/fuzz_data_root.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_chara_shader_param {

namespace {

constexpr std::size_t kMaxInput = 1 << 15;
constexpr std::size_t kFieldBytes = sizeof(vantor::CharaShaderParam::name);

using vantor::CharaShaderParam;
using z64test::fuzzCheck;

bool charaParamFuzzRead(const std::uint8_t* data, std::size_t size,
                        std::vector<CharaShaderParam>& rows) {
    z64test::writeCodedFile(z64test::fuzzDataRoot(), vantor::kCharaShaderParamFile,
                            std::span<const std::uint8_t>(data, size));
    return vantor::readCharaShaderParams(rows);
}

// The field's text; it must end inside the field.
std::string_view charaParamFuzzField(const char (&field)[kFieldBytes]) {
    const void* end = std::memchr(field, '\0', kFieldBytes);
    fuzzCheck(end != nullptr);
    return std::string_view(field, static_cast<std::size_t>(static_cast<const char*>(end) - field));
}

// What the bounded field keeps of the attribute (none: empty).
std::string charaParamFuzzExpected(const tinyxml2::XMLElement& row, const char* name) {
    const char* value = row.Attribute(name);
    if (value == nullptr) return std::string();
    return std::string(value, std::min(std::strlen(value), kFieldBytes - 1));
}

void appendLine(std::vector<std::uint8_t>& out, const std::string& line) {
    out.insert(out.end(), line.begin(), line.end());
    out.push_back('\n');
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(chara_shader_param)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    std::vector<CharaShaderParam> rows;
    const bool loaded = charaParamFuzzRead(data, size, rows);
    if (!loaded) {
        fuzzCheck(rows.empty());
        return 0;
    }
    // The same text parsed on its own: the rows are the root's element children, in order.
    tinyxml2::XMLDocument document;
    const bool parsed =
        document.Parse(reinterpret_cast<const char*>(data), size) == tinyxml2::XML_SUCCESS;
    const tinyxml2::XMLElement* root = parsed ? document.RootElement() : nullptr;
    const tinyxml2::XMLElement* row = root != nullptr ? root->FirstChildElement() : nullptr;
    for (const CharaShaderParam& param : rows) {
        const std::string_view name = charaParamFuzzField(param.name);
        const std::string_view texture = charaParamFuzzField(param.texFile);
        if (!parsed) continue;
        fuzzCheck(row != nullptr);
        fuzzCheck(name == charaParamFuzzExpected(*row, "Name"));
        fuzzCheck(texture == charaParamFuzzExpected(*row, "TexFile"));
        row = row->NextSiblingElement();
    }
    if (parsed) fuzzCheck(row == nullptr);
    return 0;
}

// The rows an input's XML reads: the load's result and count, then one line per row with the
// parameter name and the texture file.
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size > kMaxInput) return false;
    std::vector<CharaShaderParam> rows;
    const bool loaded = charaParamFuzzRead(data, size, rows);
    out.clear();
    appendLine(out, "loaded " + std::to_string(loaded) + " " + std::to_string(rows.size()));
    for (const CharaShaderParam& param : rows)
        appendLine(out, std::string(param.name) + " | " + std::string(param.texFile));
    return true;
}

}  // namespace z64fuzz_chara_shader_param
