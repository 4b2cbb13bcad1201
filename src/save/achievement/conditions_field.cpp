// The field conditions.
#include "save/achievement/conditions_field.h"

#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "save/achievement/achievement_records.h"
#include "save/achievement/conditions_item.h"
#include "save/state/clock_services.h"

bool ACFieldEnterKind::onEvent(const AchievementEvent&) {
    ClockWorldServices& world = clockWorldServices();
    // Without a field world there is no current map to ask for, so the event is ignored.
    if (!world.fieldWorldExists()) return false;
    return matchKey(world.currentFieldMapId());
}

bool ACFieldGimmickTypeCount::onEvent(const AchievementEvent& event) {
    // The three gimmick counts read the same kind of key from different event fields: type from
    // i2, enum from i1 and effect from i3.
    return countIfKey(event.i2(), params()[0], 1);
}

bool ACFieldGimmickEnumCount::onEvent(const AchievementEvent& event) {
    return countIfKey(event.i1(), params()[0], 1);
}

bool ACFieldGimmickEffectCount::onEvent(const AchievementEvent& event) {
    return countIfKey(event.i3(), params()[0], 1);
}

bool ACFieldGatherItemKind::onEvent(const AchievementEvent& event) {
    const vantor::ItemInstance* item = event.item();
    // The null test must stay first, as the right side reads the item.
    return item != nullptr && matchKey(item->itemId);
}

bool ACFieldGatherCategoryCount::onEvent(const AchievementEvent& event) {
    const vantor::ItemInstance* item = event.item();
    if (item == nullptr) return false;
    const std::int32_t category = params()[0];
    // A negative category skips the test, so every gathered item counts.
    if (category >= 0 && !isItemInCategory(item->itemId, category)) return false;
    addWork(1, 0);
    return true;
}

bool ACFieldGatherLevelCount::onEvent(const AchievementEvent& event) {
    const vantor::ItemInstance* item = event.item();
    // An item whose level equals Prm1 counts. The order matters here too: the level lookup needs a
    // non-null item.
    if (item == nullptr || vantor::ItemData::getItemLevel(item->itemId) < params()[0]) return false;
    addWork(1, 0);
    return true;
}

bool ACFieldEventCount::onEvent(const AchievementEvent& event) {
    return countIfKey(event.i1(), params()[0], 1);
}

void ACFieldNpcTalkKind::progress(std::int32_t& current, std::int32_t& maximum) const {
    const std::int32_t* prm = params();
    for (int i = 0; i < 5; ++i) {
        // Any negative value is an empty slot, not just -1.
        if (prm[i] < 0) continue;
        ++maximum;
        // Asks the message record itself, so this condition keeps no work of its own.
        if (isAchievementMessageShown(prm[i])) ++current;
    }
}

void ACFieldNpcTalkKindCountTotal::progress(std::int32_t& current, std::int32_t& maximum) const {
    current = getWork(0);
    maximum = params()[0];
}

bool ACFieldNpcTalkKindCountTotal::onEvent(const AchievementEvent&) {
    // A full recount, not an increment, so the stored total matches the record even if several
    // messages were shown since the last event.
    const std::int32_t shown = countAchievementMessages();
    const std::int32_t old = getWork(0);
    setWork(0, shown);
    // Compared with the value from before setWork, so an event that brings no new message reports
    // no change.
    return shown != old;
}

bool ACFieldLevelUp::onEvent(const AchievementEvent& event) {
    // A level past Prm1 counts as well: with Prm1 5, a rise straight to 6 is accepted.
    if (event.i1() < params()[0]) return false;
    addWork(1, 0);
    return true;
}

bool ACFieldSkyChange::onEvent(const AchievementEvent& event) {
    // A plain comparison: a Prm1 of -1 does not stand for any value here, as it does with
    // countIfKey.
    if (event.i1() != params()[0]) return false;
    addWork(1, 0);
    return true;
}
