// The portrait slots, their manager and the cast-table reads.
#include "widgets/balloon/buc_manager.h"

#include <algorithm>

#include "app/memory/memory_allocator.h"
#include "app/modes/core/event_query_result.h"
#include "save/image/system_data.h"
#include "ui/node/ui_node.h"
#include "widgets/balloon/buc_effect.h"
#include "widgets/balloon/buc_icon.h"
#include "widgets/widget_event_services.h"

namespace {

// Commands a slot takes when their first argument is its index.
constexpr std::int32_t kBucSlotCodes[] = {0x74200001, 0x74200002, 0x74200003, 0x74200004,
                                          0x74200005, 0x74200006, 0x74200007, 0x74200010,
                                          0x74200014, 0x74200015, 0x74200016};

// What the manager broadcasts: its command and the slot command it becomes.
struct BucBroadcastRow {
    std::int32_t code;
    std::int32_t slotCode;
};
// Each slot code is the manager's code minus 6, for example 0x74200009 becomes 0x74200003. The
// slot codes must also be in kBucSlotCodes, or the slots would refuse the broadcast.
constexpr BucBroadcastRow kBucBroadcasts[] = {
    {0x74200008, 0x74200002}, {0x74200009, 0x74200003}, {0x7420000a, 0x74200004},
    {0x7420000b, 0x74200005}, {0x7420000c, 0x74200006}, {0x7420000d, 0x74200007},
};

// The waits the manager answers by asking its slots.
constexpr std::int32_t kBucManagerWaits[] = {0x7420000e, 0x74200018, 0x75000014};

// The portrait kinds and their drawing priority.
struct BucKindRow {
    std::int32_t kind;
    std::int32_t priority;
};
constexpr BucKindRow kBucKinds[] = {{0, 100}};

// The slot priorities when ordering: slots 0 and 2 before 1 and 3.
constexpr std::int32_t kBucSlotPriority[BucManager::kSlotCount] = {2, 1, 2, 1};

// The range is half open: last points past the final code and doubles as the answer for "not
// found".
bool bucCodeIn(std::int32_t code, const std::int32_t* first, const std::int32_t* last) {
    return std::find(first, last, code) != last;
}

// The index counts the words of the command with the code at 0. A word of 150 gives 1.5 s, and a
// missing word leaves 0.
float bucSeconds(const EventCommand& cmd, int index) {
    std::int32_t hundredths = 0;
    readArgInt(cmd, index, hundredths);
    return static_cast<float>(hundredths) / 100.0f;
}

}  // namespace

std::int32_t portraitKindPriority(std::int32_t kind) {
    // A kind without a row, including the -1 of a slot whose kind was not set yet, sorts below
    // kind 0.
    for (const BucKindRow& row : kBucKinds) {
        if (row.kind == kind) return row.priority;
    }
    return -1;
}

// ---- Slot -------------------------------------------------------------------------------------

Buc::Buc(std::int32_t slot) : m_slot(slot) {
    // Leaves the layout without a root, which is why the methods below test the root before they
    // use it.
    m_layout.clear(false);
    reset();
}

Buc::~Buc() = default;

// A command without a slot word is refused by the result of the read. This check keeps one slot
// from taking the commands of another, as all four know the same codes.
bool Buc::ownsSlotWord(const EventCommand& cmd) const {
    std::int32_t slot = -1;
    return readArgInt(cmd, 1, slot) && slot == m_slot;
}

bool Buc::acceptsCommand(const EventCommand& cmd) {
    if (cmd.empty()) return false;
    // Also lists codes that execute() has no case for, such as 0x74200002: they are taken and have
    // no effect.
    return bucCodeIn(cmd[0], std::begin(kBucSlotCodes), std::end(kBucSlotCodes)) &&
           ownsSlotWord(cmd);
}

bool Buc::waitsOnCommand(const EventCommand& cmd) {
    return !cmd.empty() && cmd[0] == kCmdWait && ownsSlotWord(cmd);
}

bool Buc::answersQuery(const EventCommand& cmd) {
    return !cmd.empty() && cmd[0] == kQueryExists && ownsSlotWord(cmd);
}

// The answer is the return value alone; the result object is left untouched. The slot word was
// checked in answersQuery() and is not read again here.
bool Buc::answerQuery(const EventCommand& cmd, EventQueryResult*) {
    return !cmd.empty() && cmd[0] == kQueryExists;
}

bool Buc::execute(const EventCommand& cmd) {
    if (cmd.empty()) return true;
    switch (cmd[0]) {
        case kCmdSetKind: {
            // Without a kind word the command sets kind 0.
            std::int32_t kind = 0;
            readArgInt(cmd, 2, kind);
            setKind(kind);
            break;
        }
        case kCmdReset:
            reset();
            break;
        case kCmdFadeIn:
            fadeIn(bucSeconds(cmd, 2));
            break;
        case kCmdFadeOut:
            fadeOut(bucSeconds(cmd, 2));
            break;
        default:
            break;
    }
    // Answers true for every command, also for those without a case.
    return true;
}

