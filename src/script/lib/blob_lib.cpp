// The blob library: growable byte buffers with the stream methods, indexing, foreach and clone,
// and the byte-order helpers castf2i, casti2f, swap2, swap4 and swapfloat.
#include <cstdint>
#include <cstring>

#include "../api.h"
#include "../class.h"
#include "../exec.h"
#include "../host.h"
#include "../memory.h"
#include "../native.h"
#include "../ops.h"
#include "../table.h"
#include "../vm.h"
#include "std_libs.h"
#include "stream.h"

namespace sq {

namespace {

// The registry key of the VM's blob class (the address of a constant).
constexpr char kBlobClassKey = 'b';

// The bytes of one blob, held in a buffer from the VM's memory. The rule throughout is m_position
// <= m_size <= m_capacity. Bytes between size and capacity are leftovers and must be cleared or
// overwritten before the size grows over them.
class BlobStream final : public ScriptStream {
public:
    explicit BlobStream(VM& vm) : ScriptStream(vm) {}
    ~BlobStream() override {
        if (m_data != nullptr) vm().memory().free(m_data, m_capacity);
    }

    // Not null even before the first allocation, when it points at m_empty. Just size() bytes
    // belong to the blob, and a resize or write that grows the buffer may move it, so fetch the
    // pointer again afterwards.
    unsigned char* data() { return m_data != nullptr ? m_data : &m_empty; }
    std::size_t size() const { return m_size; }
    std::size_t position() const { return m_position; }
    // Unchecked: p must not exceed size(), because read() subtracts the position from the size as
    // unsigned numbers and would wrap.
    void setPosition(std::size_t p) { m_position = p; }

    // New length n: kept bytes stay, new ones are zero, the position is clamped. False when
    // memory fails (nothing changed).
    bool resize(std::size_t n) {
        // Growth here reserves exactly n bytes, and shrinking keeps the capacity.
        if (n > m_capacity && !reserve(n)) return false;
        // This also clears bytes left from an earlier shrink: going from 8 to 2 and back to 8
        // gives zeros at 2 to 7, not the old contents.
        if (n > m_size) std::memset(m_data + m_size, 0, n - m_size);
        m_size = n;
        if (m_position > n) m_position = n;
        return true;
    }

    // Reads what is left when less than size remains: with 10 bytes and position 8, a request for
    // 5 returns 2. At the end it returns 0.
    std::size_t read(void* out, std::size_t size) override {
        const std::size_t left = m_size - m_position;
        if (size > left) size = left;
        if (size != 0) std::memcpy(out, m_data + m_position, size);
        m_position += size;
        return size;
    }
    // Overwrites from the position on and lengthens the blob when it runs past the end. On failure
    // the contents, size and position stay as they were and *error holds the text.
    bool write(const void* data, std::size_t size, const char** error) override {
        if (size == 0) return true;
        const std::size_t end = m_position + size;
        // The first test catches a sum that wrapped around; the second keeps lengths within a
        // signed 32-bit integer, the type in which scripts see byte indexes.
        if (end < m_position || end > 0x7FFFFFFFu) {
            *error = "io error";
            return false;
        }
        if (end > m_capacity) {
            // Doubling spares a run of small writes from reallocating each time. An end of 3 on an
            // empty blob reserves 16, an end of 17 with capacity 16 reserves 32, and an end of 100
            // with capacity 16 reserves 100.
            std::size_t grown = m_capacity < 16 ? 16 : m_capacity * 2;
            if (grown < end) grown = end;
            // Near the limit doubling would overshoot it, so the exact end is used, which was
            // checked above.
            if (grown > 0x7FFFFFFFu) grown = end;
            if (!reserve(grown)) {
                *error = "out of memory";
                return false;
            }
        }
        std::memcpy(m_data + m_position, data, size);
        m_position = end;
        if (end > m_size) m_size = end;
        return true;
    }
    // Targets outside 0 to m_size are refused and leave the position alone; the end itself is
    // allowed. With 10 bytes, End and -3 gives 7, while End and 1 fails.
    bool seek(std::int64_t offset, SeekOrigin origin) override {
        std::int64_t base = 0;
        if (origin == SeekOrigin::Current) base = static_cast<std::int64_t>(m_position);
        if (origin == SeekOrigin::End) base = static_cast<std::int64_t>(m_size);
        const std::int64_t target = base + offset;
        if (target < 0 || target > static_cast<std::int64_t>(m_size)) return false;
        m_position = static_cast<std::size_t>(target);
        return true;
    }
    std::int64_t tell() const override { return static_cast<std::int64_t>(m_position); }
    std::int64_t length() const override { return static_cast<std::int64_t>(m_size); }
    // True as soon as the position reaches the end, without a failed read first, and at once for
    // an empty blob.
    bool atEnd() const override { return m_position >= m_size; }
    bool flush() override { return true; }

private:
    // The members change after the reallocation succeeded, so a failure keeps the old buffer.
    // Callers ask for more than the present capacity, so capacity is not zero here.
    bool reserve(std::size_t capacity) {
        void* p = vm().memory().reallocate(m_data, m_capacity, capacity);
        if (p == nullptr) return false;
        m_data = static_cast<unsigned char*>(p);
        m_capacity = capacity;
        return true;
    }

