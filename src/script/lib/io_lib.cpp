// The io library: file objects over the host's file provider, the standard streams, and loading
// and writing scripts (dofile, loadfile, writeclosuretofile).
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "../api.h"
#include "../class.h"
#include "../closure.h"
#include "../compiled.h"
#include "../compiler.h"
#include "../function_proto.h"
#include "../host.h"
#include "../memory.h"
#include "../native.h"
#include "../string_table.h"
#include "../table.h"
#include "../vm.h"
#include "file_provider.h"
#include "std_libs.h"
#include "stream.h"

namespace sq {

namespace {

// The tag of the standard streams' class (never a provider stream).
constexpr TypeTag kStdStreamTypeTag = 0x53510510u;

bool ioFail(VM& vm, const char* message) {
    raiseError(vm, message);
    return false;
}

// A stream the file provider opened; closed through the provider when the object goes.
class ProviderStream final : public ScriptStream {
public:
    ProviderStream(VM& vm, FileProvider* provider, FileStream* stream)
        : ScriptStream(vm), m_provider(provider), m_stream(stream) {}
    ~ProviderStream() override { m_provider->close(m_stream); }

    std::size_t read(void* out, std::size_t size) override { return m_stream->read(out, size); }
    bool partialReads() const override { return m_stream->partialReads(); }
    bool write(const void* data, std::size_t size, const char** error) override {
        if (m_stream->readOnly()) {
            *error = "the stream is read only";
            return false;
        }
        if (m_stream->write(data, size)) return true;
        *error = "io error";
        return false;
    }
    bool seek(std::int64_t offset, SeekOrigin origin) override {
        return m_stream->seek(offset, origin);
    }
    std::int64_t tell() const override { return m_stream->tell(); }
    std::int64_t length() const override { return m_stream->length(); }
    bool atEnd() const override { return m_stream->atEnd(); }
    bool flush() override { return m_stream->flush(); }

private:
    FileProvider* m_provider;
    FileStream* m_stream;
};

// stdin (empty, read only), stdout and stderr (writes go to the VM's print function).
class StandardStream final : public ScriptStream {
public:
    StandardStream(VM& vm, bool input) : ScriptStream(vm), m_input(input) {}