bool Buc::isFinished(float, const EventCommand&) { return true; }

bool Buc::isLayoutVisible() const {
    const vantor::UINode* root = m_layout.getRoot();
    return root != nullptr && root->isVisible();
}

void Buc::setKind(std::int32_t kind) {
    // Leaves before m_kind is written: after kind 0, setKind(3) resets the slot and kind() still
    // answers 0.
    if (kind != 0) {
        reset();
        return;
    }
    setPortraitKindSeen(0);
    m_kind = 0;
    // The layout's visibility is written again as it is.
    if (vantor::UINode* root = m_layout.getRoot()) root->setVisible(root->isVisible());
}

void Buc::reset() {
    if (vantor::UINode* root = m_layout.getRoot(); root != nullptr && root->isVisible())
        root->setVisible(false);
    m_visible = 0;
    m_position.set(Vector4{0.0f, 0.0f, 0.0f, 0.0f});
    m_scale.set(Vector4{0.0f, 0.0f, 0.0f, 0.0f});
    m_alpha.set(0.0f);
    // The value -1 stands for neither direction. Clearing the fade state is what lets the next
    // fadeIn() start, since that one refuses while the state is 0.
    m_moveState = -1;
    m_fadeState = -1;
}

void Buc::fadeIn(float seconds) {
    // The state stays 0 after the fade has ended, so a repeated call does not start the scale from
    // zero again. It takes a reset() or a fade out to make another fade in possible.
    if (m_fadeState == 0) return;
    m_fadeState = 0;
    m_scale.set(Vector4{0.0f, 0.0f, 0.0f, 0.0f});
    m_scale.moveTo(Vector4{1.0f, 1.0f, 0.0f, 0.0f}, seconds);
}

void Buc::fadeOut(float seconds) {
    // A hidden slot leaves here with its fade state unchanged.
    if (m_fadeState == 1 || m_visible == 0) return;
    m_fadeState = 1;
    m_scale.set(Vector4{1.0f, 1.0f, 0.0f, 0.0f});
    m_scale.moveTo(Vector4{0.0f, 0.0f, 0.0f, 0.0f}, seconds);
}

bool Buc::isMoving() const {
    // Covers position and alpha. The fades work on the scale and are reported by isFading()
    // instead.
    return m_visible != 0 && (m_alpha.isRunning() || m_position.isRunning());
}

bool Buc::isFading() const { return m_visible != 0 && m_scale.isRunning(); }

// ---- Manager ----------------------------------------------------------------------------------

BucManager::BucManager() {
    // Each slot gets its index, which it compares with the slot word of commands. The heap is kept
    // beside the pointer because the destructor has to hand it back for the release.
    for (int i = 0; i < kSlotCount; ++i)
        m_slots[i] = vantor::defaultHeapNew<Buc>(m_slotHeaps[i], i);
    m_effects = vantor::defaultHeapNew<BucEffectManager>(m_effectsHeap, this);
}

BucManager::~BucManager() {
    // Tears down in the reverse order of construction: the effect layers, which were given this
    // manager, go first, then slots 3 to 0.
    vantor::defaultHeapDestroy(m_effects, m_effectsHeap);
    m_effects = nullptr;
    for (int i = kSlotCount - 1; i >= 0; --i) {
        vantor::defaultHeapDestroy(m_slots[i], m_slotHeaps[i]);
        m_slots[i] = nullptr;
    }
}

bool BucManager::acceptsCommand(const EventCommand& cmd) {
    if (cmd.empty()) return false;
    const std::int32_t code = cmd[0];
    // The first range is passed on to the slots. Of the second, execute() acts on 0x75f00004, and
    // the other codes are accepted without an effect.
    return (code >= 0x74200008 && code <= 0x7420000d) || (code >= 0x75f00001 && code <= 0x75f00005);
}

// False has two meanings here: the command is not one of the manager's waits, or a slot still has
// something queued. The first busy slot ends the search.
bool BucManager::waitsOnCommand(const EventCommand& cmd) {
    if (cmd.empty() || !bucCodeIn(cmd[0], std::begin(kBucManagerWaits), std::end(kBucManagerWaits)))
        return false;
    for (int i = 0; i < kSlotCount; ++i) {
        if (m_slots[i] == nullptr) continue;
        // Each slot is asked with its own index in the slot word, because a slot claims no wait
        // that names another one.
        EventCommand wait;
        wait.push_back(Buc::kCmdWait);
        wait.push_back(i);
        bool done = false;
        if (!m_slots[i]->queryWait(wait, done) || !done) return false;
    }
    return true;
}

