// The base of every save kind, the kind lists, and the writing and reading of a whole image
// through a list.
//
// A kind knows one block key and copies one group of the game state into its block and back; it
// owns no game data. Kinds are bound to an image only for one write or read. Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/memory/memory_allocator.h"
#include "save/image/save_image.h"

class ByteBuffer;

class UserDataBase : public SaveImageCursor {
public:
    virtual ~UserDataBase() = default;
    // The block key: a constant string, the same for every object of the class.
    virtual const char* keyName() const = 0;
    // Appends the kind's items; called inside the kind's own block. Every beginBlock is matched
    // by an endBlock.
    virtual void write() = 0;
    // Reads the kind's items; called inside the kind's own block. False reports a failed read.
    virtual bool read() = 0;
};

// Kinds live in object memory of the default heap (the C runtime without one).
struct UserDataKindDeleter {
    mgfx::IMemoryAllocator* heap = nullptr;
    void operator()(UserDataBase* kind) const;
};
using UserDataKindPtr = std::unique_ptr<UserDataBase, UserDataKindDeleter>;
using UserDataKindList = std::vector<UserDataKindPtr>;

// A new kind of type T; empty when out of memory.
template <class T>
UserDataKindPtr makeUserDataKind() {
    mgfx::IMemoryAllocator* heap = nullptr;
    T* kind = vantor::defaultHeapNew<T>(heap);
    return UserDataKindPtr(kind, UserDataKindDeleter{heap});
}

// What became of one kind's block on reading.
enum class KindReadResult : std::int32_t {
    absent = 0,  // no block with the kind's key: read was not called
    read = 1,    // read answered true
    failed = 2,  // read answered false
};

// Appends the kind's block at the buffer's end: the key's block around the kind's items. False
// when it did not fit into the buffer's capacity.
bool writeKindBlock(UserDataBase& kind, ByteBuffer& image);
// Binds the kind after the header, looks up its block and, when found, reads it and leaves the
// block whatever read answered.
KindReadResult readKindBlock(UserDataBase& kind, ByteBuffer& image);

// Builds a whole image of 'size' bytes: header, one block per kind in list order, zeros to the
// end. False (the image incomplete) when the buffer cannot be had or the blocks do not fit.
bool writeSaveImage(const UserDataKindList& kinds, ByteBuffer& image, std::uint32_t size);
// The header test; when accepted, every kind reads its block (failed reads are passed over).
// Answers the header test's result.
std::int32_t readSaveImage(const UserDataKindList& kinds, ByteBuffer& image);
