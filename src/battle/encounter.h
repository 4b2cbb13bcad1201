// Provisional: the least encounter table: rows with their keys, as tests give them (no rows are
// read yet), and the lookup of a random row by key. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

class Encounter {
public:
    // The key of each row, row 0 first; replaces the rows.
    static void setRows(std::vector<std::int32_t> keys);
    static void clearRows();
    static std::int32_t rowCount();
    // A random row index among the rows whose key equals key (one draw of the C runtime's
    // generator); -1 when none has it.
    static std::int32_t findByKey(std::int32_t key);
};
