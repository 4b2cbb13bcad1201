// Party member records: set-up, parameter words and their clamps, level and experience, item
// slots, marks and counters.
#include "data/party/party_member.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <vector>

#include "data/items/item_data.h"
#include "data/items/item_services.h"
#include "data/party/growth.h"
#include "data/party/party_data.h"
#include "data/party/party_services.h"
#include "data/tables/level_tables.h"

namespace vantor {
namespace {

constexpr std::int32_t kPmMaxExp = 999999;
constexpr std::int32_t kPmMaxLevel = 99;
// Besides being the base of the level cap, this 20 is the level tied to the achievement, the level
// above which rises earn growth points and the test value of atLevelCap, so changing it moves all
// four.
constexpr std::int32_t kPmCapBase = 20;
constexpr std::int32_t kPmCapBonus = 2;    // bonus value raising the level cap
constexpr std::int32_t kPmCapEvent = 207;  // event after which the level cap counts
constexpr std::int32_t kPmLevel20Achievement = 34;
constexpr std::int32_t kPmKnowledgeLevel = 10;
constexpr std::int32_t kPmSharedSlots = 5;
// Word 73 is partyFinalParam(0), and 74 and 75 follow for MP and LP. Current word n (0..2)
// therefore has its maximum at kPmFinalHp + n, which the clamps below rely on.
constexpr std::int32_t kPmFinalHp = 73;

std::int32_t pmClampToInt32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// v held in lo..hi, the upper bound applied first (so lo wins when hi < lo).
std::int32_t pmHold(std::int64_t v, std::int64_t lo, std::int64_t hi) {
    return pmClampToInt32(std::max(std::min(v, hi), lo));
}

// Emptiness is a negative id; item id 0 is a real item.
bool pmSlotFilled(const ItemInstance& item) { return item.itemId >= 0; }

// The level whose threshold caps experience: 20 + bonus value 2, within 1..99.
std::int32_t pmCapLevel() {
    // Added in 64 bits so that a huge bonus cannot wrap before the clamp. A bonus of 5 gives level
    // 25, and a bonus of 90 gives 99 rather than 110.
    const std::int64_t level =
        std::int64_t{kPmCapBase} + partySaveServices().bonusValue(kPmCapBonus);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(level, 1, kPmMaxLevel));
}

std::int32_t pmLevelForExp(std::int64_t exp) {
    return partyLevelForExp(pmClampToInt32(exp), false);
}

}  // namespace

std::int32_t partyIndexOrNone(std::int32_t i) { return i >= 0 && i < kPartyMembers ? i : -1; }

// The unsigned cast turns a negative i into a very large number (-1 becomes 4294967295), so one
// comparison rejects both ends of the range.
std::int32_t partyIndexValid(std::int32_t i) {
    return static_cast<std::uint32_t>(i) < static_cast<std::uint32_t>(kPartyMembers) ? i : -1;
}

PartyMember::PartyMember() = default;

// The default member initialisers run first, which gives the new record a free lock; the
// assignment then fills in the rest.
PartyMember::PartyMember(const PartyMember& other) { *this = other; }

// The lock is left out: the target keeps its own, whatever state the other record's lock is in. A
// field added to the class must be added here by hand, and the copy constructor then picks it up
// as well.
PartyMember& PartyMember::operator=(const PartyMember& other) {
    if (this == &other) return *this;
    index = other.index;
    level = other.level;
    exp = other.exp;
    std::copy(std::begin(other.params), std::end(other.params), std::begin(params));
    std::copy(std::begin(other.items), std::end(other.items), std::begin(items));
    reserved = other.reserved;
    levelsGained = other.levelsGained;
    fieldCounter = other.fieldCounter;
    newMark = other.newMark;
    joined = other.joined;
    return *this;
}

