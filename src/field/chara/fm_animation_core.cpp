// The field animation core: the stage's looping, breakable and glowing parts and the numbered
// animations of the map.
#include "field/chara/fm_animation_core.h"

#include <cmath>
#include <string>

#include "event/chara/chara.h"
#include "event/chara/chara_services.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_object.h"
#include "field/data/fm_data_animation.h"
#include "field/gimmick/fm_gimmick.h"
#include "field/gimmick/gimmick_core.h"
#include "scene/chara/chara_base.h"
#include "scene/stage/field_stage.h"
#include "scene/stage/map_parts.h"

namespace fm_animation_core_detail {

// The tags go to selectParts as name patterns and may stand anywhere in the name, as in
// "wheel_xAM_".
constexpr const char* kLoopTag = "xAM_";
constexpr const char* kBreakTag = "xBK_";
constexpr const char* kGlowTag = "xGL_";
// The engine's render flags of a character's model: "xAM_" and "xBK_".
constexpr std::uint32_t kLoopFlag = 0x400u;
// Tested only on the object of a breakable gimmick; the loop flag is what picks objects out of the
// character manager's whole list.
constexpr std::uint32_t kBreakFlag = 0x40000u;
constexpr std::int32_t kBreakAction = 32;
// An inclusive limit: a part at exactly 100 is still in reach.
constexpr float kGlowReach = 100.0f;
// Room reserved up front, not a limit; the lists grow past it.
constexpr std::size_t kListRoom = 64;

bool hasMotion(const vantor::VNFieldObject& part) {
    return !part.motionController.motions().empty();
}

// Plays motion 0 of the part without blending.
void playPart(vantor::VNFieldObject& part, float start, float end, bool loop, float speed) {
    vantor::playCharacterMotion(part, 0, 0.0f, start, end, loop, speed);
}

const Vector4& partPosition(const vantor::VNFieldObject& part) {
    return part.transforms[0].translation;
}

// Uses x, y and z only; w plays no part.
float distance3(const Vector4& a, const Vector4& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The Charas of the character manager's objects that carry the flag.
template <class Visit>
void forFlaggedObjects(std::uint32_t flag, Visit visit) {
    FMCharacterCore* characters = FMCharacterCore::instance();
    if (characters == nullptr) return;
    for (FMObject* object : characters->objects) {
        Chara* chara = object != nullptr ? object->chara : nullptr;
        if (chara != nullptr && (chara->renderFlags & flag) != 0) visit(*chara);
    }
}

// The colour of the character runs back to white, its alpha kept.
void fadeToWhite(vantor::VNCharacterBase& character, float time) {
    // The target takes the alpha the character has at the moment of the call, so a fade that was
    // also changing alpha stops changing it.
    character.fadeColor(Vector4{1.0f, 1.0f, 1.0f, character.color.w}, time, 0);
}

}  // namespace fm_animation_core_detail

namespace fmac = fm_animation_core_detail;

FMAnimationCore::FMAnimationCore() : vantor::VNSingleton<FMAnimationCore>(this) {
    m_loopParts.reserve(fmac::kListRoom);
    m_breakParts.reserve(fmac::kListRoom);
    m_glowParts.reserve(fmac::kListRoom);
}

FMAnimationCore::~FMAnimationCore() { clear(); }

// Forgets the pointers without touching the parts, which belong to the stage: playing motions keep
// playing. It has to run before the stage goes, because the lookups and the fade dereference
// whatever is still listed.
void FMAnimationCore::clear() {
    m_animations.clear();
    m_animationStates.clear();
    m_loopParts.clear();
    m_breakParts.clear();
    m_glowParts.clear();
}

// The order matters for a part that is both tagged and numbered: the loop settings go in first and
// the table's record then overwrites them. If that record does not auto-play, the loop already
// started goes on while the stored range is the record's.
void FMAnimationCore::setupAnimations(std::int32_t map, vantor::VNFieldStage* stage) {
    if (stage != nullptr) {
        // Setup begins where the list ended before this call, so parts listed earlier are not
        // restarted.
        const std::size_t first = m_loopParts.size();
        stage->parts().selectParts(fmac::kLoopTag, m_loopParts, 0);
        for (std::size_t i = first; i < m_loopParts.size(); ++i) {
            vantor::VNFieldObject& part = *m_loopParts[i];
            // A start and end of -1 stand for the whole motion, so no length has to be looked up.
            part.animationStart = -1.0f;
            part.animationEnd = -1.0f;
            part.animationSpeed = 1.0f;
            part.animated = true;
            fmac::playPart(part, -1.0f, -1.0f, true, 1.0f);
        }
    }
    fmac::forFlaggedObjects(fmac::kLoopFlag, [](Chara& chara) {
        playCharaMotionRaw(&chara, 0, 0.0f, -1.0f, -1.0f, true, 1.0f);
    });

    // Checked only after the loops above, so they run even when no table is loaded.
    const FMDataAnimation* table = FMDataAnimation::instance();
    if (table == nullptr) return;
    // An ordered map, so numbers are applied in ascending order: a part matched by both 3 and 7 is
    // listed under both but keeps the settings of 7.
    std::map<std::int32_t, std::vector<std::string>> patterns;
    table->collectMotionPatterns(map, patterns);
    for (const auto& [number, list] : patterns) {
        const FieldMotionDefaults* record = table->getMotionDefaults(number);
        // A number without a record gets no list at all, so lookupAnimation returns null for it.
        if (record == nullptr) continue;
        for (const std::string& pattern : list)
            addAnimationParts(number, pattern.c_str(), *record, stage);
    }
}

void FMAnimationCore::addAnimationParts(std::int32_t number, const char* pattern,
                                        const FieldMotionDefaults& record,
                                        vantor::VNFieldStage* stage) {
    if (stage == nullptr || pattern == nullptr) return;
    std::vector<vantor::VNFieldObject*> selected;
    stage->parts().selectParts(pattern, selected, 0);
    for (vantor::VNFieldObject* part : selected) {
        part->animationStart = record.startFrame < 0.0f ? 0.0f : record.startFrame;
        part->animationEnd =
            record.endFrame < 0.0f ? part->motionController.getMotionLength(0) : record.endFrame;
        // The hold byte is only stored on the part; the play call below does not use it.
        part->animationFlag = record.hold != 0;
        part->animated = record.loop != 0;
        part->animationSpeed = record.speed;
        // Plays from the part's fields rather than the record, because negative frames have been
        // resolved there: a record of -1 to -1 plays from 0 to the motion's length.
        if (record.restart != 0)
            fmac::playPart(*part, part->animationStart, part->animationEnd, part->animated,
                           part->animationSpeed);
    }
    // The entry is made even when no part matched, so such a number has an empty list rather than
    // none. Parts are appended without a check for duplicates: one that matches two patterns of a
    // number is listed twice.
    std::vector<vantor::VNFieldObject*>& list = m_animations[number];
    list.insert(list.end(), selected.begin(), selected.end());
}

void FMAnimationCore::collectBreakParts(vantor::VNFieldStage* stage) {
    // The list has to be filled before the gimmick loop, since nearestBreakPart searches it.
    if (stage != nullptr) stage->parts().selectParts(fmac::kBreakTag, m_breakParts, 0);
    const FMGimmickCore* gimmicks = FMGimmickCore::instance();
    if (gimmicks == nullptr) return;
    for (FMGimmick* gimmick : gimmicks->activeList()) {
        if (gimmick == nullptr || gimmick->getActionType() != fmac::kBreakAction) continue;
        // No placement names a flag, so the break counts as done once the gimmick's state says
        // so.
        if (gimmick->state != 0) continue;
        // A gimmick with an object never falls back to a stage part, even when the object has no
        // Chara or lacks the break flag. Only one without an object takes the nearest part, at
        // whatever distance.
        if (gimmick->object != nullptr) {
            Chara* chara = gimmick->object->chara;
            if (chara != nullptr && (chara->renderFlags & fmac::kBreakFlag) != 0)
                playCharaMotionRaw(chara, 0, 0.0f, -1.0f, -1.0f, false, 1.0f);
        } else if (vantor::VNFieldObject* part = nearestBreakPart(gimmick->position)) {
            fmac::playPart(*part, -1.0f, -1.0f, false, 1.0f);
        }
    }
}

void FMAnimationCore::collectGlowParts(vantor::VNFieldStage* stage) {
    if (stage != nullptr) stage->parts().selectParts(fmac::kGlowTag, m_glowParts, 0);
}

// The pointer leads into the map and stays good until clear; later patterns of the same number
// still add to the list behind it.
const std::vector<vantor::VNFieldObject*>* FMAnimationCore::lookupAnimation(
    std::int32_t number) const {
    const auto found = m_animations.find(number);
    return found != m_animations.end() ? &found->second : nullptr;
}

void FMAnimationCore::setAnimationState(std::int32_t number, std::int32_t state) {
    if (number == -1) return;
    const auto found = m_animations.find(number);
    if (found == m_animations.end()) return;
    for (vantor::VNFieldObject* part : found->second) {
        if (part == nullptr || !fmac::hasMotion(*part)) continue;
        const bool loop = part->animated;
        const float speed = part->animationSpeed;
        switch (state) {
            case kHoldStart:
                // Equal start and end frames hold the pose. With a stored range of 1 to 6, the
                // three states play 1 to 1, 1 to 6 and 6 to 6, all with the part's own loop and
                // speed.
                fmac::playPart(*part, part->animationStart, part->animationStart, loop, speed);
                break;
            case kPlay:
                fmac::playPart(*part, part->animationStart, part->animationEnd, loop, speed);
                break;
            case kHoldEnd:
                fmac::playPart(*part, part->animationEnd, part->animationEnd, loop, speed);
                break;
            default:
                break;
        }
        // Recorded only once a part with a motion has been reached, so a number whose parts all
        // lack motions keeps its former state. A state outside the three plays nothing but is
        // recorded too.
        m_animationStates[number] = state;
    }
}

void FMAnimationCore::playAnimation(std::int32_t number, float start, float end, float speed,
                                    bool loop) {
    const auto found = m_animations.find(number);
    if (found == m_animations.end()) return;
    for (vantor::VNFieldObject* part : found->second) {
        if (part == nullptr) continue;
        // The stored range is replaced for good: after a play of 1 to 2.5, kHoldEnd holds frame
        // 2.5. The recorded state is left as it was.
        part->animationStart = start;
        part->animationEnd = end;
        part->animationSpeed = speed;
        part->animated = loop;
        fmac::playPart(*part, start, end, loop, speed);
    }
}

std::int32_t FMAnimationCore::animationState(std::int32_t number) const {
    const auto found = m_animationStates.find(number);
    return found != m_animationStates.end() ? found->second : -1;
}

vantor::VNFieldObject* FMAnimationCore::nearestBreakPart(const Vector4& position) const {
    vantor::VNFieldObject* nearest = nullptr;
    float best = 0.0f;
    for (vantor::VNFieldObject* part : m_breakParts) {
        if (part == nullptr || !part->ready) continue;
        const float d = fmac::distance3(fmac::partPosition(*part), position);
        // The first candidate is taken whatever its distance, so the initial 0 in best is never
        // compared; after that only a strictly smaller distance wins.
        if (nearest == nullptr || d < best) {
            nearest = part;
            best = d;
        }
    }
    return nearest;
}

vantor::VNFieldObject* FMAnimationCore::nearestGlowPart(const Vector4& position) const {
    vantor::VNFieldObject* nearest = nullptr;
    float best = 0.0f;
    for (vantor::VNFieldObject* part : m_glowParts) {
        if (part == nullptr || !part->ready) continue;
        // A copy, so flattening the height does not move the part. A lamp at (60, 500, 80) counts
        // as (60, 0, 80), exactly 100 from the origin; the point's own height is kept, so from (0,
        // 10, 0) it is about 100.5 away and out of reach.
        Vector4 ground = fmac::partPosition(*part);
        ground.y = 0.0f;
        const float d = fmac::distance3(ground, position);
        if (d > fmac::kGlowReach) continue;
        if (nearest == nullptr || d < best) {
            nearest = part;
            best = d;
        }
    }
    return nearest;
}

void FMAnimationCore::fadeGlowToWhite(float time) {
    for (vantor::VNFieldObject* part : m_glowParts) {
        // Only running curves are redirected; an idle part keeps its colour even if that is not
        // white.
        if (part != nullptr && part->colorCurve.isRunning()) fmac::fadeToWhite(*part, time);
    }
    // Objects are picked by the loop flag here as well, as there is no separate flag for glowing
    // ones.
    fmac::forFlaggedObjects(fmac::kLoopFlag, [time](Chara& chara) {
        if (chara.colorCurve.isRunning()) fmac::fadeToWhite(chara, time);
    });
}
