// The rumor table: per rumor id its offer count, deadline, reappearance interval and the "redo"
// and "register" flags. Provisional: rows the loader or a test sets; the table file comes with
// the rumors. Game thread only.
#pragma once

#include <cstdint>
#include <map>

struct RumorRow {
    std::int32_t count = 0;
    std::int32_t deadline = 0;
    std::int32_t interval = 0;
    bool redo = false;
    bool registered = false;
};

class RumorTable {
public:
    static RumorTable& instance();
    // The row of the id; null when the table has none.
    const RumorRow* row(std::int32_t id) const;
    void setRow(std::int32_t id, const RumorRow& row);
    void clear();

private:
    std::map<std::int32_t, RumorRow> m_rows;
};
