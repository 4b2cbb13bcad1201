// The battle character manager: creation, ids, roles, lookup, target sets, removal, the update
// and the camera's view.
#include "battle/chara/btl_chara_mgr.h"

#include <algorithm>
#include <iterator>
#include <numbers>
#include <utility>

#include "app/memory/random.h"
#include "battle/btl_context.h"
#include "battle/btl_globals.h"
#include "battle/btl_least_parts.h"
#include "battle/btl_timeline.h"
#include "battle/chara/btl_chara_kinds.h"
#include "battle/damage/event_exec_btl_chara.h"
#include "event/chara/chara.h"
#include "event/chara/event_exec_chara.h"
#include "scene/manager/scene_manager.h"

namespace {

// The formation slots' homes; the party faces 180 degrees, the monsters 0.
constexpr Vector4 kSlotHomes[BtlCharaMgr::kSlotCount] = {
    {0.0f, 0.0f, 550.0f, 0.0f},
    {-200.0f, 0.0f, 400.0f, 0.0f},
    {0.0f, 0.0f, 300.0f, 0.0f},
    {200.0f, 0.0f, 400.0f, 0.0f},
};
// Yaws are in radians, so pi turns a party member half way round to look down the z axis at the
// monsters' side.
constexpr float kPartyYaw = std::numbers::pi_v<float>;
constexpr float kMonsterYaw = 0.0f;

// A target type as its inputs: the actor counts (A), invert (B), the current list counts (L),
// the third character counts (T), and two kinds (-1 none).
struct TargetRule {
    bool actor;
    // False means the inputs name who is taken and everyone else is left out; true means the
    // inputs name who is left out and everyone else is taken.
    bool invert;
    bool list;
    bool third;
    // Character kinds run from 0 to 3, so -1 matches no character and switches the input off.
    std::int32_t kind1;
    std::int32_t kind2;
};

// The row's position is the target type, so a row inserted or moved renumbers the types after it.
// removeMonsters asks for 7, and the camera groups are 5, 6, 7 and 20.
constexpr TargetRule kTargetRules[] = {
    {true, false, true, false, -1, -1},    // 0 the actor and the current list
    {true, true, false, false, -1, -1},    // 1 everyone but the actor
    {false, true, true, false, -1, -1},    // 2 everyone not in the current list
    {true, true, true, false, -1, -1},     // 3 everyone but the actor and the current list
    {true, false, false, false, -1, -1},   // 4 the actor
    {false, false, true, false, -1, -1},   // 5 the current list
    {false, false, false, false, 0, -1},   // 6 the party
    {false, false, false, false, 1, -1},   // 7 the monsters
    {false, true, false, false, -1, -1},   // 8 everyone
    {false, false, false, true, -1, -1},   // 9 the third
    {true, false, false, true, -1, -1},    // 10 the actor and the third
    {false, false, true, true, -1, -1},    // 11 the current list and the third
    {false, true, false, true, -1, -1},    // 12 everyone but the third
    {true, true, false, true, -1, -1},     // 13 everyone but the actor and the third
    {false, true, true, true, -1, -1},     // 14 everyone but the current list and the third
    {false, false, false, false, -1, -1},  // 15 nobody
    {false, false, false, false, -1, -1},  // 16 nobody
    {false, false, false, false, -1, -1},  // 17 nobody
    {true, true, true, true, -1, -1},      // 18 everyone but the actor, list and third
    {false, true, true, false, 2, 3},      // 19 everyone not in the list but kinds 2 and 3
    {false, false, false, false, 0, 1},    // 20 the party and the monsters
    {true, true, false, false, 0, -1},     // 21 everyone but the party and the actor
    {true, true, false, false, 1, -1},     // 22 everyone but the monsters and the actor
};
constexpr std::int32_t kTargetTypeCount = static_cast<std::int32_t>(std::size(kTargetRules));

// Keeps the other target types from being read as camera groups. Type 0 is a real row in the
// table, yet sideGroup answers 0 for an unknown side, and that has to come out as an empty group.
bool isCameraGroup(std::int32_t group) {
    return group == 5 || group == 6 || group == 7 || group == 20;
}

}  // namespace

