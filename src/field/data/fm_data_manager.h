// The field data manager: creates the nine field data tables in their fixed order, then the
// people data manager, loads the tables and empties the people data; at shut-down releases the
// tables, empties and deletes the people data and deletes the tables in creation order.
//
// The application makes one manager at initialisation (create) and frees it at finalisation
// (destroy). Tables and the manager come from the default heap (object tag). Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class FMIData;
class FMDataNpcManager;

class FMDataManager {
public:
    static constexpr std::int32_t kTableCount = 9;
    static constexpr std::size_t kReservedTables = 16;

    // What the manager has just done, for observers, with the table index 0..8, or -1 for the
    // people data manager (create, clear, destroy).
    enum class Step { create, load, release, update, destroy, clear };
    using Observer = void (*)(Step step, std::int32_t table);

    FMDataManager();
    ~FMDataManager();
    FMDataManager(const FMDataManager&) = delete;
    FMDataManager& operator=(const FMDataManager&) = delete;

    // Constructs the nine tables in order, appending each right after its construction.
    void createTables();
    // createTables, the people data manager, every table's load in order, the people emptied.
    void loadAll();
    // Every table's release in order, the people emptied, the tables deleted in creation order
    // (entries left null), the people data manager deleted.
    void releaseAll();
    // Every table's update in order.
    void updateAll();

    const std::vector<FMIData*>& tables() const { return m_tables; }
    FMDataNpcManager* npcData() const { return m_npcData; }

    // The application's manager; null while none exists.
    static FMDataManager* instance();
    // Makes the manager when none exists and loads its tables; false only when out of memory.
    static bool create();
    // Releases the tables and frees the manager; nothing when none exists.
    static void destroy();

    // Test seam: called after each step on a table or the people data; null for none.
    static void setObserver(Observer observer);

private:
    std::vector<FMIData*> m_tables;
    FMDataNpcManager* m_npcData = nullptr;
};
