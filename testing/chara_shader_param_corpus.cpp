// The character shader parameter table's fuzz corpus.
#include "testing/chara_shader_param_corpus.h"

#include <utility>

#include "testing/coded_file_writer.h"

namespace z64test {

namespace {

using ParamCells = std::vector<std::pair<std::string, std::string>>;  // (Name, TexFile)

// Builds named inputs for the table's fuzz target. Valid entries write their XML and their
// expected payload from the same rows, so the two agree on count and order; the other entries
// carry raw text, the valid flag off and an empty payload. charaShaderParamCorpus gathers both
// kinds in a fixed order and reads nothing from disk.
std::vector<std::uint8_t> paramCorpusBytes(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

CharaShaderParamCorpusFile paramCorpusValid(const std::string& name, const ParamCells& rows) {
    std::vector<XmlRow> table;
    std::string payload = "loaded 1 " + std::to_string(rows.size()) + "\n";
    for (const auto& [param, texture] : rows) {
        table.push_back({{"Name", param}, {"TexFile", texture}});
        // The cut applies to the payload alone; the XML keeps the full text. In long_fields the
        // 24-character name loses its final x here, so both rows expect the same name.
        payload += param.substr(0, 23) + " | " + texture.substr(0, 23) + "\n";
    }
    return {name, paramCorpusBytes(xmlTableText(table, "CharaShaderParam", "Param")), true,
            paramCorpusBytes(payload)};
}

CharaShaderParamCorpusFile paramCorpusOther(const std::string& name, const std::string& text) {
    return {name, paramCorpusBytes(text), false, {}};
}

}  // namespace

std::vector<CharaShaderParamCorpusFile> charaShaderParamCorpus() {
    std::vector<CharaShaderParamCorpusFile> files;
    files.push_back(
        paramCorpusValid("three_rows", {{"toonRampMap", "ui/sys_white.v9t"},
                                        {"rimMaskMap", "Shader/texture/lm_dummy_white.v9t"},
                                        {"specularMap", "ui/sys_white.v9t"}}));
    // 23 characters fit; 24 and more are cut to 23.
    files.push_back(
        paramCorpusValid("long_fields", {{"abcdefghijklmnopqrstuvw", "0123456789abcdefghijklmnopq"},
                                         {"abcdefghijklmnopqrstuvwx", "t.v9t"}}));
    ParamCells many;
    for (int n = 0; n < 18; ++n)
        many.push_back({"param" + std::to_string(n), "tex/t" + std::to_string(n) + ".v9t"});
    files.push_back(paramCorpusValid("eighteen_rows", many));
    // A table without rows is still valid and expects "loaded 1 0", unlike comment_only below,
    // which has no root element.
    files.push_back(paramCorpusValid("no_rows", {}));
    // Well-formed XML can still be an invalid input: these rows lack one column or both.
    files.push_back(
        paramCorpusOther("missing_columns", "<T><P/><P Name=\"only\"/><P TexFile=\"x.v9t\"/></T>"));
    files.push_back(paramCorpusOther("unclosed", "<T><P Name=\"a\" TexFile=\"b\"></T>"));
    files.push_back(paramCorpusOther("not_xml", "Name=a TexFile=b"));
    files.push_back(paramCorpusOther("comment_only", "<!-- no table -->"));
    files.push_back(paramCorpusOther("empty", ""));
    return files;
}

}  // namespace z64test
