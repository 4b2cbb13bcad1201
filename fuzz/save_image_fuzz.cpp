// Fuzz target of the save image. The input is taken as a user image (up to 768,000 bytes) and as
// a system image (up to 51,200 bytes): the header test, then every kind of the matching list
// looks up and reads its block. A probe cursor then enters each kind's block and runs the cursor
// operations that bytes 4..31 of the input (the header's zero part in a real image) choose. The
// cursor must stay inside the image, keep its open blocks balanced and end. The input is also
// read after an accepted header, so that every kind reads it as its block's content.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/memory/byte_buffer.h"
#include "fuzz_decode.h"
#include "save/image/save_image.h"
#include "save/image/user_data_base.h"
#include "save/image/user_data_kinds.h"
#include "testing/engine_heaps.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_save_image {

namespace {

using z64test::fuzzCheck;

constexpr const char* kSaveFuzzSubKeys[] = {"v", "version", "saveVersion", "words", "x"};
constexpr std::size_t kSaveFuzzSubKeyCount = sizeof kSaveFuzzSubKeys / sizeof kSaveFuzzSubKeys[0];

// Heaps, both kind lists and both image buffers for the life of the process.
struct SaveFuzzSetup {
    SaveFuzzSetup() : heaps(4u << 20), user(createUserKindList()), system(createSystemKindList()) {
        userImage.allocate(kUserImageSize);
        systemImage.allocate(kSystemImageSize);
    }
    z64test::ScopedEngineHeaps heaps;
    UserDataKindList user;
    UserDataKindList system;
    ByteBuffer userImage;
    ByteBuffer systemImage;
};

SaveFuzzSetup& saveFuzzSetup() {
    static SaveFuzzSetup setup;
    return setup;
}

void saveFuzzLoad(ByteBuffer& image, const std::uint8_t* data, std::size_t size) {
    const auto length =
        static_cast<std::uint32_t>(std::min<std::size_t>(size, image.getCapacity()));
    image.setLength(0, 0);
    fuzzCheck(image.setLength(length, 0));
    if (length > 0) std::memcpy(image.getData(), data, length);
}

void saveFuzzCheckCursor(const SaveImageCursor& cursor, const ByteBuffer& image,
                         std::size_t depthLimit) {
    fuzzCheck(cursor.position() <= std::max(image.getLength(), kSaveImageHeaderSize));
    fuzzCheck(cursor.openBlocks().size() <= depthLimit);
    for (const std::uint32_t start : cursor.openBlocks()) fuzzCheck(start < image.getLength());
}

// The cursor operations chosen by the script bytes, inside the block with the key.
void saveFuzzProbe(ByteBuffer& image, const char* key, const std::uint8_t* script,
                   std::size_t scriptLength) {
    SaveImageCursor cursor;
    cursor.bindForRead(image, kSaveImageHeaderSize);
    if (!cursor.findBlock(key)) {
        fuzzCheck(cursor.position() == kSaveImageHeaderSize && cursor.openBlocks().empty());
        return;
    }
    fuzzCheck(cursor.blockSize() >= std::strlen(key) + 5);
    std::uint8_t dest[64];
    for (std::size_t i = 0; i < scriptLength; ++i) {
        const std::uint8_t op = script[i];
        const std::uint32_t elementSize = 1u << ((op >> 3) & 3);
        const std::uint32_t count = (op >> 5) * 9;  // 0..63
        const std::uint32_t before = cursor.position();
        switch (op & 7) {
            case 0:
                cursor.readRaw(dest, count, elementSize);
                fuzzCheck(cursor.position() - before <= count);
                break;
            case 1: {
                std::memset(dest, 0xA5, sizeof dest);
                std::uint32_t length = 0;
                if (cursor.readArray(dest, count, elementSize, &length) && length < count)
                    for (std::uint32_t b = length; b < count; ++b) fuzzCheck(dest[b] == 0);
                break;
            }
            case 2:
                cursor.skipArray();
                break;
            case 3:
                cursor.findBlock(kSaveFuzzSubKeys[(op >> 3) % kSaveFuzzSubKeyCount]);
                break;
            case 4:
                cursor.leaveBlock();
                break;
            case 5:
                cursor.readNamedArray(kSaveFuzzSubKeys[(op >> 3) % kSaveFuzzSubKeyCount], dest,
                                      count, elementSize);
                break;
            default:
                cursor.blockSize();
                break;
        }
        saveFuzzCheckCursor(cursor, image, scriptLength + 1);
    }
    while (!cursor.openBlocks().empty()) cursor.leaveBlock();
    fuzzCheck(cursor.position() <= image.getLength());
}

void saveFuzzImage(const UserDataKindList& kinds, ByteBuffer& image, const std::uint8_t* data,
                   std::size_t size) {
    saveFuzzLoad(image, data, size);
    const std::int32_t header = testSaveImageHeader(image);
    fuzzCheck(header == kImageHeaderAccepted || header == kImageHeaderRejected ||
              header == kImageEmpty);
    fuzzCheck(readSaveImage(kinds, image) == header);
    const std::uint8_t* script = size > 4 ? data + 4 : nullptr;
    const std::size_t scriptLength = size > 4 ? std::min<std::size_t>(size - 4, 28) : 0;
    for (const UserDataKindPtr& kind : kinds) {
        readKindBlock(*kind, image);
        fuzzCheck(kind->openBlocks().empty());
        saveFuzzProbe(image, kind->keyName(), script, scriptLength);
    }
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(save_image)(const std::uint8_t* data, std::size_t size) {
    SaveFuzzSetup& setup = saveFuzzSetup();
    saveFuzzImage(setup.user, setup.userImage, data, size);
    saveFuzzImage(setup.system, setup.systemImage, data, size);
    // The same bytes after an accepted header, so every kind reads them as its content.
    std::vector<std::uint8_t> headed(kSaveImageHeaderSize, 0);
    const std::uint8_t header[4] = {0x01, 0x33, 0x79, 0xC9};
    std::memcpy(headed.data(), header, sizeof header);
    headed.insert(headed.end(), data, data + std::min<std::size_t>(size, kUserImageSize));
    saveFuzzImage(setup.user, setup.userImage, headed.data(), headed.size());
    saveFuzzImage(setup.system, setup.systemImage, headed.data(), headed.size());
    return 0;
}

// The header test's result and, for each kind of both lists, its block's size or "-" when the
// kind finds none.
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    SaveFuzzSetup& setup = saveFuzzSetup();
    out.clear();
    std::string text;
    const UserDataKindList* lists[] = {&setup.user, &setup.system};
    ByteBuffer* images[] = {&setup.userImage, &setup.systemImage};
    for (int l = 0; l < 2; ++l) {
        saveFuzzLoad(*images[l], data, size);
        text += "header ";
        text += std::to_string(testSaveImageHeader(*images[l]));
        text += '\n';
        for (const UserDataKindPtr& kind : *lists[l]) {
            kind->bindForRead(*images[l], kSaveImageHeaderSize);
            text += kind->keyName();
            text += ' ';
            if (kind->findBlock(kind->keyName()))
                text += std::to_string(kind->blockSize());
            else
                text += '-';
            text += '\n';
            if (!kind->openBlocks().empty()) kind->leaveBlock();
        }
    }
    out.assign(text.begin(), text.end());
    return true;
}

}  // namespace z64fuzz_save_image
