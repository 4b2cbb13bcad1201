// The least battle character manager: creation, ids, roles, target sets and the camera's view.
#include "battle/chara/btl_chara_mgr.h"

#include <algorithm>
#include <iterator>
#include <numbers>
#include <utility>

#include "battle/btl_globals.h"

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
constexpr float kMonsterSpacing = 200.0f;
constexpr float kMonsterRowZ = -300.0f;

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

BtlCharaMgr::~BtlCharaMgr() { removeAllCharas(); }

void BtlCharaMgr::setScene(vantor::VNSceneManager* scene, bool deferredLoading) {
    m_scene = scene;
    m_deferred = deferredLoading;
}

std::int32_t BtlCharaMgr::freeId() const {
    for (std::int32_t id = 0; id < kMaxCharas; ++id) {
        if (findById(id) == nullptr) return id;
    }
    return -1;
}

std::int32_t BtlCharaMgr::add(std::unique_ptr<BtlChara> chara) {
    const std::int32_t id = freeId();
    if (id < 0) return -1;
    chara->id = id;
    BtlChara* raw = chara.get();
    m_charas.push_back(std::move(chara));
    raw->loadSceneChara(m_scene, m_deferred);
    return id;
}

std::int32_t BtlCharaMgr::createParty(std::int32_t member, std::int32_t slot) {
    if (member < 0 || member >= kMemberCount || slot < 0 || slot >= kSlotCount) return -1;
    auto chara = std::make_unique<BtlChara>(kBtlCharaParty, slot, member);
    chara->setHome(kSlotHomes[slot], kPartyYaw);
    return add(std::move(chara));
}

std::int32_t BtlCharaMgr::createMonster(std::int32_t monsterId) {
    if (monsterId < 0) return -1;
    const std::int32_t id =
        add(std::make_unique<BtlChara>(kBtlCharaMonster, countKind(kBtlCharaMonster), monsterId));
    if (id >= 0) arrangeMonsters();
    return id;
}

void BtlCharaMgr::arrangeMonsters() {
    const float first =
        -0.5f * kMonsterSpacing * static_cast<float>(countKind(kBtlCharaMonster) - 1);
    for (const std::unique_ptr<BtlChara>& chara : m_charas) {
        if (chara->getKind() != kBtlCharaMonster) continue;
        const float x = first + kMonsterSpacing * static_cast<float>(chara->row);
        chara->setHome({x, 0.0f, kMonsterRowZ, 0.0f}, kMonsterYaw);
    }
}

void BtlCharaMgr::createParticipants(const std::vector<BtlPartyEntry>& party,
                                     const std::vector<std::int32_t>& monsters) {
    for (const BtlPartyEntry& entry : party) {
        const std::int32_t id = createParty(entry.member, entry.slot);
        if (id >= 0 && m_actor == nullptr) m_actor = findById(id);
    }
    for (const std::int32_t monster : monsters) {
        const std::int32_t id = createMonster(monster);
        if (id >= 0 && m_target == nullptr) m_target = findById(id);
    }
    finishSetup();
}

bool BtlCharaMgr::allLoaded() {
    bool all = true;
    for (const std::unique_ptr<BtlChara>& chara : m_charas) {
        if (!chara->placeInScene()) all = false;
    }
    return all;
}

void BtlCharaMgr::update(float dt) {
    for (const std::unique_ptr<BtlChara>& chara : m_charas) chara->update(dt);
}

BtlChara* BtlCharaMgr::at(std::size_t index) const {
    return index < m_charas.size() ? m_charas[index].get() : nullptr;
}

BtlChara* BtlCharaMgr::findById(std::int32_t id) const {
    for (const std::unique_ptr<BtlChara>& chara : m_charas) {
        if (chara->id == id) return chara.get();
    }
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
        if (chara->getKind() == kBtlCharaParty && chara->row == slot) return chara.get();
    }
    return nullptr;
}