BtlCharaMgr::BtlCharaMgr(BtlContext* battle) : m_battle(battle) {}

// The characters go first, while the markers are still held; then a null marker for each formation
// slot gives back the one it had.
BtlCharaMgr::~BtlCharaMgr() {
    removeAll();
    for (std::int32_t slot = 0; slot < kSlotCount; ++slot) setMarker(slot, nullptr);
}

// Ids are reused: with 0, 1 and 3 taken the next character gets 2. An id kept across a removal may
// therefore name a different character later, and ids do not follow list order.
std::int32_t BtlCharaMgr::freeId() const {
    for (std::int32_t id = 0; id < kMaxCharas; ++id) {
        if (findById(id) == nullptr) return id;
    }
    return -1;
}

// Takes ownership, and needs a character that is not null. When it refuses, the character is
// deleted as the parameter goes out of scope, so a caller's raw pointer may be used only after an
// id of 0 or more came back.
std::int32_t BtlCharaMgr::add(std::unique_ptr<BtlChara> chara) {
    if (m_charas.size() >= static_cast<std::size_t>(kMaxCharas)) return -1;
    const std::int32_t id = freeId();
    if (id < 0) return -1;
    chara->id = id;
    m_charas.push_back(std::move(chara));
    return id;
}

std::int32_t BtlCharaMgr::createParty(std::int32_t member, std::int32_t slot) {
    if (member < 0 || member >= kMemberCount || slot < 0 || slot >= kSlotCount) return -1;
    // add refuses a full list as well; asking here first avoids building a character only to
    // delete it again.
    if (m_charas.size() >= static_cast<std::size_t>(kMaxCharas)) return -1;
    auto chara = std::make_unique<BtlCharaParty>(m_battle, member);
    chara->slotNo = slot;
    chara->setHome(kSlotHomes[slot], kPartyYaw);
    // Moving the unique_ptr into the list does not move the character itself, so this pointer
    // still holds after add, and also when the list's storage grows.
    BtlChara* raw = chara.get();
    const std::int32_t id = add(std::move(chara));
    if (id >= 0) {
        // By now the character has its id and is in the list, so a lookup made during the load or
        // the set-up finds it.
        raw->loadSceneChara(member, 0);
        raw->setupFromData();
    }
    return id;
}

std::int32_t BtlCharaMgr::createMonster(std::int32_t monsterRow) {
    if (monsterRow < 0 || monsterRow >= kMonsterRows) return -1;
    const BtlTimeline* timeline = m_battle->parts().timeline;
    // Without a timeline the room check is skipped, and only the row range and the list size can
    // refuse the monster.
    if (timeline != nullptr && !timeline->hasRoomForMonster()) return -1;
    if (m_charas.size() >= static_cast<std::size_t>(kMaxCharas)) return -1;
    auto chara = std::make_unique<BtlCharaMonster>(m_battle, monsterRow);
    BtlChara* raw = chara.get();
    // Only the yaw is set here. The home position comes from the caller afterwards:
    // createParticipants takes it from the set-up entry, createSummonedMonster from the place the
    // battle found.
    raw->homeYaw = kMonsterYaw;
    const std::int32_t id = add(std::move(chara));
    if (id >= 0) {
        raw->loadSceneChara(monsterRow + BtlChara::kMonsterCharaOffset, 0);
        raw->setupFromData();
    }
    return id;
}

std::int32_t BtlCharaMgr::createSummonedMonster(std::int32_t monsterRow) {
    if (monsterRow < 0 || monsterRow >= kMonsterRows) return -1;
    std::vector<BtlChara*> everyone;
    everyone.reserve(m_charas.size());
    for (const std::unique_ptr<BtlChara>& chara : m_charas) everyone.push_back(chara.get());
    Vector4 place{0.0f, 0.0f, 0.0f, 0.0f};
    // The place is sought among the characters already listed, before the newcomer joins them.
    // Finding one does not settle it: createMonster can still refuse for want of room, and then -1
    // is returned and the place goes unused.
    if (!m_battle->placeSummon(monsterRow, everyone, place)) return -1;
    const std::int32_t id = createMonster(monsterRow);
    if (id >= 0) findById(id)->setHome(place, kMonsterYaw);
    return id;
}

