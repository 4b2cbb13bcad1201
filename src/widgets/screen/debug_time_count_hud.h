// Development time-count display: a list of entries (two values given when an entry is made and
// a count starting at 0). Only its lifetime exists: nothing creates it, adds entries or draws it.
#pragma once

#include <cstdint>
#include <vector>

#include "app/memory/singleton.h"

class DebugTimeCountHud : public vantor::VNSingleton<DebugTimeCountHud> {
public:
    struct Entry {
        std::int32_t first = 0;
        std::int32_t second = 0;
        std::int32_t count = 0;
    };

    // Registers the singleton with an empty list; the destructor frees the list and clears it.
    DebugTimeCountHud() : vantor::VNSingleton<DebugTimeCountHud>(this) {}
    ~DebugTimeCountHud() override = default;

    const std::vector<Entry>& entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
};
