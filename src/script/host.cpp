// The host interface over the interpreter: the host stack, slots, calls, natives and classes.
#include "host.h"

#include <cstddef>
#include <cstdint>
#include <utility>

#include "api.h"
#include "class.h"
#include "closure.h"
#include "compiler.h"
#include "default_delegates.h"
#include "exec.h"
#include "exec_meta.h"
#include "function_proto.h"
#include "ops.h"
#include "string_table.h"
#include "table.h"
#include "userdata.h"
#include "vm.h"
#include "weakref.h"

namespace sq {

namespace {

// Lets host code work on the VM through a stack of values indexed from the current frame. hostSlot
// turns an index into a stack position for reads and slot operations, while pushes and calls work
// at the top. The slot operations first copy the object and take their operands off, then try
// plain access and metamethods, and push a result if there is one. A failed operation leaves its
// error in the VM and returns false; a failed read just returns false.
constexpr int kHostMaxMaskWords = 64;

// One static null that functions returning a reference can hand out when there is no such slot.
const Value& hostNull() {
    static const Value null;
    return null;
}

// The first slot of the host's current frame.
std::size_t hostBottom(const VM& vm) {
    const ExecState& ex = vm.exec();
    if (ex.frames.empty()) return 0;
    const std::size_t top = ex.frames[ex.frames.size() - 1].top;
    // A frame's top can lie above the current top; taking the lower one keeps the subtractions in
    // hostSlot and stackCount from wrapping below zero.
    return top < ex.top ? top : ex.top;
}

// The stack slot of index, or SIZE_MAX outside the frame.
std::size_t hostSlot(const VM& vm, int index) {
    const std::size_t bottom = hostBottom(vm);
    const std::size_t top = vm.exec().top;
    // With bottom 10 and top 14, indices 0 to 3 give slots 10 to 13 and 4 is outside; -1 gives 13,
    // -4 gives 10 and -5 is outside.
    if (index >= 0) {
        const std::size_t at = bottom + static_cast<std::size_t>(index);
        return at < top ? at : SIZE_MAX;
    }
    // Widened before negating, since the lowest int has no positive counterpart in int.
    const auto back = static_cast<std::size_t>(-static_cast<std::int64_t>(index));
    return back <= top - bottom ? top - back : SIZE_MAX;
}

bool hostFail(VM& vm, const char* message) {
    execSetError(vm, message);
    return false;
}

// Takes count values off the top into out[0 .. count) (lowest first).
void hostTake(VM& vm, Value* out, int count) {
    ExecState& ex = vm.exec();
    // Goes down from the top, so for a set operation out[0] is the key and out[1] the value.
    // Nothing is checked here: hostOperands must have confirmed that the operands exist.
    for (int i = count; i-- > 0;) out[i] = std::move(vm.stack()[--ex.top]);
}

// Checks that the object index and count operands on top exist, copying the object; on failure
// pops what operands there are.
bool hostOperands(VM& vm, int index, int count, Value& object) {
    // Resolved while the operands are still on the stack, so a negative index counts them too:
    // with a key on top, the object just below it is -2.
    const std::size_t at = hostSlot(vm, index);
    if (at == SIZE_MAX || stackCount(vm) < count) {
        popValues(vm, count);
        return hostFail(vm, "invalid stack index");
    }
    // A copy, because the stack may move or be overwritten while a metamethod runs.
    object = vm.stack()[at];
    return true;
}

bool hostOpFail(VM& vm, const OpError& err) { return hostFail(vm, err.text); }

}  // namespace

VM* openVM(std::size_t initialStackSize, const Allocator* allocator) {
    return VM::create(allocator, initialStackSize);
}

void closeVM(VM* vm) {
    if (vm != nullptr) vm->release();
}

PrintFunction printFunction(const VM& vm, void** user) {
    if (user != nullptr) *user = vm.exec().printUser;
    return vm.exec().print;
}

bool compileToStack(VM& vm, Reader reader, void* user, const char* sourceName, bool raiseErrors) {
    CompileError error;
    FunctionProto* proto = compile(vm, reader, user, sourceName, raiseErrors, &error);
    if (proto == nullptr)
        return hostFail(vm, error.message != nullptr ? error.message : "out of memory");
    Value closure(Closure::create(vm, proto));
    // The reference that compile returned is given up before the null test, so a failed create
    // does not leak the prototype.
    proto->decRef();
    if (closure.isNull()) return hostFail(vm, "out of memory");
    return pushValue(vm, closure);
}

bool compileBufferToStack(VM& vm, const char* text, std::size_t length, const char* sourceName,
                          bool raiseErrors) {
    BufferReader reader{text, length, 0};
    return compileToStack(vm, &BufferReader::next, &reader, sourceName, raiseErrors);
}

int stackCount(const VM& vm) { return static_cast<int>(vm.exec().top - hostBottom(vm)); }

void popValues(VM& vm, int count) {
    ExecState& ex = vm.exec();
    const std::size_t bottom = hostBottom(vm);
    // Stops at the frame's bottom, so asking for 5 with 2 present pops 2. Slots are set to null so
    // that no reference lingers above the top.
    for (int i = 0; i < count && ex.top > bottom; ++i) vm.stack()[--ex.top].setNull();
}

bool pushValue(VM& vm, const Value& value) {
    // The value may sit on the stack, which can move while it grows.
    Value copy = value;
    ExecState& ex = vm.exec();
    // The top moves only after the stack has room, so a failed push leaves the height as it was.
    if (!execEnsureStack(vm, ex.top + 1)) return hostFail(vm, "out of memory");
    vm.stack()[ex.top++] = std::move(copy);
    return true;
}

bool pushNull(VM& vm) { return pushValue(vm, Value()); }
bool pushInteger(VM& vm, std::int32_t value) { return pushValue(vm, Value::integer(value)); }
bool pushFloat(VM& vm, float value) { return pushValue(vm, Value::number(value)); }
bool pushBool(VM& vm, bool value) { return pushValue(vm, Value::boolean(value)); }
bool pushUserPointer(VM& vm, void* pointer) { return pushValue(vm, Value::userPointer(pointer)); }
bool pushRootTable(VM& vm) { return pushValue(vm, Value(vm.rootTable())); }
bool pushConstTable(VM& vm) { return pushValue(vm, Value(vm.constTable())); }
bool pushRegistryTable(VM& vm) { return pushValue(vm, Value(vm.registryTable())); }

bool pushString(VM& vm, const char* text, std::size_t length) {
    Value s = vm.makeString(text, length);
    if (s.isNull()) return hostFail(vm, "out of memory");
    return pushValue(vm, s);
}

bool pushNewTable(VM& vm) {
    Value t = vm.makeTable();
    if (t.isNull()) return hostFail(vm, "out of memory");
    return pushValue(vm, t);
}

// The reference points into the stack itself and goes stale when the stack moves or the slot is
// reused; callers that push afterwards must copy the value first.
const Value& stackValue(const VM& vm, int index) {
    const std::size_t at = hostSlot(vm, index);
    return at == SIZE_MAX ? hostNull() : const_cast<VM&>(vm).stack()[at];
}

Type stackType(const VM& vm, int index) { return stackValue(vm, index).type(); }

bool readInteger(const VM& vm, int index, std::int32_t& out) {
    return integerOfNumber(stackValue(vm, index), out);
}

bool readFloat(const VM& vm, int index, float& out) {
    const Value& v = stackValue(vm, index);
    if (v.is(Type::Float)) {
        out = v.asFloat();
        return true;
    }
    if (v.is(Type::Integer)) {
        // Integers beyond 24 bits may be rounded: 16777217 becomes 16777216.
        out = static_cast<float>(v.asInteger());
        return true;
    }
    return false;
}

bool readBool(const VM& vm, int index, bool& out) {
    const Value& v = stackValue(vm, index);
    if (!v.is(Type::Bool)) return false;
    out = v.asBool();
    return true;
}

bool readString(const VM& vm, int index, const char*& text, std::size_t& length) {
    const Value& v = stackValue(vm, index);
    if (!v.is(Type::String)) return false;
    // Points into the String rather than to a copy, so the text lasts only while something keeps
    // that string alive.
    text = v.as<String>()->bytes();
    length = v.as<String>()->length();
    return true;
}

bool readUserPointer(const VM& vm, int index, void*& out) {
    const Value& v = stackValue(vm, index);
    if (!v.is(Type::UserPointer)) return false;
    out = v.asUserPointer();
    return true;
}

TypeTag typeTagAt(const VM& vm, int index) {
    const Value& v = stackValue(vm, index);
    if (v.is(Type::UserData)) return userDataTypeTag(v);
    if (v.is(Type::Class)) return classTypeTag(v);
    // An instance without a class falls through to 0, the same answer as for a value of another
    // type.
    if (v.is(Type::Instance) && v.as<Instance>()->cls() != nullptr)
        return v.as<Instance>()->cls()->typeTag();
    return 0;
}

bool slotGet(VM& vm, int index) {
    Value object;
    if (!hostOperands(vm, index, 1, object)) return false;
    Value key;
    hostTake(vm, &key, 1);
    Value out;
    OpError err;
    const Access a = getSlot(object, key, out, err);
    if (a == Access::Failed) return hostOpFail(vm, err);
    if (a == Access::Missing) {
        // A missing key goes to the metamethod, then to the default methods. The error from
        // getSlot is kept in err and reported only if both find nothing; an error from the
        // metamethod returns without being overwritten.
        const MetaResult r = metaGet(vm, object, key, out);
        if (r == MetaResult::Error) return false;
        if (r == MetaResult::None && !findDefaultMethod(vm, object, key, out))
            return hostOpFail(vm, err);
    }
    return pushValue(vm, out);
}

bool slotSet(VM& vm, int index) {
    Value object;
    if (!hostOperands(vm, index, 2, object)) return false;
    Value kv[2];
    hostTake(vm, kv, 2);
    OpError err;
    const Access a = setSlot(object, kv[0], kv[1], err);
    if (a == Access::Done) return true;
    if (a == Access::Failed) return hostOpFail(vm, err);
    // Reached only for a missing key. Unlike slotGet there is no default method to try, so None
    // reports the error that setSlot left.
    const MetaResult r = metaSet(vm, object, kv[0], kv[1]);
    if (r == MetaResult::None) return hostOpFail(vm, err);
    return r == MetaResult::Done;
}

bool slotNewSlot(VM& vm, int index) {
    Value object;
    if (!hostOperands(vm, index, 2, object)) return false;
    Value kv[2];
    hostTake(vm, kv, 2);
    // Here the metamethod is asked before the plain operation, and only for tables and classes;
    // None falls through to newSlot.
    if (object.is(Type::Table) || object.is(Type::Class)) {
        const MetaResult r = metaNewSlot(vm, object, kv[0], kv[1]);
        if (r != MetaResult::None) return r == MetaResult::Done;
    }
    OpError err;
    return newSlot(object, kv[0], kv[1], err) || hostOpFail(vm, err);
}

bool slotDelete(VM& vm, int index, bool pushRemoved) {
    Value object;
    if (!hostOperands(vm, index, 1, object)) return false;
    Value key;
    hostTake(vm, &key, 1);
    Value out;
    bool done = false;
    // Only tables ask a metamethod. When it has done the deletion, deleteSlot is skipped and out
    // holds what the metamethod gave.
    if (object.is(Type::Table)) {
        const MetaResult r = metaDeleteSlot(vm, object, key, out);
        if (r == MetaResult::Error) return false;
        done = r == MetaResult::Done;
    }
    OpError err;
    if (!done && !deleteSlot(object, key, out, err)) return hostOpFail(vm, err);
    return !pushRemoved || pushValue(vm, out);
}

bool slotRawGet(VM& vm, int index) {
    Value object;
    if (!hostOperands(vm, index, 1, object)) return false;
    Value key;
    hostTake(vm, &key, 1);
    Value out;
    OpError err;
    // A table is searched in its own slots alone, and a weak reference found there is resolved
    // before the push. Other objects use getSlot, with neither metamethods nor default methods to
    // fall back on.
    if (object.is(Type::Table)) {
        if (key.isNull()) return hostFail(vm, "null cannot be used as index");
        if (!getOwnSlot(object, key, out)) {
            opIndexError(key, err);
            return hostOpFail(vm, err);
        }
        resolveWeakRef(out);
    } else if (getSlot(object, key, out, err) != Access::Done) {
        return hostOpFail(vm, err);
    }
    return pushValue(vm, out);
}

bool slotRawSet(VM& vm, int index) {
    Value object;
    if (!hostOperands(vm, index, 2, object)) return false;
    Value kv[2];
    hostTake(vm, kv, 2);
    OpError err;
    // On a table the raw write goes through newSlot; on other objects it goes through setSlot,
    // where a missing key is an error.
    if (object.is(Type::Table)) return newSlot(object, kv[0], kv[1], err) || hostOpFail(vm, err);
    return setSlot(object, kv[0], kv[1], err) == Access::Done || hostOpFail(vm, err);
}

bool callOnStack(VM& vm, int argCount, bool keepResult, bool raise) {
    // argCount includes this, so it is at least 1, and the function below it needs one more slot.
    if (argCount < 1 || stackCount(vm) < argCount + 1) return hostFail(vm, "invalid stack index");
    ExecState& ex = vm.exec();
    // With argCount 3 and top 10 the function is in slot 6, this in 7 and the arguments in 8 and
    // 9, so call is told of 2 arguments.
    const std::size_t funcSlot = ex.top - static_cast<std::size_t>(argCount) - 1;
    ValueVector& stack = vm.stack();
    Value result;
    // call copies the function, this and the arguments above the top before anything runs.
    const bool ok =
        call(vm, stack[funcSlot], stack[funcSlot + 1],
             argCount > 1 ? &stack[funcSlot + 2] : nullptr, argCount - 1, &result, raise);
    // The function and its arguments are removed whether or not the call succeeded.
    popValues(vm, argCount + 1);
    if (ok && keepResult) {
        // The slot of the function exists: no growth, no failure.
        vm.stack()[ex.top++] = std::move(result);
    }
    return ok;
}

bool pushNative(VM& vm, NativeFunction fn, int freeCount, int paramCheck, const char* typeMask,
                const char* name) {
    if (freeCount < 0 || freeCount > stackCount(vm) || fn == nullptr)
        return hostFail(vm, "invalid stack index");
    std::uint32_t masks[kHostMaxMaskWords];
    // Parsed only to reject a bad mask early; the words are discarded and createHost receives the
    // text.
    if (typeMask != nullptr && parseTypeMask(typeMask, masks, kHostMaxMaskWords) < 0)
        return hostFail(vm, "invalid type mask");
    const std::size_t first = vm.exec().top - static_cast<std::size_t>(freeCount);
    Value native(NativeClosure::createHost(vm, fn, paramCheck, name, typeMask,
                                           vm.stack().data() + first,
                                           static_cast<std::uint32_t>(freeCount)));
    if (native.isNull()) return hostFail(vm, "out of memory");
    // Popped only after createHost has read them, since popping sets the slots to null. The
    // failures above leave the free values on the stack.
    popValues(vm, freeCount);
    return pushValue(vm, native);
}

int nativeFreeValueCount(const VM& vm) {
    const NativeClosure* native = runningNative(vm);
    return native != nullptr ? static_cast<int>(native->freeValueCount()) : 0;
}

const Value& nativeFreeValue(const VM& vm, int index) {
    const NativeClosure* native = runningNative(vm);
    // Outside a native, or with an index out of range, the answer is null and no error is set.
    if (native == nullptr || index < 0 ||
        static_cast<std::uint32_t>(index) >= native->freeValueCount())
        return hostNull();
    return native->freeValues()[index];
}

bool pushNewClass(VM& vm, bool hasBase, TypeTag tag) {
    if (hasBase && stackCount(vm) < 1) return hostFail(vm, "invalid stack index");
    const Value base = hasBase ? stackValue(vm, -1) : Value();
    if (hasBase && !base.is(Type::Class)) return hostFail(vm, "invalid base class");
    Value cls = newClass(vm, base, tag);
    if (cls.isNull()) return hostFail(vm, "out of memory");
    // The base stays on the stack if the class cannot be made. Once popped, its slot has room for
    // the class.
    if (hasBase) popValues(vm, 1);
    return pushValue(vm, cls);
}

bool pushNewInstance(VM& vm, int classIndex, void* pointer, std::size_t size) {
    // Copied, because making and pushing the instance may move the stack.
    const Value cls = stackValue(vm, classIndex);
    if (!cls.is(Type::Class)) return hostFail(vm, "invalid stack index");
    Value instance = newInstance(vm, cls);
    if (instance.isNull()) return hostFail(vm, "out of memory");
    if (!pushValue(vm, instance)) return false;
    // Attached last, so when this function returns false the instance never received the host's
    // pointer.
    setInstanceHostPointer(instance, pointer, size);
    return true;
}

void setCompileErrorHandler(VM& vm, CompileErrorHandler handler, void* user) {
    vm.exec().compileErrorHandler = handler;
    vm.exec().compileErrorUser = user;
}

VMState vmState(const VM& vm) {
    const ExecState& ex = vm.exec();
    // Tested first, because a suspending VM may still have frames or host calls that would read as
    // Running.
    if (ex.suspending) return VMState::Suspended;
    if (ex.hostDepth > 0 || !ex.frames.empty() || ex.thread != nullptr) return VMState::Running;
    return VMState::Idle;
}

}  // namespace sq