void PartyMember::initMember(std::int32_t newIndex) {
    level = 0;
    exp = 0;
    levelsGained = 0;
    index = newIndex;
    // Runs after the zeroing, so that what it loads survives, and before addExp, which derives the
    // level from the experience then present.
    PartyDataManager::loadInitialRow(newIndex, *this);
    newMark = 0;
    joined = 0;
    addExp(nullptr, false);
    // Current HP, MP and LP start from base words 3..5. The recalcParams that follows holds them
    // within the final maxima, so it has to come after this copy.
    for (std::int32_t n = 0; n < 3; ++n) params[n] = params[partyBaseParam(n)];
    recalcParams();
}

void PartyMember::destroyItemSlots() {
    for (ItemInstance& item : items) item.clear();
}

// Parameters.

std::int32_t PartyMember::getParam(std::int32_t n) const {
    return n >= 0 && n < kPartyParams ? params[n] : -1;
}

// Words above 2 are stored unclamped and the final block is not refreshed, so a changed base or
// bonus shows only after recalcParams. For 0..2 the result is the maximum, not the stored value:
// with final HP 300, setting HP to 500 stores 300, setting it to -5 stores 1, and both return 300.
std::int32_t PartyMember::setParam(std::int32_t n, std::int32_t v) {
    if (n < 0 || n >= kPartyParams) return 0;
    params[n] = v;
    if (n > 2) return v;
    const std::int32_t finalMax = params[kPmFinalHp + n];
    params[n] = pmHold(v, n == 0 ? 1 : 0, finalMax);
    return finalMax;
}

// Going through setParam gives the sum the same clamps and the same return value; the 64-bit
// addition keeps it from wrapping.
std::int32_t PartyMember::addParam(std::int32_t n, std::int32_t v) {
    if (n < 0 || n >= kPartyParams) return 0;
    return setParam(n, pmClampToInt32(std::int64_t{params[n]} + v));
}

void PartyMember::addBonusParam(std::int32_t n, std::int32_t v) {
    if (n < partyBonusParam(0) || n > partyBonusParam(7)) return;
    setParam(n, pmClampToInt32(std::int64_t{params[n]} + v));
}

// Copies without a clamp, relying on recalcParams having left these three maxima at 1 or more.
void PartyMember::restoreAll() {
    for (std::int32_t n = 0; n < 3; ++n) params[n] = params[kPmFinalHp + n];
}

// A negative v lowers HP but stops at 1. The lower bound also wins over a final HP of 0, as in a
// record not yet recalculated.
void PartyMember::healHp(std::int32_t v) {
    params[0] = pmHold(std::int64_t{params[0]} + v, 1, params[kPmFinalHp]);
}

void PartyMember::healMp(std::int32_t v) {
    params[1] = pmHold(std::int64_t{params[1]} + v, 0, params[kPmFinalHp + 1]);
}

void PartyMember::healLp(std::int32_t v) {
    params[2] = pmHold(std::int64_t{params[2]} + v, 0, params[kPmFinalHp + 2]);
}

void PartyMember::setHp(std::int32_t v) { params[0] = pmHold(v, 1, params[kPmFinalHp]); }

void PartyMember::setMp(std::int32_t v) { params[1] = pmHold(v, 0, params[kPmFinalHp + 1]); }

void PartyMember::setLp(std::int32_t v) { params[2] = pmHold(v, 0, params[kPmFinalHp + 2]); }

// A positive x takes HP away and a negative x gives it back. With final HP 400 and x 25 the change
// is 400 * 25 / -100 = -100, so HP 250 becomes 150 and HP 50 stops at 1. HP already at 0 or less
// skips the change but is still raised to 1 by the final hold.
void PartyMember::damageHpPercent(float x) {
    const std::int32_t finalHp = params[kPmFinalHp];
    std::int64_t hp = params[0];
    if (hp > 0) {
        const float change = static_cast<float>(finalHp) * x / -100.0f;
        // A change that no int32 holds is taken at the nearest bound; NaN changes nothing.
        if (change >= 2147483648.0f) {
            hp += std::numeric_limits<std::int32_t>::max();
        } else if (change <= -2147483648.0f) {
            hp += std::numeric_limits<std::int32_t>::min();
        } else if (!std::isnan(change)) {
            hp += static_cast<std::int32_t>(change);
        }
    }
    params[0] = pmHold(hp, 1, finalHp);
}

