// Tests of DataFileStream: write-then-read through real files, the write pieces, over-reads.
#include "system/files/data_file_stream.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/win32.h"
#include "system/fs/file_system.h"
#include "testing/data_file_writer.h"
#include "testing/data_folder.h"
#include "testing/engine_heaps.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The temporary folder mounted as "ROOT:" (in place of "data:"), with engine heaps.
class DataFileStreamTest : public z64test::DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_EQ(fs->unmount("data:"), 0);
        std::string native = "Z:" + folder.string();
        for (char& c : native) c = c == '/' ? '\\' : c;
        ASSERT_EQ(fs->mount(native.c_str(), "ROOT:"), 0);
        heaps = std::make_unique<z64test::ScopedEngineHeaps>(2u << 20);
    }
    void TearDown() override {
        heaps.reset();
        if (fs != nullptr) fs->unmount("ROOT:");
        DataFolderTest::TearDown();
    }
    std::uintmax_t hostSize(const char* name) { return std::filesystem::file_size(folder / name); }

    std::unique_ptr<z64test::ScopedEngineHeaps> heaps;
};

TEST_F(DataFileStreamTest, WhatIsWrittenReadsBack) {
    const char* kana = "\x82\xa0\x83\x41";  // two characters in code page 932
    Bytes blob(300);
    for (std::size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<std::uint8_t>(i * 7);
    {
        DataFileStream out;
        out.openForWrite("cache.dat");
        out.writeU32(256);
        out.writeBytes("\x00\x00\xc0\x3f", 4);  // 1.5f
        out.writeU8(7);
        out.writeString("npc_01");
        out.writeString(kana);
        out.writeString("");
        out.writeBytes(blob.data(), blob.size());
        out.writeU32(0xFFFFFFFFu);
        out.finish();
    }
    z64test::DataFileBuilder expected;
    expected.u32(256).f32(1.5f).u8(7).utf8("npc_01").utf8("\xe3\x81\x82\xe3\x82\xa2").utf8("");
    expected.bytes(blob).u32(0xFFFFFFFFu);
    EXPECT_EQ(hostBytes("cache.dat"), expected.data());

    DataFileStream in;
    in.loadFile("ROOT:cache.dat");
    EXPECT_EQ(in.loadedSize(), expected.data().size());
    EXPECT_EQ(in.readU32(), 256u);
    EXPECT_EQ(in.readFloat(), 1.5f);
    EXPECT_EQ(in.readU8(), 7);
    EXPECT_EQ(in.readPosition(), 9u);
    EXPECT_EQ(in.readString(), "npc_01");
    EXPECT_EQ(in.readString(), kana);
    EXPECT_EQ(in.readString(), "");
    Bytes back(blob.size());
    in.readBytes(back.data(), static_cast<std::uint32_t>(back.size()));
    EXPECT_EQ(back, blob);
    EXPECT_EQ(in.readU32(), 0xFFFFFFFFu);
    EXPECT_FALSE(in.failed());
    EXPECT_EQ(in.readU8(), 0);  // the spare bytes behind the file are not readable
    EXPECT_TRUE(in.failed());
    in.finish();
}

TEST_F(DataFileStreamTest, BytesGoToTheFileInLargePieces) {
    // The pieces go to a temporary file beside the name until finish moves it over the name.
    const char* temp = "big.dat.saving";
    const Bytes piece(0x10000, 0x5A);
    DataFileStream out;
    ASSERT_TRUE(out.openForWrite("big.dat"));
    EXPECT_TRUE(out.flush());  // nothing collected: the file stays empty
    EXPECT_EQ(hostSize(temp), 0u);
    out.writeBytes(piece.data(), piece.size());
    out.writeBytes(piece.data(), piece.size());
    EXPECT_EQ(hostSize(temp), 0u);  // 0x20000 is not more than the threshold
    out.writeBytes(piece.data(), piece.size());
    EXPECT_EQ(hostSize(temp), 0x30000u);
    out.writeU8(1);
    EXPECT_EQ(hostSize(temp), 0x30000u);
    EXPECT_FALSE(std::filesystem::exists(folder / "big.dat"));
    EXPECT_TRUE(out.finish());
    EXPECT_EQ(hostSize("big.dat"), 0x30001u);
    EXPECT_FALSE(std::filesystem::exists(folder / temp));
    // A second open for writing starts the file again.
    ASSERT_TRUE(out.openForWrite("big.dat"));
    out.writeU32(3);
    EXPECT_TRUE(out.finish());
    EXPECT_EQ(hostBytes("big.dat"), (Bytes{3, 0, 0, 0}));
}

// Fails the second write after half its bytes.
std::atomic<int> g_dataStreamWrites{0};
win32::DWORD failSecondDataWrite(bool write, win32::HANDLE, win32::DWORD bytes,
                                 win32::DWORD* allow) {
    if (!write || ++g_dataStreamWrites != 2) return 0;
    *allow = bytes / 2;
    return win32::ERROR_DISK_FULL;
}

// A failed open, a write that fails half way, or writes with no file are reported, and the
// file at the name keeps its previous bytes.
TEST_F(DataFileStreamTest, FailedWritesAreReportedAndKeepThePreviousFile) {
    const Bytes previous = {1, 0, 0, 0, 0xFF, 0x00, 0x7E, 0x80};
    writeHost("keep.dat", previous);
    const Bytes piece(0x20001, 0x33);
    const auto onlyTheFile = [&] {
        std::size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator(folder)) {
            n += e.path().filename().string().rfind("keep.dat", 0) == 0 ? 1 : 0;
        }
        return n == 1;
    };

    {  // half way through the second piece
        DataFileStream out;
        ASSERT_TRUE(out.openForWrite("keep.dat"));
        g_dataStreamWrites = 0;
        win32::setFileFaultHook(&failSecondDataWrite);
        out.writeBytes(piece.data(), piece.size());  // over the threshold: written
        EXPECT_FALSE(out.writeFailed());
        out.writeBytes(piece.data(), piece.size());  // fails half way
        win32::setFileFaultHook(nullptr);
        EXPECT_TRUE(out.writeFailed());
        out.writeU32(9);
        EXPECT_FALSE(out.flush());
        EXPECT_FALSE(out.finish());
        EXPECT_FALSE(out.writeFailed());  // cleared for the next file
        EXPECT_EQ(hostBytes("keep.dat"), previous);
        EXPECT_TRUE(onlyTheFile());
    }
    {  // no file open
        DataFileStream out;
        EXPECT_FALSE(out.openForWrite(nullptr));
        out.writeU32(5);
        EXPECT_FALSE(out.finish());
        DataFileStream never;
        never.writeU8(1);
        EXPECT_FALSE(never.finish());
    }
    // A folder that cannot be written (meaningless where the user may write anyway).
    std::filesystem::permissions(folder, std::filesystem::perms(0500));
    if (::access(folder.c_str(), W_OK) != 0) {
        DataFileStream out;
        EXPECT_FALSE(out.openForWrite("keep.dat"));
        out.writeU32(5);
        EXPECT_FALSE(out.finish());
        EXPECT_EQ(hostBytes("keep.dat"), previous);
        EXPECT_TRUE(onlyTheFile());
    }
    std::filesystem::permissions(folder, std::filesystem::perms(0700));
    // A reader's finish has nothing to report.
    DataFileStream in;
    in.loadFile("ROOT:keep.dat");
    EXPECT_EQ(in.readU32(), 1u);
    EXPECT_TRUE(in.finish());
}

