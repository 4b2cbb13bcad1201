// The field data manager: the nine tables and the people data in their fixed order.
#include "field/data/fm_data_manager.h"

#include "app/modes/core/object_heap.h"
#include "field/data/fm_data_animation.h"
#include "field/data/fm_data_collect.h"
#include "field/data/fm_data_effect.h"
#include "field/data/fm_data_enemy.h"
#include "field/data/fm_data_event.h"
#include "field/data/fm_data_gimmick.h"
#include "field/data/fm_data_infomation.h"
#include "field/data/fm_data_log.h"
#include "field/data/fm_data_npc_manager.h"
#include "field/data/fm_data_tweet.h"
#include "field/data/fm_idata.h"

namespace fm_data_manager {

// Builds the field tables from a list of maker functions and drives them through their common
// base, in creation order. The people data runs beside them and is reported under index -1.
// create() makes the one global manager and loads it; destroy() releases everything and then frees
// it. A table that could not be allocated keeps a null slot, which the later loops skip, so the
// index of the other tables does not shift.
FMDataManager* g_manager = nullptr;
// Kept apart from the manager, so it can be set before create() and still hears the steps of
// destroy().
FMDataManager::Observer g_observer = nullptr;

void notify(FMDataManager::Step step, std::int32_t table) {
    if (g_observer != nullptr) g_observer(step, table);
}

// Null when out of memory; the slot is kept so that the order stays.
template <class Table>
FMIData* makeTable() {
    return vantor::newObject<Table>();
}

}  // namespace fm_data_manager

// Room for 16 is more than the nine slots that one createTables appends, so the vector does not
// reallocate while they are added.
FMDataManager::FMDataManager() { m_tables.reserve(kReservedTables); }

FMDataManager::~FMDataManager() { releaseAll(); }

void FMDataManager::createTables() {
    using fm_data_manager::makeTable;
    // The order here fixes each table's index, from FMDataInfomation at 0 to FMDataLog at 8.
    // Change kTableCount together with the list: a shorter list still compiles but leaves null
    // makers for the loop to call.
    FMIData* (*const makers[kTableCount])() = {
        &makeTable<FMDataInfomation>, &makeTable<FMDataGimmick>, &makeTable<FMDataAnimation>,
        &makeTable<FMDataCollect>,    &makeTable<FMDataEffect>,  &makeTable<FMDataEnemy>,
        &makeTable<FMDataTweet>,      &makeTable<FMDataEvent>,   &makeTable<FMDataLog>,
    };
    for (std::int32_t n = 0; n < kTableCount; ++n) {
        m_tables.push_back(makers[n]());
        // Reported even when the slot is null.
        fm_data_manager::notify(Step::create, n);
    }
}

void FMDataManager::loadAll() {
    createTables();
    // Takes over a people manager that the loading step has already made, or makes one now.
    m_npcData = FMDataNpcManager::instance();
    fm_data_manager::notify(Step::create, -1);
    for (std::size_t n = 0; n < m_tables.size(); ++n) {
        if (m_tables[n] == nullptr) continue;
        m_tables[n]->load();
        fm_data_manager::notify(Step::load, static_cast<std::int32_t>(n));
    }
    if (m_npcData != nullptr) {
        m_npcData->clear();
        fm_data_manager::notify(Step::clear, -1);
    }
}

// Release, emptying and deletion are separate passes, so each release() runs while the other
// tables still exist. The kept people pointer is first compared with existing(), which makes no
// new manager; a pointer to one already freed is dropped before clear() could use it.
void FMDataManager::releaseAll() {
    // The game data's release may have freed the people manager already.
    if (m_npcData != FMDataNpcManager::existing()) m_npcData = nullptr;
    for (std::size_t n = 0; n < m_tables.size(); ++n) {
        if (m_tables[n] == nullptr) continue;
        m_tables[n]->release();
        fm_data_manager::notify(Step::release, static_cast<std::int32_t>(n));
    }
    if (m_npcData != nullptr) {
        m_npcData->clear();
        fm_data_manager::notify(Step::clear, -1);
    }
    for (std::size_t n = 0; n < m_tables.size(); ++n) {
        if (m_tables[n] == nullptr) continue;
        vantor::deleteObject(m_tables[n]);
        // The null slot makes a second releaseAll, such as the destructor's after destroy(), pass
        // over this table.
        m_tables[n] = nullptr;
        fm_data_manager::notify(Step::destroy, static_cast<std::int32_t>(n));
    }
    if (m_npcData != nullptr) {
        FMDataNpcManager::destroy();
        m_npcData = nullptr;
        fm_data_manager::notify(Step::destroy, -1);
    }
}

void FMDataManager::updateAll() {
    for (std::size_t n = 0; n < m_tables.size(); ++n) {
        if (m_tables[n] == nullptr) continue;
        m_tables[n]->update();
        fm_data_manager::notify(Step::update, static_cast<std::int32_t>(n));
    }
}

FMDataManager* FMDataManager::instance() { return fm_data_manager::g_manager; }

bool FMDataManager::create() {
    if (fm_data_manager::g_manager != nullptr) return true;
    FMDataManager* manager = vantor::newObject<FMDataManager>();
    if (manager == nullptr) return false;
    // Set before loading, so instance() already returns the manager while the tables load.
    fm_data_manager::g_manager = manager;
    manager->loadAll();
    return true;
}

void FMDataManager::destroy() {
    FMDataManager* manager = fm_data_manager::g_manager;
    if (manager == nullptr) return;
    manager->releaseAll();
    fm_data_manager::g_manager = nullptr;
    vantor::deleteObject(manager);
}

void FMDataManager::setObserver(Observer observer) { fm_data_manager::g_observer = observer; }
