// The well, water, item-use spot and breakable object: their scenes and their hand-over.
#include "field/state/fm_state_gimmick_item_scene.h"

#include <cmath>

#include "app/memory/memory_allocator.h"
#include "app/memory/random.h"
#include "app/modes/core/util_mode.h"
#include "event/chara/chara.h"
#include "event/services/event_area_services.h"
#include "field/chara/fm_character.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_character_event.h"
#include "field/chara/fm_object.h"
#include "field/element/fm_effect_core.h"
#include "field/gimmick/fm_gimmick.h"
#include "field/gimmick/gimmick_core.h"
#include "field/state/fm_state_gimmick_idioms.h"
#include "field/state/fm_state_steps.h"
#include "field/world/fm_world.h"
#include "save/state/event_state.h"
#include "save/state/party_accessors.h"
#include "scene/chara/chara_base.h"
#include "sound/calls/sound_calls.h"

namespace fm_item_scene {

constexpr std::int32_t kEctEnd = 0x7f000000;
constexpr std::int32_t kEctMacroTimeWait = 0x70000001;
constexpr std::int32_t kEctCharaMotionWait = 0x73000006;
constexpr std::int32_t kEctSoundSePlay = 0x75100001;
constexpr std::int32_t kSceneBlendFrames = 30;
constexpr std::int32_t kWellPauseHundredths = 20;

// Stands in whenever no other link is set, so fmBreakObjLink can return a reference without a null
// case.
FMBreakObjLink g_defaultBreakLink;
// Borrowed, never deleted here: whoever sets a link must keep it alive until it is replaced or
// reset with null.
FMBreakObjLink* g_breakLink = nullptr;

// Builds the flat command list for the scene. Each command is followed directly by its arguments,
// so dropping or adding one would shift everything after it. The variant swaps motion and sound as
// a pair and leaves the layout alone. The sound comes after the motion wait and the pause, and the
// closing character wait keeps the event running until the player is done.
std::vector<std::int32_t> wellCommands(bool pickVariant) {
    const std::int32_t player = getPlayerCharaId();
    const std::int32_t motion = pickVariant ? kMotionPick : kMotionWell;
    const std::int32_t sound = pickVariant ? kPickSound : kWellSound;
    // clang-format off
    return {kEctFieldmapCharaSetEventMode, player,
            kEctCharaMotionSet, player, motion, 0, kSceneBlendFrames,
            kEctCharaMotionWait, player,
            kEctMacroTimeWait, kWellPauseHundredths,
            kEctSoundSePlay, sound,
            kEctMacroCharaWait, player,
            kEctEnd};
    // clang-format on
}

// The well's list without the pause and the sound, and with -1 where the well passes 0 after the
// motion.
std::vector<std::int32_t> uniCommands() {
    const std::int32_t player = getPlayerCharaId();
    // clang-format off
    return {kEctFieldmapCharaSetEventMode, player,
            kEctCharaMotionSet, player, kMotionFItem, -1, kSceneBlendFrames,
            kEctCharaMotionWait, player,
            kEctMacroCharaWait, player,
            kEctEnd};
    // clang-format on
}

std::int32_t playCostumeVoice() {
    std::int32_t members[vantor::kRosterSlots];
    getFormationMembers(members);
    // An empty first slot is negative and cannot be asked about its costume, so member 0 takes its
    // place: a first slot of 3 gives 3, one of -1 gives 0.
    const std::int32_t first = members[0] >= 0 ? members[0] : 0;
    // The costume of that one member decides which of the two voice ranges the random pick is
    // taken from.
    const bool plain = eventDollMakeServices().isWearingDefaultCostume(first);
    const std::int32_t voice = plain ? vantor::randomIntRange(kVoiceDefaultFirst, kVoiceDefaultLast)
                                     : vantor::randomIntRange(kVoiceOtherFirst, kVoiceOtherLast);
    static_cast<void>(playVoice(voice, kVoiceSlot));
    return voice;
}

// The hand-over's state runs above in the frame it is pushed: the step goes on once it has gone.
bool resumed(const FMIState& state) {
    const FMStateCore* states = FMStateCore::instance();
    // Without a state stack nothing can be above, so the answer is true and a waiting step cannot
    // hang.
    return states == nullptr || states->top() == &state;
}

}  // namespace fm_item_scene

