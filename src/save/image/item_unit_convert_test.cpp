// Item unit arrays in an image and the counted array read under them.
#include "save/image/item_unit_convert.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "app/memory/byte_buffer.h"
#include "save/image/save_image.h"
#include "testing/engine_heaps.h"

namespace {

using vantor::ItemInstance;

class ItemUnitConvertTest : public ::testing::Test {
protected:
    // An image holding one block "x" with the given items; the reader is left inside it.
    void beginImage() {
        ASSERT_TRUE(beginSaveImage(image, kUserImageSize));
        writer.bindForWrite(image);
        writer.beginBlock("x");
    }
    void enterImage() {
        writer.endBlock();
        finishSaveImage(image);
        reader.bindForRead(image, kSaveImageHeaderSize);
        ASSERT_TRUE(reader.findBlock("x"));
    }

    z64test::ScopedEngineHeaps heaps{4u << 20};
    ByteBuffer image;
    SaveImageCursor writer;
    SaveImageCursor reader;
};

TEST_F(ItemUnitConvertTest, CountedArrayReadsAnswerTheBytesCopied) {
    struct Case {
        const char* name;
        std::uint32_t stored;   // the length word; none when 0xffffffff
        std::uint32_t present;  // data bytes in the block
        std::uint32_t expected;
        std::uint32_t zeroFrom;  // dest bytes from here on are 0 (capacity: none)
    };
    const Case cases[] = {
        {"longer than the buffer", 10, 10, 8, 8},
        {"shorter than the buffer", 6, 6, 6, 6},
        {"empty", 0, 0, 0, 0},
        {"cut short by the block", 8, 3, 3, 8},
        {"implausible length", 0x100000, 8, 0, 8},
        {"no length word", 0xffffffff, 0, 0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        beginImage();
        if (c.stored != 0xffffffff) writer.writeRaw(&c.stored, 4, 4);
        const std::vector<std::uint8_t> data(c.present, 0x5a);
        writer.writeRaw(data.data(), c.present, 1);
        enterImage();
        std::uint8_t dest[8];
        std::memset(dest, 0x11, sizeof dest);
        EXPECT_EQ(readArrayCounted(reader, dest, sizeof dest, 1), c.expected);
        for (std::uint32_t i = 0; i < sizeof dest; ++i) {
            const std::uint8_t want = i < c.expected ? 0x5a : i >= c.zeroFrom ? 0 : 0x11;
            if (c.stored >= 0x100000) {
                EXPECT_EQ(dest[i], 0x11) << i;  // untouched
            } else {
                EXPECT_EQ(dest[i], want) << i;
            }
        }
        EXPECT_TRUE(reader.leaveBlock() || c.stored >= 0x100000 || c.present < c.stored);
    }
}

TEST_F(ItemUnitConvertTest, UnitArraysRoundTripAndClearWhatIsNotRead) {
    ItemInstance units[2];
    units[0].itemId = 7;
    units[0].quality = 42.5f;
    units[0].serial = 0x1234;
    units[1].itemId = 8;
    units[1].effects[2] = 300;
    beginImage();
    writeItemUnitVersion(writer);
    writeNamedItemUnits(writer, "units", units, 2);
    enterImage();
    EXPECT_EQ(units[0].serial, 0x1234);  // the records are left as they were

    ItemInstance read[3];
    read[2].itemId = 99;
    EXPECT_EQ(readItemUnitWidth(reader), 1u);
    EXPECT_EQ(readNamedItemUnits(reader, "units", read, 3, 1), 2u);
    EXPECT_EQ(std::memcmp(&read[0], &units[0], sizeof units), 0);
    EXPECT_EQ(read[2].itemId, -1);
    // A missing array clears every unit.
    EXPECT_EQ(readNamedItemUnits(reader, "absent", read, 3, 1), 0u);
    EXPECT_EQ(read[0].itemId, -1);
}

TEST_F(ItemUnitConvertTest, WidthFollowsTheStoredVersion) {
    EXPECT_EQ(itemUnitWidthForVersion(1), 2u);
    EXPECT_EQ(itemUnitWidthForVersion(2), 1u);
    EXPECT_EQ(itemUnitWidthForVersion(3), 1u);
    beginImage();
    enterImage();
    EXPECT_EQ(readItemUnitWidth(reader), 2u);  // no version: layout 1
}

}  // namespace
