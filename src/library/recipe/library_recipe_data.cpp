// The encyclopedia's recipe-idea rows.
#include "library/recipe/library_recipe_data.h"

#include <cstddef>

LibraryRecipeData& LibraryRecipeData::instance() {
    static LibraryRecipeData data;
    return data;
}

std::int32_t LibraryRecipeData::rowCount() const {
    return static_cast<std::int32_t>(m_rows.size());
}

const LibraryRecipeIdeaRow* LibraryRecipeData::row(std::int32_t i) const {
    if (i < 0 || i >= rowCount()) return nullptr;
    return &m_rows[static_cast<std::size_t>(i)];
}

void LibraryRecipeData::setRows(const std::vector<LibraryRecipeIdeaRow>& rows) { m_rows = rows; }