bool PartyMember::isHpFull() const { return params[0] == params[kPmFinalHp]; }

bool PartyMember::isHpMpFull() const { return isHpFull() && params[1] == params[kPmFinalHp + 1]; }

// Leaves out bonus, equipment and stat bounds and does not re-hold current HP, MP and LP. The next
// recalcParams overwrites the result.
void PartyMember::copyBaseToFinal() {
    for (std::int32_t p = 0; p < kPartyStats; ++p) {
        params[partyFinalParam(p)] = params[partyBaseParam(p)];
    }
}

// Level and experience.

void PartyMember::gainExp(std::int32_t v) {
    std::int64_t total = std::int64_t{exp} + v;
    const std::int32_t cap = vantor::partyExpForLevel(pmCapLevel());
    // Experience stops at the cap level's threshold and the excess becomes growth experience. With
    // a threshold of 50000, exp 49000 and v 3000, 2000 goes to growth and exp ends at 50000. A
    // negative threshold means no cap here, leaving only the 0..999999 hold. The level itself
    // waits for addExp.
    if (cap >= 0 && total > cap) {
        // The whole overflow goes on: the accumulator sums in full width.
        addGrowthExp(index, pmClampToInt32(total - cap));
        total = cap;
    }
    exp = pmHold(total, 0, kPmMaxExp);
}

// Adds no experience itself: it brings the level in line with the exp that gainExp or setExp
// stored beforehand.
std::int32_t PartyMember::addExp(std::vector<std::int32_t>* newSkills, bool uncapped) {
    const std::int32_t reached = partyLevelForExp(exp, uncapped);
    // Must run before level is overwritten, because collectNewSkills compares the rows open at the
    // old level with those open at the reached one.
    if (newSkills != nullptr) collectNewSkills(*newSkills, reached);
    const std::int32_t rise = pmClampToInt32(std::int64_t{reached} - level);
    level = reached;
    // A fall in level is stored above but does not reduce the count of levels gained.
    if (rise >= 0) levelsGained = pmClampToInt32(std::int64_t{levelsGained} + rise);
    applyLevelStats();
    PartySaveServices& save = partySaveServices();
    // The range check keeps an index outside 0..8 from counting as the player character, even if
    // playerCharaId held the same number.
    if (partyIndexOrNone(index) >= 0 && index == save.playerCharaId() && level == kPmCapBase) {
        save.unlockAchievement(kPmLevel20Achievement);
    }
    // Only levels above 20 earn points: a rise from 18 to 23 gives min(3, 5) = 3, and one from 22
    // to 24 gives min(4, 2) = 2.
    if (reached > kPmCapBase) addGrowthPoints(index, std::min(reached - kPmCapBase, rise));
    return rise;
}

// Replaces base stats 0..7 (words 3..10) with the values for the current index and level, so both
// must be set first. The table is asked by word number, not stat number.
void PartyMember::applyLevelStats() {
    for (std::int32_t p = 0; p < 8; ++p) {
        const std::int32_t n = partyBaseParam(p);
        params[n] = PartyDataManager::levelStat(index, level, n);
    }
    recalcParams();
}

// Raises only; a target at or below the current level, or one without a threshold, changes
// nothing. The missing experience goes through gainExp, so the level cap still applies and
// anything past it becomes growth experience. A raise ends with HP, MP and LP full.
void PartyMember::setLevel(std::int32_t target) {
    target = std::min(target, kPmMaxLevel);
    if (level >= target) return;
    const std::int32_t threshold = vantor::partyExpForLevel(target);
    if (threshold < 0) return;
    gainExp(pmClampToInt32(std::int64_t{threshold} - exp));
    addExp(nullptr, false);
    restoreAll();
}

// Applies neither the level cap nor the overflow into growth, and leaves level as it is until
// addExp runs.
void PartyMember::setExp(std::int32_t v) { exp = pmHold(v, 0, kPmMaxExp); }

