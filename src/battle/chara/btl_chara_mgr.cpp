// The battle character manager: creation, ids, roles, target sets and the camera's view.
#include "battle/chara/btl_chara_mgr.h"

#include <algorithm>
#include <iterator>
#include <numbers>
#include <utility>

#include "battle/btl_context.h"
#include "battle/btl_globals.h"
#include "battle/btl_least_parts.h"
#include "battle/chara/btl_chara_kinds.h"
#include "scene/manager/scene_manager.h"

namespace {

// The formation slots' homes; the party faces 180 degrees, the monsters 0.
constexpr Vector4 kSlotHomes[BtlCharaMgr::kSlotCount] = {
    {0.0f, 0.0f, 550.0f, 0.0f},
    {-200.0f, 0.0f, 400.0f, 0.0f},
    {0.0f, 0.0f, 300.0f, 0.0f},
    {200.0f, 0.0f, 400.0f, 0.0f},
};
constexpr float kPartyYaw = std::numbers::pi_v<float>;
constexpr float kMonsterYaw = 0.0f;

// A target type as its inputs: the actor counts (A), invert (B), the current list counts (L),
// the defender counts (T), and two kinds (-1 none).
struct TargetRule {
    bool actor;
    bool invert;
    bool list;
    bool defender;
    std::int32_t kind1;
    std::int32_t kind2;
};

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
    {false, false, false, true, -1, -1},   // 9 the defender
    {true, false, false, true, -1, -1},    // 10 the actor and the defender
    {false, false, true, true, -1, -1},    // 11 the current list and the defender
    {false, true, false, true, -1, -1},    // 12 everyone but the defender
    {true, true, false, true, -1, -1},     // 13 everyone but the actor and the defender
    {false, true, true, true, -1, -1},     // 14 everyone but the current list and the defender
    {false, false, false, false, -1, -1},  // 15 nobody
    {false, false, false, false, -1, -1},  // 16 nobody
    {false, false, false, false, -1, -1},  // 17 nobody
    {true, true, true, true, -1, -1},      // 18 everyone but the actor, list and defender
    {false, true, true, false, 2, 3},      // 19 everyone not in the list but kinds 2 and 3
    {false, false, false, false, 0, 1},    // 20 the party and the monsters
    {true, true, false, false, 0, -1},     // 21 everyone but the party and the actor
    {true, true, false, false, 1, -1},     // 22 everyone but the monsters and the actor
};
constexpr std::int32_t kTargetTypeCount = static_cast<std::int32_t>(std::size(kTargetRules));

bool isCameraGroup(std::int32_t group) {
    return group == 5 || group == 6 || group == 7 || group == 20;
}

}  // namespace

BtlCharaMgr::BtlCharaMgr(BtlContext* battle) : m_battle(battle) {}

BtlCharaMgr::~BtlCharaMgr() { removeAll(); }

std::int32_t BtlCharaMgr::freeId() const {
    for (std::int32_t id = 0; id < kMaxCharas; ++id) {
        if (findById(id) == nullptr) return id;
    }
    return -1;
}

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
    if (m_charas.size() >= static_cast<std::size_t>(kMaxCharas)) return -1;
    auto chara = std::make_unique<BtlCharaParty>(m_battle, member);
    chara->slotNo = slot;
    chara->setHome(kSlotHomes[slot], kPartyYaw);
    BtlChara* raw = chara.get();
    const std::int32_t id = add(std::move(chara));
    if (id >= 0) {
        raw->loadSceneChara(member, 0);
        raw->setupFromData();
    }
    return id;
}

std::int32_t BtlCharaMgr::createMonster(std::int32_t monsterRow) {
    if (monsterRow < 0 || monsterRow >= kMonsterRows) return -1;
    const BtlTimeline* timeline = m_battle->parts().timeline;
    if (timeline != nullptr && !timeline->hasRoomForMonster()) return -1;
    if (m_charas.size() >= static_cast<std::size_t>(kMaxCharas)) return -1;
    auto chara = std::make_unique<BtlCharaMonster>(m_battle, monsterRow);
    BtlChara* raw = chara.get();
    raw->homeYaw = kMonsterYaw;
    const std::int32_t id = add(std::move(chara));
    if (id >= 0) {
        raw->loadSceneChara(monsterRow + BtlChara::kMonsterCharaOffset, 0);
        raw->setupFromData();
    }
    return id;
}