std::int32_t BtlCharaMgr::createEffect(std::int32_t charaNo, const Vector4& position) {
    if (m_charas.size() >= static_cast<std::size_t>(kMaxCharas)) return -1;
    auto chara = std::make_unique<BtlCharaEffect>(m_battle, charaNo);
    chara->setHome(position, 0.0f);
    BtlChara* raw = chara.get();
    const std::int32_t id = add(std::move(chara));
    if (id >= 0) raw->loadSceneChara(charaNo, 0);
    return id;
}

std::int32_t BtlCharaMgr::createRefractionEffect(std::int32_t source, const Vector4& position) {
    // No scene character: nothing to register with the scene.
    auto chara = std::make_unique<BtlCharaRefractionEffect>(m_battle, source);
    chara->setHome(position, 0.0f);
    return add(std::move(chara));
}

std::int32_t BtlCharaMgr::createRemoteWeapon(std::int32_t charaNo, const Vector4& position,
                                             const BtlHitRecord& launcher) {
    if (m_charas.size() >= static_cast<std::size_t>(kMaxCharas)) return -1;
    auto chara = std::make_unique<BtlCharaRemoteWeapon>(m_battle, charaNo, launcher);
    chara->setHome(position, 0.0f);
    BtlChara* raw = chara.get();
    const std::int32_t id = add(std::move(chara));
    if (id >= 0) raw->loadSceneChara(charaNo, 0);
    return id;
}

void BtlCharaMgr::createParticipants(const std::vector<BtlPartyEntry>& party,
                                     const std::vector<BtlMonsterEntry>& monsters) {
    for (const BtlPartyEntry& entry : party) {
        const std::int32_t id = createParty(entry.member, entry.slot);
        // Refused entries are passed over, so the actor is the first member actually created. An
        // actor that was set before the call is kept, and the same goes for the target below.
        if (id >= 0 && actor == nullptr) actor = findById(id);
    }
    for (const BtlMonsterEntry& entry : monsters) {
        const std::int32_t id = createMonster(entry.row);
        if (id < 0) continue;
        BtlChara* monster = findById(id);
        monster->setHome(entry.home, kMonsterYaw);
        if (target == nullptr) target = monster;
    }
    m_setupFinished = true;
}

bool BtlCharaMgr::allPlaced() {
    bool all = true;
    for (const std::unique_ptr<BtlChara>& chara : m_charas) {
        // The loop does not stop at the first character that is not ready, because asking is also
        // what places the others. An empty list counts as placed.
        if (!chara->placeInScene()) all = false;
    }
    return all;
}

bool BtlCharaMgr::update(float dt) {
    // Children a removed character queues go in the same pass; each pass removes listed
    // characters only, so the loop ends.
    while (!m_removals.empty()) {
        std::vector<BtlChara*> batch;
        // The queue is emptied into a local batch because remove erases from m_removals and a
        // destructor may add to it; walking the member itself would break its iterators. A
        // character queued twice is no longer listed the second time, and remove then does
        // nothing.
        batch.swap(m_removals);
        for (BtlChara* chara : batch) remove(chara);
    }
    // By index: an update may create characters.
    for (std::size_t i = 0; i < m_charas.size(); ++i) m_charas[i]->update(dt);
    vantor::VNSceneManager* scene = m_battle->parts().scene;
    mgfx::CScene* root = scene != nullptr ? scene->scene : nullptr;
    for (Chara* marker : m_markers) {
        if (marker == nullptr) continue;
        marker->advance(dt);
        marker->update(root);
    }
    return true;
}

BtlChara* BtlCharaMgr::at(std::size_t index) const {
    return index < m_charas.size() ? m_charas[index].get() : nullptr;
}

