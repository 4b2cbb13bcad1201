// Test helpers for the kinds' blocks: a fresh user image holding the blocks of given kinds, or
// one block written by hand through a cursor.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "app/memory/byte_buffer.h"
#include "save/image/save_image.h"
#include "save/image/user_data_base.h"

namespace kinds_test {

// A fresh image (header only), then each kind's block.
inline ::testing::AssertionResult writeKindsImage(ByteBuffer& image,
                                                  std::initializer_list<UserDataBase*> kinds) {
    if (!beginSaveImage(image, kUserImageSize)) return ::testing::AssertionFailure() << "image";
    for (UserDataBase* kind : kinds)
        if (!writeKindBlock(*kind, image))
            return ::testing::AssertionFailure() << "block " << kind->keyName();
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult writeKindsImage(ByteBuffer& image,
                                                  const UserDataKindList& kinds) {
    if (!beginSaveImage(image, kUserImageSize)) return ::testing::AssertionFailure() << "image";
    for (const UserDataKindPtr& kind : kinds)
        if (!writeKindBlock(*kind, image))
            return ::testing::AssertionFailure() << "block " << kind->keyName();
    return ::testing::AssertionSuccess();
}

// A fresh image whose only block has the key; content(cursor) writes what it holds.
template <class Content>
::testing::AssertionResult writeHandBlock(ByteBuffer& image, const char* key, Content content) {
    if (!beginSaveImage(image, kUserImageSize)) return ::testing::AssertionFailure() << "image";
    SaveImageCursor cursor;
    cursor.bindForWrite(image);
    cursor.beginBlock(key);
    content(cursor);
    cursor.endBlock();
    return ::testing::AssertionSuccess();
}

}  // namespace kinds_test
