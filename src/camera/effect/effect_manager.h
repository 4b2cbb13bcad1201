// The game's effect manager: every screen that shows particle effects owns one and creates,
// places, moves, stops and deletes its effects by handle. Over the engine manager's 256 slots it
// keeps stable handles, a lock around slot changes, its share of the engine's draw groups and
// the event scripts' effect commands (sixty event slots of handles).
//
// Handles lie in 0x3fffffff..0x7fffffff; -1 is no effect. A handle names its slot until the slot
// is given to another effect or the engine deletes the finished effect (the handle then answers
// absent and is cleared at that lookup). Every handle operation answers its absent result (null,
// zero vector, 0, false) for -1 or an unknown handle.
//
// Threading: slot changes (allocation with store and play, eviction, every kill) run under the
// manager's re-entrant lock; lookups, setters and the engine update do not take it. The draw
// group claims are shared by every manager and used from the game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/modes/core/event_exec.h"
#include "camera/effect/effect_object.h"
#include "gfx/model/gfx_math.h"
#include "scene/effect/effect_manager.h"

namespace mgfx {
class CDX9CriticalSection;
class CDX9GraphicsDevice;
}  // namespace mgfx

namespace vantor {
class VNEffectNode;
}

// How an effect starts.
struct EffectCreateParams {
    float emissionLimit = -1.0f;                 // seconds; negative: no limit
    float particleLife = 0.0f;                   // 0: the effect's own
    float colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // rgb sent when any is non-zero, alpha when so
    std::int32_t drawGroup = -1;  // -1: the manager's first group (none without groups)
    Vector4 extraRotation{0.0f, 0.0f, 0.0f, 0.0f};  // radians
};

class EffectManager : public vantor::VNEffectManager {
public:
    static constexpr std::int32_t kFirstHandle = 0x3fffffff;
    static constexpr std::int32_t kLastHandle = 0x7fffffff;
    static constexpr int kEventSlotCount = 60;
    // Draw modes.
    static constexpr std::int32_t kDrawNone = -1;
    static constexpr std::int32_t kDrawDefault = 0;
    static constexpr std::int32_t kDrawSpare = 1;
    // The value query that answers the current screen's manager.
    static constexpr std::int32_t kQueryEffectManager = 0x76000001;

    EffectManager();
    // Releases the draw groups and the lock; the engine part then deletes every effect.
    ~EffectManager() override;

    // Less-or-equal depth, no depth writes, no alpha test, blend 0x554400 and no culling; the
    // default groups 0 to 3 with depth testing on, off, on, off, or the spare group with it off;
    // then depth testing and culling as they were. Nothing without groups.
    void draw(mgfx::CDX9GraphicsDevice* device) override;

    // -1 for a negative number. Never fails for lack of slots: the next unkept slot after the
    // cursor is evicted. Does not check that the number is registered.
    std::int32_t createEffect(int effectNumber, const EffectCreateParams& params);
    // Plays the effect following the owner's node, placed at position, rotation (degrees) and
    // scale (zero components become 1). Emission limit and particle life apply when non-zero,
    // the colour when positive; a negative group joins none. -1 for a null owner, the disabled
    // flag or an unregistered number.
    std::int32_t createAttachedEffect(vantor::VNEffectNode* owner, bool disabled, int effectNumber,
                                      float emissionLimit, float particleLife,
                                      const Vector4& position, const Vector4& rotationDegrees,
                                      const Vector4& scale, const float colour[4], int drawGroup);

    bool kill(std::int32_t handle);
    // False for an empty slot or one outside 0..255.
    bool killSlot(int slot);
    void killAll();
    void killByNumber(int effectNumber);

    EffectObject* getEffect(std::int32_t handle);
    // Null for an empty slot or one outside 0..255.
    EffectObject* getSlotEffect(int slot) const;
    // The first occupied slot's effect, in slot order, that plays the number.
    EffectObject* findEffectByNumber(int effectNumber) const;
    int countEffects() const;