struct OverRead {
    const char* name;
    Bytes file;
    void (*reads)(DataFileStream& in);  // reads that end in a failure
    std::uint32_t positionAfter;        // where the failing read left the cursor
};

TEST_F(DataFileStreamTest, ReadsPastTheLoadedSizeYieldNothingAndFail) {
    using z64test::DataFileBuilder;
    const OverRead cases[] = {
        {"u32 from three bytes", Bytes{1, 2, 3},
         [](DataFileStream& in) { EXPECT_EQ(in.readU32(), 0u); }, 0},
        {"byte after the end", DataFileBuilder().u32(9).data(),
         [](DataFileStream& in) {
             EXPECT_EQ(in.readU32(), 9u);
             EXPECT_FALSE(in.failed());
             EXPECT_EQ(in.readU8(), 0);
         },
         4},
        {"string longer than the file", DataFileBuilder().u32(20).u32(0x41414141).data(),
         [](DataFileStream& in) { EXPECT_EQ(in.readString(), ""); }, 0},
        {"string count above 4095", DataFileBuilder().utf8(std::string(4096, 'a')).data(),
         [](DataFileStream& in) { EXPECT_EQ(in.readString(), ""); }, 0},
        {"string count at the end", DataFileBuilder().u8(1).u8(2).data(),
         [](DataFileStream& in) { EXPECT_EQ(in.readString(), ""); }, 0},
        {"bytes past the end", DataFileBuilder().u32(0x01020304).data(),
         [](DataFileStream& in) {
             std::uint8_t out[8] = {9, 9, 9, 9, 9, 9, 9, 9};
             in.readBytes(out, 8);
             for (std::uint8_t b : out) EXPECT_EQ(b, 0);
         },
         0},
    };
    int index = 0;
    for (const OverRead& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "case" + std::to_string(index++) + ".dat";
        writeHost(name, c.file);
        DataFileStream in;
        in.loadFile(("ROOT:" + name).c_str());
        ASSERT_EQ(in.loadedSize(), c.file.size());
        c.reads(in);
        EXPECT_TRUE(in.failed());
        EXPECT_EQ(in.readPosition(), c.positionAfter);
        // Once failed, every read yields nothing even where bytes remain.
        EXPECT_EQ(in.readU8(), 0);
        EXPECT_EQ(in.readFloat(), 0.0f);
        EXPECT_EQ(in.readPosition(), c.positionAfter);
        // Loading again starts over.
        in.loadFile(("ROOT:" + name).c_str());
        EXPECT_FALSE(in.failed());
    }
}

TEST_F(DataFileStreamTest, AMissingOrEmptyFileReadsAsFailedZeros) {
    writeHost("empty.dat", {});
    for (const char* path : {"ROOT:missing.dat", "ROOT:empty.dat"}) {
        DataFileStream in;
        in.loadFile(path);
        EXPECT_EQ(in.loadedSize(), 0u) << path;
        EXPECT_EQ(in.readU32(), 0u) << path;  // a version word of 0
        EXPECT_TRUE(in.failed()) << path;
    }
    DataFileStream never;  // nothing loaded at all
    EXPECT_EQ(never.readU8(), 0);
    EXPECT_TRUE(never.failed());
}

}  // namespace
