// The sample navigator hints: story hints along the first events, recipe hints on the first
// recipe ideas, and a low-priority fallback.
#include "testing/gen/book_navigator_writer.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/tables/tag_converters.h"
#include "data/tables/tag_tables.h"
#include "testing/coded_file_writer.h"
#include "testing/gen/sample_tags.h"

namespace z64test {

namespace {

// Builds one story row. Both event numbers are rows of the event list and are turned into tags
// here, while the priority is written as a plain decimal, so it may be negative.
XmlRow naviSampleStory(const std::string& text, int priority, int start, int end) {
    XmlRow row = {{"text", text},
                  {"priority", std::to_string(priority)},
                  {"start_event", sampleTag(vantor::TagList::Event, start)}};
    // A negative end leaves the column out altogether, so -1 is never looked up as a tag. The
    // "Rest at home" row passes 0, -1 and carries only start_event; its priority, also -1, is
    // still written as "-1".
    if (end >= 0) row.push_back({"end_event", sampleTag(vantor::TagList::Event, end)});
    return row;
}

// Writes all seven columns for each hint. The six numbers share one type, so a swapped pair still
// compiles: 2, 2, 5, 7, 5, 50 reads as priority 2, idea 2, states 5 to 7, levels 5 to 50.
XmlRow naviSampleRecipe(const std::string& text, int priority, int idea, int startState,
                        int endState, int levelMin, int levelMax) {
    return {{"text", text},
            {"priority", std::to_string(priority)},
            {"recipeidea_tag", sampleTag(vantor::TagList::RecipeIdea, idea)},
            {"start_recipe_learn_state", sampleTag(vantor::TagList::RecipeLearnState, startState)},
            {"end_recipe_learn_state", sampleTag(vantor::TagList::RecipeLearnState, endState)},
            {"alchemy_lv_min", std::to_string(levelMin)},
            {"alchemy_lv_max", std::to_string(levelMax)}};
}

}  // namespace

// Story and recipe rows share one table with no column naming their kind; only the columns present
// tell them apart.
std::string bookNavigatorSampleTable() {
    // Learning states: 2 open, 4 waiting to learn, 5 learning (field map 0 only), 7 mastered.
    const std::vector<XmlRow> rows = {
        naviSampleStory("Take a look around the workshop first.", 0, 0, 1),
        naviSampleStory("Ask around town for work.", 1, 1, 2),
        naviSampleStory("Head out of town and gather some materials.", 1, 1, 3),
        naviSampleStory("Report back at the town square.", 2, 3, 4),
        naviSampleStory("There may be more to find in the woods.", 0, 4, 6),
        naviSampleStory("Rest at home when the day is done.", -1, 0, -1),
        naviSampleRecipe("A new recipe idea is waiting. Try it in the cauldron.", 1, 0, 2, 4, 1,
                         10),
        naviSampleRecipe("Think over the idea you have found.", 1, 1, 4, 5, 1, 20),
        naviSampleRecipe("Study the recipe at the workshop table.", 2, 2, 5, 7, 5, 50),
        naviSampleRecipe("With more practice this recipe will open up.", 0, 3, 2, 7, 20, 50),
    };
    return xmlTableText(rows, "BookNavigator", "Navi");
}

}  // namespace z64test
