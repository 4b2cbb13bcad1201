// The `regexp` global and its objects: instances of a host-made class whose host pointer is the
// compiled Regex (freed by the class's release hook), typeof "regexp".
#include <cstddef>
#include <cstdint>

#include "regexp.h"
#include "script/api.h"
#include "script/array.h"
#include "script/class.h"
#include "script/memory.h"
#include "script/native.h"
#include "script/ops.h"
#include "script/string_table.h"
#include "script/table.h"
#include "script/value.h"
#include "script/vm.h"
#include "std_libs.h"

namespace sq {

namespace {

// Its address is the class's type tag.
const char kRegexpLibTag = 0;

// regexpLibThis compares instances against this address, so the tag must be the same object at
// registration and at each check.
TypeTag regexpLibTag() { return reinterpret_cast<TypeTag>(&kRegexpLibTag); }

// The three hooks take the VM's Memory as user, so a Regex's bytes come from the same Memory as
// the rest of this library's blocks.
void* regexpLibAllocate(void* user, std::size_t size) {
    return static_cast<Memory*>(user)->allocate(size);
}
void* regexpLibReallocate(void* user, void* block, std::size_t oldSize, std::size_t newSize) {
    return static_cast<Memory*>(user)->reallocate(block, oldSize, newSize);
}
void regexpLibFree(void* user, void* block, std::size_t size) {
    static_cast<Memory*>(user)->free(block, size);
}

// The allocator keeps a pointer to vm.memory(), and a copied Regex keeps the same allocator, so
// that Memory must outlive each Regex made with it.
Allocator regexpLibAllocator(VM& vm) {
    Allocator a;
    a.user = &vm.memory();
    a.allocate = &regexpLibAllocate;
    a.reallocate = &regexpLibReallocate;
    a.free = &regexpLibFree;
    return a;
}

// The size argument is ignored: a Regex knows its own allocator and returns its blocks itself.
void regexpLibRelease(void* pointer, std::size_t) { regexDestroy(static_cast<Regex*>(pointer)); }

// The Regex of a regexp instance, or null after raising.
Regex* regexpLibThis(VM& vm, const Value& self) {
    // The tag is tested before the pointer is read, because the cast below is valid only for
    // instances of this class. A tagged instance that holds no Regex raises the same error.
    void* p = hasTypeTag(self, regexpLibTag()) ? instanceHostPointer(self) : nullptr;
    if (p == nullptr) raiseError(vm, "invalid param");
    return static_cast<Regex*>(p);
}

// The result is always false, so a native can raise and return in one statement. Any outcome other
// than TooComplex is reported as "out of memory", so callers pass only the two failures.
bool regexpLibRaise(VM& vm, RegexResult r) {
    raiseError(vm, r == RegexResult::TooComplex ? "regexp too complex" : "out of memory");
    return false;
}

// The keys "begin" and "end": search and capture hold them as their free values, so a match
// does not make them again.
struct RegexpLibKeys {
    Value begin;
    Value end;
};

bool regexpLibKeys(VM& vm, RegexpLibKeys& keys) {
    const NativeClosure* self = runningNative(vm);
    // Two free values mean the closure was registered with spanKeys; the order, begin then end, is
    // the one registerRegexpLibrary stores. Any other closure gets fresh strings, which can fail,
    // hence the null test at the end.
    if (self != nullptr && self->freeValueCount() == 2) {
        keys.begin = self->freeValues()[0];
        keys.end = self->freeValues()[1];
    } else {
        keys.begin = vm.makeString("begin");
        keys.end = vm.makeString("end");
    }
    return !keys.begin.isNull() && !keys.end.isNull();
}

// {begin, end} as a new table.
bool regexpLibSpan(VM& vm, const RegexpLibKeys& keys, RegexSpan span, Value& out) {
    Table* t = Table::create(vm, 2);
    if (t == nullptr) return false;
    // The table is put into out before its slots are filled, so when newSlot fails the caller
    // still holds it and can drop it by clearing out.
    out = Value(t);
    return t->newSlot(keys.begin, Value::integer(span.begin)) &&
           t->newSlot(keys.end, Value::integer(span.end));
}

// Spans of a regexp with few groups live on the native stack.
constexpr int kRegexpLibLocalSpans = 8;

// The spans of a run: local room or a block of the VM's memory.
class RegexpLibSpans {
public:
    explicit RegexpLibSpans(VM& vm) : m_vm(vm) {}
    // A copy would carry an m_spans that points into the source's m_local or at a block both
    // destructors would free.
    RegexpLibSpans(const RegexpLibSpans&) = delete;
    RegexpLibSpans& operator=(const RegexpLibSpans&) = delete;
    ~RegexpLibSpans() {
        if (m_spans != m_local) m_vm.memory().free(m_spans, bytes());
    }
    bool reserve(int n) {
        // m_count is set first because bytes() derives the block's size from it; the destructor
        // passes the same size to free, so the count must not change afterwards. Call reserve once
        // per object, or the earlier block is lost.
        m_count = n;
        // n includes the whole match, so up to seven groups fit the local room; with eight groups
        // n is 9 and a block is allocated.
        if (n > kRegexpLibLocalSpans) {
            m_spans = static_cast<RegexSpan*>(m_vm.memory().allocate(bytes()));
        }
        return m_spans != nullptr;
    }
    RegexSpan* data() { return m_spans; }
    int count() const { return m_count; }

private:
    std::size_t bytes() const { return sizeof(RegexSpan) * static_cast<std::size_t>(m_count); }

