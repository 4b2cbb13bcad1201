// Native closures, their parameter type masks and free values.
#include "native.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "exec.h"
#include "table.h"
#include "vm.h"

namespace sq {

namespace {

// Bounds the parse buffer that make keeps on the stack; a type mask with more words is rejected.
constexpr int kNativeMaxMaskWords = 64;

struct NativeMaskName {
    const char* name;
    std::uint32_t bits;
};

// Zero: the inline check in native.h reads a zero mask as "any".
constexpr std::uint32_t kNativeAnyMask = 0;

// Matching is exact and case-sensitive. A name may cover several types: "number" sets bits 1 and
// 2, giving 6. The row for "function" names only Closure, because typeMaskBit maps NativeClosure
// to the same bit.
const NativeMaskName kNativeMaskNames[] = {
    {"null", typeMaskBit(Type::Null)},
    {"integer", typeMaskBit(Type::Integer)},
    {"float", typeMaskBit(Type::Float)},
    {"number", typeMaskBit(Type::Integer) | typeMaskBit(Type::Float)},
    {"bool", typeMaskBit(Type::Bool)},
    {"string", typeMaskBit(Type::String)},
    {"table", typeMaskBit(Type::Table)},
    {"array", typeMaskBit(Type::Array)},
    {"function", typeMaskBit(Type::Closure)},
    {"class", typeMaskBit(Type::Class)},
    {"instance", typeMaskBit(Type::Instance)},
    {"generator", typeMaskBit(Type::Generator)},
    {"thread", typeMaskBit(Type::Thread)},
    {"weakref", typeMaskBit(Type::WeakRef)},
    {"userdata", typeMaskBit(Type::UserData)},
    {"userpointer", typeMaskBit(Type::UserPointer)},
};

// The bits of one word (a name, or "any" as kNativeAnyMask); false when unknown.
bool nativeMaskWord(const char* word, std::size_t length, std::uint32_t& bits) {
    if (length == 3 && std::memcmp(word, "any", 3) == 0) {
        bits = kNativeAnyMask;
        return true;
    }
    for (const NativeMaskName& n : kNativeMaskNames) {
        // The word is a slice of the mask text with no terminator of its own, so lengths are
        // compared first. That also keeps a prefix such as "int" from matching "integer".
        if (std::strlen(n.name) == length && std::memcmp(n.name, word, length) == 0) {
            bits = n.bits;
            return true;
        }
    }
    return false;
}

}  // namespace

// The outer loop takes one space-separated word per value, the inner loop its alternatives. "any
// string|null number" yields three masks: 0, 33 (bit 5 for string, bit 0 for null) and 6. Empty or
// blank text yields 0 words. On -1, masks may already hold the words parsed before the bad one.
int parseTypeMask(const char* text, std::uint32_t* masks, int capacity) {
    int count = 0;
    const char* p = text;
    for (;;) {
        while (*p == ' ') ++p;
        if (*p == '\0') return count;
        // Tested only once another word has been found, so text with exactly capacity words, even
        // with trailing spaces, is accepted.
        if (count >= capacity) return -1;
        std::uint32_t mask = 0;
        // Kept apart from mask because "any" contributes no bits: without the flag, "any|string"
        // would end up accepting strings alone.
        bool any = false;
        for (;;) {
            const char* start = p;
            while (*p != '\0' && *p != ' ' && *p != '|') ++p;
            std::uint32_t bits = 0;
            if (!nativeMaskWord(start, static_cast<std::size_t>(p - start), bits)) return -1;
            if (bits == kNativeAnyMask) any = true;
            mask |= bits;
            if (*p != '|') break;
            // Steps over the '|'. If nothing follows it, as in "string|", the next word has length
            // 0, matches no name and fails the parse.
            ++p;
        }
        masks[count++] = any ? kNativeAnyMask : mask;
    }
}

void typeMaskNames(std::uint32_t mask, char* out, std::size_t capacity) {
    if (capacity == 0) return;
    out[0] = '\0';
    std::size_t used = 0;
    for (int t = 0; t <= static_cast<int>(Type::FunctionProto); ++t) {
        const auto type = static_cast<Type>(t);
        // NativeClosure shares Closure's bit, so without this skip a function mask would list that
        // bit twice.
        if (type == Type::NativeClosure || (mask & typeMaskBit(type)) == 0) continue;
        const int n = std::snprintf(out + used, capacity - used, "%s%s", used == 0 ? "" : "|",
                                    typeName(type));
        // snprintf reports the length it wanted, so a result that does not fit ends the list here.
        // The text is then cut short but still terminated, and used never passes capacity.
        if (n < 0 || static_cast<std::size_t>(n) >= capacity - used) return;
        used += static_cast<std::size_t>(n);
    }
}

namespace {

// A host native's entry: runs its target, then drops what it left on the host stack above the
// frame's top (later calls expect the slots past the top to be null).
bool nativeHostEntry(VM& vm, const Value* args, int count, Value& result) {
    ExecState& ex = vm.exec();
    // All host natives share this entry, so the innermost frame is what tells which target to run.
    const NativeClosure* native = runningNative(vm);
    if (native == nullptr || native->target() == nullptr) {
        execSetError(vm, "invalid native call");
        return false;
    }
    const std::size_t bottom = ex.top;
    const bool ok = native->target()(vm, args, count, result);
    // Fetched after the target has run, since calls back into the VM may move the stack. With
    // bottom 10 and a top of 13, slots 10 to 12 become null and the top returns to 10, whether or
    // not the target succeeded.
    ValueVector& stack = vm.stack();
    for (std::size_t i = bottom; i < ex.top && i < stack.size(); ++i) stack[i].setNull();
    ex.top = bottom;
    return ok;
}

}  // namespace

// Rounds the end of the masks up to Value's alignment: with an alignment of 8, an end at 100 gives
// 104. make, values and destroy all depend on this one calculation.
std::size_t NativeClosure::valuesOffset(std::uint32_t maskCount) {
    const std::size_t end = sizeof(NativeClosure) + maskCount * sizeof(std::uint32_t);
    return (end + alignof(Value) - 1) / alignof(Value) * alignof(Value);
}

// Lays out header, masks and free values in a single block. The mask is parsed into a local buffer
// first, because the word count decides the block size and a bad mask must fail before anything is
// allocated.
NativeClosure* NativeClosure::make(VM& vm, NativeFunction function, int paramCheck,
                                   const char* name, const char* typeMask, const Value* freeValues,
                                   std::uint32_t freeCount) {
    std::uint32_t parsed[kNativeMaxMaskWords];
    int words = 0;
    if (typeMask != nullptr) {
        words = parseTypeMask(typeMask, parsed, kNativeMaxMaskWords);
        if (words < 0) return nullptr;
    }
    const auto maskCount = static_cast<std::uint32_t>(words);
    const std::size_t size = valuesOffset(maskCount) + freeCount * sizeof(Value);
    void* block = vm.memory().allocate(size);
    if (block == nullptr) return nullptr;
    auto* native = new (block) NativeClosure(vm, function, paramCheck, name, maskCount, freeCount);
    for (std::uint32_t i = 0; i < maskCount; ++i) native->masks()[i] = parsed[i];
    // Constructed in place, as these slots are raw bytes that hold no Value to assign over.
    for (std::uint32_t i = 0; i < freeCount; ++i) new (native->values() + i) Value(freeValues[i]);
    return native;
}

NativeClosure* NativeClosure::create(VM& vm, NativeFunction function, int paramCheck,
                                     const char* name, const char* typeMask) {
    return make(vm, function, paramCheck, name, typeMask, nullptr, 0);
}

NativeClosure* NativeClosure::createHost(VM& vm, NativeFunction function, int paramCheck,
                                         const char* name, const char* typeMask,
                                         const Value* freeValues, std::uint32_t freeCount) {
    if (function == nullptr) return nullptr;
    NativeClosure* native =
        make(vm, &nativeHostEntry, paramCheck, name, typeMask, freeValues, freeCount);
    // make stores the shared entry as the function the interpreter calls; the host's own function
    // goes here, where the entry looks it up.
    if (native != nullptr) native->m_target = function;
    return native;
}

// Only a native with free values can hold references, so only then is it collectable and linked
// into the VM's list.
NativeClosure::NativeClosure(VM& vm, NativeFunction function, int paramCheck, const char* name,
                             std::uint32_t maskCount, std::uint32_t freeCount)
    : Object(vm, Type::NativeClosure, freeCount > 0),
      m_function(function),
      m_paramCheck(paramCheck),
      m_name(name),
      m_maskCount(maskCount),
      m_freeCount(freeCount) {}

// The free values lie behind the object rather than in a member, so they must be destroyed by
// hand.
NativeClosure::~NativeClosure() {
    Value* v = values();
    for (std::uint32_t i = 0; i < m_freeCount; ++i) v[i].~Value();
}

// Slots are nulled but remain constructed and m_freeCount is kept, so the destructor can still run
// over them afterwards.
void NativeClosure::clearReferences() {
    for (std::uint32_t i = 0; i < m_freeCount; ++i) values()[i].setNull();
}

void NativeClosure::visitReferences(ReferenceVisitor visit, void* user) const {
    for (std::uint32_t i = 0; i < m_freeCount; ++i) {
        if (values()[i].isReference()) visit(values()[i].asObject(), user);
    }
}

void NativeClosure::typeError(const Value* args, int index, char* message,
                              std::size_t capacity) const {
    char names[160];
    typeMaskNames(masks()[index], names, sizeof names);
    std::snprintf(message, capacity, "parameter %d has an invalid type '%s' ; expected: '%s'",
                  index, typeName(args[index].type()), names);
}

// Stops at the first row that fails; rows stored before it stay in the table.
bool registerNatives(VM& vm, Table* table, const NativeEntry* rows, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const NativeEntry& entry = rows[i];
        // A new native starts with a count of zero, so the Value holds it while the key string is
        // made.
        const Value function(NativeClosure::create(vm, entry.function, entry.paramCheck, entry.name,
                                                   entry.typeMask));
        const Value key = vm.makeString(entry.name);
        if (function.isNull() || key.isNull() || !table->newSlot(key, function)) return false;
    }
    return true;
}

void NativeClosure::destroy() {
    Memory& mem = memory();
    // Size and memory are read before the destructor runs, since both come from the object's own
    // fields. The sum must equal the one in make, or the byte count would drift.
    const std::size_t size = valuesOffset(m_maskCount) + m_freeCount * sizeof(Value);
    this->~NativeClosure();
    mem.free(this, size);
}

NativeClosure* runningNative(const VM& vm) {
    const ExecState& ex = vm.exec();
    if (ex.frames.empty()) return nullptr;
    const Frame& f = ex.frames[ex.frames.size() - 1];
    // The frame's native flag is what makes the downcast valid; a script frame holds another kind
    // of function.
    return f.native ? static_cast<NativeClosure*>(f.function) : nullptr;
}

}  // namespace sq
