// Kind memory and the writing and reading of whole images through a kind list.
#include "save/image/user_data_base.h"

#include <cstddef>

#include "app/memory/byte_buffer.h"

void UserDataKindDeleter::operator()(UserDataBase* kind) const {
    vantor::defaultHeapDestroy(kind, heap);
}

bool writeKindBlock(UserDataBase& kind, ByteBuffer& image) {
    kind.bindForWrite(image);
    kind.beginBlock(kind.keyName());
    kind.write();
    kind.endBlock();
    return !kind.overflowed();
}

KindReadResult readKindBlock(UserDataBase& kind, ByteBuffer& image) {
    kind.bindForRead(image, kSaveImageHeaderSize);
    const std::size_t depth = kind.openBlocks().size();
    if (!kind.findBlock(kind.keyName())) return KindReadResult::absent;
    const bool ok = kind.read();
    // Blocks the kind left open are left here, so that the kind's own block is the one closed.
    while (kind.openBlocks().size() > depth + 1) kind.leaveBlock();
    kind.leaveBlock();
    return ok ? KindReadResult::read : KindReadResult::failed;
}

bool writeSaveImage(const UserDataKindList& kinds, ByteBuffer& image, std::uint32_t size) {
    if (!beginSaveImage(image, size)) return false;
    bool complete = true;
    for (const UserDataKindPtr& kind : kinds) {
        if (kind && !writeKindBlock(*kind, image)) complete = false;
    }
    finishSaveImage(image);
    return complete;
}

std::int32_t readSaveImage(const UserDataKindList& kinds, ByteBuffer& image) {
    const std::int32_t header = testSaveImageHeader(image);
    if (header != kImageHeaderAccepted) return header;
    for (const UserDataKindPtr& kind : kinds) {
        if (kind) readKindBlock(*kind, image);
    }
    return header;
}
