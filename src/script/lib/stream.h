// The stream method set shared by files, blobs and the standard streams (readblob readn writeblob
// writen seek tell len eos flush), and the host data behind every stream object.
//
// A stream object is an instance of a host-made class whose host pointer is a ScriptStream made
// in the VM's Memory; the class's instance release hook destroys it. Internal to the libraries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "../native.h"
#include "../object.h"
#include "../value.h"
#include "file_provider.h"

namespace sq {

class VM;

class ScriptStream {
public:
    explicit ScriptStream(VM& vm) : m_vm(&vm) {}
    virtual ~ScriptStream() = default;
    ScriptStream(const ScriptStream&) = delete;
    ScriptStream& operator=(const ScriptStream&) = delete;

    VM& vm() const { return *m_vm; }

    // Reads up to size bytes; answers how many. An all-or-nothing stream answers size or 0.
    virtual std::size_t read(void* out, std::size_t size) = 0;
    virtual bool partialReads() const { return true; }
    // Writes size bytes. False with *error set: "the stream is read only", "io error" or
    // "out of memory".
    virtual bool write(const void* data, std::size_t size, const char** error) = 0;
    virtual bool seek(std::int64_t offset, SeekOrigin origin) = 0;
    virtual std::int64_t tell() const = 0;
    virtual std::int64_t length() const = 0;
    virtual bool atEnd() const = 0;
    virtual bool flush() = 0;

private:
    VM* m_vm;
};

// Makes a T (a ScriptStream) in the VM's Memory; null when memory fails.
void* streamAllocate(VM& vm, std::size_t size);
template <class T, class... Args>
T* makeStream(VM& vm, Args&&... args) {
    void* p = streamAllocate(vm, sizeof(T));
    return p == nullptr ? nullptr : new (p) T(vm, std::forward<Args>(args)...);
}
// Destroys a stream made by makeStream that no instance holds yet.
void destroyStream(ScriptStream* stream, std::size_t size);

// The instance release hook of every stream class: destroys the ScriptStream.
void streamReleaseHook(void* memory, std::size_t size);

// Gives cls (a class) the stream methods; they accept as `this` instances of cls (or classes
// derived from it) carrying tag and a stream. False when memory fails.
bool addStreamMethods(VM& vm, const Value& cls, TypeTag tag);
// Adds a native member to cls whose free value 0 is tag.
bool addTaggedMethod(VM& vm, const Value& cls, const char* name, NativeFunction fn, int paramCheck,
                     const char* typeMask, TypeTag tag);
// Inside a method made by addTaggedMethod: the stream of self, or null after raising an error.
ScriptStream* streamOfThis(VM& vm, const Value& self);

// Sets a string or value member of a class (false when memory fails).
bool setClassMember(VM& vm, const Value& cls, const char* name, const Value& value);

// Blobs (blob_lib.cpp). The tag of the blob class.
constexpr TypeTag kBlobTypeTag = 0x53510B10u;
// The VM's blob class, made on first use and kept in the registry; the
// null value when memory fails.
Value blobClass(VM& vm);
// A new blob of size zero bytes, or the null value when memory fails.
Value newBlob(VM& vm, std::size_t size);
// The bytes of a blob object (never null for a blob, even an empty one; null when v is not a
// blob) and their count.
unsigned char* blobBytes(const Value& v, std::size_t* size);
// Shortens a blob to size bytes (no effect when it is not longer).
void blobTruncate(const Value& v, std::size_t size);

}  // namespace sq