    unsigned char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    std::size_t m_position = 0;
    unsigned char m_empty = 0;
};

// The tag check is what makes the cast valid. Nothing is raised for other values; callers handle
// the null.
BlobStream* blobOf(const Value& v) {
    if (!hasTypeTag(v, kBlobTypeTag)) return nullptr;
    return static_cast<BlobStream*>(instanceHostPointer(v));
}

// A new stream of size zero bytes, or null (nothing kept) when memory fails.
BlobStream* blobMake(VM& vm, std::size_t size) {
    BlobStream* s = makeStream<BlobStream>(vm);
    if (s == nullptr) return nullptr;
    if (!s->resize(size)) {
        // No instance owns the stream yet, so it has to be destroyed here.
        destroyStream(s, sizeof(BlobStream));
        return nullptr;
    }
    return s;
}

// Ties s to instance, destroying a stream it held before.
void blobAttach(const Value& instance, BlobStream* s) {
    // Read before the next call overwrites it. The new stream is in place before the old one goes,
    // so the instance does not point at a destroyed stream in between.
    auto* old = static_cast<ScriptStream*>(instanceHostPointer(instance));
    setInstanceHostPointer(instance, s, sizeof(BlobStream));
    destroyStream(old, sizeof(BlobStream));
}

// Returns false so that a native can raise and fail in one return statement.
bool blobFail(VM& vm, const char* message) {
    raiseError(vm, message);
    return false;
}

// An error of _get/_set that must reach the script instead of being swallowed.
bool blobFailKept(VM& vm, const char* message) {
    raiseError(vm, message);
    // Has to follow raiseError, so that the number recorded is the one current once this error is
    // raised.
    vm.exec().keptMetaErrorSeq = vm.exec().errorSeq;
    return false;
}

// Methods return false on null without raising anything themselves, so they count on streamOfThis
// for the error.
BlobStream* blobThis(VM& vm, const Value& self) {
    return static_cast<BlobStream*>(streamOfThis(vm, self));
}

// The count includes this: blob() arrives with 1 and blob(16) with 2. The stream is complete
// before blobAttach, so a failed second call of the constructor leaves the former stream in place.
bool blobConstructor(VM& vm, const Value* args, int count, Value&) {
    if (count > 2) return blobFail(vm, "wrong number of parameters");
    const TypeTag tag = reinterpret_cast<TypeTag>(nativeFreeValue(vm, 0).asUserPointer());
    if (!hasTypeTag(args[0], tag)) return blobFail(vm, "invalid param");
    const std::int32_t size = count > 1 ? args[1].asInteger() : 0;
    if (size < 0) return blobFail(vm, "cannot create blob with negative size");
    BlobStream* s = blobMake(vm, static_cast<std::size_t>(size));
    if (s == nullptr) return blobFail(vm, "not enough memory");
    blobAttach(args[0], s);
    return true;
}

bool blobResize(VM& vm, const Value* args, int, Value&) {
    BlobStream* s = blobThis(vm, args[0]);
    if (s == nullptr) return false;
    const std::int32_t size = args[1].asInteger();
    if (size < 0) return blobFail(vm, "negative size");
    if (!s->resize(static_cast<std::size_t>(size))) return blobFail(vm, "not enough memory");
    return true;
}

// Reverses the bytes inside each whole unit and leaves a shorter rest alone: with unit 4 and 7
// bytes, 0 to 3 are reversed and 4 to 6 stay. The stream position does not move.
bool blobSwap(VM& vm, const Value* args, std::size_t unit) {
    BlobStream* s = blobThis(vm, args[0]);
    if (s == nullptr) return false;
    unsigned char* d = s->data();
    // Adding to i, instead of subtracting unit from the size, avoids an unsigned wrap when the
    // blob is shorter than one unit.
    for (std::size_t i = 0; i + unit <= s->size(); i += unit)
        for (std::size_t a = i, b = i + unit - 1; a < b; ++a, --b) {
            const unsigned char t = d[a];
            d[a] = d[b];
            d[b] = t;
        }
    return true;
}

bool blobSwap2(VM& vm, const Value* args, int, Value&) { return blobSwap(vm, args, 2); }
bool blobSwap4(VM& vm, const Value* args, int, Value&) { return blobSwap(vm, args, 4); }

// The byte index of key, or -1 after raising (a non-number key is a missing index).
std::int64_t blobIndex(VM& vm, const Value& key, std::size_t size) {
    std::int64_t i;
    if (key.is(Type::Integer)) {
        i = key.asInteger();
    } else if (key.is(Type::Float)) {
        i = floatToInteger(key.asFloat());
    } else {
        OpError err;
        opIndexError(key, err);
        raiseError(vm, err.text);
        return -1;
    }
    // Negative indexes do not count from the end; they are out of range as well.
    if (i < 0 || i >= static_cast<std::int64_t>(size)) {
        blobFailKept(vm, "index out of range");
        return -1;
    }
    return i;
}

bool blobGet(VM& vm, const Value* args, int, Value& result) {
    BlobStream* s = blobThis(vm, args[0]);
    if (s == nullptr) return false;
    const std::int64_t i = blobIndex(vm, args[1], s->size());
    if (i < 0) return false;
    // Bytes read as unsigned, 0 to 255.
    result = Value::integer(s->data()[i]);
    return true;
}

bool blobSet(VM& vm, const Value* args, int, Value&) {
    BlobStream* s = blobThis(vm, args[0]);
    if (s == nullptr) return false;
    const std::int64_t i = blobIndex(vm, args[1], s->size());
    if (i < 0) return false;
    const Value& v = args[2];
    const std::int32_t n = numberAsInteger(v);
    // Keeps the low eight bits: 300 stores 44 and -1 stores 255. The blob does not grow, since the
    // index was checked against its size.
    s->data()[i] = static_cast<unsigned char>(n & 0xFF);
    return true;
}

bool blobTypeOf(VM& vm, const Value*, int, Value& result) {
    result = vm.makeString("blob");
    return !result.isNull() || blobFail(vm, "out of memory");
}

// Steps foreach through the indexes: null asks for the first one. With 3 bytes the answers are 0,
// 1 and 2, and after 2 result is left untouched, which marks the end.
bool blobNextIndex(VM& vm, const Value* args, int, Value& result) {
    BlobStream* s = blobThis(vm, args[0]);
    if (s == nullptr) return false;
    const Value& previous = args[1];
    std::int64_t next = 0;
    if (previous.is(Type::Integer)) {
        // Widened before adding, so that the largest 32-bit index does not overflow.
        next = static_cast<std::int64_t>(previous.asInteger()) + 1;
    } else if (!previous.isNull()) {
        return blobFail(vm, "invalid param");
    }
    if (next >= 0 && next < static_cast<std::int64_t>(s->size()))
        result = Value::integer(static_cast<std::int32_t>(next));
    return true;
}

bool blobCloned(VM& vm, const Value* args, int, Value&) {
    // this is the copy (without a stream yet), args[1] the original.
    const TypeTag tag = reinterpret_cast<TypeTag>(nativeFreeValue(vm, 0).asUserPointer());
    // Both values are checked against the tag kept in the closure's free value before either is
    // used as a blob.
    BlobStream* original = hasTypeTag(args[1], tag) ? blobOf(args[1]) : nullptr;
    if (!hasTypeTag(args[0], tag) || original == nullptr) return blobFail(vm, "invalid param");
    BlobStream* s = blobMake(vm, original->size());
    if (s == nullptr) return blobFail(vm, "not enough memory");
    // The copy gets bytes of its own, so later writes to one blob do not show in the other. An
    // empty original has nothing to copy.
    if (original->size() != 0) std::memcpy(s->data(), original->data(), original->size());
    // Within range, because the copy was made with the original's size.
    s->setPosition(original->position());
    blobAttach(args[0], s);
    return true;
}

// One row of the two tables below, for class methods and for global functions. paramCheck counts
// this as a parameter, and typeMask names the accepted types in argument order, also starting with
// this.
struct BlobMethod {
    const char* name;
    NativeFunction function;
    int paramCheck;
    const char* typeMask;
};

// The constructor has -1 because its size is optional, so it checks the upper count itself. _get
// and _set accept any key, which leaves blobIndex to raise the error for a wrong one.
constexpr BlobMethod kBlobMethods[] = {
    {"constructor", &blobConstructor, -1, "instance integer"},
    {"resize", &blobResize, 2, "instance integer"},
    {"swap2", &blobSwap2, 1, "instance"},
    {"swap4", &blobSwap4, 1, "instance"},
    {"_get", &blobGet, 2, "instance any"},
    {"_set", &blobSet, 3, "instance any number"},
    {"_typeof", &blobTypeOf, 1, "instance"},
    {"_nexti", &blobNextIndex, 2, "instance any"},
    {"_cloned", &blobCloned, 2, "instance instance"},
};

// ---- Globals -----------------------------------------------------------------------------------

float blobArgFloat(const Value& v) {
    // The "any number" mask lets just integers and floats through, so what is not a float is an
    // integer here.
    return v.is(Type::Float) ? v.asFloat() : static_cast<float>(v.asInteger());
}

// Shifts bind tighter than &, so each mask applies to the shifted value: 0x11223344 becomes
// 0x44332211. The unsigned type keeps sign bits from being shifted in.
std::uint32_t blobSwapBytes4(std::uint32_t u) {
    return (u >> 24) | (u >> 8 & 0xFF00u) | (u << 8 & 0xFF0000u) | (u << 24);
}

// Reinterprets the bits instead of converting the number: 1.0 gives 0x3F800000, which is
// 1065353216. An integer argument becomes a float first. memcpy avoids reading a float through an
// integer pointer.
bool blobCastF2I(VM&, const Value* args, int, Value& result) {
    std::uint32_t u;
    const float f = blobArgFloat(args[1]);
    std::memcpy(&u, &f, 4);
    result = Value::integer(static_cast<std::int32_t>(u));
    return true;
}

// The reverse of castf2i: 1065353216 gives 1.0.
bool blobCastI2F(VM&, const Value* args, int, Value& result) {
    const std::uint32_t u = static_cast<std::uint32_t>(args[1].asInteger());
    float f;
    std::memcpy(&f, &u, 4);
    result = Value::number(f);
    return true;
}

// The upper 16 bits of the argument are ignored and the result is sign-extended: 0x1234 gives
// 0x3412, or 13330, while 0x0080 gives 0x8000, which comes back as -32768.
bool blobGlobalSwap2(VM&, const Value* args, int, Value& result) {
    const std::uint32_t u = static_cast<std::uint32_t>(args[1].asInteger());
    const auto swapped = static_cast<std::uint16_t>((u & 0xFF) << 8 | (u >> 8 & 0xFF));
    result = Value::integer(static_cast<std::int16_t>(swapped));
    return true;
}

// The result is signed, so a low byte of 0x80 or more ends up as the sign: 1 gives 16777216 and
// 0x80 gives a negative number.
bool blobGlobalSwap4(VM&, const Value* args, int, Value& result) {
    const std::uint32_t u = static_cast<std::uint32_t>(args[1].asInteger());
    result = Value::integer(static_cast<std::int32_t>(blobSwapBytes4(u)));
    return true;
}

// Swaps the bytes of the bit pattern, not the value: 1.0, or 0x3F800000, becomes the float with
// the bits 0x0000803F, a tiny number near zero.
bool blobGlobalSwapFloat(VM&, const Value* args, int, Value& result) {
    std::uint32_t u;
    const float f = blobArgFloat(args[1]);
    std::memcpy(&u, &f, 4);
    u = blobSwapBytes4(u);
    float g;
    std::memcpy(&g, &u, 4);
    result = Value::number(g);
    return true;
}

// The first parameter is whatever this is, hence the count of 2 and the functions reading args[1].
constexpr BlobMethod kBlobGlobals[] = {
    {"castf2i", &blobCastF2I, 2, "any number"},
    {"casti2f", &blobCastI2F, 2, "any integer"},
    {"swap2", &blobGlobalSwap2, 2, "any integer"},
    {"swap4", &blobGlobalSwap4, 2, "any integer"},
    {"swapfloat", &blobGlobalSwapFloat, 2, "any number"},
};

// Returns null as soon as one step fails. The class is not in the registry by then, so a
// half-built one is not found by later calls.
Value blobMakeClass(VM& vm) {
    Value cls = newClass(vm, Value(), kBlobTypeTag);
    if (cls.isNull() || !setInstanceReleaseHook(cls, &streamReleaseHook) ||
        !addStreamMethods(vm, cls, kBlobTypeTag))
        return Value();
    for (const BlobMethod& m : kBlobMethods)
        if (!addTaggedMethod(vm, cls, m.name, m.function, m.paramCheck, m.typeMask, kBlobTypeTag))
            return Value();
    return cls;
}

// Takes the result of a creation unchecked: a null value, like a null key, gives false and adds
// nothing.
bool blobNewSlot(VM& vm, Table* into, const char* name, const Value& value) {
    const Value key = vm.makeString(name);
    return !key.isNull() && !value.isNull() && into->newSlot(key, value);
}

}  // namespace

// The class is built on the first call and then found in the registry, so blobs of one VM share
// it. The key is an address, and the const_cast just fits the parameter type; nothing writes
// through it.
Value blobClass(VM& vm) {
    const Value key = Value::userPointer(const_cast<char*>(&kBlobClassKey));
    Table* registry = vm.registryTable();
    if (const Value* found = registry->find(key); found != nullptr && found->is(Type::Class))
        return *found;
    Value cls = blobMakeClass(vm);
    // Without its slot the class is not handed out, since the next call would build a different
    // one.
    if (cls.isNull() || !registry->newSlot(key, cls)) return Value();
    return cls;
}

// Attaches the stream directly, without calling the script constructor. Null means the class, the
// instance or the bytes could not be made.
Value newBlob(VM& vm, std::size_t size) {
    const Value cls = blobClass(vm);
    if (cls.isNull()) return Value();
    Value instance = newInstance(vm, cls);
    if (instance.isNull()) return Value();
    BlobStream* s = blobMake(vm, size);
    if (s == nullptr) return Value();
    blobAttach(instance, s);
    return instance;
}

// Null means v is no blob, and *size is then not written. An empty blob gives a non-null pointer
// and size 0. The pointer holds until the blob grows or is released.
unsigned char* blobBytes(const Value& v, std::size_t* size) {
    BlobStream* s = blobOf(v);
    if (s == nullptr) return nullptr;
    if (size != nullptr) *size = s->size();
    return s->data();
}

void blobTruncate(const Value& v, std::size_t size) {
    BlobStream* s = blobOf(v);
    // A larger size is ignored. Shrinking needs no memory, so resize cannot fail here and its
    // result is dropped; it also pulls the position back to the new end.
    if (s != nullptr && size < s->size()) s->resize(size);
}

// Stops at the first failure, and entries added before it stay in the table.
bool registerBlobLibrary(VM& vm, Table* into) {
    if (into == nullptr) return false;
    if (!blobNewSlot(vm, into, "blob", blobClass(vm))) return false;
    for (const BlobMethod& g : kBlobGlobals) {
        // A closure that could not be created is null, which blobNewSlot turns into a failure.
        const Value f(NativeClosure::create(vm, g.function, g.paramCheck, g.name, g.typeMask));
        if (!blobNewSlot(vm, into, g.name, f)) return false;
    }
    return true;
}

}  // namespace sq