BtlChara* BtlCharaMgr::findById(std::int32_t id, std::size_t* index) const {
    for (std::size_t i = 0; i < m_charas.size(); ++i) {
        if (m_charas[i]->id == id) {
            if (index != nullptr) *index = i;
            return m_charas[i].get();
        }
    }
    if (index != nullptr) *index = m_charas.size();
    return nullptr;
}

// Gives the first match in list order. Two monsters of the same row are loaded with the same
// number, so the second can be told apart only by its id.
BtlChara* BtlCharaMgr::findByCharaNo(std::int32_t charaNo) const {
    // A character without a scene character (a refraction effect) has no number.
    for (const std::unique_ptr<BtlChara>& chara : m_charas) {
        if (chara->sceneChara != nullptr && chara->charaNo() == charaNo) return chara.get();
    }
    return nullptr;
}

BtlChara* BtlCharaMgr::findBySlot(std::int32_t slot) const {
    for (const std::unique_ptr<BtlChara>& chara : m_charas) {
        // The kind is tested too, so that the slot number held by a monster, an effect or a weapon
        // cannot pass for a formation slot.
        if (chara->getKind() == kBtlCharaParty && chara->slotNo == slot) return chara.get();
    }
    return nullptr;
}

void BtlCharaMgr::countAlive(std::int32_t& party, std::int32_t& monsters) const {
    party = countAlive(kBtlCharaParty);
    monsters = countAlive(kBtlCharaMonster);
}

std::int32_t BtlCharaMgr::countAlive(std::int32_t kind) const {
    return static_cast<std::int32_t>(std::count_if(
        m_charas.begin(), m_charas.end(),
        [kind](const std::unique_ptr<BtlChara>& c) { return c->getKind() == kind && c->alive(); }));
}

// Asking for -1 counts the party members with no remembered choice.
std::int32_t BtlCharaMgr::countPartyChoosing(std::int32_t choice) const {
    return static_cast<std::int32_t>(std::count_if(
        m_charas.begin(), m_charas.end(), [choice](const std::unique_ptr<BtlChara>& c) {
            return c->getKind() == kBtlCharaParty && c->rememberedChoice() == choice;
        }));
}

std::int32_t BtlCharaMgr::maxBattleParam(std::int32_t kind, std::int32_t index) const {
    bool any = false;
    std::int32_t best = 0;
    for (const std::unique_ptr<BtlChara>& chara : m_charas) {
        if (chara->getKind() != kind) continue;
        const std::int32_t value = chara->getBattleParam(index);
        // The flag lets the first value replace the starting 0 even when it is negative: -5 and -3
        // give -3, not 0. With no character of the kind the result stays 0.
        if (!any || value > best) best = value;
        any = true;
    }
    return best;
}

std::int32_t BtlCharaMgr::averageBattleParam(std::int32_t kind, std::int32_t index) const {
    // 92 values of up to 999999 overflow nothing in 64 bits.
    std::int64_t sum = 0;
    std::int64_t n = 0;
    for (const std::unique_ptr<BtlChara>& chara : m_charas) {
        if (chara->getKind() != kind) continue;
        sum += chara->getBattleParam(index);
        ++n;
    }
    // Whole-number division drops the fraction: 10 and 11 give 21 / 2 = 10. The test for none also
    // prevents a division by zero.
    return n == 0 ? 0 : static_cast<std::int32_t>(sum / n);
}