// Turns a broadcast into a slot command by inserting a slot word: {0x74200009, 50} becomes
// {0x74200003, 0, 50}. The 0 holds the place that broadcast() fills with each index in turn.
bool BucManager::execute(const EventCommand& cmd) {
    if (cmd.empty()) return true;
    const std::int32_t code = cmd[0];
    for (const BucBroadcastRow& row : kBucBroadcasts) {
        if (row.code != code) continue;
        // The slot command: the code, the slot word, then the manager's arguments.
        EventCommand slotCmd;
        slotCmd.push_back(row.slotCode);
        slotCmd.push_back(0);
        for (std::size_t w = 1; w < cmd.size(); ++w) slotCmd.push_back(cmd[w]);
        broadcast(slotCmd);
        return true;
    }
    if (code == kCmdSetKind) {
        // A command without a slot word keeps -1, for which getSlot() answers null, so nothing is
        // changed.
        std::int32_t slot = -1;
        std::int32_t kind = 0;
        readArgInt(cmd, 1, slot);
        readArgInt(cmd, 2, kind);
        if (Buc* buc = getSlot(slot)) buc->setKind(kind);
    }
    return true;
}

void BucManager::broadcast(const EventCommand& cmd) {
    // The slot index is written into word 1 below, so a command without that word cannot be sent
    // on.
    if (cmd.size() < 2) return;
    EventCommand slotCmd = cmd;
    for (int i = 0; i < kSlotCount; ++i) {
        if (m_slots[i] == nullptr) continue;
        slotCmd[1] = i;
        m_slots[i]->dispatchStart(slotCmd);
    }
}

void BucManager::update(float dt) {
    if (m_effects != nullptr) m_effects->update(dt);
    for (Buc* buc : m_slots) {
        if (buc != nullptr && buc->icon() != nullptr) buc->icon()->visible = buc->visible() ? 1 : 0;
    }
}

// With kind 0 in all slots the priorities are 102, 101, 102, 101 and the order is 0, 2, 1, 3. The
// kind outweighs the slot: if slot 3 alone has kind 0, it scores 101 against 1, 0 and 1, and the
// order is 3, 0, 2, 1.
void BucManager::draw() {
    std::int32_t priority[kSlotCount];
    for (int i = 0; i < kSlotCount; ++i) {
        m_drawOrder[i] = i;
        priority[i] =
            kBucSlotPriority[i] + (m_slots[i] != nullptr ? portraitKindPriority(m_slots[i]->kind())
                                                         : portraitKindPriority(-1));
    }
    // The sort is stable, so slots of equal priority stay in index order and the result does not
    // change from frame to frame.
    std::stable_sort(std::begin(m_drawOrder), std::end(m_drawOrder),
                     [&](int a, int b) { return priority[a] > priority[b]; });
    // No portrait has a picture: nothing is drawn.
}

Buc* BucManager::getSlot(int index) const {
    return index >= 0 && index < kSlotCount ? m_slots[index] : nullptr;
}

bool BucManager::isSlotSettled(int index) const {
    const Buc* buc = getSlot(index);
    // A slot fresh from reset() has move state -1 and is therefore not settled, although it does
    // not move. An index outside 0..3 answers false as well.
    return buc != nullptr && buc->moveState() == 0 && !buc->isMoving();
}

void BucManager::changeKind(int slot, int kind) {
    if (slot < 0 || slot >= kSlotCount) return;
    // The order matters, as the wait has to follow the commands it waits for. changeKind(2, 0)
    // sends {0x75f00004, 2, 0}, {0x75f00002, 2} and {0x75f00005, 2}.
    const std::int32_t codes[] = {kCmdSetKind, kCmdShow, kCmdWaitSlot};
    for (const std::int32_t code : codes) {
        EventCommand cmd;
        cmd.push_back(code);
        cmd.push_back(slot);
        if (code == kCmdSetKind) cmd.push_back(kind);
        dispatchStart(cmd);
    }
}

// ---- Cast table -------------------------------------------------------------------------------

bool BucManager::isCastId(std::int32_t id) {
    // The upper bound is exclusive: 10026 + 53 = 10079, so the last cast id is 10078.
    return id >= kCastIdFirst && id < kCastIdFirst + kCastCount;
}

std::int32_t BucManager::castIdOfIndex(std::int32_t index) {
    // Index 0 gives 10026 and index 52 gives 10078; 53 is already outside.
    return index >= 0 && index < kCastCount ? kCastIdFirst + index : -1;
}

std::int32_t BucManager::mappedCastId(std::int32_t id) {
    // Ids outside the cast range are returned without asking the services, so callers can pass any
    // character id through here.
    return isCastId(id) ? widgetEventServices().castMappedId(id) : id;
}

std::int32_t BucManager::findCastId(std::int32_t characterId) {
    return widgetEventServices().castFindId(characterId);
}

Vector4 BucManager::castValue(std::int32_t castId) {
    // The zeros are the answer for an id outside the range, where the services are not asked.
    float out[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (isCastId(castId)) widgetEventServices().castValue(castId, out);
    return Vector4{out[0], out[1], out[2], out[3]};
}
