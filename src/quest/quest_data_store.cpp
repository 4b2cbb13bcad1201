// The quest tables' store and the check of their files.
#include "quest/quest_data_store.h"

#include <iterator>

#include "app/memory/lazy_object.h"
#include "system/files/data/table_file_check.h"

namespace {
// Owns the single store and connects the loading step to it. A load checks the table files and
// publishes the outcome as an atomic flag, while the quest records come in separately through the
// setter. A failed load therefore leaves the records as they were.
vantor::LazyObject<QuestDataStore> g_questDataStore;
}  // namespace

QuestDataStore* QuestDataStore::instance() { return g_questDataStore.get(); }

QuestDataStore* QuestDataStore::existing() { return g_questDataStore.existing(); }

void QuestDataStore::destroy() { g_questDataStore.destroy(); }

bool QuestDataStore::loadAll() {
    const bool read = vantor::areCodedXmlTablesReadable(kFiles, std::size(kFiles));
    // Pairs with the acquire in isRead(): a thread that sees true also sees what the loading
    // thread wrote before this store.
    m_read.store(read, std::memory_order_release);
    return read;
}

const QuestRecord* QuestDataStore::getQuest(std::int32_t id) const {
    // The pointer refers to the map's own entry. It survives the adding of other quests but not
    // clearQuests() or destroy().
    const auto found = m_quests.find(id);
    return found != m_quests.end() ? &found->second : nullptr;
}

void QuestDataStore::setQuest(std::int32_t id, const QuestRecord& record) { m_quests[id] = record; }

bool loadQuestDataStep() {
    QuestDataStore* store = QuestDataStore::instance();
    // The null check comes first, so a store that could not be made reports a failed step.
    return store != nullptr && store->loadAll();
}
