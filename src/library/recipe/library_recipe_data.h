// The encyclopedia's recipe-idea rows: per row the item, two start flags and the group 0..4.
// Provisional: rows the loader or a test sets; the table file comes with the encyclopedia. Game
// thread only.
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
    static LibraryRecipeData& instance();
    std::int32_t rowCount() const;
    // Row i; null outside.
    const LibraryRecipeIdeaRow* row(std::int32_t i) const;
    void setRows(const std::vector<LibraryRecipeIdeaRow>& rows);

private:
    std::vector<LibraryRecipeIdeaRow> m_rows;
};