std::int32_t PartyMember::expForLevel(std::int32_t target) {
    return vantor::partyExpForLevel(target);
}

std::int32_t PartyMember::expToNext() const {
    const std::int64_t cap = std::int64_t{kPmCapBase} + partySaveServices().bonusValue(kPmCapBonus);
    // At the cap this picks the cap level instead of the one above it, whose threshold is normally
    // already met, so the result is 0. Below it, level 12 with exp 8200 and a level 13 threshold
    // of 9000 gives 800.
    const std::int64_t next = std::min<std::int64_t>(std::int64_t{level} + 1, cap);
    const std::int32_t threshold = vantor::partyExpForLevel(pmClampToInt32(next));
    if (threshold < 0) return 0;
    return pmClampToInt32(std::max<std::int64_t>(std::int64_t{threshold} - exp, 0));
}

// A preview that stores nothing. It counts from the stored level, so a rise already earned but not
// yet applied by addExp is included.
std::int32_t PartyMember::levelsGainedWith(std::int32_t v) const {
    return pmClampToInt32(std::int64_t{pmLevelForExp(std::int64_t{exp} + v)} - level);
}

bool PartyMember::canLevelUp() const { return partyLevelForExp(exp, false) > level; }

bool PartyMember::canLevelUpWith(std::int32_t v) const {
    return pmLevelForExp(std::int64_t{exp} + v) > level;
}

// False at every level until event 207 has been executed; the level cap bonus plays no part.
bool PartyMember::atLevelCap() const {
    return partySaveServices().isEventExecuted(kPmCapEvent) && level >= kPmCapBase;
}

bool PartyMember::unlocksSkillWith(std::int32_t v) const {
    const std::int32_t reached = pmLevelForExp(std::int64_t{exp} + v);
    const std::int32_t rows = PartyDataManager::skillRowCount(index);
    for (std::int32_t r = 0; r < rows; ++r) {
        if (!PartyDataManager::skillRowOpen(index, r, level) &&
            PartyDataManager::skillRowOpen(index, r, reached)) {
            return true;
        }
    }
    return false;
}

// Appends rows closed at the stored level and open at target. The list is neither cleared nor
// checked for duplicates.
void PartyMember::collectNewSkills(std::vector<std::int32_t>& list, std::int32_t target) const {
    const std::int32_t rows = PartyDataManager::skillRowCount(index);
    for (std::int32_t r = 0; r < rows; ++r) {
        if (!PartyDataManager::skillRowOpen(index, r, level) &&
            PartyDataManager::skillRowOpen(index, r, target)) {
            list.push_back(PartyDataManager::skillIdAt(index, r));
        }
    }
}

// Items.

ItemInstance* PartyMember::getItemSlot(std::int32_t s) {
    if (s >= 0 && s < kPartyItemSlots) return &items[s];
    // Only member 0 reaches the shared slots: s 11 becomes shared slot 2.
    if (index == 0 && s >= kPartyItemSlots && s < kPartyItemSlots + kPmSharedSlots) {
        return partySaveServices().sharedItemSlot(s - kPartyItemSlots);
    }
    return nullptr;
}

const ItemInstance* PartyMember::getItemSlot(std::int32_t s) const {
    return const_cast<PartyMember*>(this)->getItemSlot(s);
}

std::int32_t PartyMember::itemIdInSlot(std::int32_t s) const {
    const ItemInstance* item = getItemSlot(s);
    return item != nullptr && pmSlotFilled(*item) ? item->itemId : -1;
}

// Covers the member's own nine slots only, whereas itemIdInSlot also sees the shared ones.
bool PartyMember::hasItemInSlot(std::int32_t s) const {
    return s >= 0 && s < kPartyItemSlots && pmSlotFilled(items[s]);
}

