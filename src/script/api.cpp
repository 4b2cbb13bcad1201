// The minimal host interface over the interpreter.
#include "api.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <utility>

#include "class.h"
#include "closure.h"
#include "exec.h"
#include "function_proto.h"
#include "ops.h"
#include "string_table.h"
#include "table.h"
#include "userdata.h"
#include "vm.h"

namespace sq {

namespace {

// Where a value the host passes lives when it is on the VM's stack (which may move).
std::size_t apiStackIndex(VM& vm, const Value* v) {
    // An index stays right when the stack is reallocated, while the pointer would dangle: a value
    // at data() + 7 gives 7. SIZE_MAX means the value lives elsewhere and its pointer can be used
    // as it is.
    const ValueVector& stack = vm.stack();
    if (stack.size() == 0) return SIZE_MAX;
    if (v < stack.data() || v >= stack.data() + stack.size()) return SIZE_MAX;
    return static_cast<std::size_t>(v - stack.data());
}

// Looks the stack up afresh, so it gives the right element when called after the stack has grown.
const Value& apiAt(VM& vm, const Value* v, std::size_t index) {
    return index == SIZE_MAX ? *v : vm.stack()[index];
}

void apiWrite(PrintFunction sink, void* user, const char* text) {
    sink(user, text, std::strlen(text));
}

void apiWriteValue(PrintFunction sink, void* user, const Value& v) {
    // Strings go out whole with their own length, so neither the buffer size below nor a zero byte
    // inside cuts them short.
    if (v.is(Type::String)) {
        sink(user, v.as<String>()->bytes(), v.as<String>()->length());
        return;
    }
    char buffer[128];
    const std::size_t length = formatValue(v, buffer, sizeof buffer);
    // A length at or past the buffer size means the text was cut: 200 against 128 sends the 127
    // characters that fit, without the terminator.
    sink(user, buffer, length < sizeof buffer ? length : sizeof buffer - 1);
}

}  // namespace

void setPrintFunction(VM& vm, PrintFunction print, void* user) {
    vm.exec().print = print;
    vm.exec().printUser = user;
}

void printText(VM& vm, const char* text, std::size_t length) {
    if (vm.exec().print != nullptr) vm.exec().print(vm.exec().printUser, text, length);
}

bool compileReader(VM& vm, Reader reader, void* user, const char* sourceName, Value& out,
                   CompileError* error) {
    CompileError local;
    // With a stand-by record in place, the code below can fill in an error without testing for
    // null.
    CompileError* e = error != nullptr ? error : &local;
    FunctionProto* proto = compile(vm, reader, user, sourceName, false, e);
    if (proto == nullptr) return false;
    Closure* closure = Closure::create(vm, proto);
    if (closure == nullptr) {
        // Both ways out drop the reference that compile handed over. After success the closure
        // keeps the prototype alive; here nothing does, and it goes.
        proto->decRef();
        e->message = "out of memory";
        e->sourceName = sourceName;
        e->line = 0;
        e->column = 0;
        return false;
    }
    out = Value(closure);
    proto->decRef();
    return true;
}

bool compileString(VM& vm, const char* text, std::size_t length, const char* sourceName, Value& out,
                   CompileError* error) {
    // The reader can live on this stack frame because the source is read in full before
    // compileReader returns.
    BufferReader reader{text, length, 0};
    return compileReader(vm, &BufferReader::next, &reader, sourceName, out, error);
}

bool call(VM& vm, const Value& function, const Value& self, const Value* args, int count,
          Value* result, bool raise) {
    ExecState& ex = vm.exec();
    // Only the outermost host call starts afresh. A call made by a native further in shares the
    // budget that is left and must not wipe the error or the frames recorded so far.
    if (ex.hostDepth == 0) {
        ex.error.setNull();
        ex.recorded.clear();
        ex.recordedFrames.clear();
        ex.fatal = false;
        ex.budgetOn = ex.budget != 0;
        ex.remaining = ex.budget;
        execUpdateStepCheck(ex);
    }
    if (!execPrepare(vm)) {
        // Null when not even the message fits.
        ex.error = ex.outOfMemory;
        return false;
    }
    if (count < 0) count = 0;
    // Tested before the increment below, so depths 0 to kMaxHostDepth may go on.
    if (ex.hostDepth > kMaxHostDepth) {
        execSetError(vm, "native stack overflow");
        return false;
    }
    // The values may sit on the stack, which can move while it grows.
    const std::size_t functionAt = apiStackIndex(vm, &function);
    const std::size_t selfAt = apiStackIndex(vm, &self);
    const std::size_t argsAt = count > 0 ? apiStackIndex(vm, args) : SIZE_MAX;
    // The call is laid out from the current top: function, this, then the arguments. With top at
    // 10 and three arguments, the function sits at 10, this at 11, the arguments at 12 to 14, and
    // top becomes 15.
    const std::size_t slot = ex.top;
    if (!execEnsureStack(vm, slot + 2 + static_cast<std::size_t>(count))) {
        execSetError(vm, "out of memory");
        return false;
    }
    ValueVector& stack = vm.stack();
    stack[slot] = apiAt(vm, &function, functionAt);
    stack[slot + 1] = apiAt(vm, &self, selfAt);
    for (int i = 0; i < count; ++i) {
        stack[slot + 2 + static_cast<std::size_t>(i)] =
            argsAt == SIZE_MAX ? args[i] : stack[argsAt + static_cast<std::size_t>(i)];
    }
    ex.top = slot + 2 + static_cast<std::size_t>(count);
    ++ex.hostDepth;
    Value value;
    // The count passed on includes this, hence the extra one.
    const bool ok = execCall(vm, slot, count + 1, value, raise);
    --ex.hostDepth;
    // Top goes back on success and on failure alike, which keeps the stack height unchanged for
    // the caller. The result is already held in value, outside the stack.
    ex.top = slot;
    if (ok && result != nullptr) *result = std::move(value);
    return ok;
}

const Value& lastError(VM& vm) { return vm.exec().error; }

void raiseError(VM& vm, const Value& error) {
    vm.exec().error = error;
    // Moves on with each raise, even when the same value is raised twice in a row.
    ++vm.exec().errorSeq;
}

void raiseError(VM& vm, const char* message) { execSetError(vm, message); }

int CallStack::size() const { return static_cast<int>(m_vm->exec().recordedFrames.size()); }

CallFrameInfo CallStack::frame(int level) const {
    const ExecState& ex = m_vm->exec();
    // Frames are stored flat: recordedFrames holds where each one starts, and from there come
    // function, source, line and local count, followed by a name and a value per local. The level
    // must lie between 0 and size() - 1.
    const std::uint32_t at = ex.recordedFrames[static_cast<std::size_t>(level)];
    const Value* v = ex.recorded.data() + at;
    CallFrameInfo info;
    // The returned pointers belong to the recorded strings, so they last only until the next
    // outermost call clears the record.
    info.function = v[0].is(Type::String) ? v[0].as<String>()->bytes() : "unknown";
    info.source = v[1].is(Type::String) ? v[1].as<String>()->bytes() : "";
    info.line = v[2].asInteger();
    info.localCount = v[3].asInteger();
    return info;
}

const char* CallStack::localName(int level, int index) const {
    const ExecState& ex = m_vm->exec();
    // For a frame starting at 20, local 1 has its name at 20 + 4 + 2 = 26 and its value right
    // behind it at 27.
    const std::size_t at = ex.recordedFrames[static_cast<std::size_t>(level)] + 4 +
                           2 * static_cast<std::size_t>(index);
    const Value& name = ex.recorded[at];
    return name.is(Type::String) ? name.as<String>()->bytes() : "";
}

const Value& CallStack::localValue(int level, int index) const {
    const ExecState& ex = m_vm->exec();
    const std::size_t at = ex.recordedFrames[static_cast<std::size_t>(level)] + 5 +
                           2 * static_cast<std::size_t>(index);
    return ex.recorded[at];
}

// The result is a view that reads the VM's current record, not a copy of it; a later outermost
// call changes what it shows.
CallStack callStack(const VM& vm) { return CallStack(vm); }

// Takes effect at the next outermost call, since call() loads the remaining count only there; a
// call already running keeps its own.
void setInstructionBudget(VM& vm, std::uint64_t budget) { vm.exec().budget = budget; }

std::size_t stackHeight(const VM& vm) { return vm.exec().top; }

void formatErrorReport(VM& vm, PrintFunction sink, void* user) {
    apiWrite(sink, user, "AN ERROR HAS OCCURRED [");
    apiWriteValue(sink, user, lastError(vm));
    apiWrite(sink, user, "]\nCALLSTACK\n");
    const CallStack stack = callStack(vm);
    // Holds just the line number part; names and sources of any length go straight to the sink.
    char line[64];
    for (int i = 0; i < stack.size(); ++i) {
        const CallFrameInfo info = stack.frame(i);
        apiWrite(sink, user, "*FUNCTION [");
        apiWrite(sink, user, info.function);
        apiWrite(sink, user, "()] ");
        apiWrite(sink, user, info.source);
        std::snprintf(line, sizeof line, " line [%d]\n", info.line);
        apiWrite(sink, user, line);
    }
    apiWrite(sink, user, "LOCALS\n");
    for (int i = 0; i < stack.size(); ++i) {
        const CallFrameInfo info = stack.frame(i);
        for (int j = 0; j < info.localCount; ++j) {
            apiWrite(sink, user, "[");
            apiWrite(sink, user, stack.localName(i, j));
            apiWrite(sink, user, "] ");
            const Value& v = stack.localValue(i, j);
            // Tables, instances and other references appear by type name only; strings and plain
            // values are written out.
            if (v.isReference() && !v.is(Type::String))
                apiWrite(sink, user, typeName(v.type()));
            else
                apiWriteValue(sink, user, v);
            apiWrite(sink, user, "\n");
        }
    }
}

void setErrorHandler(VM& vm, const Value& handler) { vm.exec().errorHandler = handler; }

const Value& errorHandler(const VM& vm) { return vm.exec().errorHandler; }

void setDebugHook(VM& vm, const Value& hook) { execSetDebugHook(vm, hook); }

void setDebugInfo(VM& vm, bool enabled) { vm.exec().debugInfo = enabled; }

Value newUserData(VM& vm, std::size_t size, TypeTag tag) { return UserData::create(vm, size, tag); }

void* userDataMemory(const Value& userData) {
    return userData.is(Type::UserData) ? userData.as<UserData>()->data() : nullptr;
}

std::size_t userDataSize(const Value& userData) {
    return userData.is(Type::UserData) ? userData.as<UserData>()->size() : 0;
}

TypeTag userDataTypeTag(const Value& userData) {
    return userData.is(Type::UserData) ? userData.as<UserData>()->typeTag() : 0;
}

bool setUserDataDelegate(const Value& userData, const Value& delegate) {
    // The type tests come first because as<> is meant for a value of the matching type. A refused
    // call leaves the old delegate in place.
    if (!userData.is(Type::UserData) || !(delegate.is(Type::Table) || delegate.isNull()))
        return false;
    userData.as<UserData>()->setDelegate(delegate.isNull() ? nullptr : delegate.as<Table>());
    return true;
}

bool setUserDataReleaseHook(const Value& userData, HostReleaseHook hook) {
    if (!userData.is(Type::UserData)) return false;
    userData.as<UserData>()->setHostReleaseHook(hook);
    return true;
}

Value newClass(VM& vm, const Value& base, TypeTag tag) {
    // Refuses a wrong base with the same null value as a failed allocation, so the caller cannot
    // tell the two apart from the result.
    if (!base.isNull() && !base.is(Type::Class)) return Value();
    Value cls = Class::create(vm, base.isNull() ? nullptr : base.as<Class>());
    if (!cls.isNull()) cls.as<Class>()->setTypeTag(tag);
    return cls;
}

TypeTag classTypeTag(const Value& cls) {
    return cls.is(Type::Class) ? cls.as<Class>()->typeTag() : 0;
}

bool hasTypeTag(const Value& classOrInstance, TypeTag tag) {
    // An instance is judged through its class; any other value leaves cls null and the answer
    // false.
    const Class* cls = nullptr;
    if (classOrInstance.is(Type::Class))
        cls = classOrInstance.as<Class>();
    else if (classOrInstance.is(Type::Instance))
        cls = classOrInstance.as<Instance>()->cls();
    return cls != nullptr && cls->hasTypeTag(tag);
}

bool refuseClassConstruction(const Value& cls, const char* message) {
    if (!cls.is(Type::Class)) return false;
    cls.as<Class>()->refuseConstruction(message);
    return true;
}

bool setInstanceReleaseHook(const Value& cls, HostReleaseHook hook) {
    if (!cls.is(Type::Class)) return false;
    cls.as<Class>()->setInstanceReleaseHook(hook);
    return true;
}

Value newInstance(VM& vm, const Value& cls) {
    if (!cls.is(Type::Class)) return Value();
    return Instance::create(vm, cls.as<Class>());
}

bool setInstanceHostPointer(const Value& instance, void* pointer, std::size_t size) {
    if (!instance.is(Type::Instance)) return false;
    instance.as<Instance>()->setHostPointer(pointer, size);
    return true;
}

void* instanceHostPointer(const Value& instance) {
    return instance.is(Type::Instance) ? instance.as<Instance>()->hostPointer() : nullptr;
}

}  // namespace sq
