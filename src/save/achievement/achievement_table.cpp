// The achievement table: its instance and rows.
#include "save/achievement/achievement_table.h"

#include "app/memory/memory_allocator.h"

namespace {
AchievementTable* g_table = nullptr;
mgfx::IMemoryAllocator* g_tableHeap = nullptr;

void retireAchievementTable(mgfx::IMemoryAllocator* heap) {
    if (g_table != nullptr && g_tableHeap == heap) AchievementTable::destroy();
}
}  // namespace

AchievementTable* AchievementTable::instance() {
    if (g_table == nullptr) {
        vantor::addHeapRetireHook(&retireAchievementTable);
        g_table = vantor::defaultHeapNew<AchievementTable>(g_tableHeap);
    }
    return g_table;
}

void AchievementTable::destroy() {
    AchievementTable* table = g_table;
    g_table = nullptr;
    vantor::defaultHeapDestroy(table, g_tableHeap);
    g_tableHeap = nullptr;
}

const AchievementRow& AchievementTable::row(std::int32_t id) const {
    static const AchievementRow kMissingRow;
    if (id < 0 || static_cast<std::size_t>(id) >= m_rows.size()) return kMissingRow;
    return m_rows[static_cast<std::size_t>(id)];
}

bool AchievementTable::load() {
    m_rows.clear();
    m_rows.reserve(1023);
    const bool main = readFile(kMainFile, true);
    const bool free = readFile(kFreeFile, false);
    return main && free;
}

// TODO(reader): the file reader.
bool AchievementTable::readFile(const char*, bool) { return false; }

bool loadAchievementTableStep() {
    AchievementTable* table = AchievementTable::instance();
    return table != nullptr && table->load();
}