    std::size_t read(void*, std::size_t) override { return 0; }
    bool write(const void* data, std::size_t size, const char** error) override {
        if (m_input) {
            *error = "the stream is read only";
            return false;
        }
        printText(vm(), static_cast<const char*>(data), size);
        return true;
    }
    bool seek(std::int64_t offset, SeekOrigin) override { return offset == 0; }
    std::int64_t tell() const override { return 0; }
    std::int64_t length() const override { return 0; }
    bool atEnd() const override { return true; }
    bool flush() override { return true; }

private:
    bool m_input;
};

FileProvider* ioProvider(VM& vm, int index) {
    return static_cast<FileProvider*>(nativeFreeValue(vm, index).asUserPointer());
}

// file(path, mode): free values tag, provider.
bool ioFileConstructor(VM& vm, const Value* args, int, Value&) {
    const TypeTag tag = reinterpret_cast<TypeTag>(nativeFreeValue(vm, 0).asUserPointer());
    FileProvider* provider = ioProvider(vm, 1);
    const Value self = args[0];
    if (!hasTypeTag(self, tag)) return ioFail(vm, "invalid param");
    FileStream* stream = provider == nullptr ? nullptr
                                             : provider->open(args[1].as<String>()->bytes(),
                                                              args[2].as<String>()->bytes());
    if (stream == nullptr) return ioFail(vm, "cannot open the file");
    ProviderStream* s = makeStream<ProviderStream>(vm, provider, stream);
    if (s == nullptr) {
        provider->close(stream);
        return ioFail(vm, "out of memory");
    }
    auto* old = static_cast<ScriptStream*>(instanceHostPointer(self));
    setInstanceHostPointer(self, s, sizeof(ProviderStream));
    destroyStream(old, sizeof(ProviderStream));
    return true;
}

// _typeof of files and standard streams: free value 1 is the name.
bool ioTypeOf(VM& vm, const Value*, int, Value& result) {
    result = nativeFreeValue(vm, 1);
    return true;
}

// A copy would share the host stream: cloning a stream is refused (free value 1: the name).
bool ioCloned(VM& vm, const Value*, int, Value&) {
    char text[96];
    std::snprintf(text, sizeof text, "cloning a %s", nativeFreeValue(vm, 1).as<String>()->bytes());
    return ioFail(vm, text);
}

// Adds a native member whose free values are tag and value.
bool ioAddMember(VM& vm, const Value& cls, const char* name, NativeFunction fn, int paramCheck,
                 const char* mask, TypeTag tag, const Value& value) {
    const Value free[2] = {Value::userPointer(reinterpret_cast<void*>(tag)), value};
    const Value method(NativeClosure::createHost(vm, fn, paramCheck, name, mask, free, 2));
    return setClassMember(vm, cls, name, method);
}

// A stream class: the stream methods, _typeof and the refusal of clone.
Value ioStreamClass(VM& vm, TypeTag tag, const Value& typeName) {
    Value cls = newClass(vm, Value(), tag);
    if (cls.isNull() || !setInstanceReleaseHook(cls, &streamReleaseHook) ||
        !addStreamMethods(vm, cls, tag) ||
        !ioAddMember(vm, cls, "_typeof", &ioTypeOf, 1, nullptr, tag, typeName) ||
        !ioAddMember(vm, cls, "_cloned", &ioCloned, 2, nullptr, tag, typeName))
        return Value();
    return cls;
}

// ---- Loading and writing scripts ---------------------------------------------------------------

// The whole file at path in a block of the VM's Memory (*size bytes; free with that size). Null
// after raising an error.
unsigned char* ioReadWholeFile(VM& vm, FileProvider* provider, const char* path,
                               std::size_t* size) {
    FileStream* stream = provider == nullptr ? nullptr : provider->open(path, "rb");
    if (stream == nullptr) {
        raiseError(vm, "cannot open the file");
        return nullptr;
    }
    const std::int64_t length = stream->length() - stream->tell();
    if (length < 0 || length > 0x7FFFFFFF) {
        provider->close(stream);
        raiseError(vm, "io error");
        return nullptr;
    }
    const auto n = static_cast<std::size_t>(length);
    auto* bytes = static_cast<unsigned char*>(vm.memory().allocate(n == 0 ? 1 : n));
    if (bytes == nullptr) {
        provider->close(stream);
        raiseError(vm, "out of memory");
        return nullptr;
    }
    std::size_t got = 0;
    while (got < n) {
        const std::size_t r = stream->read(bytes + got, n - got);
        if (r == 0) break;
        got += r;
    }
    provider->close(stream);
    if (got != n) {
        vm.memory().free(bytes, n == 0 ? 1 : n);
        raiseError(vm, "io error");
        return nullptr;
    }
    *size = n;
    return bytes;
}

// Loads path (source text, or a compiled script when it starts with FA FA) into a closure.
// False after raising an error.
bool ioLoad(VM& vm, FileProvider* provider, const Value& pathValue, bool raiseErrors,
            Value& closure) {
    const Value keepPath = pathValue;
    const char* path = keepPath.as<String>()->bytes();
    std::size_t size = 0;
    unsigned char* bytes = ioReadWholeFile(vm, provider, path, &size);
    if (bytes == nullptr) return false;
    const std::size_t blockSize = size == 0 ? 1 : size;
    bool ok;
    if (isCompiledScript(bytes, size)) {
        const char* message = kInvalidCompiledScript;
        ok = readCompiledScript(vm, bytes, size, closure, &message);
        vm.memory().free(bytes, blockSize);
        if (!ok) raiseError(vm, message);
        return ok;
    }
    BufferReader reader{reinterpret_cast<const char*>(bytes), size, 0};
    CompileError error;
    FunctionProto* proto = compile(vm, &BufferReader::next, &reader, path, raiseErrors, &error);
    vm.memory().free(bytes, blockSize);
    if (proto == nullptr) {
        // The message may live in the error's own buffer: raise before it goes.
        raiseError(vm, error.message != nullptr ? error.message : "out of memory");
        return false;
    }
    Closure* made = Closure::create(vm, proto);
    proto->decRef();
    if (made == nullptr) return ioFail(vm, "out of memory");
    closure = Value(made);
    return true;
}

bool ioOptionalFlag(const Value* args, int count, int index) {
    return count > index && !args[index].isNull() &&
           !(args[index].is(Type::Bool) && !args[index].asBool());
}

// loadfile(path, [raiseerror]): free value 0 is the provider.
bool ioLoadFile(VM& vm, const Value* args, int count, Value& result) {
    if (count > 3) return ioFail(vm, "wrong number of parameters");
    const bool raise = ioOptionalFlag(args, count, 2);
    return ioLoad(vm, ioProvider(vm, 0), args[1], raise, result);
}

// dofile(path, [raiseerror]): runs the script with the caller's this and gives its value.
bool ioDoFile(VM& vm, const Value* args, int count, Value& result) {
    if (count > 3) return ioFail(vm, "wrong number of parameters");
    const Value self = args[0];
    const bool raise = ioOptionalFlag(args, count, 2);
    Value closure;
    if (!ioLoad(vm, ioProvider(vm, 0), args[1], raise, closure)) return false;
    Value answer;
    if (!call(vm, closure, self, nullptr, 0, &answer)) return false;
    result = std::move(answer);
    return true;
}

bool ioSinkWrite(void* user, const unsigned char* bytes, std::size_t size) {
    return static_cast<FileStream*>(user)->write(bytes, size);
}

// writeclosuretofile(path, f): the function in the compiled form.
bool ioWriteClosureToFile(VM& vm, const Value* args, int, Value&) {
    FileProvider* provider = ioProvider(vm, 0);
    const Value path = args[1];
    const Value function = args[2];
    FileStream* stream =
        provider == nullptr ? nullptr : provider->open(path.as<String>()->bytes(), "wb");
    if (stream == nullptr) return ioFail(vm, "cannot open the file");
    if (stream->readOnly()) {
        provider->close(stream);
        return ioFail(vm, "the stream is read only");
    }
    const char* message = "io error";
    const bool ok =
        writeCompiledScript(vm, function, &ioSinkWrite, stream, &message) && stream->flush();
    provider->close(stream);
    return ok || ioFail(vm, message);
}

struct IoFunction {
    const char* name;
    NativeFunction function;
    int paramCheck;
    const char* typeMask;
};

constexpr IoFunction kIoFunctions[] = {
    {"loadfile", &ioLoadFile, -2, "any string any"},
    {"dofile", &ioDoFile, -2, "any string any"},
    {"writeclosuretofile", &ioWriteClosureToFile, 3, "any string function"},
};

bool ioNewSlot(VM& vm, Table* into, const char* name, const Value& value) {
    const Value key = vm.makeString(name);
    return !key.isNull() && !value.isNull() && into->newSlot(key, value);
}

// A standard stream object of cls.
Value ioStandardStream(VM& vm, const Value& cls, bool input) {
    Value instance = newInstance(vm, cls);
    if (instance.isNull()) return Value();
    StandardStream* s = makeStream<StandardStream>(vm, input);
    if (s == nullptr) return Value();
    setInstanceHostPointer(instance, s, sizeof(StandardStream));
    return instance;
}

}  // namespace

bool registerIoLibraryAs(VM& vm, Table* into, FileProvider* files, const char* typeName,
                         TypeTag fileTag) {
    if (into == nullptr || typeName == nullptr || fileTag == kStdStreamTypeTag ||
        fileTag == kBlobTypeTag || fileTag == 0)
        return false;
    const Value name = vm.makeString(typeName);
    if (name.isNull()) return false;
    const Value provider = Value::userPointer(files);

    // file: the class itself, constructed by file(path, mode).
    const Value fileClass = ioStreamClass(vm, fileTag, name);
    if (fileClass.isNull()) return false;
    const Value ctorFree[2] = {Value::userPointer(reinterpret_cast<void*>(fileTag)), provider};
    const Value ctor(NativeClosure::createHost(vm, &ioFileConstructor, 3, "constructor",
                                               "instance string string", ctorFree, 2));
    if (!setClassMember(vm, fileClass, "constructor", ctor) ||
        !ioNewSlot(vm, into, "file", fileClass))
        return false;

    const Value stdClass = ioStreamClass(vm, kStdStreamTypeTag, name);
    if (stdClass.isNull() || !ioNewSlot(vm, into, "stdin", ioStandardStream(vm, stdClass, true)) ||
        !ioNewSlot(vm, into, "stdout", ioStandardStream(vm, stdClass, false)) ||
        !ioNewSlot(vm, into, "stderr", ioStandardStream(vm, stdClass, false)))
        return false;

    for (const IoFunction& f : kIoFunctions) {
        const Value fn(NativeClosure::createHost(vm, f.function, f.paramCheck, f.name, f.typeMask,
                                                 &provider, 1));
        if (!ioNewSlot(vm, into, f.name, fn)) return false;
    }
    return true;
}

bool registerIoLibrary(VM& vm, Table* into, FileProvider* files) {
    return registerIoLibraryAs(vm, into, files, "file", kDefaultFileTypeTag);
}

}  // namespace sq
