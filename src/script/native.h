// Native closures: host functions callable from scripts, with a name for call stacks, an
// optional parameter-count check, optional per-parameter type masks and optional free values.
#pragma once

#include <cstddef>
#include <cstdint>

#include "object.h"
#include "value.h"

namespace sq {

class Table;

// A host function. args[0] is `this`, args[1 .. count-1] the arguments (count >= 1). The args
// stay valid only until the function calls back into the VM (a call may move the stack): copy
// what is needed first. Answers true with *result set (null when left alone), or false after
// raising an error with raiseError (api.h).
using NativeFunction = bool (*)(VM& vm, const Value* args, int count, Value& result);

// The bit of a type in a parameter mask; script and native closures share "function".
constexpr std::uint32_t typeMaskBit(Type t) {
    return t == Type::NativeClosure ? 1u << static_cast<unsigned>(Type::Closure)
                                    : 1u << static_cast<unsigned>(t);
}

class NativeClosure final : public Object {
public:
    // paramCheck counts `this`: 0 checks nothing, n > 0 wants exactly n values (this and n-1
    // arguments), -m wants at least m (this and m-1 arguments). name is static text (not
    // copied). typeMask (copied; null checks nothing): one word per value from `this` on,
    // separated by spaces, each a type name as `typeof` gives it or "number" (integer or float)
    // or "any", alternatives joined by '|', e.g. "any string|null number". Values past the last
    // word are not checked. Count zero: wrap it in a Value at once. Null when memory fails or the
    // mask has a word it does not know.
    static NativeClosure* create(VM& vm, NativeFunction function, int paramCheck, const char* name,
                                 const char* typeMask = nullptr);
    // A native made by the host: as create, with freeCount free values copied from freeValues
    // (the native then is collectable), and the host stack frame above its arguments emptied when
    // it returns (host.h).
    static NativeClosure* createHost(VM& vm, NativeFunction function, int paramCheck,
                                     const char* name, const char* typeMask,
                                     const Value* freeValues, std::uint32_t freeCount);

    // The function the interpreter calls (for a host native: the entry that runs target()).
    NativeFunction function() const { return m_function; }
    NativeFunction target() const { return m_target; }
    int paramCheck() const { return m_paramCheck; }
    const char* name() const { return m_name; }
    // Whether count values (this included) satisfy the check.
    bool acceptsCount(int count) const {
        if (m_paramCheck > 0) return count == m_paramCheck;
        if (m_paramCheck < 0) return count >= -m_paramCheck;
        return true;
    }
    // Whether the values satisfy the type masks; otherwise the message "parameter <i> has an
    // invalid type '<t>' ; expected: '<types>'" (i: 0 for this, 1 for the first argument) in
    // message.
    bool acceptsTypes(const Value* args, int count, char* message, std::size_t capacity) const {
        const int n = count < static_cast<int>(m_maskCount) ? count : static_cast<int>(m_maskCount);
        const std::uint32_t* mask = masks();
        for (int i = 0; i < n; ++i) {
            // A zero mask accepts any type.
            if (mask[i] != 0 && (mask[i] & typeMaskBit(args[i].type())) == 0) {
                typeError(args, i, message, capacity);
                return false;
            }
        }
        return true;
    }

    std::uint32_t freeValueCount() const { return m_freeCount; }
    const Value* freeValues() const { return values(); }

    void clearReferences() override;
    void visitReferences(ReferenceVisitor visit, void* user) const override;

private:
    friend class Memory;
    NativeClosure(VM& vm, NativeFunction function, int paramCheck, const char* name,
                  std::uint32_t maskCount, std::uint32_t freeCount);
    ~NativeClosure() override;
    void destroy() override;
    static NativeClosure* make(VM& vm, NativeFunction function, int paramCheck, const char* name,
                               const char* typeMask, const Value* freeValues,
                               std::uint32_t freeCount);
    // The message of acceptsTypes for the value at index.
    void typeError(const Value* args, int index, char* message, std::size_t capacity) const;
    // Bytes of the block: the header, the masks, then (aligned) the free values.
    static std::size_t valuesOffset(std::uint32_t maskCount);

    std::uint32_t* masks() { return reinterpret_cast<std::uint32_t*>(this + 1); }
    const std::uint32_t* masks() const { return reinterpret_cast<const std::uint32_t*>(this + 1); }
    Value* values() {
        return reinterpret_cast<Value*>(reinterpret_cast<char*>(this) + valuesOffset(m_maskCount));
    }
    const Value* values() const {
        return reinterpret_cast<const Value*>(reinterpret_cast<const char*>(this) +
                                              valuesOffset(m_maskCount));
    }

    NativeFunction m_function;
    NativeFunction m_target = nullptr;
    int m_paramCheck;
    const char* m_name;
    std::uint32_t m_maskCount;
    std::uint32_t m_freeCount;
};

// The native whose call is the innermost frame of vm (null when that frame is a script's, or
// when nothing runs).
NativeClosure* runningNative(const VM& vm);

// A row of natives a library registers: name (static text), function, parameter check, type mask.
struct NativeEntry {
    const char* name;
    NativeFunction function;
    int paramCheck;
    const char* typeMask;
};

// Makes each row's native and stores it under its name in table (a new slot); false when
// memory fails.
bool registerNatives(VM& vm, Table* table, const NativeEntry* rows, std::size_t count);
template <std::size_t N>
bool registerNatives(VM& vm, Table* table, const NativeEntry (&rows)[N]) {
    return registerNatives(vm, table, rows, N);
}

// Parses a type mask as NativeClosure::create takes it into masks (at most capacity words);
// the number of words, or -1 when a word is unknown or there are too many.
int parseTypeMask(const char* text, std::uint32_t* masks, int capacity);

// Writes the type names of mask joined by '|' (in a fixed order) into out.
void typeMaskNames(std::uint32_t mask, char* out, std::size_t capacity);

}  // namespace sq