// ---- The break's link ----------------------------------------------------------------------

vantor::VNCharacterBase* FMBreakObjLink::replaceModel(std::int32_t gimmickId, std::int32_t charaId,
                                                      Vector4& origin) {
    FMGimmickCore* gimmicks = FMGimmickCore::instance();
    FMGimmick* gimmick = gimmicks != nullptr ? gimmicks->findGimmick(gimmickId) : nullptr;
    FMCharacterCore* characters = FMCharacterCore::instance();
    // Both are checked before anything is changed, so a failure here leaves the gimmick with its
    // old object.
    if (gimmick == nullptr || characters == nullptr) return nullptr;
    // Only an FMObject goes back through the character core. A null pointer or an object of
    // another type fails the cast and is merely let go of below.
    if (auto* held = dynamic_cast<FMObject*>(gimmick->object)) {
        static_cast<void>(characters->removeObject(held));
    }
    // Cleared before the new object is created: if creation fails, the gimmick must not keep
    // pointing at the object just removed.
    gimmick->object = nullptr;
    FMObject* object = characters->createObject(charaId, false);
    if (object == nullptr) return nullptr;
    gimmick->object = object;
    object->setPosition(gimmick->position);
    // The new object is already attached at this point, so it stays with the gimmick even when it
    // has no model. origin is written only on the successful path.
    if (object->chara == nullptr) return nullptr;
    vantor::VNCharacterBase* model = object->chara;
    Vector4 low{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 high{0.0f, 0.0f, 0.0f, 0.0f};
    model->getModelBounds(&low, &high);
    const float dx = high.x - low.x;
    const float dy = high.y - low.y;
    const float dz = high.z - low.z;
    origin = object->getPosition();
    // Raises the point by half the diagonal of the model's bounds, not by half its height. A box
    // of 2 by 3 by 6 has a diagonal of 7, the root of 4 + 9 + 36, so the point rises by 3.5.
    origin.y += 0.5f * std::sqrt(dx * dx + dy * dy + dz * dz);
    return model;
}

void FMBreakObjLink::playMotion(vantor::VNCharacterBase& model) {
    vantor::playCharacterMotion(model, 0, 0.0f, -1.0f, -1.0f, false, 1.0f);
}

void FMBreakObjLink::spawnEffect(std::int32_t number, const Vector4& at, const Vector4& scale,
                                 float startValue, const Vector4& colour) {
    FMEffectCore* effects = FMEffectCore::instance();
    if (effects == nullptr) return;
    // No emission limit; drawn in the first group.
    static_cast<void>(effects->spawnEffectEx(number, &at, &scale, -1.0f, startValue, &colour, 1));
}

FMBreakObjLink& fmBreakObjLink() {
    using namespace fm_item_scene;
    return g_breakLink != nullptr ? *g_breakLink : g_defaultBreakLink;
}

// Null brings the default link back. The link is looked up anew at each break, so a change takes
// effect from the next one.
void setFMBreakObjLink(FMBreakObjLink* link) { fm_item_scene::g_breakLink = link; }

// ---- The shared steps ----------------------------------------------------------------------

FMStateGimmickItemScene::FMStateGimmickItemScene(const char* className, std::int32_t type,
                                                 std::int32_t kind)
    : FMIState(className), m_type(type), m_kind(kind) {
    m_mode = vantor::defaultHeapNew<UtilMode<FMStateGimmickItemScene>>(m_heap, this);
    if (m_mode == nullptr) return;
    m_mode->drawHook = &FMStateGimmickItemScene::drawWorld;
    m_mode->addStep(&FMStateGimmickItemScene::enterScene, &FMStateGimmickItemScene::updateScene,
                    nullptr);
    m_mode->addStep(&FMStateGimmickItemScene::enterHandOver,
                    &FMStateGimmickItemScene::updateHandOver, nullptr);
}

// Runs after the derived destructor, so the gimmick and the player have been dealt with before the
// sequencer goes.
FMStateGimmickItemScene::~FMStateGimmickItemScene() {
    vantor::defaultHeapDestroy(m_mode, m_heap);
    m_mode = nullptr;
}

void FMStateGimmickItemScene::begin() {
    // Type and kind are constructor arguments, which lets these shared steps serve several states:
    // the type is published here and the kind goes with the collect request.
    stateType = m_type;
    if (m_mode != nullptr) m_mode->changeStep(kStepScene);
}

bool FMStateGimmickItemScene::update(float dt) { return updateWorldAndSteps(*this, m_mode, dt); }

bool FMStateGimmickItemScene::draw() { return drawSteps(m_mode); }

std::int32_t FMStateGimmickItemScene::step() const {
    return m_mode != nullptr ? m_mode->currentStepId() : -1;
}

// startScene is the part each derived state supplies. Its answer tells whether an event was really
// pushed and has to be waited for.
void FMStateGimmickItemScene::enterScene() { m_waitsForEvent = startScene(); }

std::int32_t FMStateGimmickItemScene::updateScene(float) {
    // Both tests are needed. When no event was built, as for water or after a failed push, the
    // scene must not wait for some other event that happens to be running, so it moves on in its
    // first update.
    if (m_waitsForEvent && gimmickEventRunning()) return 0;
    m_mode->changeStep(kStepHandOver);
    return 0;
}

// Only asks for the collecting state; updateHandOver then waits until that state has left the
// stack. With no stack nothing is requested, and the wait passes at once.
void FMStateGimmickItemScene::enterHandOver() {
    if (FMStateCore* states = FMStateCore::instance())
        states->requestGimmickCollectMultiItem(-1, entries, -1, m_kind, nullptr);
}

std::int32_t FMStateGimmickItemScene::updateHandOver(float) {
    if (!fm_item_scene::resumed(*this)) return 0;
    // The well and water destructors read this flag to decide whether the gimmick is used up, so
    // it is set only once the hand-over step has passed its wait.
    handedOver = true;
    finished = true;
    return 0;
}

void FMStateGimmickItemScene::drawWorld() {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->draw());
}

