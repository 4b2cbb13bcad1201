// The slot files: a slot is read only whole and never written by a read, a write replaces the
// slot only with a whole new file, the row summary stays within its buffer, and which files
// count as a used slot.
#include "save/modes/slot_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/memory/byte_buffer.h"
#include "platform/win32/win32.h"
#include "save/image/save_data_hooks.h"
#include "save/image/save_image.h"
#include "save/image/save_slots.h"
#include "save/modes/slot_files_test_support.h"
#include "save/state/save_summary.h"
#include "testing/engine_heaps.h"

namespace {

using slot_test::Bytes;
using slot_test::SlotFolder;
using slot_test::SlotInfoTexts;

// Counts the writes that reach the platform; fails reads or writes half way when asked.
int slotFileWrites = 0;
bool slotFileFailReads = false;
bool slotFileFailWrites = false;
// The hook leaves *allow alone when it returns success. On a fault it lets half through: a request
// for 1,000 bytes is allowed 500 before the error, so a partly written file really exists on disk.
win32::DWORD slotFileFaults(bool write, win32::HANDLE, win32::DWORD bytes, win32::DWORD* allow) {
    // Counted before the fault check, so a write that is then failed still counts. The
    // refused-write test tells "tried and failed" from "never tried" by this.
    if (write) ++slotFileWrites;
    if ((write && slotFileFailWrites) || (!write && slotFileFailReads)) {
        *allow = bytes / 2;
        return write ? win32::ERROR_DISK_FULL : win32::ERROR_READ_FAULT;
    }
    return win32::ERROR_SUCCESS;
}

class SlotFilesTest : public ::testing::Test {
protected:
    // The counter, the fault flags and the summary record are global, so they are reset here and
    // in the destructor to keep one test's state out of the next.
    SlotFilesTest() {
        slotFileWrites = 0;
        slotFileFailReads = slotFileFailWrites = false;
        clearInfo();
    }
    ~SlotFilesTest() override {
        win32::setFileFaultHook(nullptr);
        slotFileFailReads = slotFileFailWrites = false;
        clearInfo();
    }
    // A fatal failure in SetUp makes gtest skip the test body, which an assertion in the
    // constructor could not do.
    void SetUp() override { ASSERT_TRUE(folder.ok()); }

    static Bytes bytesOf(const ByteBuffer& image) {
        return Bytes(image.getData(), image.getData() + image.getLength());
    }
    // An image of the full size (or more) holding stale bytes from an earlier use.
    static void fillStale(ByteBuffer& image, std::uint32_t size) {
        // ASSERT in a helper returns from the helper only, and it needs a void function. The
        // caller runs on, with the failure recorded.
        ASSERT_NE(image.allocate(size), nullptr);
        ASSERT_TRUE(image.setLength(size, 0));
        // 0xEE is neither zero nor the image, so bytes a failed read does not clear show up
        // against the expected zeros.
        std::memset(image.getData(), 0xEE, size);
    }
    // The texts are fixed, so images with different words differ in their "money" block alone;
    // that is how a test tells which of two saves a slot holds.
    static Bytes image(std::uint32_t word) {
        const SlotInfoTexts texts{"2015/07/29/ 09:05:03", "Play Time: 001:02:03", "Town"};
        return slot_test::slotImage(&texts, word);
    }
    static void toBuffer(const Bytes& bytes, ByteBuffer& out) {
        ASSERT_NE(out.allocate(static_cast<std::uint32_t>(bytes.size())), nullptr);
        ASSERT_TRUE(out.setLength(static_cast<std::uint32_t>(bytes.size()), 0));
        std::memcpy(out.getData(), bytes.data(), bytes.size());
    }

