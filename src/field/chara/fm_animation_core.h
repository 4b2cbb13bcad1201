// The field animation core: it animates the parts of the current map's stage. Parts named with
// "xAM_" loop for as long as the map is shown, "xBK_" parts are breakable objects whose break
// motion plays once, "xGL_" parts are parts whose colour the field fades back to white; the
// field animation table names numbered animations by part-name patterns, which gimmicks and
// event commands start, hold or stop by number.
//
// One core per field visit, made and deleted by the field world, filled while the stage loads
// (setupAnimations, collectBreakParts, collectGlowParts) and emptied by clear when the stage is
// dropped; part pointers are valid only as long as the stage. Null outside a field. Game thread
// only.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "app/memory/singleton.h"
#include "gfx/model/gfx_math.h"

struct FieldMotionDefaults;
namespace vantor {
class VNFieldObject;
class VNFieldStage;
}  // namespace vantor

class FMAnimationCore : public vantor::VNSingleton<FMAnimationCore> {
public:
    // Animation states of setAnimationState.
    static constexpr std::int32_t kHoldStart = 0;
    static constexpr std::int32_t kPlay = 1;
    static constexpr std::int32_t kHoldEnd = 2;

    FMAnimationCore();
    ~FMAnimationCore() override;
    FMAnimationCore(const FMAnimationCore&) = delete;
    FMAnimationCore& operator=(const FMAnimationCore&) = delete;

    // Empties both maps and the three lists.
    void clear();
    // Nothing to do each frame.
    void update(float /*dt*/) {}
    // The "xAM_" parts loop; the flagged object characters loop; the map's numbered animations
    // take their parts and settings (auto-play ones start). A null stage selects no part.
    void setupAnimations(std::int32_t map, vantor::VNFieldStage* stage);
    // One pattern of a numbered animation (setupAnimations runs it for every pattern the field
    // animation table names): the stage's parts containing it take the record's start (0 for a
    // negative one), end (motion 0's length for a negative one), extra byte, loop and speed,
    // play at once when the record auto-plays, and join the number's list.
    void addAnimationParts(std::int32_t number, const char* pattern,
                           const FieldMotionDefaults& record, vantor::VNFieldStage* stage);
    // The "xBK_" parts; the breakable gimmicks not yet done play their break once.
    void collectBreakParts(vantor::VNFieldStage* stage);
    void collectGlowParts(vantor::VNFieldStage* stage);

    // The parts of a numbered animation; null when the number has none.
    const std::vector<vantor::VNFieldObject*>* lookupAnimation(std::int32_t number) const;
    // 0 holds the start frame, 1 plays start to end, 2 holds the end frame, for every part of
    // the number that has a motion; the state is recorded per number (never for -1).
    void setAnimationState(std::int32_t number, std::int32_t state);
    // The world's map-animation command: each part of the number stores the new start, end,
    // speed and loop and plays them.
    void playAnimation(std::int32_t number, float start, float end, float speed, bool loop);
    // The last state set for the number; -1 when none was.
    std::int32_t animationState(std::int32_t number) const;

    // The enabled break part nearest to the point (ties keep the earlier); null for none.
    vantor::VNFieldObject* nearestBreakPart(const Vector4& position) const;
    // The enabled glow part nearest to the point within 100 (the part's height taken as 0);
    // null for none.
    vantor::VNFieldObject* nearestGlowPart(const Vector4& position) const;
    // Every running colour fade of a glow part or a flagged object character turns back to
    // white (its alpha kept) over the time.
    void fadeGlowToWhite(float time);

    const std::vector<vantor::VNFieldObject*>& loopParts() const { return m_loopParts; }
    const std::vector<vantor::VNFieldObject*>& breakParts() const { return m_breakParts; }
    const std::vector<vantor::VNFieldObject*>& glowParts() const { return m_glowParts; }

private:
    std::map<std::int32_t, std::vector<vantor::VNFieldObject*>> m_animations;
    std::map<std::int32_t, std::int32_t> m_animationStates;
    std::vector<vantor::VNFieldObject*> m_loopParts;
    std::vector<vantor::VNFieldObject*> m_breakParts;
    std::vector<vantor::VNFieldObject*> m_glowParts;
};
