// The encyclopedia's recipe-idea store: per idea the item, two start flags and the group 0..4,
// with the bonus, connector, learn-condition, map and rank tables, read from six files under
// "Saves/recipeIdea/" and "Saves/rank/".
//
// Provisional: the load reads the six files whole and keeps no rows yet (the rows come with
// the encyclopedia); rows are those the loader or a test sets. The store is made on first use,
// whichever thread comes first; the start-up loader step loads it on the loading thread, the
// game thread reads it afterwards, and it is freed at shut-down.
#pragma once

#include <cstdint>
#include <vector>

struct LibraryRecipeIdeaRow {
    std::int32_t item = -1;
    bool startFlag1 = false;
    bool startFlag2 = false;
    std::int32_t group = 0;
};

class LibraryRecipeData {
public:
    // In reading order: ideas, bonuses, connectors, learn conditions, maps, ranks.
    static constexpr const char* kFiles[] = {
        "Saves/recipeIdea/RecipeIdeaData.xml",  "Saves/recipeIdea/RecipeBonusData.xml",
        "Saves/recipeIdea/RecipeConnector.xml", "Saves/recipeIdea/RecipeLearnCond.xml",
        "Saves/recipeIdea/RecipeMap.xml",       "Saves/rank/Rank.xml"};

    // The store, made (empty) on first use. Out of memory: a spare empty store that no step
    // loads.
    static LibraryRecipeData& instance();
    // The store when it exists, else null.
    static LibraryRecipeData* existing();
    static void destroy();

    // Reads the six files in order; false at the first that cannot be read.
    bool loadAll();
    // True once a load has read every file.
    bool isLoaded() const { return m_loaded; }

    std::int32_t rowCount() const;
    // Row i; null outside.
    const LibraryRecipeIdeaRow* row(std::int32_t i) const;
    void setRows(const std::vector<LibraryRecipeIdeaRow>& rows);

private:
    std::vector<LibraryRecipeIdeaRow> m_rows;
    bool m_loaded = false;
};

// The start-up loader step: makes the store when needed and loads it.
bool loadRecipeIdeaTables();
