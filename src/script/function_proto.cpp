// Function prototypes: construction, sizing and release of their arrays.
#include "function_proto.h"

#include <new>

#include "class.h"
#include "vm.h"

namespace sq {

namespace {

// Gives a prototype its arrays out of the VM's Memory and takes them back. allocate builds a
// complete new set in local pointers, then has freeArrays drop the old one before storing it; the
// destructor ends in freeArrays too. The two templates work on a pointer with its count, because
// the count drives both the destructor loop and the size handed back to Memory.
template <class T>
T* protoNewArray(Memory& memory, std::uint32_t count) {
    if (count == 0) return nullptr;
    void* p = memory.allocate(sizeof(T) * count);
    if (p == nullptr) return nullptr;
    T* items = static_cast<T*>(p);
    for (std::uint32_t i = 0; i < count; ++i) new (items + i) T();
    return items;
}

// The null test skips an array that was never obtained though its count is nonzero, as when
// allocate fails halfway. Clearing pointer and count through the references makes a second call do
// nothing.
template <class T>
void protoDeleteArray(Memory& memory, T*& items, std::uint32_t& count) {
    if (items == nullptr) return;
    for (std::uint32_t i = 0; i < count; ++i) items[i].~T();
    memory.free(items, sizeof(T) * count);
    items = nullptr;
    count = 0;
}

}  // namespace

FunctionProto::FunctionProto(VM& vm) : Object(vm, Type::FunctionProto, true) {}

FunctionProto::~FunctionProto() { freeArrays(); }

FunctionProto* FunctionProto::create(VM& vm) { return vm.memory().create<FunctionProto>(vm); }

void FunctionProto::destroy() { destroyFixedObject(this, memory()); }

bool FunctionProto::allocate(std::uint32_t codeSize, std::uint32_t literalCount,
                             std::uint32_t functionCount, std::uint32_t localCount,
                             std::uint32_t lineCount, std::uint32_t freeVarCount) {
    Memory& mem = memory();
    Instruction* code = protoNewArray<Instruction>(mem, codeSize);
    Value* literals = protoNewArray<Value>(mem, literalCount);
    FunctionProto** functions = protoNewArray<FunctionProto*>(mem, functionCount);
    LocalVarInfo* locals = protoNewArray<LocalVarInfo>(mem, localCount);
    LineInfo* lines = protoNewArray<LineInfo>(mem, lineCount);
    FreeVarInfo* freeVars = protoNewArray<FreeVarInfo>(mem, freeVarCount);
    // A count of its own, because protoDeleteArray zeroes the one it is given: with 8
    // instructions, freeing code sets codeSize to 0, and the cache must still be freed as 8
    // entries.
    std::uint32_t cacheSize = codeSize;
    MemberCacheEntry* cache = protoNewArray<MemberCacheEntry>(mem, cacheSize);
    // A null pointer is a failure only beside a nonzero count; a function with no literals has
    // null there and passes.
    if ((codeSize != 0 && (code == nullptr || cache == nullptr)) ||
        (literalCount != 0 && literals == nullptr) ||
        (functionCount != 0 && functions == nullptr) || (localCount != 0 && locals == nullptr) ||
        (lineCount != 0 && lines == nullptr) || (freeVarCount != 0 && freeVars == nullptr)) {
        protoDeleteArray(mem, code, codeSize);
        protoDeleteArray(mem, literals, literalCount);
        protoDeleteArray(mem, functions, functionCount);
        protoDeleteArray(mem, locals, localCount);
        protoDeleteArray(mem, lines, lineCount);
        protoDeleteArray(mem, freeVars, freeVarCount);
        protoDeleteArray(mem, cache, cacheSize);
        return false;
    }
    // The old set goes only after the new one is complete, so a false return has touched no
    // member.
    freeArrays();
    m_code = code;
    m_codeSize = codeSize;
    m_literals = literals;
    m_literalCount = literalCount;
    m_functions = functions;
    m_functionCount = functionCount;
    m_locals = locals;
    m_localCount = localCount;
    m_lines = lines;
    m_lineCount = lineCount;
    m_freeVars = freeVars;
    m_freeVarCount = freeVarCount;
    m_memberCache = cache;
    m_memberCacheSize = cacheSize;
    return true;
}

std::int32_t FunctionProto::lineAt(std::uint32_t pc) const {
    if (m_lineCount == 0) return 0;
    // The last entry starting at or before pc.
    std::uint32_t lo = 0;
    std::uint32_t hi = m_lineCount;
    // Entries must be sorted by pc. With entries at pc 0, 4 and 9 and pc 6, mid 1 moves lo to 1,
    // mid 2 moves hi to 2, and entry 1 answers. A pc before the first entry gets the first entry's
    // line.
    while (hi - lo > 1) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        if (m_lines[mid].pc <= pc) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return m_lines[lo].line;
}

void FunctionProto::clearReferences() {
    for (std::uint32_t i = 0; i < m_literalCount; ++i) m_literals[i].setNull();
    for (std::uint32_t i = 0; i < m_functionCount; ++i) {
        FunctionProto* f = m_functions[i];
        // Emptied before decRef, which may destroy f, so the array never shows a dangling pointer
        // and a second pass skips the slot.
        m_functions[i] = nullptr;
        if (f != nullptr) f->decRef();
    }
}

void FunctionProto::visitReferences(ReferenceVisitor visit, void* user) const {
    auto value = [&](const Value& v) {
        if (v.isReference()) visit(v.asObject(), user);
    };
    value(name);
    value(sourceName);
    for (std::uint32_t i = 0; i < m_literalCount; ++i) value(m_literals[i]);
    for (std::uint32_t i = 0; i < m_functionCount; ++i) {
        if (m_functions[i] != nullptr) visit(m_functions[i], user);
    }
    for (std::uint32_t i = 0; i < m_localCount; ++i) value(m_locals[i].name);
    for (std::uint32_t i = 0; i < m_freeVarCount; ++i) value(m_freeVars[i].name);
}

void FunctionProto::freeArrays() {
    Memory& mem = memory();
    // Nested prototypes are raw pointers whose destruction releases nothing, so their references
    // must be dropped while the array still exists.
    clearReferences();
    protoDeleteArray(mem, m_code, m_codeSize);
    protoDeleteArray(mem, m_literals, m_literalCount);
    protoDeleteArray(mem, m_functions, m_functionCount);
    protoDeleteArray(mem, m_locals, m_localCount);
    protoDeleteArray(mem, m_lines, m_lineCount);
    protoDeleteArray(mem, m_freeVars, m_freeVarCount);
    protoDeleteArray(mem, m_memberCache, m_memberCacheSize);
}

}  // namespace sq