    // Declared before the folder, so the heaps are built first and destroyed last. 16u << 20 is
    // 16,777,216.
    z64test::ScopedEngineHeaps heaps{16u << 20};
    SlotFolder folder;
};

TEST_F(SlotFilesTest, OnlyAWholeSlotIsReadAndReadingNeverWrites) {
    const Bytes whole = image(5);
    Bytes longer = whole;
    // resize keeps the whole image as the first 768,000 bytes and adds 5,000 of 0x5A, so a correct
    // read of this file equals the plain image.
    longer.resize(kUserImageSize + 5000, 0x5A);
    // A failed read leaves a full-size image of zeros, not an empty buffer and not the half that
    // was read.
    const Bytes zeros(kUserImageSize, 0);
    struct Case {
        const char* name;
        bool present;
        Bytes file;
        bool failReads;
        bool read;
        // Points at the vectors above, which must outlive the table.
        const Bytes* expected;
    };
    const Case cases[] = {
        {"missing", false, {}, false, false, &zeros},
        {"empty", true, {}, false, false, &zeros},
        {"ten bytes", true, Bytes(whole.begin(), whole.begin() + 10), false, false, &zeros},
        {"one short", true, Bytes(whole.begin(), whole.end() - 1), false, false, &zeros},
        {"unreadable", true, whole, true, false, &zeros},
        {"whole", true, whole, false, true, &whole},
        {"longer", true, longer, false, true, &whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the folder itself too. SlotFolder::write makes it again, so in the "missing"
        // case neither the file nor its folder exists.
        std::filesystem::remove_all(folder.dir);
        if (c.present) folder.write(4, c.file);
        slotFileFailReads = c.failReads;
        slotFileWrites = 0;
        ByteBuffer buffer;
        // The buffer starts 64 bytes too long, so the read also has to bring its length back to
        // the image's size.
        fillStale(buffer, kUserImageSize + 64);
        win32::setFileFaultHook(&slotFileFaults);
        EXPECT_EQ(readSlotImage(SlotFolder::path(4).c_str(), &buffer), c.read);
        win32::setFileFaultHook(nullptr);
        // Comparing vectors checks the length along with the content.
        EXPECT_EQ(bytesOf(buffer), *c.expected);
        EXPECT_EQ(slotFileWrites, 0);
        if (c.present) {
            EXPECT_EQ(folder.read(4), c.file);
            EXPECT_EQ(folder.files(), std::vector<std::string>{"GAMEDATA04"});
        } else {
            EXPECT_TRUE(folder.files().empty());
        }
    }
    // A buffer without a block gets one of the image's size.
    folder.write(4, whole);
    ByteBuffer fresh;
    EXPECT_TRUE(readSlotImage(SlotFolder::path(4).c_str(), &fresh));
    EXPECT_EQ(bytesOf(fresh), whole);
    // A null buffer gives false even though the slot itself is whole.
    EXPECT_FALSE(readSlotImage(SlotFolder::path(4).c_str(), nullptr));
}

TEST_F(SlotFilesTest, AWriteReplacesTheSlotWholeAndLeavesNoTemporaryFile) {
    ByteBuffer first;
    toBuffer(image(1), first);
    // 0 is success; failures are negative.
    ASSERT_EQ(writeSlotImage(SlotFolder::path(7).c_str(), &first), 0);
    EXPECT_EQ(folder.read(7), bytesOf(first));
    EXPECT_EQ(folder.files(), std::vector<std::string>{"GAMEDATA07"});

    // A temporary file left by an interrupted save is written over and moved away.
    folder.writeNamed("GAMEDATA07.tmp", Bytes(kUserImageSize + 100, 0x33));
    ByteBuffer second;
    toBuffer(image(2), second);
    // Without this check the read-back below could pass on a slot that was never replaced.
    ASSERT_NE(bytesOf(first), bytesOf(second));
    ASSERT_EQ(writeSlotImage(SlotFolder::path(7).c_str(), &second), 0);
    // The leftover was 100 bytes longer than an image, so a temporary file not truncated first
    // would leave a tail of 0x33 in the slot.
    EXPECT_EQ(folder.read(7), bytesOf(second));
    EXPECT_EQ(folder.files(), std::vector<std::string>{"GAMEDATA07"});
}

// The midway hook runs with half of the new image in the temporary file and the old slot whole;
// the observer is told of every write.
SlotFolder* g_midwayFolder = nullptr;
// The hooks are plain function pointers with no context argument, so what they see is kept in
// globals for the test to check afterwards.
std::vector<std::string> g_midwayFiles;
Bytes g_midwayTemporary;
Bytes g_midwaySlot;
// Uses g_midwayFolder without a null check: the test sets it before installing the hook.
void slotMidway() {
    g_midwayFiles = g_midwayFolder->files();
    g_midwayTemporary = g_midwayFolder->readNamed("GAMEDATA03.tmp");
    g_midwaySlot = g_midwayFolder->read(3);
}
std::vector<std::string> g_slotWrites;
// One string holds all three arguments, such as "SAVEDATA:SAVEDATA/GAMEDATA03 768000 0", so a
// single comparison covers path, size and result.
void slotWritten(const char* path, std::uint64_t bytes, std::int32_t result) {
    g_slotWrites.push_back(std::string(path) + " " + std::to_string(bytes) + " " +
                           std::to_string(result));
}

TEST_F(SlotFilesTest, TheMidwayHookSeesHalfTheNewImageBesideTheWholeOldSlot) {
    ByteBuffer first, second;
    toBuffer(image(1), first);
    toBuffer(image(2), second);
    // Written before the observer is installed, so the record below holds the second write alone.
    ASSERT_EQ(writeSlotImage(SlotFolder::path(3).c_str(), &first), 0);
    g_midwayFolder = &folder;
    g_slotWrites.clear();
    setSlotWriteMidwayHook(&slotMidway);
    setSlotWriteObserver(&slotWritten);
    // The result is checked after both hooks are removed, because a failing ASSERT returns at once
    // and would leave them installed for later tests.
    const std::int32_t result = writeSlotImage(SlotFolder::path(3).c_str(), &second);
    setSlotWriteMidwayHook(nullptr);
    setSlotWriteObserver(nullptr);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(g_midwayFiles, (std::vector<std::string>{"GAMEDATA03", "GAMEDATA03.tmp"}));
    const Bytes whole = bytesOf(second);
    // Half of 768,000 is 384,000 bytes, taken from the start of the new image.
    EXPECT_EQ(g_midwayTemporary, Bytes(whole.begin(), whole.begin() + kUserImageSize / 2));
    EXPECT_EQ(g_midwaySlot, bytesOf(first)) << "the old slot is whole while the save is held";
    EXPECT_EQ(folder.read(3), whole) << "the rest follows the hook";
    EXPECT_EQ(folder.files(), std::vector<std::string>{"GAMEDATA03"});
    EXPECT_EQ(g_slotWrites, (std::vector<std::string>{SlotFolder::path(3) + " " +
                                                      std::to_string(kUserImageSize) + " 0"}));
}

TEST_F(SlotFilesTest, AFailedOrRefusedWriteLeavesTheOldSlotAsItWas) {
    ByteBuffer good;
    toBuffer(image(9), good);
    ByteBuffer partial;
    toBuffer(Bytes(1000, 0x11), partial);
    // Never allocated, so it has no bytes at all, unlike the 1,000-byte part above.
    ByteBuffer empty;
    struct Case {
        const char* name;
        bool oldFile;
        const ByteBuffer* image;
        bool failWrites;
    };
    const Case cases[] = {
        {"fails half way over a slot", true, &good, true},
        {"fails half way into a new slot", false, &good, true},
        {"part of an image", true, &partial, false},
        {"an empty image", true, &empty, false},
        {"no image", true, nullptr, false},
    };
    // Word 3 against the 9 of the image being written, so a replaced slot cannot pass for the old
    // one.
    const Bytes old = image(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder.dir);
        if (c.oldFile) folder.write(2, old);
        slotFileFailWrites = c.failWrites;
        slotFileWrites = 0;
        win32::setFileFaultHook(&slotFileFaults);
        EXPECT_LT(writeSlotImage(SlotFolder::path(2).c_str(), c.image), 0);
        win32::setFileFaultHook(nullptr);
        // A refused image never reaches the file.
        EXPECT_EQ(slotFileWrites > 0, c.failWrites);
        if (c.oldFile) {
            EXPECT_EQ(folder.read(2), old);
            // The slot's name alone: a failed write also has to remove its temporary file.
            EXPECT_EQ(folder.files(), std::vector<std::string>{"GAMEDATA02"});
        } else {
            EXPECT_TRUE(folder.files().empty());
        }
    }
}

TEST_F(SlotFilesTest, TheRowSummaryShowsTheSlotsTextsOrNone) {
    // Missing texts still take their least widths of 12, 8 and 25, which keeps the separators in
    // place.
    const std::string none =
        std::string(12, ' ') + " : " + std::string(8, ' ') + " : " + std::string(25, ' ');
    // The date and the play time are 20 characters each, over their widths of 12 and 8, and are
    // shown in full. "Town" is padded on the right by 21 to reach 25.
    const std::string town =
        "2015/07/29/ 09:05:03 : Play Time: 001:02:03 : Town" + std::string(21, ' ');
    Bytes rejected = image(1);
    // Spoils the first byte of the header. The texts are still in the file, but none of them may
    // be shown.
    rejected[0] = 0;
    const Bytes whole = image(1);
    // The first two texts are aligned right and the place left: "1/2" gets 9 spaces before it, "3"
    // gets 7, and "x" gets 24 after it.
    const SlotInfoTexts shortTexts{"1/2", "3", "x"};
    struct Case {
        const char* name;
        bool present;
        Bytes file;
        std::string row;
    };
    const Case cases[] = {
        {"with summary", true, whole, town},
        {"short texts padded", true, slot_test::slotImage(&shortTexts, 1),
         "         1/2 :        3 : x" + std::string(24, ' ')},
        {"without summary", true, slot_test::slotImage(nullptr, 1), none},
        {"header refused", true, rejected, none},
        {"cut short", true, Bytes(whole.begin(), whole.begin() + 100000), none},
        {"missing", false, {}, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder.dir);
        if (c.present) folder.write(0, c.file);
        // The texts of an earlier slot never carry over.
        setInfoPlace("Earlier");
        slotFileWrites = 0;
        win32::setFileFaultHook(&slotFileFaults);
        EXPECT_EQ(std::string(formatSlotSummary(SlotFolder::path(0).c_str())), c.row);
        win32::setFileFaultHook(nullptr);
        // Listing a slot reads it and must not write, whether or not its image is accepted.
        EXPECT_EQ(slotFileWrites, 0);
        if (c.present) {
            EXPECT_EQ(folder.read(0), c.file);
        }
    }
}

TEST_F(SlotFilesTest, LongTextsAreCutToTheRowWithoutSplittingACharacter) {
    // Texts that fill their 1,024 bytes without an end; the place is made of two-byte
    // characters after one single-byte one.
    SlotInfoTexts texts{std::string(1024, 'D'), std::string(1024, 'P'), "x"};
    while (texts.place.size() + 2 <= 1024) texts.place += "\x82\xa0";
    texts.place += "y";
    ASSERT_EQ(texts.place.size(), 1024u);
    folder.write(0, slot_test::slotImage(&texts, 1));
    const std::string row = formatSlotSummary(SlotFolder::path(0).c_str());
    std::string place = "x";
    // 1 + 75 * 2 = 151 bytes, ending on a whole pair.
    for (int i = 0; i < 75; ++i) place += "\x82\xa0";
    EXPECT_EQ(row, std::string(48, 'D') + " : " + std::string(48, 'P') + " : " + place);
    // The row is 48 + 3 + 48 + 3 + 151 = 253 bytes; the strict comparison leaves room for the
    // terminator.
    EXPECT_LT(row.size(), kSlotSummaryBytes);
    // The record's texts end within their fields.
    EXPECT_EQ(std::strlen(infoPlace()), 1023u);
    EXPECT_EQ(std::strlen(infoSaveDateText()), 1023u);
}

TEST_F(SlotFilesTest, AnyUsedSlotCountsWhateverItsNumber) {
    EXPECT_FALSE(anySaveSlotExists());
    // Names that are no slot.
    folder.writeNamed("GAMEDATA5", Bytes(10, 1));
    // A slot name has exactly two digits and no suffix, so one digit, three digits and a temporary
    // file are all passed over.
    folder.writeNamed("GAMEDATA100", Bytes(10, 1));
    folder.writeNamed("GAMEDATA05.tmp", Bytes(10, 1));
    EXPECT_FALSE(anySaveSlotExists());
    // Both ends of the range and one between. Ten bytes are no valid image, but existence alone
    // makes a slot used.
    for (const std::int32_t slot : {0, 42, 99}) {
        SCOPED_TRACE(slot);
        folder.write(slot, Bytes(10, 1));
        EXPECT_TRUE(anySaveSlotExists());
        EXPECT_TRUE(slotFileExists(slot));
        // Removed again so that the next number starts from an empty set, and to show that the
        // answer follows the folder at the time of the call.
        std::filesystem::remove(folder.dir / SlotFolder::name(slot));
        EXPECT_FALSE(anySaveSlotExists());
    }
    char path[kSlotPathBytes];
    // Slots run from 0 to 99; the numbers just outside on either side are refused.
    EXPECT_FALSE(slotFilePath(100, path));
    EXPECT_FALSE(slotFilePath(-1, path));
    EXPECT_TRUE(slotFilePath(7, path));
    EXPECT_STREQ(path, "SAVEDATA:SAVEDATA/GAMEDATA07");
}

}  // namespace
