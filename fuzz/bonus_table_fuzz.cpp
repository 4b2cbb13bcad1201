// Fuzz target of the reward bundle table. The input is the text of "Saves/bonus/Bonus.xml"
// (plain XML); the table is loaded, every row's kinds are checked, and then every bundle 0..92 is
// applied over a fresh game state: a small item store, gifts of two items and a recipe book, and
// a roster of three members. The bonus skill, the basket and the boxes stay within their limits.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/items/item_box.h"
#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "data/party/party_member.h"
#include "fuzz_decode.h"
#include "save/achievement/achievement_bridge.h"
#include "save/achievement/achievement_manager.h"
#include "save/achievement/achievement_records.h"
#include "save/achievement/reward_bundles.h"
#include "save/achievement/reward_services.h"
#include "save/state/bonus_state.h"
#include "save/state/event_state.h"
#include "save/state/seam_call_log.h"
#include "save/state/user_data_item.h"
#include "save/state/user_data_knowledge.h"
#include "save/state/user_data_money.h"
#include "save/state/user_data_party.h"
#include "testing/fuzz_data_root.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_bonus_table {

namespace {

constexpr std::size_t kMaxInput = 1 << 16;

using z64test::fuzzCheck;

// Gifts: two items of different base kinds and a recipe book, for any template 0..77.
class BonusFuzzServices : public RewardServices {
public:
    bool giveTemplateItem(std::int32_t id, std::vector<vantor::ItemInstance>& items,
                          std::vector<std::int32_t>& books) override {
        if (id < 0 || id > 77) return false;
        items.emplace_back(id % 8);
        items.emplace_back(7);
        books.push_back(id);
        return true;
    }
};

struct BonusFuzzSetup {
    BonusFuzzSetup() : folder(z64test::fuzzDataRoot()) {
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        std::vector<vantor::ItemRecord>& items = vantor::itemData().items;
        items.resize(8);
        for (std::size_t i = 0; i < items.size(); ++i) items[i].base = static_cast<std::int32_t>(i);
        std::filesystem::create_directories(folder / "Saves" / "bonus");
        installPartySaveServices();
        setRewardServices(&services);
        AchievementManager::instance().suppressed = true;
    }
    const std::filesystem::path& folder;
    BonusFuzzServices services;
};

BonusFuzzSetup& bonusFuzzSetup() {
    static BonusFuzzSetup setup;
    return setup;
}

void bonusFuzzResetState() {
    resetEventProgress();
    resetMoney();
    resetBonus();
    resetKnowledge();
    resetItemBlock();
    resetPartyState();
    clearAchievementRecords();
    clearAppliedBonuses();
    clearSeamCalls();
    AchievementBridge::resetForTests();
    vantor::RosterWords& words = userDataParty().words;
    for (std::int32_t& slot : words.roster) slot = -1;
    for (std::int32_t r = 0; r < 3; ++r) words.roster[r] = r;
}

bool bonusFuzzLoad(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path path = bonusFuzzSetup().folder / kBonusTableFile;
    FILE* file = std::fopen(path.c_str(), "wb");
    fuzzCheck(file != nullptr);
    if (size > 0) fuzzCheck(std::fwrite(data, 1, size, file) == size);
    std::fclose(file);
    return loadBonusTable();
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(bonus_table)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    bonusFuzzSetup();
    bonusFuzzResetState();
    const bool loaded = bonusFuzzLoad(data, size);
    const std::vector<BonusRow>& table = bonusTable();
    fuzzCheck(loaded || table.empty());
    for (const BonusRow& row : table) {
        for (const BonusEntry& entry : row.entries)
            fuzzCheck(entry.kind >= -1 && entry.kind < kBonusEntryKinds);
    }
    for (std::int32_t bundle = -1; bundle <= kBonusBundles; ++bundle) applyBonus(bundle);

    fuzzCheck(getBonusByte(0) >= 0 && getBonusByte(0) <= kBonusSkillMax);
    const vantor::ItemBasket& basket = vantor::itemBasket();
    fuzzCheck(basket.capacity() >= 0 && basket.capacity() <= basket.slotCount());
    fuzzCheck(vantor::itemBoxGhost().usedCount() <= vantor::ItemBoxGhost::kSlots);
    fuzzCheck(getMoney() >= 0 && getMoney() <= getMoneyCap());
    for (const std::int32_t n : AchievementBridge::unlocked()) fuzzCheck(n >= 0 && n < 45);
    releaseBonusTable();
    return 0;
}

// Its corpus keeps no valid/ folder: the table's rows are checked by the unit tests.
bool decodeForReplay(const std::uint8_t*, std::size_t, std::vector<std::uint8_t>&) { return false; }

}  // namespace z64fuzz_bonus_table