// ---- Well, water, item-use spot ------------------------------------------------------------

FMStateGimmickWell::~FMStateGimmickWell() {
    // The clean-up sits in the destructor so that it also happens when the state is removed in
    // mid-scene. The built event put the player into event mode, and this command returns the
    // default brain.
    gimmickPlayerControlBack();
    // A scene cut short before the hand-over leaves the gimmick visible and enabled, so it can be
    // used again.
    if (handedOver) gimmickUsed(gimmickId, true);
    gimmickPauseCharacters(false);
}

bool FMStateGimmickWell::startScene() {
    const bool running = gimmickBuiltEvent(fm_item_scene::wellCommands(pickVariant));
    // The voice plays alongside the event rather than as one of its commands, so it is heard even
    // if the event could not be built. The pick variant has none.
    if (!pickVariant) static_cast<void>(fm_item_scene::playCostumeVoice());
    return running;
}

// No control is handed back here, unlike in the well: this scene builds no event and so never puts
// the player into event mode.
FMStateGimmickWater::~FMStateGimmickWater() {
    if (handedOver) gimmickUsed(gimmickId, true);
    gimmickPauseCharacters(false);
}

bool FMStateGimmickWater::startScene() {
    static_cast<void>(fm_item_scene::playCostumeVoice());
    // There is no event to wait for, so the hand-over follows without waiting for the voice to
    // end.
    return false;
}

// handedOver is not consulted: this state neither hides nor disables its gimmick, whether or not
// the hand-over was reached.
FMStateGimmickUni::~FMStateGimmickUni() {
    gimmickPlayerControlBack();
    gimmickPauseCharacters(false);
}

bool FMStateGimmickUni::startScene() { return gimmickBuiltEvent(fm_item_scene::uniCommands()); }

// ---- The breakable object ------------------------------------------------------------------

const FMStateGimmickBreakObj::BreakEffect FMStateGimmickBreakObj::kEffects[3] = {
    {38, {1.0f, 1.0f, 1.0f, 0.0f}, 0.1f, {152.0f / 255.0f, 136.0f / 255.0f, 112.0f / 255.0f, 0.0f}},
    {204,
     {0.55f, 0.8f, 0.55f, 0.0f},
     0.3f,
     {136.0f / 255.0f, 128.0f / 255.0f, 112.0f / 255.0f, 0.0f}},
    {251,
     {1.25f, 1.25f, 1.25f, 0.0f},
     0.2f,
     {152.0f / 255.0f, 128.0f / 255.0f, 112.0f / 255.0f, 0.0f}},
};