// Adds to what is already in the output vector without clearing it. With no target selection the
// current list is empty, so type 5 gives nobody and type 2 gives everyone who passes the flags.
void BtlCharaMgr::collectTargets(std::int32_t targetType, std::uint32_t flags,
                                 std::vector<BtlChara*>& out) const {
    if (targetType < 0 || targetType >= kTargetTypeCount) return;
    const TargetRule& rule = kTargetRules[targetType];
    std::vector<BtlChara*> current;
    if (const BtlTargetSelect* targets = m_battle->parts().targets) targets->currentList(current);
    for (const std::unique_ptr<BtlChara>& owned : m_charas) {
        BtlChara* chara = owned.get();
        // The excluded character is in no target set whatever the type, so the camera groups, the
        // random pick and removeMonsters pass over it as well.
        if (chara == excluded) continue;
        // Starts with the answer for a character no input names; each input that matches then sets
        // the opposite. For type 4 everyone starts left out and the actor is let in; for type 1
        // everyone starts in and the actor is left out. Several matches give the same result as
        // one.
        bool left = !rule.invert;
        if (rule.actor && actor != nullptr && chara == actor) left = rule.invert;
        if (rule.list && std::find(current.begin(), current.end(), chara) != current.end())
            left = rule.invert;
        if (rule.third && third != nullptr && chara == third) left = rule.invert;
        const std::int32_t kind = chara->getKind();
        if (kind == rule.kind1 || kind == rule.kind2) left = rule.invert;
        if (!left && chara->matchesTargetFlags(flags)) out.push_back(chara);
    }
}

BtlChara* BtlCharaMgr::pickRandomTarget(std::int32_t targetType, std::uint32_t flags) const {
    const std::vector<BtlChara*> set = targetsOf(targetType, flags);
    // An empty set must return here, since the range below would otherwise run from 0 to -1.
    if (set.empty()) return nullptr;
    const std::int32_t pick = vantor::randomIntRange(0, static_cast<std::int32_t>(set.size()) - 1);
    return set[static_cast<std::size_t>(pick)];
}

std::vector<BtlChara*> BtlCharaMgr::targetsOf(std::int32_t targetType, std::uint32_t flags) const {
    std::vector<BtlChara*> set;
    collectTargets(targetType, flags, set);
    return set;
}

// Compares addresses and never reads through the argument, so it can be asked about a pointer
// whose character has already been deleted.
bool BtlCharaMgr::listed(const BtlChara* chara) const {
    return chara != nullptr &&
           std::any_of(m_charas.begin(), m_charas.end(),
                       [chara](const std::unique_ptr<BtlChara>& c) { return c.get() == chara; });
}

BtlChara* BtlCharaMgr::resolveSpecialId(std::int32_t id) const {
    BtlChara* named = nullptr;
    if (id == kActorId) {
        named = actor;
    } else if (id == kTargetId) {
        named = target;
    } else if (id == kThirdId) {
        named = third;
    } else if (id == kLaunchedId) {
        // The actor is checked against the list before its children are read, because the role is
        // a plain pointer that does not keep the character alive. The result is checked once more
        // at the end, like the other roles.
        if (listed(actor) && !actor->children.empty()) named = actor->children.front();
    } else if (id >= kFirstEventSlotId && id <= kLastEventSlotId) {
        // Scripts set the offset: an index off the table names nobody.
        const std::int32_t index = id - kFirstEventSlotId + m_battle->values().slotOffset;
        if (index >= 0 && index < kEventSlotCount) named = slots[static_cast<std::size_t>(index)];
    }
    return listed(named) ? named : nullptr;
}

bool BtlCharaMgr::setSlotById(std::int32_t specialId, BtlChara* chara) {
    if (specialId < kFirstEventSlotId || specialId > kLastEventSlotId) return false;
    // With an offset of 10, id 10004 reaches slot 10 and id 10053 slot 59; id 10054 would be slot
    // 60 and is refused.
    const std::int32_t index = specialId - kFirstEventSlotId + m_battle->values().slotOffset;
    if (index < 0 || index >= kEventSlotCount) return false;
    slots[static_cast<std::size_t>(index)] = chara;
    return true;
}

// The roles are tried in order, so a character that is both actor and target is reported as 10000.
std::int32_t BtlCharaMgr::specialIdOf(const BtlChara* chara) const {
    if (chara == nullptr) return -1;
    if (chara == actor) return kActorId;
    if (chara == target) return kTargetId;
    if (chara == third) return kThirdId;
    if (actor != nullptr && !actor->children.empty() && actor->children.front() == chara)
        return kLaunchedId;
    const std::int32_t offset = m_battle->values().slotOffset;
    for (std::int32_t i = 0; i < kEventSlotCount; ++i) {
        if (slots[static_cast<std::size_t>(i)] != chara) continue;
        // Only a slot the current offset reaches has an id.
        const std::int32_t id = kFirstEventSlotId + i - offset;
        if (id >= kFirstEventSlotId && id <= kLastEventSlotId) return id;
    }
    return chara->charaNo();
}

