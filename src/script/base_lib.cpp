// The base functions and values every VM's root table can hold: print, type, array, assert,
// compilestring, getstackinfos, the root and const tables, the error handler and debug hook,
// collectgarbage, threads and the size and version values.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "api.h"
#include "array.h"
#include "closure.h"
#include "collector.h"
#include "compiler.h"
#include "exec.h"
#include "exec_meta.h"
#include "function_proto.h"
#include "native.h"
#include "ops.h"
#include "string_table.h"
#include "table.h"
#include "thread.h"
#include "vm.h"

namespace sq {

namespace {

// Natives behind the script-visible base functions. Each reads the receiver from args[0] and its
// first script argument from args[1], then answers true with its value in result, or false once a
// runtime error is raised. kBaseLibEntries ties every native to its script name, its argument
// count and an optional type mask; the mask is what lets a native cast an argument without testing
// it. registerBaseFunctions prepares the execution state, registers that table in the root table
// and adds the version and size values. baseLibOutOfMemory raises and answers false, so a native
// can return its answer directly.
bool baseLibOutOfMemory(VM& vm) {
    raiseError(vm, "out of memory");
    return false;
}

bool baseLibPrint(VM& vm, const Value* args, int /*count*/, Value& /*result*/) {
    Value text;
    OpError err;
    // Three outcomes: Error ends the call without raising anything here, None means no metamethod
    // supplied a text and the built-in conversion runs, and otherwise text is already filled.
    const MetaResult r = metaToString(vm, args[1], text);
    if (r == MetaResult::Error) return false;
    if (r == MetaResult::None && !toStringValue(vm, args[1], text, err)) {
        raiseError(vm, err.text);
        return false;
    }
    printText(vm, text.as<String>()->bytes(), text.as<String>()->length());
    return true;
}

bool baseLibType(VM& vm, const Value* args, int /*count*/, Value& result) {
    // Even a type name needs a string in the VM's memory, so a null result here means the
    // allocation failed.
    result = vm.makeString(typeName(args[1].type()));
    return result.isNull() ? baseLibOutOfMemory(vm) : true;
}

bool baseLibCollectGarbage(VM& vm, const Value* /*args*/, int /*count*/, Value& result) {
    result = Value::integer(static_cast<std::int32_t>(collectGarbage(vm)));
    return true;
}

bool baseLibAssert(VM& vm, const Value* args, int /*count*/, Value& /*result*/) {
    if (isTrue(args[1])) return true;
    raiseError(vm, "assertion failed");
    return false;
}

bool baseLibNewThread(VM& vm, const Value* args, int /*count*/, Value& result) {
    result = Thread::create(vm, args[1]);
    return result.isNull() ? baseLibOutOfMemory(vm) : true;
}

bool baseLibSuspend(VM& vm, const Value* args, int count, Value& /*result*/) {
    // Without an argument the suspended call hands out null. The answer of requestSuspend is
    // passed on unchanged as the native's own.
    return Thread::requestSuspend(vm, count >= 2 ? args[1] : Value());
}

// array(size, [fill]): a float size is truncated.
bool baseLibArray(VM& vm, const Value* args, int count, Value& result) {
    // The sign is tested after truncation, so 2.9 gives 2 elements, -0.5 gives an empty array and
    // -1.5 is refused as -1. The test must come before the cast to size_t, which would turn -1
    // into a huge size.
    const std::int32_t size = numberAsInteger(args[1]);
    if (size < 0) {
        raiseError(vm, "negative size");
        return false;
    }
    const Value fill = count >= 3 ? args[2] : Value();
    Array* array = Array::create(vm);
    if (array == nullptr) return baseLibOutOfMemory(vm);
    // Array::create returns an object with count zero. Wrapping it before the resize means a
    // failed resize frees the array when held goes out of scope.
    Value held(array);
    if (!array->resize(static_cast<std::size_t>(size), fill)) return baseLibOutOfMemory(vm);
    result = std::move(held);
    return true;
}

bool baseLibSetErrorHandler(VM& vm, const Value* args, int /*count*/, Value& /*result*/) {
    setErrorHandler(vm, args[1]);
    return true;
}

bool baseLibSetDebugHook(VM& vm, const Value* args, int /*count*/, Value& /*result*/) {
    execSetDebugHook(vm, args[1]);
    return true;
}

// Any value but null turns debug info on for later compilations.
bool baseLibEnableDebugInfo(VM& vm, const Value* args, int /*count*/, Value& /*result*/) {
    // The test is for null and not for truth: enabledebuginfo(false) turns debug info on, and only
    // enabledebuginfo(null) turns it off.
    vm.exec().debugInfo = !args[1].isNull();
    return true;
}

bool baseLibGetRootTable(VM& vm, const Value* /*args*/, int /*count*/, Value& result) {
    result = Value(vm.rootTable());
    return true;
}

bool baseLibSetRootTable(VM& vm, const Value* args, int /*count*/, Value& /*result*/) {
    // The cast relies on the "any table" mask in kBaseLibEntries; loosening that mask would need a
    // type test here.
    vm.setRootTable(args[1].as<Table>());
    return true;
}

bool baseLibGetConstTable(VM& vm, const Value* /*args*/, int /*count*/, Value& result) {
    result = Value(vm.constTable());
    return true;
}

bool baseLibSetConstTable(VM& vm, const Value* args, int /*count*/, Value& /*result*/) {
    vm.setConstTable(args[1].as<Table>());
    return true;
}

// compilestring(source, [name]): a syntax error is raised as the compiler's message; the compile
// error handler is not called.
bool baseLibCompileString(VM& vm, const Value* args, int count, Value& result) {
    // text and sourceName below are raw pointers into these strings. The local copies hold a
    // reference to each for as long as the compiler reads them.
    const Value source = args[1];
    const Value name = count >= 3 ? args[2] : Value();
    const String* text = source.as<String>();
    const char* sourceName = name.isNull() ? "unnamedbuffer" : name.as<String>()->bytes();
    CompileError error;
    Value function;
    if (!compileString(vm, text->bytes(), text->length(), sourceName, function, &error)) {
        // A failure without a message is reported as lack of memory.
        raiseError(vm, error.message != nullptr ? error.message : "out of memory");
        return false;
    }
    result = std::move(function);
    return true;
}

// Adds a slot under a C string key and answers false when either the key or the slot can't be
// allocated. The callers turn that into one error at the end of a chain of && calls.
bool baseLibNewSlot(VM& vm, Table* table, const char* key, const Value& value) {
    const Value k = vm.makeString(key);
    return !k.isNull() && table->newSlot(k, value);
}

// getstackinfos(level): {func, src, line, locals} of the frame level steps below this call (0 is
// getstackinfos itself); null past the outermost frame.
bool baseLibGetStackInfos(VM& vm, const Value* args, int /*count*/, Value& result) {
    const ExecState& ex = vm.exec();
    const std::int32_t level = args[1].asInteger();
    // Returning true with result untouched is what gives the script null. A negative level takes
    // the same way out, and must do so before the cast to size_t.
    if (level < 0 || static_cast<std::size_t>(level) >= ex.frames.size()) return true;
    // Frames are stored outermost first. With 3 frames, level 0 reads index 2, level 2 reads index
    // 0, and level 3 was already refused above.
    const Frame& f = ex.frames[ex.frames.size() - 1 - static_cast<std::size_t>(level)];
    Table* info = Table::create(vm);
    if (info == nullptr) return baseLibOutOfMemory(vm);
    // Both tables are held by Values from here on, so every early return releases what was built
    // so far.
    Value held(info);
    Table* locals = Table::create(vm);
    if (locals == nullptr) return baseLibOutOfMemory(vm);
    const Value localsValue(locals);
    bool ok = true;
    // f.function is cast by this flag alone. A native frame has no proto, hence no source line and
    // no locals; its locals table stays empty but is still present in the result.
    if (f.native) {
        const auto* native = static_cast<const NativeClosure*>(f.function);
        ok = baseLibNewSlot(vm, info, "func", vm.makeString(native->name())) &&
             baseLibNewSlot(vm, info, "src", vm.makeString("NATIVE")) &&
             baseLibNewSlot(vm, info, "line", Value::integer(-1));
    } else {
        const FunctionProto* proto = static_cast<const Closure*>(f.function)->proto();
        // The saved pc is one past the instruction being executed, so a pc of 7 means instruction
        // 6. A frame that has not started yet stays at 0 instead of wrapping round.
        const std::uint32_t pc = f.pc > 0 ? f.pc - 1 : 0;
        ok = baseLibNewSlot(vm, info, "func", proto->name) &&
             baseLibNewSlot(vm, info, "src", proto->sourceName) &&
             baseLibNewSlot(vm, info, "line", Value::integer(proto->lineAt(pc)));
        for (std::uint32_t l = 0; l < proto->localCount() && ok; ++l) {
            const LocalVarInfo& local = proto->locals()[l];
            // A local is live in the half-open range startPc to endPc. One with the range 4 to 9
            // is listed at pc 4 and pc 8 but not at 9, when its register may already belong to
            // another variable.
            if (pc < local.startPc || pc >= local.endPc) continue;
            ok = locals->newSlot(local.name, vm.stack()[f.base + local.reg]);
        }
    }
    // A name made from a failed allocation is null: newSlot refuses it.
    if (!ok || !baseLibNewSlot(vm, info, "locals", localsValue)) return baseLibOutOfMemory(vm);
    result = std::move(held);
    return true;
}

// A positive count is exact and a negative one is a minimum, the receiver included: 2 means one
// script argument, -2 at least one. In a mask the first word is for the receiver and the rest
// follow the arguments in order. A null mask accepts any types, so those natives must not cast
// blindly.
constexpr NativeEntry kBaseLibEntries[] = {
    {"print", &baseLibPrint, 2, nullptr},
    {"type", &baseLibType, 2, nullptr},
    {"collectgarbage", &baseLibCollectGarbage, 1, nullptr},
    {"assert", &baseLibAssert, 2, nullptr},
    {"newthread", &baseLibNewThread, 2, "any function"},
    {"suspend", &baseLibSuspend, -1, nullptr},
    {"array", &baseLibArray, -2, "any number any"},
    {"seterrorhandler", &baseLibSetErrorHandler, 2, "any function|null"},
    {"setdebughook", &baseLibSetDebugHook, 2, "any function|null"},
    {"enabledebuginfo", &baseLibEnableDebugInfo, 2, nullptr},
    {"getroottable", &baseLibGetRootTable, 1, nullptr},
    {"setroottable", &baseLibSetRootTable, 2, "any table"},
    {"getconsttable", &baseLibGetConstTable, 1, nullptr},
    {"setconsttable", &baseLibSetConstTable, 2, "any table"},
    {"compilestring", &baseLibCompileString, -2, "any string string|null"},
    {"getstackinfos", &baseLibGetStackInfos, 2, "any integer"},
};

}  // namespace

// Answers false as soon as one step fails; slots added before that stay in the root table.
bool registerBaseFunctions(VM& vm) {
    if (!execPrepare(vm)) return false;
    Table* root = vm.rootTable();
    if (!registerNatives(vm, root, kBaseLibEntries)) return false;
    const Value version = vm.makeString("Squirrel 2.2");
    return !version.isNull() && baseLibNewSlot(vm, root, "_version_", version) &&
           baseLibNewSlot(vm, root, "_charsize_", Value::integer(1)) &&
           baseLibNewSlot(vm, root, "_intsize_", Value::integer(4)) &&
           baseLibNewSlot(vm, root, "_floatsize_", Value::integer(4));
}

}  // namespace sq
