// The rumor table: its life, its read and its rows.
#include "field/data/rumor_table.h"

#include <iterator>

#include "app/memory/lazy_object.h"
#include "system/files/data/table_file_check.h"

namespace {
// The holder of the shared table. It can fail to give one, which instance() and loadRumorTable()
// handle differently.
vantor::LazyObject<RumorTable> g_rumorTable;
}  // namespace

RumorTable& RumorTable::instance() {
    RumorTable* table = g_rumorTable.get();
    if (table != nullptr) return *table;
    // The function returns a reference and cannot answer null, so callers get this static table
    // instead. destroy() does not touch it, so rows set on it stay.
    static RumorTable spare;
    return spare;
}

RumorTable* RumorTable::existing() { return g_rumorTable.existing(); }
void RumorTable::destroy() { g_rumorTable.destroy(); }

bool RumorTable::load() {
    // The flag takes the result of the latest call, so a failure after a success turns it false
    // again.
    m_loaded = vantor::areCodedXmlTablesReadable(kFiles, std::size(kFiles));
    return m_loaded;
}

const RumorRow* RumorTable::row(std::int32_t id) const {
    const auto found = m_rows.find(id);
    return found != m_rows.end() ? &found->second : nullptr;
}

void RumorTable::setRow(std::int32_t id, const RumorRow& row) { m_rows[id] = row; }

std::string RumorTable::nameOf(std::int32_t id) const {
    const auto found = m_names.find(id);
    // An id without a name gives an empty string, the same answer as a name set to empty.
    return found != m_names.end() ? found->second : std::string();
}

void RumorTable::setName(std::int32_t id, const std::string& name) { m_names[id] = name; }

// Drops rows and names together but leaves m_loaded as it was.
void RumorTable::clear() {
    m_rows.clear();
    m_names.clear();
}

bool loadRumorTable() {
    // Asks the holder directly, because instance() would hide the failure behind its spare table;
    // here a null means the step fails.
    RumorTable* table = g_rumorTable.get();
    return table != nullptr && table->load();
}
