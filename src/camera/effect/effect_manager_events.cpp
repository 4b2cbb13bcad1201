// The event scripts' effect commands, their wait tests, and the route from the character
// executors to the current screen's manager.
#include <algorithm>

#include "camera/camera_event_services.h"
#include "camera/effect/effect_manager.h"
#include "save/state/event_bridges.h"
#include "scene/effect/numbered_resource_table.h"

namespace {

// Word 0 of a command holds one of these codes. Add and AddWait run the same executor and differ
// only in their wait test: Add is done at once, AddWait lasts as long as the effect's limit is
// non-zero.
constexpr std::int32_t kEffectCmdAdd = 0x73000026;
constexpr std::int32_t kEffectCmdWait = 0x73000027;
constexpr std::int32_t kEffectCmdAddWait = 0x73000028;
constexpr std::int32_t kEffectCmdMoveSet = 0x73000029;
constexpr std::int32_t kEffectCmdMoveWait = 0x7300002a;
constexpr std::int32_t kEffectCmdMoveWaitStop = 0x7300002b;
constexpr std::int32_t kEffectCmdPreWait = 0x7300002c;
constexpr std::int32_t kEffectCmdStop = 0x7300002d;
constexpr std::int32_t kEffectCmdKill = 0x7300002e;
constexpr std::int32_t kEffectCmdFadeOut = 0x73000071;

constexpr float kEffectCmdDegreesToRadians = 0.017453292f;
// The pending rotation is used only when some angle lies outside this.
constexpr float kEffectCmdPendingEpsilon = 0.0011920929f;
// The character executors' first argument word (word 1 is the character).
constexpr std::size_t kEffectCmdCharacterCursor = 2;

float effectCmdHundredths(std::int32_t word) { return static_cast<float>(word) / 100.0f; }

// Only x, y and z decide; w is ignored. A value exactly on the limit already counts as outside.
bool effectCmdPendingUsed(const Vector4& r) {
    auto outside = [](float v) {
        return v <= -kEffectCmdPendingEpsilon || v >= kEffectCmdPendingEpsilon;
    };
    return outside(r.x) || outside(r.y) || outside(r.z);
}

}  // namespace

// Reads every argument before deciding anything, so the cursor ends in the same place whether or
// not an effect is made. An effect already held by the slot is not killed; the slot merely stops
// referring to it.
void EffectManager::addEventEffect(const EventCommand& words, std::size_t& cursor) {
    const std::int32_t index = readNextWord(words, cursor);
    const std::int32_t skip = readNextWord(words, cursor);
    const std::int32_t number = readNextWord(words, cursor);
    const Vector4 position = readEventPosition(words, cursor, nullptr);
    const std::int32_t limit = readNextWord(words, cursor);
    const std::int32_t life = readNextWord(words, cursor);
    std::int32_t rotation[3];
    for (std::int32_t& word : rotation) word = readNextWord(words, cursor);
    std::int32_t scale[3];
    for (std::int32_t& word : scale) word = readNextWord(words, cursor);
    std::int32_t colour[3];
    for (std::int32_t& word : colour) word = readNextWord(words, cursor);
    const std::int32_t alpha = std::clamp(readNextWord(words, cursor), 0, 255);
    readNextWord(words, cursor);  // two words without effect
    readNextWord(words, cursor);

    // A zero word means "not given": the field keeps its default. A limit word of 150 gives 1.5.
    EffectCreateParams params;
    if (limit != 0) params.emissionLimit = effectCmdHundredths(limit);
    if (life != 0) params.particleLife = effectCmdHundredths(life);
    // One non-zero component sends all three, so 0, 51, 0 sets red 0, green 0.2 and blue 0. Black
    // therefore cannot be asked for.
    if (colour[0] != 0 || colour[1] != 0 || colour[2] != 0) {
        for (int i = 0; i < 3; ++i) params.colour[i] = static_cast<float>(colour[i]) / 255.0f;
    }
    if (alpha != 0) params.colour[3] = static_cast<float>(alpha) / 255.0f;
    const Vector4 angles{effectCmdHundredths(rotation[0]) * kEffectCmdDegreesToRadians,
                         effectCmdHundredths(rotation[1]) * kEffectCmdDegreesToRadians,
                         effectCmdHundredths(rotation[2]) * kEffectCmdDegreesToRadians, 0.0f};
    float scales[3];
    for (int i = 0; i < 3; ++i) {
        scales[i] = effectCmdHundredths(scale[i]);
        if (scales[i] == 0.0f) scales[i] = 1.0f;
    }

    std::int32_t* slot = eventSlotRef(index);
    if (slot == nullptr) return;  // an event slot outside 0..59 creates nothing
    // Writing -1 makes later waits on this slot finish at once and turns its stop, kill and
    // fade-out into no-ops.
    if (skip != 0 || !vantor::VNNumberedResourceTable::hasEffect(number)) {
        *slot = -1;
        return;
    }
    const std::int32_t handle = createEffect(number, params);
    // A pending rotation serves one add and is then cleared, even if no effect could be fetched.
    // One inside the dead band is left stored.
    if (effectCmdPendingUsed(m_pendingRotation)) {
        if (EffectObject* object = getEffect(handle)) object->extraRotation = m_pendingRotation;
        m_pendingRotation = {0.0f, 0.0f, 0.0f, 0.0f};
    }
    // The placement is set first because applyNow carries it into the engine effect, which then
    // shows in place this frame rather than after the next update.
    setPosition(handle, position);
    setRotation(handle, angles);
    setScale(handle, {scales[0], scales[1], scales[2], 0.0f});
    applyNow(handle);
    *slot = handle;
}

