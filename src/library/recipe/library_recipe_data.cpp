// The encyclopedia's recipe-idea store: its life, its read and its rows.
#include "library/recipe/library_recipe_data.h"

#include <cstddef>
#include <iterator>

#include "app/memory/lazy_object.h"
#include "system/files/data/table_file_check.h"

namespace {
// Keeps one store behind a lazy holder and gives access to its rows by index. The start-up step
// makes the store and checks its six files, and the result is kept as the loaded flag.
vantor::LazyObject<LibraryRecipeData> g_libraryRecipeData;
}  // namespace

LibraryRecipeData& LibraryRecipeData::instance() {
    LibraryRecipeData* data = g_libraryRecipeData.get();
    if (data != nullptr) return *data;
    static LibraryRecipeData spare;
    return spare;
}

LibraryRecipeData* LibraryRecipeData::existing() { return g_libraryRecipeData.existing(); }
void LibraryRecipeData::destroy() { g_libraryRecipeData.destroy(); }

bool LibraryRecipeData::loadAll() {
    // The flag takes the result of each call, so a failed reload clears an earlier success; the
    // rows stay as they were.
    m_loaded = vantor::areCodedXmlTablesReadable(kFiles, std::size(kFiles));
    return m_loaded;
}

std::int32_t LibraryRecipeData::rowCount() const {
    return static_cast<std::int32_t>(m_rows.size());
}

const LibraryRecipeIdeaRow* LibraryRecipeData::row(std::int32_t i) const {
    if (i < 0 || i >= rowCount()) return nullptr;
    return &m_rows[static_cast<std::size_t>(i)];
}

void LibraryRecipeData::setRows(const std::vector<LibraryRecipeIdeaRow>& rows) { m_rows = rows; }

bool loadRecipeIdeaTables() {
    // Asks the holder and not instance(), so a null store makes the step return false and the
    // spare is never loaded.
    LibraryRecipeData* data = g_libraryRecipeData.get();
    return data != nullptr && data->loadAll();
}
