// The start-up tables of the sample data without rows: coded roots and an empty music target
// list.
#include "testing/gen/boot_table_samples.h"

#include <filesystem>

#include "testing/codec_writer.h"
#include "testing/coded_file_writer.h"

namespace z64test {

namespace {

using BootSampleBytes = std::vector<std::uint8_t>;

// The coded tables, named as the loaders read them (without ".e").
constexpr const char* kBootCodedTables[] = {
    "Saves/mix/mixBonus.xml",
    "Saves/mix/mixRuleData.xml",
    "Saves/mix/mixMotionData.xml",
    "Saves/recipeIdea/RecipeIdeaData.xml",
    "Saves/recipeIdea/RecipeBonusData.xml",
    "Saves/recipeIdea/RecipeConnector.xml",
    "Saves/recipeIdea/RecipeLearnCond.xml",
    "Saves/recipeIdea/RecipeMap.xml",
    "Saves/rank/Rank.xml",
    "Saves/townmap/TownMap.xml",
    "Saves/townmap/TownMapGroup.xml",
    "Saves/library/LibraryItem.xml",
    "Saves/library/LibraryEffDetail.xml",
    "Saves/library/LibraryEsp.xml",
    "Saves/library/LibraryMonster.xml",
    "Saves/library/LibraryMap.xml",
    "Saves/library/LibraryBuild.xml",
    "Saves/library/LibraryHelp.xml",
    "Saves/rumor/rumor.xml",
    "Saves/dollmake/dollmake_change.xml",
    "Saves/dollmake/dollmake_reaction.xml",
    "Saves/dollmake/dollmake_message.xml",
    "Saves/dollmake/dollmakeMotionData.xml",
    "Saves/dollmake/dollmakeBgmData.xml",
};

BootSampleBytes bootSampleText(const std::string& text) {
    return BootSampleBytes(text.begin(), text.end());
}

}  // namespace

std::vector<std::pair<std::string, BootSampleBytes>> bootTableSampleFiles() {
    std::vector<std::pair<std::string, BootSampleBytes>> files;
    for (const char* name : kBootCodedTables) {
        // The root element is named after the file, as the data tables are.
        const std::string root = std::filesystem::path(name).stem().string();
        const BootSampleBytes text = bootSampleText(xmlTableText({}, root));
        files.emplace_back(std::string(name) + ".e",
                           codedFile(text, CodedHeader::Version2, 0x1234));
    }
    files.emplace_back("DLC/bgm/target_a.xml",
                       bootSampleText("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<target_a>\n"
                                      "</target_a>\n"));
    return files;
}

}  // namespace z64test