std::int32_t BtlCharaMgr::createSummonedMonster(std::int32_t /*monsterRow*/) { return -1; }
std::int32_t BtlCharaMgr::createEffect(std::int32_t /*charaNo*/, const Vector4& /*position*/) {
    return -1;
}
std::int32_t BtlCharaMgr::createRefractionEffect(std::int32_t /*source*/,
                                                 const Vector4& /*position*/) {
    return -1;
}
std::int32_t BtlCharaMgr::createRemoteWeapon(std::int32_t /*charaNo*/,
                                             const Vector4& /*position*/,
                                             const BtlHitRecord& /*launcher*/) {
    return -1;
}

void BtlCharaMgr::createParticipants(const std::vector<BtlPartyEntry>& party,
                                     const std::vector<BtlMonsterEntry>& monsters) {
    for (const BtlPartyEntry& entry : party) {
        const std::int32_t id = createParty(entry.member, entry.slot);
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
        if (!chara->placeInScene()) all = false;
    }
    return all;
}

bool BtlCharaMgr::update(float dt) {
    for (const std::unique_ptr<BtlChara>& chara : m_charas) chara->update(dt);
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

BtlChara* BtlCharaMgr::findByCharaNo(std::int32_t charaNo) const {
    for (const std::unique_ptr<BtlChara>& chara : m_charas) {
        if (chara->charaNo() == charaNo) return chara.get();
    }
    return nullptr;
}

BtlChara* BtlCharaMgr::findBySlot(std::int32_t slot) const {
    for (const std::unique_ptr<BtlChara>& chara : m_charas) {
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

std::int32_t BtlCharaMgr::countPartyChoosing(std::int32_t /*choice*/) const { return 0; }
std::int32_t BtlCharaMgr::maxBattleParam(std::int32_t, std::int32_t) const { return 0; }
std::int32_t BtlCharaMgr::averageBattleParam(std::int32_t, std::int32_t) const { return 0; }

void BtlCharaMgr::collectTargets(std::int32_t targetType, std::uint32_t flags,
                                 std::vector<BtlChara*>& out) const {
    if (targetType < 0 || targetType >= kTargetTypeCount) return;
    const TargetRule& rule = kTargetRules[targetType];
    std::vector<BtlChara*> current;
    if (const BtlTargetSelect* targets = m_battle->parts().targets) targets->currentList(current);
    for (const std::unique_ptr<BtlChara>& owned : m_charas) {
        BtlChara* chara = owned.get();
        if (chara == excluded) continue;
        bool left = !rule.invert;
        if (rule.actor && actor != nullptr && chara == actor) left = rule.invert;
        if (rule.list && std::find(current.begin(), current.end(), chara) != current.end())
            left = rule.invert;
        if (rule.defender && third != nullptr && chara == third) left = rule.invert;
        const std::int32_t kind = chara->getKind();
        if (kind == rule.kind1 || kind == rule.kind2) left = rule.invert;
        if (!left && chara->matchesTargetFlags(flags)) out.push_back(chara);
    }
}

BtlChara* BtlCharaMgr::pickRandomTarget(std::int32_t, std::uint32_t) const { return nullptr; }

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
    } else if (id >= kFirstEventSlotId && id <= kLastEventSlotId) {
        const std::int32_t index = id - kFirstEventSlotId + m_battle->values().slotOffset;
        if (index >= 0 && index < kEventSlotCount) named = slots[static_cast<std::size_t>(index)];
    }
    return listed(named) ? named : nullptr;
}

std::int32_t BtlCharaMgr::specialIdOf(const BtlChara* chara) const {
    return chara != nullptr ? chara->charaNo() : -1;
}

std::int32_t BtlCharaMgr::idOf(std::int32_t word) const {
    const bool special = word >= kActorId && word <= kLastEventSlotId;
    const BtlChara* chara = special ? resolveSpecialId(word) : findByCharaNo(word);
    return chara != nullptr ? chara->id : -1;
}

void BtlCharaMgr::setColour(const Vector4&, float, std::int32_t, std::int32_t) {}
void BtlCharaMgr::resetColours() {}
void BtlCharaMgr::fadeOut(float) {}

void BtlCharaMgr::setVisible(bool visible, std::int32_t targetType) {
    std::vector<BtlChara*> targets;
    collectTargets(targetType, 0, targets);
    for (BtlChara* chara : targets) {
        const bool staysHidden = visible && chara->getKind() == kBtlCharaMonster &&
                                 (!chara->alive() || chara->getStateFlag(kBtlFlagGone));
        chara->setVisible(visible && !staysHidden);
    }
}

void BtlCharaMgr::playMotion(std::int32_t, std::int32_t, float, std::int32_t) {}
void BtlCharaMgr::setNodeTransform(std::int32_t, const Vector4&, std::int32_t, std::int32_t) {}
void BtlCharaMgr::setStateFlag(std::int32_t, bool, std::int32_t) {}
void BtlCharaMgr::returnAllToIdle(std::int32_t) {}
void BtlCharaMgr::restoreHomePositions(std::int32_t) {}
void BtlCharaMgr::killAll(std::int32_t) {}
void BtlCharaMgr::refreshIdle(std::int32_t) {}
bool BtlCharaMgr::isAnyBusy(std::int32_t) const { return false; }
bool BtlCharaMgr::isAnyEffectBusy(std::int32_t) const { return false; }
bool BtlCharaMgr::dispatchEventCommand(EventCommand&) { return false; }
void BtlCharaMgr::notifyReceivers(std::int32_t) {}
void BtlCharaMgr::showAllAndWriteBack() {}
void BtlCharaMgr::resetForAction() {}
void BtlCharaMgr::collectPartyBonuses() {}
bool BtlCharaMgr::takeRandomMonsterDrop(vantor::ItemInstance&) { return false; }
void BtlCharaMgr::forgetChoices() {}
void BtlCharaMgr::clearAllActionQueues() {}
bool BtlCharaMgr::cancelQueuedAction(std::int32_t) { return false; }
bool BtlCharaMgr::runReactions(std::int32_t, BtlChara*, BtlChara*, std::int32_t) { return false; }
void BtlCharaMgr::showMarker(BtlChara*) {}
void BtlCharaMgr::setMarker(std::int32_t, Chara*) {}
void BtlCharaMgr::queueRemoval(BtlChara* chara) { m_removals.push_back(chara); }
void BtlCharaMgr::removeById(std::int32_t) {}
void BtlCharaMgr::remove(BtlChara*) {}
void BtlCharaMgr::removeMonsters() {}
void BtlCharaMgr::removeFinishedEffects() {}

void BtlCharaMgr::removeAll() {
    actor = target = third = activeChara = secondaryTarget = lastActiveParty = nullptr;
    excluded = nullptr;
    slots.fill(nullptr);
    m_removals.clear();
    // Each character leaves the scene and gives its scene character back as it is deleted.
    m_charas.clear();
}

bool BtlCharaMgr::escapeFlag() const { return battleStateBlock[kBattleWordEscape] != 0; }

void BtlCharaMgr::setEscapeFlag(bool set) { battleStateBlock[kBattleWordEscape] = set ? 1 : 0; }

void BtlCharaMgr::knockOutParty() {
    for (const std::unique_ptr<BtlChara>& chara : m_charas) {
        if (chara->getKind() == kBtlCharaParty) chara->stateFlags[kBtlFlagAlive] = 0;
    }
}

void BtlCharaMgr::showAllParts() {
    for (const std::unique_ptr<BtlChara>& chara : m_charas) chara->showAllParts();
}

void BtlCharaMgr::endBattleWork() {
    for (const std::unique_ptr<BtlChara>& chara : m_charas) chara->endBattleWork();
}

bool BtlCharaMgr::dispatchStart(const EventCommand& /*command*/) { return false; }

bool BtlCharaMgr::dispatchContinue(float /*dt*/, const EventCommand& /*command*/) { return false; }

bool BtlCharaMgr::queryWait(const EventCommand& /*command*/, bool& /*done*/) { return false; }

bool BtlCharaMgr::queryValue(const EventCommand& /*command*/, EventQueryResult* /*result*/) {
    return false;
}

void BtlCharaMgr::runQueue(float /*dt*/) {}

void BtlCharaMgr::setSceneInfo(const CameraBattleSceneInfo& info) {
    m_sceneInfo = info;
    m_hasSceneInfo = true;
}
CameraChara* BtlCharaMgr::firstActor(std::int32_t side) const {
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