ItemInstance PartyMember::setItemSlot(std::int32_t s, const ItemInstance* newItem) {
    ItemInstance* slot = nullptr;
    if (s >= 0 && s < kPartyItemSlots) {
        slot = &items[s];
    } else if (index == 0 && s >= kPartyItemSlots && s < kPartyItemSlots + kPmSharedSlots) {
        slot = partySaveServices().sharedItemSlot(s - kPartyItemSlots);
    }
    // With no slot to fill, the new item is handed back so that the caller still holds it.
    if (slot == nullptr) return newItem != nullptr ? *newItem : ItemInstance();
    const ItemInstance old = *slot;
    if (newItem != nullptr) {
        *slot = *newItem;
    } else {
        slot->clear();
    }
    // Covers battle slots 4..8 too, since recalcParams reads converts from all nine own slots.
    // Shared slots feed no stats.
    if (s < kPartyItemSlots) recalcParams();
    return old;
}

std::int32_t PartyMember::findItemSlot(std::int32_t itemId) const {
    // Empty slots hold negative ids, so a negative search would otherwise match one of them.
    if (itemId < 0) return -1;
    for (std::int32_t s = 0; s < kPartyItemSlots; ++s) {
        if (items[s].itemId == itemId) return s;
    }
    return -1;
}

bool PartyMember::hasItem(std::int32_t itemId) const { return findItemSlot(itemId) >= 0; }

bool PartyMember::hasItemEffect(std::int32_t effect) const {
    if (effect < 0) return false;
    return std::any_of(std::begin(items), std::end(items), [effect](const ItemInstance& item) {
        return pmSlotFilled(item) && item.hasEffect(effect);
    });
}

void PartyMember::clearUsedUpItems() {
    // Starts past the equipment, which stays in place whatever its uses count says.
    for (std::int32_t s = 4; s < kPartyItemSlots; ++s) {
        if (pmSlotFilled(items[s]) && items[s].uses <= 0) items[s].clear();
    }
}

void PartyMember::recordEquipmentKnowledge() const {
    for (std::int32_t s = 0; s < 4; ++s) {
        if (pmSlotFilled(items[s])) {
            itemSaveServices().recordItemKnowledge(items[s], kPmKnowledgeLevel);
        }
    }
}

void PartyMember::accessoryEffectValues(std::int32_t kind, std::int32_t& out1,
                                        std::int32_t& out2) const {
    out1 = 0;
    out2 = 0;
    for (std::int32_t s = 2; s < 4; ++s) {
        if (!pmSlotFilled(items[s])) continue;
        items[s].readUseParam(kind, out1, out2);
        // The first accessory with a non-zero value decides: slot 2 wins over slot 3, and the two
        // are not summed.
        if (out1 != 0 || out2 != 0) return;
    }
}

std::int32_t PartyMember::sumEquipLevels() const {
    std::int64_t sum = 0;
    for (std::int32_t s = 0; s < 4; ++s) {
        if (pmSlotFilled(items[s])) sum += ItemData::getItemLevel(items[s].itemId);
    }
    return pmClampToInt32(sum);
}

std::int32_t PartyMember::sumEquipTraitLevels() const {
    std::int64_t sum = 0;
    for (std::int32_t s = 0; s < 4; ++s) {
        if (pmSlotFilled(items[s])) sum += items[s].sumTraitLevels();
    }
    return pmClampToInt32(sum);
}

// Marks and counters.

bool PartyMember::setJoined(bool b) {
    const bool old = joined != 0;
    if (!b) {
        joined = 0;
    } else if (!old) {
        joined = 1;
        newMark = 1;
    }
    return old;
}

void PartyMember::addFieldCounter(std::int32_t v) {
    const std::int64_t sum = std::int64_t{fieldCounter} + v;
    // An addition that would leave the 32-bit range is dropped whole, not cut to the bound:
    // 2147483647 plus 1 stays 2147483647.
    if (sum > std::numeric_limits<std::int32_t>::max() ||
        sum < std::numeric_limits<std::int32_t>::min()) {
        return;
    }
    fieldCounter = static_cast<std::int32_t>(sum);
}

std::int32_t PartyMember::getIndex() const { return partyIndexOrNone(index); }

}  // namespace vantor