std::int32_t BtlCharaMgr::countKind(std::int32_t kind) const {
    return static_cast<std::int32_t>(std::count_if(
        m_charas.begin(), m_charas.end(),
        [kind](const std::unique_ptr<BtlChara>& chara) { return chara->getKind() == kind; }));
}

std::int32_t BtlCharaMgr::countAlive(std::int32_t kind) const {
    return static_cast<std::int32_t>(std::count_if(
        m_charas.begin(), m_charas.end(),
        [kind](const std::unique_ptr<BtlChara>& c) { return c->getKind() == kind && c->alive; }));
}

void BtlCharaMgr::collectTargets(std::int32_t targetType, std::uint32_t flags,
                                 std::vector<BtlChara*>& out) const {
    if (targetType < 0 || targetType >= kTargetTypeCount) return;
    const TargetRule& rule = kTargetRules[targetType];
    for (const std::unique_ptr<BtlChara>& owned : m_charas) {
        BtlChara* chara = owned.get();
        bool left = !rule.invert;
        if (rule.actor && m_actor != nullptr && chara == m_actor) left = rule.invert;
        if (rule.list &&
            std::find(m_currentList.begin(), m_currentList.end(), chara) != m_currentList.end())
            left = rule.invert;
        if (rule.defender && m_defender != nullptr && chara == m_defender) left = rule.invert;
        const std::int32_t kind = chara->getKind();
        if (kind == rule.kind1 || kind == rule.kind2) left = rule.invert;
        if (!left && chara->matchesTargetFlags(flags)) out.push_back(chara);
    }
}

BtlChara* BtlCharaMgr::resolveSpecialId(std::int32_t id) const {
    BtlChara* named = nullptr;
    if (id == kActorId) {
        named = m_actor;
    } else if (id == kTargetId) {
        named = m_target;
    } else if (id == kDefenderId) {
        named = m_defender;
    } else if (id >= kFirstEventSlotId && id < kFirstEventSlotId + kEventSlotCount) {
        named = m_eventSlots[static_cast<std::size_t>(id - kFirstEventSlotId)];
    }
    // A role names a character only while it is still in the list.
    const bool listed = std::any_of(
        m_charas.begin(), m_charas.end(),
        [named](const std::unique_ptr<BtlChara>& chara) { return chara.get() == named; });
    return listed ? named : nullptr;
}

std::int32_t BtlCharaMgr::translateActorId(std::int32_t word) const {
    const bool special = word >= kActorId && word < kFirstEventSlotId + kEventSlotCount;
    const BtlChara* chara = special ? resolveSpecialId(word) : findByCharaNo(word);
    return chara != nullptr ? chara->id : -1;
}

bool BtlCharaMgr::escapeFlag() const { return battleStateBlock[kBattleWordEscape] != 0; }

void BtlCharaMgr::setEscapeFlag(bool set) { battleStateBlock[kBattleWordEscape] = set ? 1 : 0; }

void BtlCharaMgr::knockOutParty() {
    for (const std::unique_ptr<BtlChara>& chara : m_charas) {
        if (chara->getKind() == kBtlCharaParty) chara->alive = false;
    }
}

void BtlCharaMgr::setVisible(bool visible, std::int32_t targetType) {
    std::vector<BtlChara*> targets;
    collectTargets(targetType, 0, targets);
    for (BtlChara* chara : targets) {
        const bool staysHidden = visible && chara->getKind() == kBtlCharaMonster && !chara->alive;
        chara->setVisible(visible && !staysHidden);
    }
}

void BtlCharaMgr::showAllParts() {
    for (const std::unique_ptr<BtlChara>& chara : m_charas) chara->showAllParts();
}

void BtlCharaMgr::endBattleWork() {
    for (const std::unique_ptr<BtlChara>& chara : m_charas) chara->endBattleWork();
}

void BtlCharaMgr::removeAllCharas() {
    m_actor = m_target = m_defender = nullptr;
    m_eventSlots.fill(nullptr);
    m_currentList.clear();
    // Each character leaves the scene and gives its scene character back as it is deleted.
    m_charas.clear();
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
