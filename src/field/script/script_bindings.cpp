// The script bindings: the table "SQ" with the value and brain classes and the functions, then
// the constants.
#include "field/script/script_bindings.h"

#include <cstdint>
#include <string>

#include "app/memory/random.h"
#include "camera/effect/move_data.h"
#include "event/script/event_targets.h"
#include "field/chara/fm_character.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_enemy.h"
#include "field/chara/fm_npc.h"
#include "field/chara/fm_player.h"
#include "field/script/fm_brain.h"
#include "field/script/fm_brain_enemy.h"
#include "field/script/fm_brain_npc.h"
#include "field/script/script_constants.h"
#include "field/script/script_core.h"
#include "field/script/script_values.h"
#include "field/state/fm_state_core.h"
#include "gfx/model/gfx_math.h"
#include "save/state/event_state.h"
#include "script/bind/sqrat.h"

namespace nspSQ {
namespace script_bindings_fn {

using Sqrat::detail::Arg;

// Connects scripts to the game by wrapping its classes and functions for the script VM. Most
// functions forward to a shared core or a helper, and those that need a core do nothing or return
// null while it does not exist. The two that write into buffers by index are raw natives, so they
// can raise a script error. registerScriptBindings fills the classes, puts them and the functions
// into one table, publishes it in the root table as SQ and then adds the constants.
const char kIndexOutOfRange[] = "index out of range";

// Without a script core the import is skipped silently; the script gets no result that would tell
// it.
void sqImport(const std::string& name) {
    if (ScriptCore* core = ScriptCore::instance(); core != nullptr) core->importScript(name);
}

// Scripts handle characters through their brains, so this returns the player's brain and not the
// player. The result is null without a character core, without a player, or when the player has no
// brain.
FMIBrain* sqGetPlayer() {
    const FMCharacterCore* characters = FMCharacterCore::instance();
    const FMICharacter* player = characters != nullptr ? characters->getPlayer() : nullptr;
    return player != nullptr ? player->brain : nullptr;
}

// The brain of the first updating enemy symbol, else of the first updating person.
FMIBrain* sqGetActiveChara() {
    const FMCharacterCore* characters = FMCharacterCore::instance();
    if (characters == nullptr) return nullptr;
    for (std::int32_t i = 0; i < characters->getEnemyCount(); ++i) {
        const FMEnemy* enemy = characters->getEnemyAt(i);
        // The search ends at the first updating enemy even if its brain is null; the people are
        // not tried in that case.
        if (enemy != nullptr && enemy->updating != 0) return enemy->brain;
    }
    for (std::int32_t i = 0; i < characters->getPersonCount(); ++i) {
        const FMICharacter* person = characters->getPersonAt(i);
        if (person != nullptr && person->updating != 0) return person->brain;
    }
    return nullptr;
}

// w is 0, as in the other vectors built here from script numbers.
ScriptVector3 sqGetVector3(float x, float y, float z) {
    return ScriptVector3(Vector4{x, y, z, 0.0f});
}

bool sqIsEventExec(std::int32_t event) { return isEventExecuted(event); }

std::int32_t sqGetEventFlagValue(std::int32_t flag) { return getEventFlag(flag); }

// Requests an encounter with the enemy symbol behind a brain. The brain leads to its character,
// whose iconKey must find an enemy symbol; a character without one, such as a person with no
// matching key, ends here without a request. The encounter key comes from the symbol, while the
// character and icon keys come from the character.
void sqSetForceEncount(FMIBrain* brain) {
    const FMCharacterCore* characters = FMCharacterCore::instance();
    if (brain == nullptr || characters == nullptr || brain->chara == nullptr) return;
    const FMICharacter& chara = *brain->chara;
    const FMEnemy* symbol = characters->findEnemyBySymbolId(chara.iconKey);
    FMStateCore* states = FMStateCore::instance();
    // Both lookups can come back empty, and symbol is dereferenced in the call below.
    if (symbol == nullptr || states == nullptr) return;
    states->requestGimmickForceEncount(-1, chara.charaId, chara.iconKey, symbol->getEncounterKey(),
                                       0);
}

void sqPrintVector3(const ScriptVector3&) {}

float sqGetXByVector3(const ScriptVector3& v) { return v.x; }
float sqGetYByVector3(const ScriptVector3& v) { return v.y; }
float sqGetZByVector3(const ScriptVector3& v) { return v.z; }

void sqExecProgramMacroFast() {
    if (ScriptCore* core = ScriptCore::instance(); core != nullptr) core->execProgramMacroFast();
}

void sqExecProgramMacro() {
    if (ScriptCore* core = ScriptCore::instance(); core != nullptr) core->execProgramMacro();
}

// The brain argument is accepted and ignored; only the position reaches the core. It has to stay
// in the signature because scripts pass it first.
void sqExecProgramMacroAddMode(FMIBrain*, std::int32_t position) {
    if (ScriptCore* core = ScriptCore::instance(); core != nullptr) {
        core->execProgramMacroAddMode(position);
    }
}

// The direction helpers work on Vector4, so both script vectors are converted on the way in.
float sqGetDirY(const ScriptVector3& from, const ScriptVector3& to) {
    return getDirY(from.toVector4(), to.toVector4());
}

ScriptVector3 sqGetDirAll(const ScriptVector3& from, const ScriptVector3& to) {
    return ScriptVector3(getDirAll(from.toVector4(), to.toVector4()));
}

// Both ends can be drawn: the jump voices use the same call with 11852 and 11854, and all three
// numbers occur.
std::int32_t sqRandRange(std::int32_t a, std::int32_t b) { return vantor::randomIntRange(a, b); }
float sqRandRangeF(float a, float b) { return vantor::randomFloatRange(a, b); }
std::int32_t sqRandPM(std::int32_t a) { return vantor::randomIntSigned(a); }
// p is a chance out of 100, so 100 always succeeds.
bool sqRandPercent(std::int32_t p) { return vantor::chancePercent(p); }

// Natives of their own: an index outside the buffer raises instead of writing.

// copyProgramMacro(value, index)
bool sqCopyProgramMacro(sq::VM& vm, const sq::Value* args, int, sq::Value& result) {
    Arg<std::int32_t> value;
    Arg<std::int32_t> index;
    // A failed read returns false before the buffer is touched.
    if (!value.read(vm, args[1], 1) || !index.read(vm, args[2], 2)) return false;
    // The limit is cast to a signed type so that both comparisons are signed. The conversion to
    // size_t below depends on this check: -1 would become a huge offset.
    if (index.get() < 0 || index.get() >= static_cast<std::int32_t>(kProgramMacroWords)) {
        return Sqrat::detail::raiseMessage(vm, kIndexOutOfRange);
    }
    programMacro()[static_cast<std::size_t>(index.get())] = value.get();
    // The function has no value of its own, so the script receives null.
    result.setNull();
    return true;
}

// setProgramPosXYZ(index, x, y, z)
bool sqSetProgramPosXYZ(sq::VM& vm, const sq::Value* args, int, sq::Value& result) {
    // All four arguments are read and the index is checked before the write, so a bad z cannot
    // leave a position with only x and y changed.
    Arg<std::int32_t> index;
    Arg<float> x;
    Arg<float> y;
    Arg<float> z;
    if (!index.read(vm, args[1], 1) || !x.read(vm, args[2], 2) || !y.read(vm, args[3], 3) ||
        !z.read(vm, args[4], 4)) {
        return false;
    }
    if (index.get() < 0 || index.get() >= ProgramPositions::kCount) {
        return Sqrat::detail::raiseMessage(vm, kIndexOutOfRange);
    }
    programPositions().set(index.get(), Vector4{x.get(), y.get(), z.get(), 0.0f});
    result.setNull();
    return true;
}

// The methods of FMChara; the vector ones go through the brain's script forms, and the virtual
// slots dispatch to the kind's overrides.
void bindBrainMethods(Sqrat::Class<FMIBrain>& c) {
    // The strings are the names scripts call, so they must keep their spelling, isEndMotin
    // included, even if a C++ method is renamed. Where a name maps to a script... method, that
    // form takes or returns the script vector types; the others are bound directly.
    c.Func("setMotionTag", &FMIBrain::setMotionTag)
        .Func("setState", &FMIBrain::setState)
        .Func("getState", &FMIBrain::getState)
        .Func("setTimer", &FMIBrain::setTimer)
        .Func("getTimer", &FMIBrain::getTimer)
        .Func("setIsRange", &FMIBrain::setIsRange)
        .Func("getIsRange", &FMIBrain::getIsRange)
        .Func("setIsJudgeRange", &FMIBrain::setIsJudgeRange)
        .Func("getIsJudgeRange", &FMIBrain::getIsJudgeRange)
        .Func("setCustomParam", &FMIBrain::setCustomParam)
        .Func("getCustomParam", &FMIBrain::getCustomParam)
        .Func("setCustomPos", &FMIBrain::scriptSetCustomPos)
        .Func("getCustomPos", &FMIBrain::scriptGetCustomPos)
        .Func("setCustomRot", &FMIBrain::scriptSetCustomRot)
        .Func("getCustomRot", &FMIBrain::scriptGetCustomRot)
        .Func("getPosition", &FMIBrain::scriptGetPosition)
        .Func("getRotation", &FMIBrain::scriptGetRotation)
        .Func("getScale", &FMIBrain::scriptGetScale)
        .Func("getCharaBaseTag", &FMIBrain::getCharaBaseTag)
        .Func("getCharaTag", &FMIBrain::getCharaTag)
        .Func("getMotionTag", &FMIBrain::getMotionTag)
        .Func("getOldMotionTag", &FMIBrain::getOldMotionTag)
        .Func("movePosition", &FMIBrain::scriptMovePosition)
        .Func("moveRotation", &FMIBrain::scriptMoveRotation)
        .Func("moveScale", &FMIBrain::scriptMoveScale)
        .Func("movePositionXYZ", &FMIBrain::movePositionXYZ)
        .Func("moveRotationY", &FMIBrain::moveRotationY)
        .Func("setPosition", &FMIBrain::scriptSetPosition)
        .Func("isMovePosition", &FMIBrain::isMovePosition)
        .Func("isMoveRotation", &FMIBrain::isMoveRotation)
        .Func("isEndMotin", &FMIBrain::isEndMotin)
        .Func("isAlphaCurve", &FMIBrain::isAlphaCurve)
        .Func("stopMovePosition", &FMIBrain::stopMovePosition)
        .Func("setRandomMotion", &FMIBrain::setRandomMotion)
        .Func("isHitCollision", &FMIBrain::isHitCollision)
        .Func("isHitPreCollision", &FMIBrain::isHitPreCollision)
        .Func("setColor", &FMIBrain::setColor)
        .Func("setAlpha", &FMIBrain::setAlpha)
        .Func("enableMapSymbol", &FMIBrain::enableMapSymbol)
        .Func("setEmotionIcon", &FMIBrain::setEmotionIcon)
        .Func("unsetEmotionIcon", &FMIBrain::unsetEmotionIcon)
        .Func("getPositionToPlayerBehind", &FMIBrain::scriptGetPositionToPlayerBehind)
        .Func("getPositionToPlayerEscape", &FMIBrain::scriptGetPositionToPlayerEscape)
        .Func("getPositionToPlayerLeave", &FMIBrain::scriptGetPositionToPlayerLeave)
        .Func("getRandomRangePosition", &FMIBrain::scriptGetRandomRangePosition)
        .Func("getOriginPosition", &FMIBrain::scriptGetOriginPosition)
        .Func("getOriginRotation", &FMIBrain::scriptGetOriginRotation)
        .Func("getWaitTime", &FMIBrain::getWaitTime)
        .Func("getMoveSpeed", &FMIBrain::getMoveSpeed)
        .Func("isRangeIn", &FMIBrain::scriptIsRangeIn)
        .Func("isMaxRangeIn", &FMIBrain::scriptIsMaxRangeIn)
        .Func("isForceEncount", &FMIBrain::isForceEncount)
        .Liveness(&FMIBrain::isLive, &FMIBrain::generationOf);
}

}  // namespace script_bindings_fn

// Returns false when a raw native could not be bound or when the table or a class object is null.
// A failure does not stop the work: the table and the constants are still published, so the caller
// has to look at the result.
bool registerScriptBindings(sq::VM& vm) {
    namespace fn = script_bindings_fn;
    Sqrat::Table table(&vm);

    // The value types come first. Their constructors are bound too, so scripts can create vectors
    // themselves besides getting them from getVector3.
    Sqrat::Class<ScriptVector3> vector3(&vm, "Vector3");
    vector3.Ctor()
        .Func("getX", &ScriptVector3::getX)
        .Func("getY", &ScriptVector3::getY)
        .Func("getZ", &ScriptVector3::getZ)
        .Func("equal", &ScriptVector3::equal);
    Sqrat::Class<ScriptVector4> vector4(&vm, "Vector4");
    vector4.Ctor()
        .Func("getX", &ScriptVector4::getX)
        .Func("getY", &ScriptVector4::getY)
        .Func("getZ", &ScriptVector4::getZ)
        .Func("equal", &ScriptVector4::equal);
    Sqrat::Class<ScriptMatrix4> matrix4(&vm, "Matrix4");
    matrix4.Ctor().Func("equal", &ScriptMatrix4::equal);

    // FMChara gets every method before the derived classes copy them.
    Sqrat::Class<FMIBrain> chara(&vm, "FMChara");
    fn::bindBrainMethods(chara);
    // Built from FMChara after its methods were bound, because a derived class copies what its
    // base holds at that moment; a method added to chara later would be absent here and in FMNpc.
    Sqrat::DerivedClass<FMBrainEnemy, FMIBrain> enemy(&vm, "FMEnemy");
    enemy.Ctor()
        .Func("getCustomParam", &FMIBrain::getCustomParam)
        .Func("setCustomParam", &FMIBrain::setCustomParam);
    Sqrat::DerivedClass<FMBrainNpc, FMIBrain> npc(&vm, "FMNpc");
    npc.Ctor()
        .Func("getCustomParam", &FMIBrain::getCustomParam)
        .Func("setCustomParam", &FMIBrain::setCustomParam);

    // Puts the finished classes into the table under the same names they were created with.
    table.Bind("Vector3", vector3)
        .Bind("Vector4", vector4)
        .Bind("Matrix4", matrix4)
        .Bind("FMChara", chara)
        .Bind("FMEnemy", enemy)
        .Bind("FMNpc", npc);

    table.Func("import", &fn::sqImport)
        .Func("getPlayer", &fn::sqGetPlayer)
        .Func("getActiveChara", &fn::sqGetActiveChara)
        .Func("getVector3", &fn::sqGetVector3)
        .Func("isEventExec", &fn::sqIsEventExec)
        .Func("getEventFlagValue", &fn::sqGetEventFlagValue)
        .Func("setForceEncount", &fn::sqSetForceEncount)
        .Func("printVector3", &fn::sqPrintVector3)
        .Func("getXByVector3", &fn::sqGetXByVector3)
        .Func("getYByVector3", &fn::sqGetYByVector3)
        .Func("getZByVector3", &fn::sqGetZByVector3)
        .Func("execProgramMacroFast", &fn::sqExecProgramMacroFast)
        .Func("execProgramMacro", &fn::sqExecProgramMacro)
        .Func("execProgramMacroAddMode", &fn::sqExecProgramMacroAddMode);
    // The count of 3 is the called object plus value and index. bindNative is used in place of
    // Func because the function reads its own arguments and may raise.
    bool ok = Sqrat::detail::bindNative(vm, table.GetObject(), "copyProgramMacro",
                                        &fn::sqCopyProgramMacro, 3, nullptr, 0);
    table.Func("getDirY", &fn::sqGetDirY)
        .Func("getDirAll", &fn::sqGetDirAll)
        .Func("randRange", &fn::sqRandRange)
        .Func("randRangeF", &fn::sqRandRangeF)
        .Func("randPM", &fn::sqRandPM)
        .Func("randPercent", &fn::sqRandPercent);
    // The count of 5 is the called object plus index, x, y and z. The call stands before && ok so
    // that it runs even when the first native failed to bind.
    ok = Sqrat::detail::bindNative(vm, table.GetObject(), "setProgramPosXYZ",
                                   &fn::sqSetProgramPosXYZ, 5, nullptr, 0) &&
         ok;

    ok = ok && !table.IsNull() && !vector3.IsNull() && !vector4.IsNull() && !matrix4.IsNull() &&
         !chara.IsNull() && !enemy.IsNull() && !npc.IsNull();
    // From here scripts reach the functions as members of SQ, for example SQ.getPlayer().
    Sqrat::RootTable(&vm).Bind("SQ", table);

    // Constants go to the VM's constant table and not into SQ, so scripts write them without a
    // prefix. Squirrel resolves such names while compiling, so this must run before a script that
    // uses them is compiled.
    Sqrat::ConstTable constants(&vm);
    for (const ScriptConstant& constant : scriptConstants()) {
        constants.Const(constant.name, constant.value);
    }
    return ok;
}

}  // namespace nspSQ
