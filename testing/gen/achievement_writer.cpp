// The sample achievement tables: story milestones in the main file, character, collection and
// free records in the free file, each row on one condition type with a goal and a few gates.
#include "testing/gen/achievement_writer.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "data/tables/tag_converters.h"
#include "data/tables/tag_tables.h"
#include "testing/coded_file_writer.h"
#include "testing/gen/sample_tags.h"

namespace z64test {

namespace {

constexpr int kAchievementSampleRows = 1023;
constexpr int kAchievementSampleTypes = 100;
constexpr int kAchievementSampleEvents = 1315;
constexpr int kAchievementSampleMaps = 336;
constexpr int kAchievementSampleAreas = 25;
constexpr int kAchievementSampleBonuses = 92;
// Condition types 0..8 name other achievements in their parameters.
constexpr int kAchievementSampleLinkedTypes = 9;

std::string achievementSampleTag(int id) { return sampleTag(vantor::TagList::Achievement, id); }

bool achievementSampleIsMain(const std::string& tag) {
    return tag.rfind("ACHIEVEMENT_MAIN", 0) == 0;
}

// Row n's display text: its tag without the prefix, words spaced.
std::string achievementSampleName(const std::string& tag) {
    std::string name = tag.substr(std::string("ACHIEVEMENT_").size());
    for (char& c : name)
        if (c == '_') c = ' ';
    return name;
}

XmlRow achievementSampleRow(int n, const std::string& tag) {
    // Types spread over all 100 (37 is coprime with 100); every 50th row has no condition.
    const int type = (n * 37) % kAchievementSampleTypes;
    XmlRow row{{"Name", achievementSampleName(tag)},
               {"cntPavin", std::to_string(n % 5)},
               {"cntDunvo", std::to_string(n % 3)}};
    if (n % 4 == 1)
        row.emplace_back("startEv",
                         sampleTag(vantor::TagList::Event, n % kAchievementSampleEvents));
    if (n % 9 == 2)
        row.emplace_back(
            "endEv", sampleTag(vantor::TagList::Event, (n * 7 + 500) % kAchievementSampleEvents));
    // A chain: some rows wait for the row before them; a few close when the next one unlocks.
    if (n > 0 && n % 3 == 1) row.emplace_back("condAc", achievementSampleTag(n - 1));
    if (n + 1 < kAchievementSampleRows && n % 97 == 5)
        row.emplace_back("condAcNot", achievementSampleTag(n + 1));
    if (n % 11 == 3)
        row.emplace_back("map", sampleTag(vantor::TagList::FieldMap, n % kAchievementSampleMaps));
    if (n % 13 == 6)
        row.emplace_back("area",
                         sampleTag(vantor::TagList::FieldArea, n % kAchievementSampleAreas));
    if (n % 5 == 0)
        row.emplace_back("Bonus", sampleTag(vantor::TagList::Bonus, n % kAchievementSampleBonuses));
    if (n % 50 == 49) {
        row.emplace_back("WorkCond", "");
    } else {
        row.emplace_back("WorkCond", sampleTag(vantor::TagList::AchievementWorkCond, type));
    }
    if (type < kAchievementSampleLinkedTypes) {
        // Another achievement (an earlier one where there is one) and a small threshold.
        row.emplace_back("Prm1", achievementSampleTag(n > 0 ? n - 1 : n + 1));
        row.emplace_back("Prm2", std::to_string(1 + n % 4));
    } else {
        // A goal; every third row also a second, larger figure.
        row.emplace_back("Prm1", std::to_string(1 + (n % 20) * 5));
        if (n % 3 == 0) row.emplace_back("Prm2", std::to_string(100 + n));
    }
    row.emplace_back("envChangeLv", "0");
    return row;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> achievementSampleFiles() {
    std::vector<XmlRow> mainRows, freeRows;
    for (int n = 0; n < kAchievementSampleRows; ++n) {
        const std::string tag = achievementSampleTag(n);
        if (vantor::achievementTagToIndex(tag.c_str()) != n)
            throw std::runtime_error("achievement tag out of order: " + tag);
        const bool isMain = achievementSampleIsMain(tag);
        // Ids are positions, main rows first: the main tags must come first in the list.
        if (isMain && !freeRows.empty())
            throw std::runtime_error("main achievement after a free one: " + tag);
        (isMain ? mainRows : freeRows).push_back(achievementSampleRow(n, tag));
    }
    return {{"Saves/achievement/MainAchievement.xml",
             xmlTableText(mainRows, "MainAchievement", "Achievement")},
            {"Saves/achievement/FreeAchievement.xml",
             xmlTableText(freeRows, "FreeAchievement", "Achievement")}};
}

}  // namespace z64test
