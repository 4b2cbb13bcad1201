// The enemy brain: its records, placing, the frame (movers, start delay, the script of the AI
// mode), the mode trace, the keyed emotion icons and the answers drawn from the behaviour.
#include "field/script/fm_brain_enemy.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/memory/random.h"
#include "camera/effect/move_data.h"
#include "event/services/event_area_services.h"
#include "field/chara/fm_character.h"
#include "field/data/fm_data_enemy.h"
#include "field/hud/fm_advertise_core.h"
#include "field/script/script_core.h"
#include "field/world/current_field_map.h"
#include "field/world/field_trace.h"
#include "save/state/game_clock.h"
#include "system/files/engine_files.h"
#include "system/mgfx/debug_log.h"

namespace fm_brain_enemy_detail {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kCentimetres = 100.0f;
constexpr float kLongestStartDelay = 2.5f;
// Behaviour kind of a forced-encounter symbol.
constexpr std::int32_t kKindForceEncount = 1;

constexpr std::int32_t kModeBehaviour = 0;
constexpr std::int32_t kModeMove = 1;
constexpr std::int32_t kModeBreakOut = 2;
// The move script's state once it has arrived and waited.
constexpr std::int32_t kMoveDone = 2;

const char kWaitScript[] = "ai_wait";
const char kMoveScript[] = "ai_move";
const char kBreakOutScript[] = "ai_break_out";

// Names already reported, as hashes: no allocation, so the engine heaps end as they began. A
// full table reports again rather than fall silent.
struct ReportedScripts {
    std::array<std::uint64_t, 1024> hashes{};
    std::size_t used = 0;
};

ReportedScripts& reportedScripts() {
    static ReportedScripts reported;
    return reported;
}

std::uint64_t nameHash(const std::string& name) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// True the first time for a name.
bool firstReport(const std::string& name) {
    ReportedScripts& reported = reportedScripts();
    const std::uint64_t hash = nameHash(name);
    for (std::size_t i = 0; i < reported.used; ++i) {
        if (reported.hashes[i] == hash) return false;
    }
    if (reported.used < reported.hashes.size()) reported.hashes[reported.used++] = hash;
    return true;
}

// Loads a script the brain runs. One that does not load, or whose file is missing (the core
// takes that for an empty script), is named on standard error once.
void loadBehaviourScript(nspSQ::ScriptCore& core, const char* name) {
    if (name == nullptr || name[0] == '\0') return;
    const bool fresh = !core.isLoaded(name);
    const int code = core.loadScript(name, 0);
    const std::string path = std::string("ROOT:Script/") + name + ".nut";
    std::string reason;
    if (code != 0) {
        reason = "code " + std::to_string(code);
    } else if (fresh && !vantor::fileExists(path.c_str())) {
        reason = "missing";
    }
    if (!reason.empty() && firstReport(name)) {
        mgfx::printDebug("z64: the behaviour script %s could not be loaded (%s)\n", path.c_str(),
                         reason.c_str());
    }
}

Vector4 placementPosition(const EnemyPlacement& placement) {
    return {placement.position[0], placement.position[1], placement.position[2], 0.0f};
}

}  // namespace fm_brain_enemy_detail

namespace ebd = fm_brain_enemy_detail;

FMBrainEnemy::FMBrainEnemy() : FMIBrain(nullptr) {}

FMBrainEnemy::FMBrainEnemy(FMICharacter* symbol) : FMIBrain(symbol) {
    const FMDataEnemy* table = FMDataEnemy::instance();
    if (symbol == nullptr || table == nullptr) return;
    const std::int32_t period = getTimeZone();
    const EnemyPlacement* foundPlacement =
        table->findPlacement(getCurrentFieldMapId(), period, symbol->iconKey);
    const EnemyBehaviour* foundBehaviour = table->findBehaviour(symbol->iconKey, symbol->charaId);
    // One record without the other answers as neither.
    if (foundPlacement == nullptr || foundBehaviour == nullptr) return;
    placement = foundPlacement;
    behaviour = foundBehaviour;
    // findPlacement answers only for a period of 0..3.
    encounterId = eventBattleServices().findEncounterByKey(
        placement->encounterGroup[static_cast<std::size_t>(period)]);
    forceEncount = behaviour->kind == ebd::kKindForceEncount ? 1 : 0;
    resetState();
    if (nspSQ::ScriptCore* core = nspSQ::ScriptCore::instance(); core != nullptr) {
        ebd::loadBehaviourScript(*core, behaviour->chaseScript);
        ebd::loadBehaviourScript(*core, behaviour->moveScript);
        ebd::loadBehaviourScript(*core, ebd::kMoveScript);
        ebd::loadBehaviourScript(*core, ebd::kBreakOutScript);
    }
}

