// The rumor table's rows.
#include "field/data/rumor_table.h"

RumorTable& RumorTable::instance() {
    static RumorTable table;
    return table;
}

const RumorRow* RumorTable::row(std::int32_t id) const {
    const auto found = m_rows.find(id);
    return found != m_rows.end() ? &found->second : nullptr;
}

void RumorTable::setRow(std::int32_t id, const RumorRow& row) { m_rows[id] = row; }

void RumorTable::clear() { m_rows.clear(); }
