// Writer of the achievement tables of the sample data: the XML texts of MainAchievement.xml and
// FreeAchievement.xml under "Saves/achievement/", 1023 made-up rows in the order of the content
// list of achievement tags (the "ACHIEVEMENT_MAIN" ones in the main file, the rest in the free
// file). Rows spread over the 100 condition types with small goals, and some carry start and end
// events, a required or excluding achievement, a map or area and a reward bundle; every tag used
// comes from the content and vocabulary lists, so it converts. Deterministic.
//
// Built into the sample-data generator, which links the data library for the lists.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace z64test {

// (path without ".e", XML text) of the main file, then the free file.
std::vector<std::pair<std::string, std::string>> achievementSampleFiles();

}  // namespace z64test
