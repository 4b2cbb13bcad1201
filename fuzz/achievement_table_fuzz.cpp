// Fuzz target of the achievement table. The input up to its first NUL byte is the XML text of
// the main file, the rest (when there is a NUL) that of the free file; each is written as a coded
// file under "Saves/achievement/" (a file without a part is removed) and the table is loaded.
// Every row's values are checked against their ranges, the manager is built over the rows, one
// event of every kind 0..37 is dispatched (items and lists small and valid), on a field map and
// with the main-mission flag as the input's size picks, and all achievements are evaluated.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "fuzz_decode.h"
#include "save/achievement/achievement_conditions.h"
#include "save/achievement/achievement_event.h"
#include "save/achievement/achievement_manager.h"
#include "save/achievement/achievement_records.h"
#include "save/achievement/achievement_table.h"
#include "save/state/clock_services.h"
#include "save/state/event_state.h"
#include "testing/coded_file_writer.h"
#include "testing/fuzz_data_root.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_achievement_table {

namespace {

constexpr std::size_t kMaxInput = 1 << 16;
constexpr std::int32_t kAchievementFuzzKinds = 38;

using z64test::fuzzCheck;

// A field world whose map and area the input picks.
class AchievementFuzzWorld : public ClockWorldServices {
public:
    bool fieldWorldExists() override { return exists; }
    std::int32_t currentFieldMapId() override { return map; }
    std::int32_t currentFieldAreaIndex() override { return area; }

