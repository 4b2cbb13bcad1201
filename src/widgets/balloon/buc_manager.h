// The conversation portraits: four portrait slots (Buc) and their effect layers, driven by the
// event script's portrait commands. A slot shows no picture: its layout stays empty and hidden
// and the manager draws nothing. What takes effect is the portrait kind (kind 0 is recorded as
// seen in the system data; any other kind resets the slot) and the answers to waits. Commands
// the manager passes on to its slots stay in the slots' own queues, which nothing runs, so a
// wait on the slots lasts from the first broadcast on.
//
// The event cast table is read here through the widgets' event services (the table belongs to
// the event runner). Game thread only.
#pragma once

#include <cstdint>

#include "app/modes/core/event_exec.h"
#include "camera/camera/util_move.h"
#include "gfx/model/gfx_math.h"
#include "ui/database/ui_database.h"

namespace mgfx {
class IMemoryAllocator;
}

class BucEffectManager;
class BucIcon;

class Buc : public EventExec {
public:
    static constexpr std::int32_t kCmdSetKind = 0x74200001;
    static constexpr std::int32_t kCmdReset = 0x74200006;
    static constexpr std::int32_t kCmdFadeIn = 0x74200014;   // time [0] in hundredths
    static constexpr std::int32_t kCmdFadeOut = 0x74200015;  // time [0] in hundredths
    static constexpr std::int32_t kCmdWait = 0x75000013;     // a wait on this slot's queue
    static constexpr std::int32_t kQueryExists = 0x7600000c;

    explicit Buc(std::int32_t slot);
    ~Buc() override;

    // The slot's own commands carry its index as their first argument.
    bool acceptsCommand(const EventCommand& cmd) override;
    bool waitsOnCommand(const EventCommand& cmd) override;
    bool answersQuery(const EventCommand& cmd) override;
    bool answerQuery(const EventCommand& cmd, EventQueryResult* result) override;
    bool execute(const EventCommand& cmd) override;
    bool isFinished(float dt, const EventCommand& cmd) override;

    // Kind 0 is marked seen and kept; any other kind resets the slot (its kind stays).
    void setKind(std::int32_t kind);
    // Hides the slot and clears its moves and fade; the kind is kept.
    void reset();
    void fadeIn(float seconds);
    // Nothing while the slot is hidden.
    void fadeOut(float seconds);
    bool isMoving() const;
    bool isFading() const;
    bool isLayoutVisible() const;

    std::int32_t kind() const { return m_kind; }
    std::int32_t slot() const { return m_slot; }
    std::int32_t moveState() const { return m_moveState; }
    std::int32_t fadeState() const { return m_fadeState; }
    bool visible() const { return m_visible != 0; }
    BucIcon* icon() const { return m_icon; }
    const UtilMove<Vector4>& scaleTween() const { return m_scale; }

    // Stored by the extras screen; nothing reads it.
    Vector4 value{0.0f, 0.0f, 0.0f, 0.0f};

private:
    bool ownsSlotWord(const EventCommand& cmd) const;

    vantor::UIDataBase m_layout;
    BucIcon* m_icon = nullptr;
    std::int32_t m_kind = -1;
    std::int32_t m_slot;
    std::int32_t m_moveState = -1;
    std::int32_t m_fadeState = -1;
    std::uint8_t m_visible = 0;
    UtilMove<Vector4> m_position;
    UtilMove<Vector4> m_scale;
    UtilMove<Vector4> m_offset;
    UtilMove<float> m_alpha;
};

class BucManager : public EventExec {
public:
    static constexpr int kSlotCount = 4;
    static constexpr std::int32_t kCmdSetKind = 0x75f00004;   // slot, kind [0]
    static constexpr std::int32_t kCmdShow = 0x75f00002;      // slot: nothing
    static constexpr std::int32_t kCmdWaitSlot = 0x75f00005;  // slot: finished at once

    // The first cast id and the number of cast entries.
    static constexpr std::int32_t kCastIdFirst = 10026;
    static constexpr std::int32_t kCastCount = 53;

    BucManager();
    ~BucManager() override;

    bool acceptsCommand(const EventCommand& cmd) override;
    // Waits on 0x7420000e, 0x74200018 and 0x75000014: true while every slot's queue is empty.
    bool waitsOnCommand(const EventCommand& cmd) override;
    bool execute(const EventCommand& cmd) override;

    void update(float dt);
    // Orders the slots and draws nothing.
    void draw();

    // Slot 0..3, else null.
    Buc* getSlot(int index) const;
    bool isSlotSettled(int index) const;
    // Dispatches 0x75f00004 (slot, kind), 0x75f00002 (slot) and 0x75f00005 (slot) to itself,
    // in that order; nothing outside slots 0..3.
    void changeKind(int slot, int kind);
    // Offers the command to slots 0..3 in order, its first argument set to each slot's index.
    void broadcast(const EventCommand& cmd);

    BucEffectManager* effects() const { return m_effects; }
    // The slot indices in drawing order of the last draw (higher priority first).
    const int* drawOrder() const { return m_drawOrder; }

    // The cast table, as the event runner keeps it.
    static bool isCastId(std::int32_t id);
    // 10026 + index for 0..52, else -1.
    static std::int32_t castIdOfIndex(std::int32_t index);
    // The character assigned to a cast id; any other id (or an unassigned one) answers itself.
    static std::int32_t mappedCastId(std::int32_t id);
    // The first cast id assigned to the character, -1 none.
    static std::int32_t findCastId(std::int32_t characterId);
    // The 4-float value of a cast id; zero outside the range.
    static Vector4 castValue(std::int32_t castId);

private:
    Buc* m_slots[kSlotCount] = {};  // owned
    mgfx::IMemoryAllocator* m_slotHeaps[kSlotCount] = {};
    BucEffectManager* m_effects = nullptr;  // owned
    mgfx::IMemoryAllocator* m_effectsHeap = nullptr;
    int m_drawOrder[kSlotCount] = {0, 1, 2, 3};
};

// The priority of a portrait kind when slots are ordered: kind 0 100, every other kind -1.
std::int32_t portraitKindPriority(std::int32_t kind);
