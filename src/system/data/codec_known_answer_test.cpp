// Known answers of the coded formats: checked-in files written once by an independent writer
// decode through the codec to their checked-in payloads, byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "system/data/codec.h"
#include "testing/codec_writer.h"
#include "testing/known_answer.h"

namespace vantor {
namespace {

using KnownBytes = std::vector<std::uint8_t>;

// EXPECT_FALSE records an unreadable file by name but lets the test run on, since the ASSERT_
// macros work only in functions returning void. Callers must therefore check the size themselves
// before they use the bytes.
KnownBytes knownAnswerFile(const char* name) {
    const auto bytes =
        z64test::readKnownAnswer(std::filesystem::path("src/system/data/testdata/") / name);
    EXPECT_FALSE(bytes.empty()) << name;
    return KnownBytes(bytes.begin(), bytes.end());
}

TEST(CodecKnownAnswer, CodedFileDecodesToItsPayload) {
    z64test::ScopedDefaultHeap heap{1u << 20};
    const KnownBytes coded = knownAnswerFile("table.xml.e");
    const KnownBytes expected = knownAnswerFile("table.xml.expected");
    ASSERT_FALSE(coded.empty());
    ASSERT_FALSE(expected.empty());
    // For this file the number read from the coded bytes, before any decoding, equals the
    // payload's length.
    EXPECT_EQ(readCodedVersion(coded.data(), static_cast<std::uint32_t>(coded.size())),
              expected.size());
    KnownBytes buffer = coded;
    // Decoding happens in place, so the coded bytes stay at the front and the buffer grows behind
    // them: 100 coded bytes with a 300-byte payload would give 416.
    buffer.resize(expected.size() + coded.size() + 16, 0);
    std::uint32_t decoded = 0;
    ASSERT_TRUE(decodeCodedData(buffer.data(), static_cast<std::uint32_t>(coded.size()),
                                static_cast<std::uint32_t>(buffer.size()), &decoded));
    ASSERT_EQ(decoded, expected.size());
    // Cuts off the working space, as vector equality also compares lengths.
    buffer.resize(decoded);
    EXPECT_EQ(buffer, expected);
}

TEST(CodecKnownAnswer, SystemDataImageDecodesToItsPayload) {
    z64test::ScopedDefaultHeap heap{1u << 20};
    KnownBytes image = knownAnswerFile("system_1024.dat");
    const KnownBytes expected = knownAnswerFile("system_1024.expected");
    ASSERT_EQ(image.size(), 1024u);
    // The image is transformed in place at a fixed length, so the two files can match only when
    // equally long.
    ASSERT_EQ(expected.size(), image.size());
    ASSERT_TRUE(codeSystemData(image.data(), static_cast<std::uint32_t>(image.size()), 0));
    EXPECT_EQ(image, expected);
}

}  // namespace
}  // namespace vantor
