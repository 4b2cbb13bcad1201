// Provisional: the least encounter table: rows with their keys (the program's 448 rows, each
// keyed by its index, or rows tests give), and the lookup of a random row by key. Game thread
// only.
#pragma once

#include <cstdint>
#include <vector>

class Encounter {
public:
    // The key of each row, row 0 first; replaces the rows.
    static void setRows(std::vector<std::int32_t> keys);
    static void clearRows();
    // The table's 448 rows, each row's key its index (the program installs them at start-up).
    static void useTableKeys();
    static constexpr std::int32_t kTableRows = 448;
    static std::int32_t rowCount();
    // A random row index among the rows whose key equals key (one draw of the C runtime's
    // generator); -1 when none has it.
    static std::int32_t findByKey(std::int32_t key);
};
