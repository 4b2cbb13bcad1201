// The quest tables: twelve coded tables under "Saves/quest/" describing every quest the quest
// counter can offer. Provisional: the load checks that each file reads as a table and keeps no
// records yet; the records are those a test sets (a name only), the rest comes with the quests.
//
// One store for the run, made on first use by whichever thread asks first (the loading step may
// meet a user that came earlier) and freed by the game data's release at shut-down.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

// A quest record: so far its name.
struct QuestRecord {
    std::string name;
};

class QuestDataStore {
public:
    // Tables 0..11, in the order the load reads them.
    static constexpr const char* kFiles[] = {
        "Saves/quest/QuestBattle.xml",        "Saves/quest/QuestMix.xml",
        "Saves/quest/QuestCollect.xml",       "Saves/quest/QuestEvent.xml",
        "Saves/quest/QuestBattleG.xml",       "Saves/quest/QuestMixG.xml",
        "Saves/quest/QuestCollectG.xml",      "Saves/quest/QuestGroup.xml",
        "Saves/quest/QuestGroupDelivery.xml", "Saves/quest/QuestPropertyTable.xml",
        "Saves/quest/QuestPrizeItem.xml",     "Saves/quest/QuestFlavorText.xml",
    };

    // The store, made when there is none; null only when out of memory.
    static QuestDataStore* instance();
    // The store when it exists, else null.
    static QuestDataStore* existing();
    // Frees the store; the next instance() makes an empty one.
    static void destroy();

    // Reads tables 0..11 in order and stops at the first that cannot be read; true when all
    // were.
    bool loadAll();
    // The last loadAll read every table.
    bool isRead() const { return m_read.load(std::memory_order_acquire); }

    // The record of the quest; null when the store has none. Game thread only.
    const QuestRecord* getQuest(std::int32_t id) const;
    void setQuest(std::int32_t id, const QuestRecord& record);
    void clearQuests() { m_quests.clear(); }

private:
    std::atomic<bool> m_read{false};
    std::map<std::int32_t, QuestRecord> m_quests;
};

// Loader step 8: makes the store when needed and loads it.
bool loadQuestDataStep();
