// Known answers of the archive formats: a pak, a resource archive and a chunk stream written
// once by the test writers are read by the product readers and compared with their payloads.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "system/files/data_file_stream.h"
#include "system/files/files_test_support.h"
#include "system/files/pak_archive.h"
#include "system/files/resource_archive.h"
#include "system/files/zlib_chunk_stream.h"
#include "system/mgfx/streams.h"
#include "testing/data_file_writer.h"
#include "testing/known_answer.h"

namespace vantor::files_test {
namespace {

// Feeds stored archive files to the product readers and compares the result byte for byte with
// payloads stored beside them. Each format test loads its fixture first and stops if it is empty,
// then reads it through the same calls the engine uses. The last test builds its bytes in place
// and checks that two ways of loading them agree.
Bytes knownFormatFile(const char* name) {
    const auto bytes =
        z64test::readKnownAnswer(std::filesystem::path("src/system/files/testdata/") / name);
    EXPECT_FALSE(bytes.empty()) << name;
    return Bytes(bytes.begin(), bytes.end());
}

class FormatsKnownAnswer : public EngineFilesTest {};

// Both the whole-block and the file-backed (streamed) mode.
TEST_F(FormatsKnownAnswer, PakEntriesReadBackAsWritten) {
    const Bytes pak = knownFormatFile("two_entries.pak");
    const Bytes first = knownFormatFile("two_entries.pak.first.expected");
    const Bytes second = knownFormatFile("two_entries.pak.second.expected");
    ASSERT_FALSE(pak.empty());
    writeHost("known.pak", pak);
    // Mode 0 holds the whole pak in a block and mode 1 reads entries from the file; both must
    // return the same bytes.
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        VNPakArchive archive;
        ASSERT_TRUE(archive.open(mode, "ROOT:known.pak", &heaps->defaultHeap()));
        EXPECT_EQ(archive.entryCount(), 2u);
        for (const auto& [name, expected] :
             {std::pair{"ROOT:data\\first.bin", first}, {"ROOT:data\\sub\\second.txt", second}}) {
            std::uint32_t size = 0;
            void* data = archive.read(name, &size);
            ASSERT_NE(data, nullptr) << name;
            const auto* bytes = static_cast<const std::uint8_t*>(data);
            EXPECT_EQ(Bytes(bytes, bytes + size), expected) << name;
            // In mode 1 the read returns a copy on the main heap that the caller frees. In mode 0
            // the data stays with the archive and must not be freed. The archive's own mode is
            // asked, since that is what decides ownership.
            if (archive.mode() == 1) heaps->main().free(data);
        }
        archive.close();
    }
}

TEST_F(FormatsKnownAnswer, ResourceArchiveTableAndDataAsWritten) {
    const Bytes archive = knownFormatFile("three_items.vantor");
    const Bytes expected = knownFormatFile("three_items.vantor.expected");
    ASSERT_FALSE(archive.empty());
    mgfx::CByteArrayInputStream source;
    ASSERT_TRUE(source.setBuffer(archive.data(), 0, static_cast<std::uint32_t>(archive.size())));
    VNResourceArchiveState state;
    ASSERT_TRUE(readResourceArchive(source, archive.size(), state));
    EXPECT_EQ(state.header.version, 1u);
    ASSERT_EQ(state.entries.size(), 3u);
    EXPECT_EQ(resourceEntryName(state.entries[0]), "model/body.mdl");
    EXPECT_EQ(resourceEntryName(state.entries[2]), "anim/walk.mot");
    // The middle entry has no data, so the table must keep an entry of size zero and not skip it.
    EXPECT_EQ(state.entries[1].size, 0u);
    std::uint64_t sum = 0;
    for (const auto& entry : state.entries) sum += entry.size;
    EXPECT_EQ(sum, expected.size());
    EXPECT_EQ(state.header.payloadSize, expected.size());
    // The data follow the table.
    const std::uint64_t begin =
        std::uint64_t{state.header.payloadOffset} + state.header.payloadOffset2;
    // The payload must end exactly where the archive ends. This is an assertion because the
    // iterator arithmetic below would leave the buffer if begin were too large.
    ASSERT_EQ(begin + expected.size(), archive.size());
    EXPECT_EQ(Bytes(archive.begin() + static_cast<std::ptrdiff_t>(begin), archive.end()), expected);
}

TEST_F(FormatsKnownAnswer, ChunkStreamInflatesToItsPayload) {
    const Bytes stream = knownFormatFile("chunks_256.zcs");
    const Bytes expected = knownFormatFile("chunks_256.expected");
    ASSERT_FALSE(stream.empty());
    // The worker count may change only how the chunks are spread out, not the bytes or their
    // order.
    for (std::uint32_t workers : {1u, 3u}) {
        SCOPED_TRACE(workers);
        mgfx::CByteArrayInputStream source;
        ASSERT_TRUE(source.setBuffer(stream.data(), 0, static_cast<std::uint32_t>(stream.size())));
        mgfx::CZlibDecompressInputStream inflater;
        ASSERT_TRUE(inflater.open(256, workers, nullptr));
        // The chunk size given here matches the 256 given to open.
        ASSERT_TRUE(inflater.attach(&source, 256));
        Bytes out;
        // 100 does not divide 256, so reads cross chunk boundaries: the third read covers bytes
        // 200 to 299 and spans the one at 256.
        std::uint8_t buffer[100];
        // A read of zero ends the loop for a finished stream and a damaged one alike, so failed()
        // is asked afterwards to tell them apart.
        while (const std::uint32_t n = inflater.read(buffer, 0, sizeof buffer))
            out.insert(out.end(), buffer, buffer + n);
        EXPECT_FALSE(inflater.failed());
        EXPECT_EQ(out, expected);
        inflater.close();
    }
}

// The in-memory load (the fuzz target's) and the file load give the same reader.
TEST_F(FormatsKnownAnswer, DataFileFromMemoryReadsAsFromFile) {
    z64test::DataFileBuilder builder;
    // Values carry no names in the reads below, so those must follow this same order and these
    // widths.
    builder.u32(7).utf8("name").u8(9).f32(1.5f).u32(3);
    const Bytes bytes = builder.data();
    writeHost("values.dat", bytes);
    DataFileStream fromFile;
    fromFile.loadFile("ROOT:values.dat");
    DataFileStream fromMemory;
    fromMemory.loadBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    for (DataFileStream* in : {&fromFile, &fromMemory}) {
        EXPECT_EQ(in->loadedSize(), bytes.size());
        EXPECT_EQ(in->readU32(), 7u);
        EXPECT_EQ(in->readString(), "name");
        EXPECT_EQ(in->readU8(), 9u);
        EXPECT_EQ(in->readFloat(), 1.5f);
        EXPECT_EQ(in->readU32(), 3u);
        // Checked before the extra read, to show that the five values fit exactly and only the
        // read past the end sets the failure.
        EXPECT_FALSE(in->failed());
        // A read past the end returns zero, which could also be a real value; only failed() tells
        // the two apart.
        EXPECT_EQ(in->readU8(), 0u);  // past the end
        EXPECT_TRUE(in->failed());
    }
}

}  // namespace
}  // namespace vantor::files_test