    void setPosition(std::int32_t handle, const Vector4& position);
    void setRotation(std::int32_t handle, const Vector4& radians);
    void setScale(std::int32_t handle, const Vector4& scale);
    Vector4 getPosition(std::int32_t handle);
    // The effect's curve becomes this one (the old one is deleted); the manager takes the curve
    // in every case and deletes it when the handle is absent.
    void setPositionMove(std::int32_t handle, MoveData* curve);
    void setRotationMove(std::int32_t handle, MoveData* curve);
    void setScaleMove(std::int32_t handle, MoveData* curve);
    // On the position curve, if any.
    void setNoticeTime(std::int32_t handle, float seconds);
    bool isMoving(std::int32_t handle);
    bool isPositionMoving(std::int32_t handle);
    bool isRotationMoving(std::int32_t handle);
    bool isScaleMoving(std::int32_t handle);
    bool isNoticePending(std::int32_t handle);
    // Negative: no limit.
    void setEmitLife(std::int32_t handle, float seconds);
    float getEmitLife(std::int32_t handle);
    // Ends every container's emission now; the limit stays.
    void stopEmit(std::int32_t handle);
    void stopEmitByNumber(int effectNumber);
    // The effect stops following its node and stays where the node last was.
    void detach(std::int32_t handle);
    // Protects the slot from eviction.
    void keepSlot(std::int32_t handle);
    // Update with dt 0 and containers advanced by 0: new placement shows this frame.
    void applyNow(std::int32_t handle);
    // Extra rotation for the next effect an add command creates (radians, w ignored).
    void setPendingRotation(const Vector4& radians) { m_pendingRotation = radians; }

    // Draw groups: the default four (0..3, claims shared), or the first free spare one (4..6,
    // exclusive; none when all three are claimed). Releasing clears the claims of the list.
    void claimDefaultGroups();
    void claimSpareGroup();
    void releaseGroups();
    // Sets or clears one claim; whether it changed. False outside 0..6.
    static bool claimGroup(int group);
    static bool releaseGroup(int group);

    // The event effect commands 0x73000026..0x73000071 from words[cursor] on (the character
    // executors pass 2); the cursor moves past what was read. Never reads past the last word;
    // an event slot outside 0..59 changes nothing.
    bool execEventCommand(const EventCommand& words, std::size_t& cursor);
    // The wait test of the same commands: done for an event slot outside 0..59, a slot holding
    // -1 or an effect that is gone.
    bool isEventCommandDone(const EventCommand& words, std::size_t cursor);

    // The slot that holds the handle, or -1 (a stale handle is cleared here).
    int findSlot(std::int32_t handle);

    // State, for tests and tools.
    std::int32_t drawMode() const { return m_drawMode; }
    std::int32_t slotHandle(int slot) const;
    std::int32_t eventSlot(int index) const;
    std::int32_t nextHandle() const { return m_nextHandle; }
    const Vector4& pendingRotation() const { return m_pendingRotation; }

private:
    // With the lock held: a free slot, else the next unkept one (evicted), else the slot reached
    // last; the slot gets the next handle, which is answered.
    int allocateSlot();
    // Store the object in a new slot and play it, under the lock; the slot's handle.
    std::int32_t storeAndPlay(EffectObject* object, int effectNumber, vantor::VNEffectNode* node,
                              float emissionLimit, float particleLife, const float* colour,
                              std::int32_t drawGroup);
    void deleteSlotObject(int slot);
    EffectObject* objectOf(std::int32_t handle);
    std::int32_t* eventSlotRef(std::int32_t index);
    void addEventEffect(const EventCommand& words, std::size_t& cursor);

protected:
    std::int32_t m_cursor = 0;
    std::int32_t m_nextHandle = kFirstHandle;
    std::int32_t m_handles[kSlotCount];
    std::uint8_t m_keep[kSlotCount] = {};
    std::int32_t m_eventSlots[kEventSlotCount];
    Vector4 m_pendingRotation{0.0f, 0.0f, 0.0f, 0.0f};
    std::int32_t m_drawMode = kDrawNone;
    mgfx::CDX9CriticalSection* m_lock = nullptr;
};

// The current screen's effect manager, through the game-mode value query 0x76000001; null when
// no mode answers with one.
EffectManager* runEventCommandQuery();
// The character executors' route for the effect commands: the current manager runs the command
// from argument cursor 2 and answers its result; without a manager nothing runs (false) and the
// wait test answers done.
bool runEventEffectCommand(const EventCommand& words);
bool isEventEffectCommandDone(const EventCommand& words);