FMStateGimmickBreakObj::FMStateGimmickBreakObj() : FMIState("FMStateGimmickBreakObj") {
    m_mode = vantor::defaultHeapNew<UtilMode<FMStateGimmickBreakObj>>(m_heap, this);
    if (m_mode == nullptr) return;
    m_mode->drawHook = &FMStateGimmickBreakObj::drawWorld;
    m_mode->addStep(&FMStateGimmickBreakObj::enterBreak, &FMStateGimmickBreakObj::updateBreak,
                    nullptr);
    m_mode->addStep(&FMStateGimmickBreakObj::enterHandOver, &FMStateGimmickBreakObj::updateHandOver,
                    nullptr);
    // The last step needs no enter function, since all it does is mark the state finished.
    m_mode->addStep(nullptr, &FMStateGimmickBreakObj::updateLast, nullptr);
}

FMStateGimmickBreakObj::~FMStateGimmickBreakObj() {
    // A state destroyed before its begin has broken nothing and must leave the gimmick enabled.
    // After begin the gimmick is only disabled, not hidden as gimmickUsed would do, so the broken
    // model stays in view; no respawn is scheduled either.
    if (m_begun) {
        if (FMGimmickCore* gimmicks = FMGimmickCore::instance())
            gimmicks->setGimmickEnabled(gimmickId, false);
    }
    vantor::defaultHeapDestroy(m_mode, m_heap);
    m_mode = nullptr;
}

void FMStateGimmickBreakObj::begin() {
    m_begun = true;
    stateType = FMStateCore::kTypeGimmickBreakObj;
    if (m_mode != nullptr) m_mode->changeStep(kStepBreak);
}

bool FMStateGimmickBreakObj::update(float dt) { return updateWorldAndSteps(*this, m_mode, dt); }

bool FMStateGimmickBreakObj::draw() { return drawSteps(m_mode); }

std::int32_t FMStateGimmickBreakObj::step() const {
    return m_mode != nullptr ? m_mode->currentStepId() : -1;
}

void FMStateGimmickBreakObj::enterBreak() {
    FMBreakObjLink& link = fmBreakObjLink();
    Vector4 origin{0.0f, 0.0f, 0.0f, 0.0f};
    // The replacement has to come first, because the motion needs the model it returns and the
    // effects need the point it writes to origin. If it fails, origin stays zero and is not used.
    breakTarget = link.replaceModel(gimmickId, fm_item_scene::kBreakChara, origin);
    // Without a model there is nothing to animate: the break is heard only.
    if (breakTarget != nullptr) {
        link.playMotion(*breakTarget);
        // The effects all start at the same point, each with its own scale, start value and colour
        // from the table.
        for (const BreakEffect& effect : kEffects)
            link.spawnEffect(effect.number, origin, effect.scale, effect.startValue, effect.colour);
    }
    static_cast<void>(playSe(fm_item_scene::kBreakSound));
}

std::int32_t FMStateGimmickBreakObj::updateBreak(float) {
    // An object with nothing inside ends here and no collecting state is requested. With one entry
    // or more the hand-over step runs first.
    if (entries.empty()) {
        finished = true;
    } else {
        m_mode->changeStep(kStepHandOver);
    }
    return 0;
}

void FMStateGimmickBreakObj::enterHandOver() {
    if (FMStateCore* states = FMStateCore::instance())
        states->requestGimmickCollectMultiItem(-1, entries, -1, fm_item_scene::kKindBreak, nullptr);
}

std::int32_t FMStateGimmickBreakObj::updateHandOver(float) {
    // Holds the step while the collecting state is above this one; once this state is on top again
    // the last step may end it.
    if (!fm_item_scene::resumed(*this)) return 0;
    m_mode->changeStep(kStepLast);
    return 0;
}

std::int32_t FMStateGimmickBreakObj::updateLast(float) {
    finished = true;
    return 0;
}

void FMStateGimmickBreakObj::drawWorld() {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->draw());
}
