// The book navigator: hint lines read from "Saves/bookNavi/bookNavigator.xml" (coded), each open
// within a window of story events or of one recipe idea's learning states, and the pick of the
// hint to show now among the eligible ones of the highest priority.
//
// One navigator for the run, made on first use (default heap) and destroyed at shut-down. It is
// loaded on the loading thread during start-up and picked on the game thread; no lock. Events,
// recipe idea states and the current field map come through the party services, the alchemy
// level through the item save services.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantor {

struct BookNaviHint {
    std::int32_t index = 0;        // row position in the file
    std::uint8_t storyHint = 0;    // 1: the row names no recipe idea 0..555; follows events
    std::int32_t startEvent = -1;  // opens the hint (-1: none)
    std::int32_t endEvent = -1;    // closes it
    std::int32_t recipeIdea = -1;
    std::int32_t startLearnState = -1;  // the idea's state in which the hint applies
    std::int32_t endLearnState = -1;    // the state from which it no longer applies
    std::int32_t priority = 0;
    std::string text;
    std::int32_t alchemyLevelMin = 0;
    std::int32_t alchemyLevelMax = 0;
};

class BookNavigator {
public:
    static constexpr const char* kFile = "Saves/bookNavi/bookNavigator.xml";
    static constexpr std::uint32_t kTableDecodeSlack = 0x40000;
    static constexpr std::int32_t kRecipeIdeas = 556;
    // "RECIPE_LEARN_STATE_LEARN": such a hint needs the player on field map 0.
    static constexpr std::int32_t kLearnStateOnFieldMapZero = 5;

    // The navigator, made (empty, lastShown 0) when there is none; null only when out of memory.
    static BookNavigator* instance();
    // The navigator when it exists, else null.
    static BookNavigator* existing();
    // Destroys the navigator; the next instance() makes a new one.
    static void destroy();
    // Makes the navigator when needed and loads it once.
    static bool loadAll();

    // Reads the table; false (the list kept as it was) when the file cannot be loaded or parsed.
    bool load();
    // The hint to show now, or null when none is eligible.
    const BookNaviHint* pickHint();

    const std::vector<BookNaviHint>& hints() const { return m_hints; }
    std::int32_t lastShown() const { return m_lastShown; }

private:
    bool eligible(const BookNaviHint& hint) const;

    std::vector<BookNaviHint> m_hints;
    std::int32_t m_lastShown = 0;  // index of the hint drawn last
};

}  // namespace vantor
