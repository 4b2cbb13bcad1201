// The quest tables' store and the check of their files.
#include "quest/quest_data_store.h"

#include <iterator>

#include "app/memory/lazy_object.h"
#include "system/files/data/table_file_check.h"

namespace {
vantor::LazyObject<QuestDataStore> g_questDataStore;
}  // namespace

QuestDataStore* QuestDataStore::instance() { return g_questDataStore.get(); }

QuestDataStore* QuestDataStore::existing() { return g_questDataStore.existing(); }

void QuestDataStore::destroy() { g_questDataStore.destroy(); }

bool QuestDataStore::loadAll() {
    const bool read = vantor::areCodedXmlTablesReadable(kFiles, std::size(kFiles));
    m_read.store(read, std::memory_order_release);
    return read;
}

bool loadQuestDataStep() {
    QuestDataStore* store = QuestDataStore::instance();
    return store != nullptr && store->loadAll();
}