std::int32_t BtlCharaMgr::idOf(std::int32_t word) const {
    // A word in the special range is never tried as a character number: a role that names nobody
    // gives -1. removeById differs, falling back to the character number.
    const bool special = word >= kActorId && word <= kLastEventSlotId;
    const BtlChara* chara = special ? resolveSpecialId(word) : findByCharaNo(word);
    return chara != nullptr ? chara->id : -1;
}

void BtlCharaMgr::queueRemoval(BtlChara* chara) {
    if (chara != nullptr) m_removals.push_back(chara);
}

void BtlCharaMgr::removeById(std::int32_t idOrCharaNo) {
    BtlChara* chara = resolveSpecialId(idOrCharaNo);
    if (chara == nullptr) chara = findByCharaNo(idOrCharaNo);
    if (chara != nullptr) remove(chara);
}

void BtlCharaMgr::clearRoles(const BtlChara* chara) {
    // Target and third depend on the actor, and third on the target, so they fall together.
    // Removing only the target leaves the actor in place.
    if (actor == chara) actor = target = third = nullptr;
    if (target == chara) target = third = nullptr;
    if (third == chara) third = nullptr;
    if (activeChara == chara) activeChara = nullptr;
    if (secondaryTarget == chara) secondaryTarget = nullptr;
    if (lastActiveParty == chara) lastActiveParty = nullptr;
    if (excluded == chara) excluded = nullptr;
    if (partner == chara) partner = nullptr;
    for (BtlChara*& slot : slots) {
        if (slot == chara) slot = nullptr;
    }
}

void BtlCharaMgr::remove(BtlChara* chara) {
    const auto it =
        std::find_if(m_charas.begin(), m_charas.end(),
                     [chara](const std::unique_ptr<BtlChara>& c) { return c.get() == chara; });
    if (chara == nullptr || it == m_charas.end()) return;
    // The character leaves the list here but stays alive until the end of the function, because
    // its owner, children and roles are still to be unlinked through the pointer. Lookups made by
    // its destructor no longer find it.
    std::unique_ptr<BtlChara> doomed = std::move(*it);
    m_charas.erase(it);
    if (BtlChara* owner = chara->owner) {
        std::erase(owner->children, chara);
        chara->owner = nullptr;
    }
    // Children outlive it for a while (queued, or kept with their owner): no link back.
    for (BtlChara* child : chara->children) {
        if (child->owner == chara) child->owner = nullptr;
    }
    clearRoles(chara);
    // Drops every queued entry for it, so that the next update does not work from a pointer to a
    // deleted character.
    std::erase(m_removals, chara);
    // The character's destructor takes its scene character out of the battle scene.
    doomed.reset();
}

void BtlCharaMgr::removeMonsters() {
    // targetsOf returns a separate vector, so remove can shorten the list while this loop runs.
    for (BtlChara* chara : targetsOf(7, 0)) remove(chara);
}

void BtlCharaMgr::removeFinishedEffects() {
    // Collected first and removed afterwards, since remove erases from the list being walked. Both
    // effect kinds, with and without a scene character, report the same kind and are covered.
    std::vector<BtlChara*> finished;
    for (const std::unique_ptr<BtlChara>& chara : m_charas) {
        if (chara->getKind() == kBtlCharaEffect && chara->isFinished())
            finished.push_back(chara.get());
    }
    for (BtlChara* chara : finished) remove(chara);
    // All slots are emptied, including those naming characters that stay; scripts have to register
    // them again through setSlotById.
    slots.fill(nullptr);
}

void BtlCharaMgr::removeAll() {
    actor = target = third = activeChara = secondaryTarget = lastActiveParty = nullptr;
    excluded = partner = nullptr;
    slots.fill(nullptr);
    // Out of the list before they go: destructors that ask the manager find nobody, and
    // whatever they queue is dropped with the list.
    std::vector<std::unique_ptr<BtlChara>> doomed;
    doomed.swap(m_charas);
    doomed.clear();
    // Cleared last, after the destructors have run, so that nothing they queued remains as a
    // pointer to a deleted character.
    m_removals.clear();
}