    VM& m_vm;
    RegexSpan m_local[kRegexpLibLocalSpans];
    RegexSpan* m_spans = m_local;
    int m_count = 0;
};

// Runs the regexp of args[0] on args[1] from args[2] (default 0) into spans; r is the outcome.
// False after raising.
bool regexpLibRun(VM& vm, const Value* args, int count, bool whole, RegexpLibSpans& spans,
                  RegexResult& r) {
    // count includes the instance in args[0], so 3 means that a start was given.
    if (count > 3) {
        raiseError(vm, "wrong number of parameters");
        return false;
    }
    Regex* re = regexpLibThis(vm, args[0]);
    if (re == nullptr) return false;
    std::int64_t start = 0;
    if (count == 3) {
        start = numberAsInteger(args[2]);
    }
    if (!spans.reserve(regexSpanCount(*re))) return regexpLibRaise(vm, RegexResult::OutOfMemory);
    const String* s = args[1].as<String>();
    // The sign is tested before the cast, which would turn a negative start into a huge offset. A
    // start equal to the length still runs and can match empty text at the end.
    r = start < 0 ? RegexResult::NoMatch
                  : regexExec(*re, s->bytes(), s->length(), static_cast<std::size_t>(start), whole,
                              spans.data());
    // Only these two outcomes are errors; NoMatch returns true and the caller reads r.
    if (r == RegexResult::TooComplex || r == RegexResult::OutOfMemory) {
        return regexpLibRaise(vm, r);
    }
    return true;
}

// The whole text must match: "b+" gives false on "abbc" and true on "bb".
bool regexpLibMatch(VM& vm, const Value* args, int count, Value& result) {
    RegexpLibSpans spans(vm);
    RegexResult r = RegexResult::NoMatch;
    if (!regexpLibRun(vm, args, count, true, spans, r)) return false;
    result = Value::boolean(r == RegexResult::Match);
    return true;
}

// search and capture: the spans of the leftmost match (whole match first), or null.
bool regexpLibFind(VM& vm, const Value* args, int count, Value& result, bool allGroups) {
    RegexpLibSpans spans(vm);
    RegexResult r = RegexResult::NoMatch;
    if (!regexpLibRun(vm, args, count, false, spans, r)) return false;
    // No match is a normal outcome: the script gets null and no error is raised.
    result.setNull();
    if (r != RegexResult::Match) return true;
    RegexpLibKeys keys;
    bool ok = regexpLibKeys(vm, keys);
    if (ok && !allGroups) {
        // Span 0 is the whole match: "b+" on "abbc" gives begin 1 and end 3, the end being
        // exclusive.
        ok = regexpLibSpan(vm, keys, spans.data()[0], result);
    } else if (ok) {
        const int n = spans.count();
        Array* a = Array::create(vm, 0);
        ok = a != nullptr;
        if (ok) {
            result = Value(a);
            ok = a->values().reserve(static_cast<std::size_t>(n));
        }
        // Groups that took no part keep their place with -1, -1, so indexes follow the pattern:
        // "(a)|(b)" on "b" gives {0, 1}, {-1, -1}, {0, 1}.
        for (int i = 0; ok && i < n; ++i) {
            Value span;
            ok = regexpLibSpan(vm, keys, spans.data()[i], span) && a->append(span);
        }
    }
    if (!ok) {
        // A partly filled table or array is dropped, so the caller never sees an incomplete
        // result.
        result.setNull();
        raiseError(vm, "out of memory");
    }
    return ok;
}

bool regexpLibSearch(VM& vm, const Value* args, int count, Value& result) {
    return regexpLibFind(vm, args, count, result, false);
}
bool regexpLibCapture(VM& vm, const Value* args, int count, Value& result) {
    return regexpLibFind(vm, args, count, result, true);
}

// The count includes the whole match, so "(a)(b)" gives 3, the length of the array capture
// returns.
bool regexpLibSubexpCount(VM& vm, const Value* args, int, Value& result) {
    Regex* re = regexpLibThis(vm, args[0]);
    if (re == nullptr) return false;
    result = Value::integer(regexSpanCount(*re));
    return true;
}

bool regexpLibTypeof(VM& vm, const Value*, int, Value& result) {
    result = vm.makeString("regexp");
    if (result.isNull()) {
        raiseError(vm, "out of memory");
        return false;
    }
    return true;
}

// clone: the copy gets its own compiled program.
bool regexpLibCloned(VM& vm, const Value* args, int, Value& result) {
    // args[0] is the new instance and args[1] the one cloned. Sharing one Regex would make the
    // release hook destroy it twice.
    Regex* original = regexpLibThis(vm, args[1]);
    if (original == nullptr) return false;
    Regex* copy = regexCopy(*original);
    // Until the instance accepts the pointer, the copy belongs to this function, which must
    // destroy it on failure; regexDestroy accepts the null of a failed regexCopy.
    if (copy == nullptr || !setInstanceHostPointer(args[0], copy, sizeof(void*))) {
        regexDestroy(copy);
        raiseError(vm, "out of memory");
        return false;
    }
    result.setNull();
    return true;
}

bool regexpLibCreate(VM& vm, const Value* args, int, Value& result) {
    const NativeClosure* self = runningNative(vm);
    if (self == nullptr || self->freeValueCount() < 1) {
        raiseError(vm, "invalid param");
        return false;
    }
    // The class travels as the closure's free value, so creating a regexp needs no lookup by name.
    const Value cls = self->freeValues()[0];
    const String* pattern = args[1].as<String>();
    const char* error = nullptr;
    Regex* re = regexCompile(regexpLibAllocator(vm), pattern->bytes(), pattern->length(), &error);
    if (re == nullptr) {
        // error points to static text, so nothing has to be freed after raising.
        raiseError(vm, error);
        return false;
    }
    Value inst = newInstance(vm, cls);
    // Ownership passes to the instance only when setInstanceHostPointer succeeds; from then on the
    // release hook destroys re, and before that this function must.
    if (inst.isNull() || !setInstanceHostPointer(inst, re, sizeof(void*))) {
        regexDestroy(re);
        raiseError(vm, "out of memory");
        return false;
    }
    result = inst;
    return true;
}

struct RegexpLibMethod {
    const char* name;
    NativeFunction function;
    int paramCheck;
    const char* mask;
    bool spanKeys;  // holds the span tables' keys
};

const RegexpLibMethod kRegexpLibMethods[] = {
    {"match", &regexpLibMatch, 2, "instance string", false},
    {"search", &regexpLibSearch, -2, "instance string number", true},
    {"capture", &regexpLibCapture, -2, "instance string number", true},
    {"subexpcount", &regexpLibSubexpCount, 1, "instance", false},
    {"_typeof", &regexpLibTypeof, 1, nullptr, false},
    {"_cloned", &regexpLibCloned, 2, "instance instance", false},
};

}  // namespace

// The slot in into is written last, so an earlier failure leaves that table untouched.
bool registerRegexpLibrary(VM& vm, Table* into) {
    const Value cls = newClass(vm, Value(), regexpLibTag());
    // The hook is set before any instance can exist, so none is created without a way to free its
    // Regex.
    if (cls.isNull() || !setInstanceReleaseHook(cls, &regexpLibRelease)) return false;
    const Value keys[2] = {vm.makeString("begin"), vm.makeString("end")};
    if (keys[0].isNull() || keys[1].isNull()) return false;
    for (const RegexpLibMethod& m : kRegexpLibMethods) {
        NativeClosure* f =
            m.spanKeys
                ? NativeClosure::createHost(vm, m.function, m.paramCheck, m.name, m.mask, keys, 2)
                : NativeClosure::create(vm, m.function, m.paramCheck, m.name, m.mask);
        if (f == nullptr) return false;
        const Value fn(f);
        const Value key = vm.makeString(m.name);
        if (key.isNull() || !cls.as<Class>()->setMember(key, fn, false, Value())) return false;
    }
    NativeClosure* create =
        NativeClosure::createHost(vm, &regexpLibCreate, 2, "regexp", "any string", &cls, 1);
    if (create == nullptr) return false;
    const Value fn(create);
    const Value key = vm.makeString("regexp");
    return !key.isNull() && into->newSlot(key, fn);
}

}  // namespace sq
