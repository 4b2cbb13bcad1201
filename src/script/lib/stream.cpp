// The stream methods shared by files, blobs and the standard streams.
#include "stream.h"

#include <cstring>

#include "../api.h"
#include "../class.h"
#include "../host.h"
#include "../memory.h"
#include "../native.h"
#include "../ops.h"
#include "../vm.h"

namespace sq {

// Gives script stream objects their methods by translating each native call into calls on the
// ScriptStream behind `this`. addStreamMethods walks a table and binds each function to a class
// with the class's type tag as free value 0; at call time streamOfThis reads that tag back, checks
// `this` against it and hands over the stream. A method that gets null there returns false at
// once, because the error is already raised. Streams live in the VM's Memory, so the size given at
// allocation has to come back when they are freed.
void* streamAllocate(VM& vm, std::size_t size) { return vm.memory().allocate(size); }

void destroyStream(ScriptStream* stream, std::size_t size) {
    if (stream == nullptr) return;
    // Fetched before the destructor runs, since the way to the VM goes through the stream itself.
    Memory& memory = stream->vm().memory();
    stream->~ScriptStream();
    memory.free(stream, size);
}

// The pointer arrives untyped, so the instance must hold the address of the ScriptStream base
// itself for this cast to be valid.
void streamReleaseHook(void* memory, std::size_t size) {
    destroyStream(static_cast<ScriptStream*>(memory), size);
}

// A null value counts as a failure, which lets callers pass on the result of a failed creation
// without checking it first.
bool setClassMember(VM& vm, const Value& cls, const char* name, const Value& value) {
    if (!cls.is(Type::Class) || value.isNull()) return false;
    const Value key = vm.makeString(name);
    return !key.isNull() && cls.as<Class>()->setMember(key, value, false, Value());
}

bool addTaggedMethod(VM& vm, const Value& cls, const char* name, NativeFunction fn, int paramCheck,
                     const char* typeMask, TypeTag tag) {
    // The tag travels as a pointer-sized number and is never dereferenced; streamOfThis casts it
    // back.
    const Value free = Value::userPointer(reinterpret_cast<void*>(tag));
    const Value method(NativeClosure::createHost(vm, fn, paramCheck, name, typeMask, &free, 1));
    return setClassMember(vm, cls, name, method);
}

ScriptStream* streamOfThis(VM& vm, const Value& self) {
    const TypeTag tag = reinterpret_cast<TypeTag>(nativeFreeValue(vm, 0).asUserPointer());
    // The tag is checked before the host pointer is used, so an instance of another host class is
    // not taken for a stream. An instance with the right tag but no host pointer gets the same
    // error.
    void* p = hasTypeTag(self, tag) ? instanceHostPointer(self) : nullptr;
    if (p == nullptr) raiseError(vm, "invalid param");
    return static_cast<ScriptStream*>(p);
}

namespace {

// Byte counts of readn/writen's type codes; 0 for an unknown code.
std::size_t streamNumberSize(std::int32_t code) {
    switch (code) {
        case 'c':
        case 'b':
            return 1;
        case 's':
        case 'w':
            return 2;
        case 'i':
        case 'l':
        case 'f':
            return 4;
        case 'd':
            return 8;
        default:
            return 0;
    }
}

std::int32_t streamClampInt(std::int64_t v) {
    // Script integers are 32-bit: a length of 3000000000 is reported as 2147483647, and any
    // negative value as -1.
    if (v > 0x7FFFFFFF) return 0x7FFFFFFF;
    if (v < 0) return -1;
    return static_cast<std::int32_t>(v);
}

bool streamReadBlob(VM& vm, const Value* args, int, Value& result) {
    ScriptStream* s = streamOfThis(vm, args[0]);
    if (s == nullptr) return false;
    const std::int64_t want = args[1].asInteger();
    const std::int64_t left = s->length() - s->tell();
    // The request is cut to what remains before the blob is allocated: asking for 10 at position 1
    // of a 4-byte stream gives 3. A zero or negative request ends in the same error as an
    // exhausted stream.
    const std::int64_t n = want < left ? want : left;
    if (n <= 0) {
        raiseError(vm, "no data left to read");
        return false;
    }
    Value blob = newBlob(vm, static_cast<std::size_t>(n));
    std::size_t size = 0;
    // A failed newBlob needs no check of its own: it yields the null value, for which blobBytes
    // returns null.
    unsigned char* bytes = blobBytes(blob, &size);
    if (bytes == nullptr) {
        raiseError(vm, "out of memory");
        return false;
    }
    const std::size_t got = s->read(bytes, size);
    if (got == 0) {
        raiseError(vm, "no data left to read");
        return false;
    }
    // A short read must not leave the unread zero bytes at the end of the blob.
    if (got < size) blobTruncate(blob, got);
    result = std::move(blob);
    return true;
}

bool streamReadN(VM& vm, const Value* args, int, Value& result) {
    ScriptStream* s = streamOfThis(vm, args[0]);
    if (s == nullptr) return false;
    const std::int32_t code = args[1].asInteger();
    const std::size_t size = streamNumberSize(code);
    if (size == 0) {
        raiseError(vm, "invalid format");
        return false;
    }
    // Zero-filled because u32 and u16 below are put together from four and two bytes even when the
    // code reads fewer.
    unsigned char b[8] = {};
    if (s->read(b, size) != size) {
        raiseError(vm, "io error");
        return false;
    }
    // Numbers are stored lowest byte first, built by shifts so the host's byte order does not
    // matter: bytes 34 12 (hex) read with 's' give 0x1234, or 4660.
    const std::uint32_t u32 =
        static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
        static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    const std::uint16_t u16 = static_cast<std::uint16_t>(b[0] | b[1] << 8);
    switch (code) {
        case 'c':
            // The signed cast is the only difference from 'b': byte 0xFF gives -1 here and 255
            // there.
            result = Value::integer(static_cast<std::int8_t>(b[0]));
            break;
        case 'b':
            result = Value::integer(b[0]);
            break;
        case 's':
            result = Value::integer(static_cast<std::int16_t>(u16));
            break;
        case 'w':
            result = Value::integer(u16);
            break;
        case 'f': {
            float f;
            std::memcpy(&f, &u32, 4);
            result = Value::number(f);
            break;
        }
        case 'd': {
            std::uint64_t u64 = 0;
            for (int i = 7; i >= 0; --i) u64 = u64 << 8 | b[i];
            double d;
            std::memcpy(&d, &u64, 8);
            // Script floats are single precision, so a stored double is rounded on reading.
            result = Value::number(static_cast<float>(d));
            break;
        }
        default:
            // Reached by 'i' and 'l' only, as unknown codes were refused by the size check.
            result = Value::integer(static_cast<std::int32_t>(u32));
            break;
    }
    return true;
}

bool streamWrite(VM& vm, ScriptStream* s, const void* data, std::size_t size) {
    // Reported when a stream fails without setting its own message.
    const char* error = "io error";
    if (s->write(data, size, &error)) return true;
    raiseError(vm, error);
    return false;
}

bool streamWriteBlob(VM& vm, const Value* args, int, Value&) {
    ScriptStream* s = streamOfThis(vm, args[0]);
    if (s == nullptr) return false;
    std::size_t size = 0;
    const unsigned char* bytes = blobBytes(args[1], &size);
    if (bytes == nullptr) {
        raiseError(vm, "invalid param");
        return false;
    }
    // A blob written into itself: its bytes may move as it grows, so copy them first.
    if (size != 0 && instanceHostPointer(args[1]) == static_cast<void*>(s)) {
        void* copy = vm.memory().allocate(size);
        if (copy == nullptr) {
            raiseError(vm, "out of memory");
            return false;
        }
        std::memcpy(copy, bytes, size);
        // The outcome is kept so that the copy is freed on failure too.
        const bool ok = streamWrite(vm, s, copy, size);
        vm.memory().free(copy, size);
        return ok;
    }
    return streamWrite(vm, s, bytes, size);
}

bool streamWriteN(VM& vm, const Value* args, int, Value&) {
    ScriptStream* s = streamOfThis(vm, args[0]);
    if (s == nullptr) return false;
    const Value& n = args[1];
    const std::int32_t code = args[2].asInteger();
    const std::size_t size = streamNumberSize(code);
    if (size == 0) {
        raiseError(vm, "invalid format");
        return false;
    }
    unsigned char b[8] = {};
    if (code == 'f' || code == 'd') {
        const float f = n.is(Type::Float) ? n.asFloat() : static_cast<float>(n.asInteger());
        std::uint64_t u = 0;
        if (code == 'f') {
            std::uint32_t u32;
            std::memcpy(&u32, &f, 4);
            u = u32;
        } else {
            // Widening is exact, so 'd' takes eight bytes but carries no more precision than 'f'.
            const double d = f;
            std::memcpy(&u, &d, 8);
        }
        for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<unsigned char>(u >> (8 * i));
    } else {
        const std::int32_t i32 = numberAsInteger(n);
        const std::uint32_t u = static_cast<std::uint32_t>(i32);
        // Only the low bytes are kept, without a range check: 300 (0x12C) written with 'b' stores
        // 0x2C, which reads back as 44.
        for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<unsigned char>(u >> (8 * i));
    }
    return streamWrite(vm, s, b, size);
}

bool streamSeek(VM& vm, const Value* args, int count, Value& result) {
    ScriptStream* s = streamOfThis(vm, args[0]);
    if (s == nullptr) return false;
    // The count includes `this`, so offset and origin together make 3.
    if (count > 3) {
        raiseError(vm, "wrong number of parameters");
        return false;
    }
    SeekOrigin origin = SeekOrigin::Begin;
    if (count > 2) {
        switch (args[2].asInteger()) {
            case 'b':
                origin = SeekOrigin::Begin;
                break;
            case 'c':
                origin = SeekOrigin::Current;
                break;
            case 'e':
                origin = SeekOrigin::End;
                break;
            default:
                raiseError(vm, "invalid origin");
                return false;
        }
    }
    // A refused seek is an answer of -1 to the script, not a raised error.
    result = Value::integer(s->seek(args[1].asInteger(), origin) ? 0 : -1);
    return true;
}

bool streamTell(VM& vm, const Value* args, int, Value& result) {
    ScriptStream* s = streamOfThis(vm, args[0]);
    if (s == nullptr) return false;
    result = Value::integer(streamClampInt(s->tell()));
    return true;
}

bool streamLen(VM& vm, const Value* args, int, Value& result) {
    ScriptStream* s = streamOfThis(vm, args[0]);
    if (s == nullptr) return false;
    result = Value::integer(streamClampInt(s->length()));
    return true;
}

bool streamEos(VM& vm, const Value* args, int, Value& result) {
    ScriptStream* s = streamOfThis(vm, args[0]);
    if (s == nullptr) return false;
    // When not at the end, result is left as the caller passed it instead of being set to false.
    if (s->atEnd()) result = Value::boolean(true);
    return true;
}

bool streamFlush(VM& vm, const Value* args, int, Value& result) {
    ScriptStream* s = streamOfThis(vm, args[0]);
    if (s == nullptr) return false;
    // A failed flush raises nothing; it shows only in result staying unset.
    if (s->flush()) result = Value::boolean(true);
    return true;
}

struct StreamMethod {
    const char* name;
    NativeFunction function;
    int paramCheck;
    const char* typeMask;
};

// Both the counts and the type masks start with `this`. The functions read their arguments without
// checking types, so a mask must stay in step with what its function reads.
constexpr StreamMethod kStreamMethods[] = {
    {"readblob", &streamReadBlob, 2, "instance integer"},
    {"readn", &streamReadN, 2, "instance integer"},
    {"writeblob", &streamWriteBlob, 2, "instance instance"},
    {"writen", &streamWriteN, 3, "instance number integer"},
    {"seek", &streamSeek, -2, "instance integer integer"},
    {"tell", &streamTell, 1, "instance"},
    {"len", &streamLen, 1, "instance"},
    {"eos", &streamEos, 1, "instance"},
    {"flush", &streamFlush, 1, "instance"},
};

}  // namespace

// Stops at the first failure and leaves the methods already added on the class. The tag must be
// the one the class's instances carry, or every call is refused.
bool addStreamMethods(VM& vm, const Value& cls, TypeTag tag) {
    for (const StreamMethod& m : kStreamMethods)
        if (!addTaggedMethod(vm, cls, m.name, m.function, m.paramCheck, m.typeMask, tag))
            return false;
    return true;
}

}  // namespace sq