    bool exists = false;
    std::int32_t map = -1;
    std::int32_t area = -1;
};

// A "ROOT:" folder, heaps and a small item store that live as long as the process.
struct AchievementFuzzSetup {
    AchievementFuzzSetup() : folder(z64test::fuzzDataRoot()) {
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        std::vector<vantor::ItemRecord>& items = vantor::itemData().items;
        items.resize(8);
        for (std::size_t i = 0; i < items.size(); ++i) items[i].base = static_cast<std::int32_t>(i);
        setClockWorldServices(&world);
    }
    const std::filesystem::path& folder;
    AchievementFuzzWorld world;
};

AchievementFuzzSetup& achievementFuzzSetup() {
    static AchievementFuzzSetup setup;
    return setup;
}

// Writes the parts as the two coded files (removing a file without a part) and loads a fresh
// table; the load's result.
bool achievementFuzzLoad(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path& folder = achievementFuzzSetup().folder;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = text.find('\0');
    const char* const files[2] = {AchievementTable::kMainFile, AchievementTable::kFreeFile};
    const std::string_view parts[2] = {text.substr(0, nul), nul == std::string_view::npos
                                                                ? std::string_view()
                                                                : text.substr(nul + 1)};
    for (int i = 0; i < 2; ++i) {
        if (i == 0 || nul != std::string_view::npos) {
            z64test::writeCodedFile(folder, files[i], std::string(parts[i]));
        } else {
            std::error_code ignored;
            std::filesystem::remove(folder / (std::string(files[i]) + ".e"), ignored);
        }
    }
    AchievementManager::destroy();
    AchievementTable::destroy();
    AchievementTable* table = AchievementTable::instance();
    fuzzCheck(table != nullptr);
    return table->load();
}

bool achievementFuzzIn(std::int32_t value, std::int32_t end) { return value >= -1 && value < end; }

void achievementFuzzCheckRows() {
    const AchievementTable& table = *AchievementTable::instance();
    fuzzCheck(table.size() <= static_cast<std::size_t>(kAchievementCount));
    bool seenFree = false;
    for (std::int32_t id = 0; id < static_cast<std::int32_t>(table.size()); ++id) {
        const AchievementRow& row = table.row(id);
        fuzzCheck(row.isMain == 0 || row.isMain == 1);
        // Main rows come first.
        if (row.isMain == 0) seenFree = true;
        fuzzCheck(!(seenFree && row.isMain == 1));
        fuzzCheck(achievementFuzzIn(row.startEv, 1315) && achievementFuzzIn(row.endEv, 1315));
        fuzzCheck(achievementFuzzIn(row.condAc, kAchievementCount) &&
                  achievementFuzzIn(row.condAcNot, kAchievementCount));
        fuzzCheck(achievementFuzzIn(row.map, 336) && achievementFuzzIn(row.area, 25));
        fuzzCheck(achievementFuzzIn(row.bonus, 92));
        fuzzCheck(achievementFuzzIn(row.workCond, kAchievementConditionTypes));
    }
    // Past the rows, every column reads -1.
    const AchievementRow& missing = table.row(kAchievementCount);
    fuzzCheck(missing.workCond == -1 && missing.bonus == -1 && missing.prm[0] == -1);
}

// One event of the kind, its items and lists small and valid.
void achievementFuzzDispatch(std::int32_t kind, std::int32_t key) {
    vantor::ItemInstance item(key & 7);
    item.count = static_cast<std::int16_t>(1 + (key & 3));
    const vantor::ItemInstance* sold[2] = {&item, &item};
    const AchievementSoldItems soldItems{sold, 2};
    const std::int32_t targets[3] = {0, key & 7, -1};
    AchievementEvent e;
    switch (kind) {
        case 0:
            e.setUnlocked();
            break;
        case 1:
            e.setChanged();
            break;
        case 2:
            e.setMonsterDefeated(key, key & 15, 1);
            break;
        case 3:
            e.setBattleEnd(key % 4, key & 1, key);
            break;
        case 4:
            e.setSkillUsed(key, -1);
            break;
        case 5:
            e.setBreak();
            break;
        case 6:
            e.setBurst();
            break;
        case 7:
            e.setWeakHit();
            break;
        case 8:
            e.setDamage(key * 100, key & 1);
            break;
        case 9:
            e.setItemUsed(&item, targets);
            break;
        case 10:
            e.setItemAdded(key & 7, 1 + (key & 3));
            break;
        case 11:
            e.setMixFinished(&item);
            break;
        case 12:
            e.setMixSkillUsed(key);
            break;
        case 13:
            e.setFieldEntered();
            break;
        case 14:
            e.setGimmickAccessed(key, key & 7, key & 3);
            break;
        case 15:
            e.setItemObtained(&item);
            break;
        case 16:
            e.setCollectiblesTaken();
            break;
        case 17:
            e.setAllSymbolsDefeated();
            break;
        case 18:
            e.setFirstAttack();
            break;
        case 19:
            e.setJump();
            break;
        case 20:
            e.setCollectLevel(key & 15);
            break;
        case 21:
            e.setSkyChanged(key & 7);
            break;
        case 22:
            e.setFieldEvent();
            break;
        case 23:
            e.setNpcMessageShown(key, key * 3);
            break;
        case 24:
            e.setWorldPointerChanged();
            break;
        case 25:
            e.setEventExecuted(key);
            break;
        case 26:
            e.setEventFlagChanged(key);
            break;
        case 27:
            e.setQuestEnded(key & 1, key, key * 10);
            break;
        case 28:
            e.setItemBought(&item, 2, key * 50, key & 7);
            break;
        case 29:
            e.setItemsSold(&soldItems, key * 20, key & 7);
            break;
        case 30:
            e.setEquipExp();
            break;
        case 31:
            e.setPartyParamChanged(key % 9, 2, 10, key & 7);
            break;
        case 32:
            e.setRumorBought(key, key * 5);
            break;
        case 33:
            e.setLifeTask();
            break;
        case 34:
            e.setMoneyChanged();
            break;
        case 35:
            e.setDaysPassed(1 + (key & 7));
            break;
        case 37:
            e.setRecipeIdeasAnnounced();
            break;
        default:
            e.kind = kind;
            break;
    }
    AchievementManager::instance().dispatchEvent(e);
}

void appendLine(std::vector<std::uint8_t>& out, const std::string& line) {
    out.insert(out.end(), line.begin(), line.end());
    out.push_back('\n');
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(achievement_table)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    AchievementFuzzSetup& setup = achievementFuzzSetup();
    clearAchievementRecords();
    resetEventProgress();
    achievementFuzzLoad(data, size);
    achievementFuzzCheckRows();

    AchievementManager& manager = AchievementManager::instance();
    fuzzCheck(manager.achievements().size() == static_cast<std::size_t>(kAchievementCount));
    for (const AchievementBase* achievement : manager.achievements())
        fuzzCheck(achievement != nullptr);

    const auto key = static_cast<std::int32_t>(size % 97);
    setup.world.exists = (size & 2) != 0;
    setup.world.map = static_cast<std::int32_t>(size % 336);
    setup.world.area = static_cast<std::int32_t>(size % 25);
    setEventFlagSilently(kEventFlagIsMainMission, static_cast<std::int32_t>(size & 1));
    for (std::int32_t kind = 0; kind < kAchievementFuzzKinds; ++kind)
        achievementFuzzDispatch(kind, key);
    manager.evaluateAll();
    // The system itself only ever unlocks or closes.
    for (std::int32_t id = 0; id < kAchievementCount; ++id) {
        const std::int32_t state = getAchievementState(id);
        fuzzCheck(state == kAchievementOpen || state == kAchievementUnlocked ||
                  state == kAchievementClosed);
    }
    AchievementManager::destroy();
    AchievementTable::destroy();
    clearAchievementRecords();
    return 0;
}

// The rows an input's two texts give: the load's result and row count, then per row isMain,
// Name, the counters, the converted columns and the event kind of its condition.
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size > kMaxInput) return false;
    const bool loaded = achievementFuzzLoad(data, size);
    const AchievementTable& table = *AchievementTable::instance();
    out.clear();
    appendLine(
        out, "loaded " + std::to_string(loaded ? 1 : 0) + " rows " + std::to_string(table.size()));
    for (std::int32_t id = 0; id < static_cast<std::int32_t>(table.size()); ++id) {
        const AchievementRow& r = table.row(id);
        std::string line = std::to_string(id);
        line += " " + std::to_string(r.isMain) + " " + r.name + "|" + std::to_string(r.cntPavin);
        for (const std::int32_t value :
             {r.cntDunvo, r.startEv, r.endEv, r.condAc, r.condAcNot, r.map, r.area, r.bonus,
              r.workCond, r.prm[0], r.prm[1], r.prm[2], r.prm[3], r.prm[4]})
            line += " " + std::to_string(value);
        line += " kind " + std::to_string(eventKindOfCondition(r.workCond));
        appendLine(out, line);
    }
    AchievementTable::destroy();
    return true;
}

}  // namespace z64fuzz_achievement_table