// Returns true for the adds and the move set, even when their slot is invalid or empty, and false
// for the other codes although some of them act. The caller's cursor moves past the words read.
bool EffectManager::execEventCommand(const EventCommand& words, std::size_t& cursor) {
    if (words.empty()) return false;
    const std::int32_t code = words[0];
    if (code == kEffectCmdAdd || code == kEffectCmdAddWait) {
        addEventEffect(words, cursor);
        return true;
    }
    // Filters unknown codes before a word is read, so a command meant for another executor leaves
    // the cursor untouched.
    switch (code) {
        case kEffectCmdMoveSet:
        case kEffectCmdWait:
        case kEffectCmdMoveWait:
        case kEffectCmdMoveWaitStop:
        case kEffectCmdPreWait:
        case kEffectCmdStop:
        case kEffectCmdKill:
        case kEffectCmdFadeOut:
            break;
        default:
            return false;
    }
    // All remaining commands start with the event slot. A slot outside the table is treated like
    // an empty one.
    const std::int32_t* slot = eventSlotRef(readNextWord(words, cursor));
    const std::int32_t handle = slot != nullptr ? *slot : -1;
    const bool held = handle >= 0;
    switch (code) {
        case kEffectCmdMoveSet: {
            EffectObject* object = held ? getEffect(handle) : nullptr;
            if (object == nullptr) return true;
            // A kind outside 0..4 builds no curve: the position curve is removed.
            MoveData* curve = nullptr;
            buildMoveDataFromEvent(words, cursor, object->position, curve);
            object->positionMove.setMoveData(curve);
            return true;
        }
        case kEffectCmdPreWait: {
            // Read even when the slot is empty, to keep the cursor in step.
            const std::int32_t time = readNextWord(words, cursor);
            if (held) setNoticeTime(handle, effectCmdHundredths(time));
            return false;
        }
        case kEffectCmdStop:
            // Stop sets the limit to 0, which also completes a Wait on the slot. FadeOut below
            // ends the emission but keeps the limit, so such a Wait goes on until the effect is
            // gone.
            if (held) setEmitLife(handle, 0.0f);
            return false;
        case kEffectCmdKill:
            if (held) kill(handle);
            return false;
        case kEffectCmdFadeOut:
            if (held) stopEmit(handle);
            return false;
        default:  // the waits
            return false;
    }
}

// Takes the cursor by value, so the same command can be polled repeatedly. A bad slot, an empty
// slot or a vanished effect counts as done; otherwise a script could wait for ever.
bool EffectManager::isEventCommandDone(const EventCommand& words, std::size_t cursor) {
    if (words.empty()) return true;
    const std::int32_t* slot = eventSlotRef(readNextWord(words, cursor));
    if (slot == nullptr || *slot < 0) return true;
    const std::int32_t handle = *slot;
    EffectObject* object = getEffect(handle);
    if (object == nullptr) return true;
    switch (words[0]) {
        case kEffectCmdWait:
        case kEffectCmdAddWait:
            // Until the effect is deleted or its limit set to 0.
            return object->getTimeLimit() == 0.0f;
        case kEffectCmdMoveWait:
            return !isMoving(handle);
        case kEffectCmdMoveWaitStop:
            if (isMoving(handle)) return false;
            // The poll that first finds the motion over also sets the limit to 0, so this test
            // changes the effect.
            object->setTimeLimit(0.0f);
            return true;
        case kEffectCmdPreWait:
            return !isNoticePending(handle);
        default:
            return true;
    }
}

// The cast is unchecked: whoever answers this query must supply an EffectManager. Without an
// answer the result is null.
EffectManager* runEventCommandQuery() {
    GameModeCommand words;
    words.push_back(EffectManager::kQueryEffectManager);
    const GameModeQueryAnswer answer = queryGameModeValue(words);
    return answer.found ? static_cast<EffectManager*>(answer.object) : nullptr;
}

bool runEventEffectCommand(const EventCommand& words) {
    EffectManager* manager = runEventCommandQuery();
    if (manager == nullptr) return false;
    std::size_t cursor = kEffectCmdCharacterCursor;
    return manager->execEventCommand(words, cursor);
}

// With no manager the command is done, so a script does not hang where no screen offers one.
bool isEventEffectCommandDone(const EventCommand& words) {
    EffectManager* manager = runEventCommandQuery();
    return manager == nullptr || manager->isEventCommandDone(words, kEffectCmdCharacterCursor);
}
