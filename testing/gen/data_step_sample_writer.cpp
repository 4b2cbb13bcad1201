// The sample start-up data files of the tables without rows, and the character shader
// parameters.
#include "testing/gen/data_step_sample_writer.h"

#include "testing/codec_writer.h"
#include "testing/coded_file_writer.h"
#include "testing/data_file_writer.h"

namespace z64test {

namespace {

using StepSampleBytes = std::vector<std::uint8_t>;

// The coded files under "ROOT:" that hold an empty table, and the name of each one's root.
struct EmptyTableSample {
    // The path has no ".e"; dataStepSampleFiles adds it to form the coded file's name.
    const char* path;
    // This must be the table's root element name, as it is passed unchanged to the XML writer.
    const char* root;
};

constexpr EmptyTableSample kEmptyTableSamples[] = {
    {"Saves/shop/ShopList.xml", "ShopList"},
    {"Saves/shop/ShopData.xml", "ShopData"},
    {"Saves/shop/ShopCmd.xml", "ShopCmd"},
    {"Saves/shop/ShopRandomSpace.xml", "ShopRandomSpace"},
    {"Saves/quest/QuestBattle.xml", "QuestBattle"},
    {"Saves/quest/QuestMix.xml", "QuestMix"},
    {"Saves/quest/QuestCollect.xml", "QuestCollect"},
    {"Saves/quest/QuestEvent.xml", "QuestEvent"},
    {"Saves/quest/QuestBattleG.xml", "QuestBattleG"},
    {"Saves/quest/QuestMixG.xml", "QuestMixG"},
    {"Saves/quest/QuestCollectG.xml", "QuestCollectG"},
    {"Saves/quest/QuestGroup.xml", "QuestGroup"},
    {"Saves/quest/QuestGroupDelivery.xml", "QuestGroupDelivery"},
    {"Saves/quest/QuestPropertyTable.xml", "QuestPropertyTable"},
    {"Saves/quest/QuestPrizeItem.xml", "QuestPrizeItem"},
    {"Saves/quest/QuestFlavorText.xml", "QuestFlavorText"},
};

// Codes the text's characters without a terminating NUL. Header form and number are the same for
// every file, so equal text is always coded with equal arguments.
StepSampleBytes codedSampleText(const std::string& text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    return codedFile(StepSampleBytes(bytes, bytes + text.size()), CodedHeader::Version2, 0x1234);
}

}  // namespace

// These rows are the single source for the shader parameter file, and a caller can compare what it
// loads with them. The shared texture name has 16 characters, within the limit below.
std::vector<std::pair<std::string, std::string>> charaShaderParamSampleRows() {
    // A texture file name holds at most 23 characters.
    return {
        {"toonRampMap", "ui/sys_white.v9t"},
        {"rimMaskMap", "ui/sys_white.v9t"},
        {"specularMap", "ui/sys_white.v9t"},
    };
}

// Each table goes from rows to XML text to coded bytes, and is returned with its path; nothing is
// written to disk here. The shader parameters come first, then the empty tables in the order of
// their list.
std::vector<std::pair<std::string, StepSampleBytes>> dataStepSampleFiles() {
    std::vector<std::pair<std::string, StepSampleBytes>> files;
    std::vector<XmlRow> params;
    for (const auto& [name, texture] : charaShaderParamSampleRows())
        params.push_back({{"Name", name}, {"TexFile", texture}});
    files.emplace_back("Saves/shader/chara_shader_param.xml.e",
                       codedSampleText(xmlTableText(params, "CharaShaderParam", "Param")));
    // An empty row list leaves a table with its root but no rows, so "Row" names an element that
    // never occurs in these files.
    for (const EmptyTableSample& table : kEmptyTableSamples)
        files.emplace_back(std::string(table.path) + ".e",
                           codedSampleText(xmlTableText({}, table.root, "Row")));
    return files;
}

}  // namespace z64test