// The flag lives in the battle state block and not in the manager, so removeAll leaves it as it
// is.
bool BtlCharaMgr::escapeFlag() const { return battleStateBlock[kBattleWordEscape] != 0; }

void BtlCharaMgr::setEscapeFlag(bool set) { battleStateBlock[kBattleWordEscape] = set ? 1 : 0; }

void BtlCharaMgr::knockOutParty() {
    for (const std::unique_ptr<BtlChara>& chara : m_charas) {
        // Only the flag is written. die is not called, so none of the work tied to a death takes
        // place.
        if (chara->getKind() == kBtlCharaParty) chara->stateFlags[kBtlFlagAlive] = 0;
    }
}

void BtlCharaMgr::showAllParts() {
    for (const std::unique_ptr<BtlChara>& chara : m_charas) chara->showAllParts();
}

void BtlCharaMgr::endBattleWork() {
    for (const std::unique_ptr<BtlChara>& chara : m_charas) chara->endBattleWork();
}

bool BtlCharaMgr::dispatchStart(const EventCommand& command) {
    // The dispatch may rewrite the command's words, for example a special id into a character
    // number. Working on a copy leaves the caller's command as it was, so it can be sent again and
    // resolved afresh.
    EventCommand copy = command;
    return dispatchEventCommand(copy);
}

bool BtlCharaMgr::dispatchContinue(float dt, const EventCommand& command) {
    EventCommand copy = command;
    // Passing the address of dt is what marks this as a continue; a null pointer there means a
    // start.
    return dispatchTo(copy, &dt);
}

void BtlCharaMgr::runQueue(float dt) {
    // A character's receivers run their queued commands; index-walked, as a command may remove
    // characters.
    for (std::size_t i = 0; i < m_charas.size(); ++i) {
        BtlChara& chara = *m_charas[i];
        for (EventExecBtlChara* own : chara.eventReceivers) {
            if (own != nullptr) own->runQueue(dt);
        }
        if (chara.sceneChara != nullptr) {
            if (EventExec* scene = chara.sceneChara->currentEventExec()) scene->runQueue(dt);
        }
    }
}

void BtlCharaMgr::setSceneInfo(const CameraBattleSceneInfo& info) {
    // Copied into the manager. sceneInfo hands out a pointer to this member, so a later call
    // changes what an earlier reader sees.
    m_sceneInfo = info;
    m_hasSceneInfo = true;
}
CameraChara* BtlCharaMgr::firstActor(std::int32_t side) const {
    // Null when nobody stands in formation slot 0; another party member is not taken instead.
    // Neither side looks at whether the character is alive.
    if (side == 0) return findBySlot(0);
    if (side != 1) return nullptr;
    for (const std::unique_ptr<BtlChara>& chara : m_charas) {
        if (chara->getKind() == kBtlCharaMonster) return chara.get();
    }
    return nullptr;
}

std::int32_t BtlCharaMgr::groupSize(std::int32_t group) const {
    if (!isCameraGroup(group)) return 0;
    std::vector<BtlChara*> members;
    collectTargets(group, 0, members);
    return static_cast<std::int32_t>(members.size());
}

CameraChara* BtlCharaMgr::groupActor(std::int32_t group, std::int32_t index) const {
    if (!isCameraGroup(group) || index < 0) return nullptr;
    std::vector<BtlChara*> members;
    // The set is built anew on each call, so an index refers to the list as it is now. After a
    // removal the same index may give another character, or null past the end.
    collectTargets(group, 0, members);
    return static_cast<std::size_t>(index) < members.size()
               ? members[static_cast<std::size_t>(index)]
               : nullptr;
}

std::int32_t BtlCharaMgr::sideGroup(std::int32_t side) const {
    if (side == 0) return 6;
    if (side == 1) return 7;
    return 0;
}