void FMBrainEnemy::initialize(const Vector4& position, const Vector4& rotation,
                              const Vector4& scale, std::int32_t ignored) {
    FMIBrain::initialize(position, rotation, scale, ignored);
    aiMode = ebd::kModeBehaviour;
}

bool FMBrainEnemy::update(float dt) {
    FMIBrain::update(dt);
    stepPositionMove(dt);
    if (rotationMover != nullptr) rotationMover->update(dt);
    if (scaleMover != nullptr) scaleMover->update(dt);
    if (startDelay > 0.0f) {
        startDelay -= dt;
        if (startDelay < 0.0f) startDelay = 0.0f;
        return true;
    }
    // A brain without a character has nothing for a script to steer.
    nspSQ::ScriptCore* core = nspSQ::ScriptCore::instance();
    if (core == nullptr || chara == nullptr) return true;
    switch (aiMode) {
        case ebd::kModeBehaviour: {
            const char* name = nullptr;
            if (behaviour != nullptr)
                name = isRange != 0 ? behaviour->chaseScript : behaviour->moveScript;
            if (halted != 0) name = ebd::kWaitScript;
            if (name != nullptr && name[0] != '\0') core->runScript(name);
            break;
        }
        case ebd::kModeMove: {
            // The script may have replaced this brain (an event command run at once).
            const std::uint32_t own = generation();
            core->runScript(ebd::kMoveScript);
            if (isLive(this, own) && state == ebd::kMoveDone) setAiMode(ebd::kModeBehaviour);
            break;
        }
        case ebd::kModeBreakOut:
            core->runScript(ebd::kBreakOutScript);
            break;
        default:
            break;
    }
    return true;
}

void FMBrainEnemy::setAiMode(std::int32_t mode) {
    // A brain's first mode (from -1) is traced with the symbol's spawn.
    if (mode != aiMode && aiMode != -1 && chara != nullptr) {
        fieldTrace("field symbol " + std::to_string(chara->iconKey) + " ai " +
                   std::to_string(mode));
    }
    FMIBrain::setAiMode(mode);
}

void FMBrainEnemy::resetState() {
    if (chara == nullptr || placement == nullptr || behaviour == nullptr) return;
    const float c = ebd::kCentimetres;
    chara->setPosition(
        {placement->position[0] * c, placement->position[1] * c, placement->position[2] * c, 0.0f});
    chara->setRotation({0.0f, placement->yaw * ebd::kDegreesToRadians, 0.0f, 0.0f});
    const float s = behaviour->scale;
    if (chara->brain != nullptr) chara->brain->setScaleAtOnce({s, s, s, 0.0f});
    startDelay = vantor::randomFloatRange(0.0f, ebd::kLongestStartDelay);
}

void FMBrainEnemy::applyDataScale() {
    if (behaviour == nullptr) return;
    const float s = behaviour->scale;
    setScaleAtOnce({s, s, s, 0.0f});
}

void FMBrainEnemy::setEmotionIcon(std::int32_t kind) {
    FMAdvertiseCore* core = FMAdvertiseCore::instance();
    if (core == nullptr || chara == nullptr) return;
    core->setEnemyEmotion(chara->iconKey, kind, chara);
}

void FMBrainEnemy::unsetEmotionIcon() {
    FMAdvertiseCore* core = FMAdvertiseCore::instance();
    if (core == nullptr || chara == nullptr) return;
    core->removeEnemyEmotion(chara->iconKey);
}

float FMBrainEnemy::getWaitTime() const {
    if (behaviour == nullptr) return 0.0f;
    return vantor::randomFloatRange(0.5f * behaviour->idle, behaviour->idle);
}

float FMBrainEnemy::getMoveSpeed() const {
    if (behaviour == nullptr) return 0.0f;
    return (isRange != 0 ? behaviour->runSpeed : behaviour->walkSpeed) * ebd::kCentimetres;
}

bool FMBrainEnemy::isMaxRangeIn(const Vector4& point) const {
    if (placement == nullptr || behaviour == nullptr) return false;
    const float c = ebd::kCentimetres;
    const float dx = point.x - placement->position[0] * c;
    const float dz = point.z - placement->position[2] * c;
    const float reach = behaviour->leashRadius * c;
    return dx * dx + dz * dz <= reach * reach;
}

Vector4 FMBrainEnemy::getOriginPosition() const {
    if (placement == nullptr) return {0.0f, 0.0f, 0.0f, 0.0f};
    return ebd::placementPosition(*placement);
}

Vector4 FMBrainEnemy::getOriginRotation() const {
    if (chara == nullptr) return {0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 rotation = chara->getBrainRotation();
    if (placement != nullptr) rotation.y = placement->yaw;
    return rotation;
}
