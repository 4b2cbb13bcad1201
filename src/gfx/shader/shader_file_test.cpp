// Tests of the shader file reader: header and part-A checks, code access, names, profiles and
// failing memory.
#include "gfx/shader/shader_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/device/device_test_support.h"
#include "system/mgfx/streams.h"
#include "testing/code_blob_writer.h"
#include "testing/failing_allocator.h"
#include "testing/shader_file_writer.h"

namespace shader_file_test {

using Bytes = std::vector<std::uint8_t>;
using mgfx::CShaderFile;
using z64test::putShaderWord;
using z64test::shaderWord;

// Loads the bytes through a memory stream.
CShaderFile* loadBytes(const Bytes& bytes, mgfx::IMemoryAllocator* allocator,
                       mgfx::IMemoryAllocator* codeAllocator) {
    // The stream lives only for this call, and callers also pass byte vectors that are
    // temporaries. The returned file therefore has to hold its own copies of part A and part B; a
    // pointer kept into the input would dangle as soon as the load statement ends.
    mgfx::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
    return mgfx::loadShaderFile(&stream, allocator, codeAllocator);
}

// The argument sets the number of program words in the blob, so fullPlan can hold two vertex blobs
// of different length, vertexBlob() and vertexBlob(3). The constant mWVP is what the code tests
// look up to see that a real vertex blob reached the device.
std::vector<std::uint8_t> vertexBlob(std::uint32_t programWords = 0) {
    return z64test::codeBlob(false, 3, 0, {{"mWVP", 2, 2, 3, 0, 4, 4, 4}}, programWords);
}

std::vector<std::uint8_t> pixelBlob(std::uint32_t programWords = 0) {
    return z64test::codeBlob(true, 3, 0, {{"vColor", 2, 1, 3, 0, 1, 1, 4}}, programWords);
}

// A file with something in every section: two state tables, variations, two techniques per
// row with bindings, code, an accessory and a parameter table.
z64test::ShaderFilePlan fullPlan() {
    z64test::ShaderFilePlan plan;
    // With both names filled in, getName has to return the long one. The inline name is returned
    // when the file has no long name, as ShaderFileName checks.
    plan.name = "inline";
    plan.longName = "a much longer shader name";
    plan.vertexProfile = 32;
    plan.pixelProfile = 65568;
    plan.techniqueCount = 2;
    plan.table1 = {0x10, 0x30};
    plan.table5 = {{1, 2, 3}};
    // The byte count must match the length of the rows in the next line. Row 1 is filled with 9 so
    // that reading it can't be confused with row 0, which starts with 1.
    plan.variationBytes = 8;
    plan.variations = {{1, 2, 3, 4, 5, 6, 7, 8}, {9, 9, 9, 9, 9, 9, 9, 9}};
    // The record count comes from the plan, so the technique count, the state tables and the
    // variations must be set before this loop. Here it is 2 techniques x 2 table-1 entries x 2
    // variations = 8 records, numbered 0 to 7.
    for (std::size_t i = 0; i < z64test::shaderTechniqueRecordCount(plan); ++i) {
        z64test::ShaderTechniqueRecord record;
        // The index alternates between the two vertex blobs, so odd records use blob 1. There is a
        // single pixel blob, hence index 0 throughout.
        record.vertex = static_cast<std::int16_t>(i % 2);
        record.pixel = 0;
        // The record number goes into the second binding's text, so a test can tell from the text
        // alone which record it reached: record 7 has "sNormal7".
        record.bindings = {{3, 0, 1, -1, "sBase"}, {130, 130, 2, 0, "sNormal" + std::to_string(i)}};
        plan.techniques.push_back(record);
    }
    plan.vertexCode = {vertexBlob(), vertexBlob(3)};
    plan.pixelCode = {pixelBlob()};
    plan.accessories = {{"ToneMap", 2, {{"Type", 1}, {"Exposure", 7}}}};
    plan.hasParameterTable = true;
    plan.parameterTable.parameters = {{0, 4, 0, "vTint", {1, 2, 3, 4}}, {2, 7, 0, "mExtra", {}}};
    plan.parameterTable.textures = {{1, 5, 6, 0, -1, "tDiffuse"}};
    plan.partAPadding = 4;  // zeros that nothing points at
    return plan;
}

// Fixture for loads that need no device. Objects and code have separate allocators, so a test can
// see which of the two memories is held or freed. TearDown runs after each test body and turns a
// forgotten release, or a refused load that kept memory, into a failure.
class ShaderFileLoad : public ::testing::Test {
protected:
    CShaderFile* load(const Bytes& bytes) { return loadBytes(bytes, &allocator, &codeAllocator); }
    void TearDown() override {
        EXPECT_EQ(allocator.live(), 0);
        EXPECT_EQ(codeAllocator.live(), 0);
    }
    z64test::FailingAllocator allocator;
    z64test::FailingAllocator codeAllocator;
};

TEST_F(ShaderFileLoad, WellFormedFileAnswersWhatWasWritten) {
    const z64test::ShaderFilePlan plan = fullPlan();
    const Bytes bytes = z64test::shaderFile(plan);
    CShaderFile* file = load(bytes);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getRefCount(), 1);
    EXPECT_EQ(allocator.live(), 1);      // the object with part A
    EXPECT_EQ(codeAllocator.live(), 1);  // part B
    EXPECT_STREQ(file->getName(), "a much longer shader name");
    EXPECT_EQ(file->techniqueCount(), 2u);
    EXPECT_EQ(file->count(CShaderFile::TABLE1), 2u);
    EXPECT_EQ(file->count(CShaderFile::VARIATIONS), 2u);
    ASSERT_NE(file->entry(CShaderFile::VARIATIONS, 1), nullptr);
    // Variation 1 is the row of nines. Index 2 equals the count and index 0 of the empty table 0
    // is also outside its count, so both of the following lookups give null.
    EXPECT_EQ(file->entry(CShaderFile::VARIATIONS, 1)[0], 9);
    EXPECT_EQ(file->entry(CShaderFile::VARIATIONS, 2), nullptr);
    EXPECT_EQ(file->entry(CShaderFile::TABLE0, 0), nullptr);
    // Part A must stay byte for byte as it was in the file. Offsets in it are not turned into
    // addresses on load, which is why the tests below can add them to data().
    EXPECT_EQ(std::memcmp(file->data(), bytes.data(), file->sizeA()), 0);

    // Row (table-1 index 1, variation 1): techniques 0 and 1 are records 6 and 7.
    const std::uint8_t* row = file->techniqueRecord(0, 1, 0, 0, 0, 0, 1);
    ASSERT_NE(row, nullptr);
    // techniqueRecord points at technique 0 of the row, and records are 8 bytes apart, so row + 8
    // is technique 1. That is record 7: vertex index 7 % 2 = 1.
    const mgfx::S_SHADER_TECHNIQUE second = CShaderFile::readTechnique(row + 8);
    EXPECT_EQ(second.vertex, 1);
    EXPECT_EQ(second.pixel, 0);
    ASSERT_EQ(file->bindingCount(second.bindings), 2);
    // Binding entries are 12 bytes long, so the second one starts at byte 12; its first byte is
    // the 130 written by fullPlan.
    const std::uint8_t* entries = file->bindingEntries(second.bindings);
    EXPECT_EQ(entries[12], 130);
    // shaderWord takes a byte vector, so the 12 bytes of the second entry are copied into one
    // first. The word at byte 8 of an entry is the text's offset, counted from the start of part
    // A.
    const std::uint32_t text = shaderWord(Bytes(entries + 12, entries + 24), 8);
    EXPECT_STREQ(reinterpret_cast<const char*>(file->data() + text), "sNormal7");

    const std::uint8_t* accessory = file->accessory(0);
    ASSERT_NE(accessory, nullptr);
    // The file stores a hash in the accessory's first word, not the text, so the name is compared
    // by hashing it again.
    EXPECT_EQ(shaderWord(Bytes(accessory, accessory + 4), 0), mgfx::hashShaderName("ToneMap"));
    const std::uint8_t* exposure = mgfx::findNamedEntry(accessory, "Exposure");
    ASSERT_NE(exposure, nullptr);
    // A setting is 8 bytes: its value is the second word, here the 7 written for "Exposure".
    EXPECT_EQ(shaderWord(Bytes(exposure, exposure + 8), 4), 7u);
    EXPECT_EQ(mgfx::findNamedEntry(accessory, "Missing"), nullptr);
    EXPECT_EQ(file->parameterTable(), file->data() + file->headerWord(172));
    EXPECT_EQ(file->release(), 0);
}

TEST(ShaderFileName, HashAndNameChoice) {
    EXPECT_EQ(mgfx::hashShaderName(""), 0u);
    // Each character multiplies the running hash by 27 and adds its code: 'a' gives 97, then 'b'
    // gives 97 x 27 + 98 = 2717.
    EXPECT_EQ(mgfx::hashShaderName("ab"), 97u * 27u + 98u);
    // 32-bit wrap: 27^7 x 'z' passes 2^32.
    EXPECT_EQ(mgfx::hashShaderName("zzzzzzzz"), z64test::shaderNameHash("zzzzzzzz"));

    z64test::FailingAllocator allocator;
    z64test::ShaderFilePlan plan;
    plan.name = "inline name";
    plan.partAPadding = 4;
    // One allocator serves both the object and the code here, so a single live count covers the
    // whole file.
    CShaderFile* file = loadBytes(z64test::shaderFile(plan), &allocator, &allocator);
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(file->getName(), "inline name");
    file->release();
    EXPECT_EQ(allocator.live(), 0);
}

// One header change per row, applied to a minimal file (part A 185 bytes, no code).
struct HeaderCase {
    // Printed when a row fails, since all rows share the same expectations in one loop.
    const char* what;
    std::function<void(Bytes&)> change;
    bool accepted;
};

TEST_F(ShaderFileLoad, HeaderRules) {
    // The single padding byte brings part A to 185 bytes, one more than the 184 that the cases
    // below show to be refused.
    z64test::ShaderFilePlan plan;
    plan.partAPadding = 1;
    const Bytes minimal = z64test::shaderFile(plan);
    ASSERT_EQ(shaderWord(minimal, z64test::kShaderSizeAField), 185u);
    // Size A, the total and the real byte count change together, so the sizes still agree with one
    // another and only the lower limit on size A can refuse the file. The words are written before
    // the resize because a size of 0 leaves no bytes to write to.
    auto setSizeA = [](Bytes& b, std::uint32_t sizeA) {
        putShaderWord(b, z64test::kShaderSizeAField, sizeA);
        putShaderWord(b, z64test::kShaderTotalField, sizeA);
        b.resize(sizeA);
    };
    const std::vector<HeaderCase> cases = {
        {"as written", [](Bytes&) {}, true},
        {"version 0116", [](Bytes& b) { std::memcpy(b.data() + 4, "6110", 4); }, false},
        {"version 0118", [](Bytes& b) { std::memcpy(b.data() + 4, "8110", 4); }, false},
        {"version read the other way", [](Bytes& b) { std::memcpy(b.data() + 4, "0117", 4); },
         false},
        {"tag", [](Bytes& b) { b[0] = 'Z'; }, false},
        {"size A 184", [&](Bytes& b) { setSizeA(b, 184); }, false},
        {"size A 0", [&](Bytes& b) { setSizeA(b, 0); }, false},
        {"total one more", [](Bytes& b) { putShaderWord(b, 8, 186); }, false},
        {"size B wraps the total",
         [](Bytes& b) { putShaderWord(b, z64test::kShaderSizeBField, 0xFFFFFFFFu - 184u + 2u); },
         false},
        {"size A at 2^31 + 185", [](Bytes& b) { putShaderWord(b, 176, 0x80000000u + 185u); },
         false},
        {"header cut", [](Bytes& b) { b.resize(183); }, false},
        {"part A cut", [](Bytes& b) { b.resize(184); }, false},
        {"kind 1 with global slot 35",
         [](Bytes& b) {
             // Bit 3 of the word at 68 stands for slot 35, so this word starts at slot 32 (32 + 3
             // = 35). The three rows together fix the limit: kind 1 accepts slot 34 but not 35,
             // while kind 2 accepts 35.
             b[14] = 1;
             putShaderWord(b, 68, 1u << 3);
         },
         false},
        {"kind 1 with global slot 34",
         [](Bytes& b) {
             b[14] = 1;
             putShaderWord(b, 68, 1u << 2);
         },
         true},
        {"kind 2 with global slot 35",
         [](Bytes& b) {
             b[14] = 2;
             putShaderWord(b, 68, 1u << 3);
         },
         true},
    };
    for (const HeaderCase& c : cases) {
        // Changes are made to a fresh copy, so one row can't influence the next.
        Bytes bytes = minimal;
        c.change(bytes);
        CShaderFile* file = load(bytes);
        EXPECT_EQ(file != nullptr, c.accepted) << c.what;
        if (file) {
            EXPECT_EQ(file->release(), 0);
        }
        EXPECT_EQ(allocator.live(), 0) << c.what;
        EXPECT_EQ(codeAllocator.live(), 0) << c.what;
    }
}

// The header still announces the full part B while its last byte is gone. By then the object and
// the code memory may already have been requested; TearDown checks that both were given back.
TEST_F(ShaderFileLoad, ShortPartBIsRefusedAndFreed) {
    Bytes bytes = z64test::shaderFile(fullPlan());
    bytes.pop_back();
    EXPECT_EQ(load(bytes), nullptr);
}

// Each row breaks one offset or count of part A in the full file; every row is refused.
struct PartACase {
    const char* what;
    std::function<void(Bytes&)> change;
};

// Word 4 of a technique record is the offset of its binding list from the start of the file, so
// this gives the list of record 0. The list begins with its entry count and the 12-byte entries
// follow at + 4.
std::uint32_t firstBindingList(const Bytes& b) {
    return shaderWord(b, shaderWord(b, z64test::kShaderTechniquesField) + 4);
}

// Offsets inside the parameter table are relative, unlike the header's. The word at + 20 counts
// from the table, and the words in the list it leads to count from that list.
std::uint32_t firstParameterRecord(const Bytes& b) {
    const std::uint32_t table = shaderWord(b, z64test::kShaderParameterTableField);
    const std::uint32_t list = table + shaderWord(b, table + 20);
    return list + shaderWord(b, list);
}

TEST_F(ShaderFileLoad, PartAOffsetsAndCountsAreChecked) {
    const Bytes good = z64test::shaderFile(fullPlan());
    const std::uint32_t sizeA = shaderWord(good, z64test::kShaderSizeAField);
    {
        // The unchanged file has to load first. Otherwise the refusals below would prove nothing,
        // because something other than the changed field could be causing them.
        CShaderFile* file = load(good);
        ASSERT_NE(file, nullptr);
        file->release();
    }
    // Without techniques, a count change reaches only its own table's check.
    auto noTechniques = [](Bytes& b) { putShaderWord(b, 60, 0); };
    auto nonZeroTail = [&](Bytes& b, std::size_t n) {
        for (std::size_t i = sizeA - n; i < sizeA; ++i) b[i] = 'x';
    };
    std::vector<PartACase> cases = {
        {"long name past part A", [&](Bytes& b) { putShaderWord(b, 116, sizeA); }},
        {"long name not ended in part A",
         [&](Bytes& b) {
             // The parameter table's last text is at the end of part A: run it into part B.
             nonZeroTail(b, 2);
             // The name starts two bytes before the end of part A and both are 'x', so no
             // terminator is found inside part A. A zero byte further on, in part B, must not
             // count as its end.
             putShaderWord(b, 116, sizeA - 2);
         }},
        {"inline name without its end",
         [](Bytes& b) {
             // Long name offset 0 selects the inline name, which occupies bytes 16 to 51. Filling
             // all 36 bytes leaves it without a terminator.
             putShaderWord(b, 116, 0);
             std::memset(b.data() + 16, 'n', 36);
         }},
        {"table 1 count",
         [&](Bytes& b) {
             noTechniques(b);
             putShaderWord(b, 76, sizeA / 4);
         }},
        {"table 1 offset", [&](Bytes& b) { putShaderWord(b, 124, sizeA - 4); }},
        {"table 0 offset with a count",
         [&](Bytes& b) {
             // Table 0 is empty in the full file, so it needs a count before its offset is looked
             // at. An entry takes 48 bytes and only 47 are left.
             putShaderWord(b, 72, 1);
             putShaderWord(b, 120, sizeA - 47);
         }},
        {"table 2 count",
         [&](Bytes& b) {
             noTechniques(b);
             // One entry more than could fit in all of part A, so the check fails wherever the
             // table starts. The rows for tables 3 and 4 work the same way with entries of 8 and
             // 40 bytes.
             putShaderWord(b, 80, sizeA / 16 + 1);
         }},
        {"table 3 count",
         [&](Bytes& b) {
             noTechniques(b);
             putShaderWord(b, 84, sizeA / 8 + 1);
         }},
        {"table 4 count",
         [&](Bytes& b) {
             noTechniques(b);
             putShaderWord(b, 88, sizeA / 40 + 1);
         }},
        {"table 5 count wraps 32 bits",
         [&](Bytes& b) {
             noTechniques(b);
             // For an entry size that is a multiple of 4, this count times the size wraps to the
             // size of one entry. A check done in 32 bits would take it for a table with one
             // entry.
             putShaderWord(b, 92, 0x40000001u);
         }},
        {"table 0 count wraps 32 bits",
         [&](Bytes& b) {
             noTechniques(b);
             // 0x15555556 x 48 is 4 x 2^32 + 32, which is 32 in 32-bit arithmetic and would seem
             // to fit.
             putShaderWord(b, 72, 0x15555556u);
         }},
        {"variation bytes", [&](Bytes& b) { putShaderWord(b, 100, sizeA); }},
        {"variation count x bytes wraps",
         [&](Bytes& b) {
             noTechniques(b);
             // 0x10000 x 0x10000 is 2^32, so a 32-bit product would be 0 bytes.
             putShaderWord(b, 96, 0x10000u);
             putShaderWord(b, 100, 0x10000u);
         }},
        {"technique product wraps 32 bits to 0",
         [&](Bytes& b) {
             // Zero-byte variations let the large count pass the variation table's own check, so
             // the technique product is what gets tested: 0x10000 techniques x 2 table-1 entries x
             // 0x10000 variations = 2^33, whose low 32 bits are 0.
             putShaderWord(b, 96, 0x10000u);  // variations of 0 bytes
             putShaderWord(b, 100, 0);
             putShaderWord(b, 60, 0x10000u);
         }},
        {"technique product past part A", [&](Bytes& b) { putShaderWord(b, 60, sizeA / 16); }},
        {"technique table offset", [&](Bytes& b) { putShaderWord(b, 148, sizeA - 8); }},
        {"binding list offset",
         [&](Bytes& b) { putShaderWord(b, shaderWord(b, 148) + 12, sizeA - 3); }},
        {"binding entry count",
         [&](Bytes& b) { putShaderWord(b, firstBindingList(b), sizeA / 12); }},
        {"binding text offset",
         [&](Bytes& b) { putShaderWord(b, firstBindingList(b) + 4 + 8, sizeA); }},
        {"binding text not ended",
         [&](Bytes& b) {
             nonZeroTail(b, 3);
             putShaderWord(b, firstBindingList(b) + 16 + 8, sizeA - 3);
         }},
        {"last record's binding list",
         [&](Bytes& b) { putShaderWord(b, shaderWord(b, 148) + 8 * 7 + 4, sizeA); }},
        {"vertex code table", [&](Bytes& b) { putShaderWord(b, 152, sizeA - 15); }},
        {"pixel code count", [&](Bytes& b) { putShaderWord(b, 108, sizeA / 8); }},
        {"accessory table", [&](Bytes& b) { putShaderWord(b, 160, sizeA - 3); }},
        {"accessory descriptor offset",
         [&](Bytes& b) { putShaderWord(b, shaderWord(b, 160), sizeA); }},
        {"accessory setting count",
         [&](Bytes& b) {
             // The descriptor's offset counts from the table entry that holds it; for entry 0 that
             // is the start of the accessory table.
             const std::uint32_t at = shaderWord(b, 160) + shaderWord(b, shaderWord(b, 160));
             putShaderWord(b, at + 8, 0x20000000u);  // x 8 wraps 32 bits to 0
         }},
        {"accessory count", [&](Bytes& b) { putShaderWord(b, 112, sizeA / 4); }},
        {"parameter table offset", [&](Bytes& b) { putShaderWord(b, 172, sizeA - 7); }},
        {"parameter table header cut",
         [&](Bytes& b) {
             // A known version in the last 8 bytes of part A.
             putShaderWord(b, 172, sizeA - 8);
             std::memcpy(b.data() + sizeA - 4, "5000", 4);
         }},
        {"parameter count", [&](Bytes& b) { putShaderWord(b, shaderWord(b, 172) + 8, sizeA / 4); }},
        {"parameter record offset",
         [&](Bytes& b) {
             const std::uint32_t table = shaderWord(b, 172);
             putShaderWord(b, table + shaderWord(b, table + 20), sizeA);
         }},
        {"parameter name",
         [&](Bytes& b) { putShaderWord(b, firstParameterRecord(b) + 16, sizeA); }},
        {"parameter default",
         [&](Bytes& b) {
             // vTint's four floats, moved so that the last one runs past part A.
             const std::uint32_t record = firstParameterRecord(b);
             // The default's offset counts from its record, so it now starts at sizeA - 12. Four
             // floats need 16 bytes and the last one falls outside.
             putShaderWord(b, record + 32, sizeA - record - 12);
         }},
        {"parameter array default",
         [&](Bytes& b) { putShaderWord(b, firstParameterRecord(b) + 8, 0x10000000u); }},
        {"texture list", [&](Bytes& b) { putShaderWord(b, shaderWord(b, 172) + 24, sizeA); }},
        {"texture name",
         [&](Bytes& b) {
             const std::uint32_t table = shaderWord(b, 172);
             const std::uint32_t list = table + shaderWord(b, table + 24);
             putShaderWord(b, list + shaderWord(b, list) + 28, sizeA);
         }},
    };
    for (const PartACase& c : cases) {
        Bytes bytes = good;
        c.change(bytes);
        CShaderFile* file = load(bytes);
        EXPECT_EQ(file, nullptr) << c.what;
        if (file) file->release();
    }
}

TEST_F(ShaderFileLoad, TablesOfOtherVersionsAndEmptyCountsAreNotRead) {
    Bytes bytes = z64test::shaderFile(fullPlan());
    const std::uint32_t table = shaderWord(bytes, z64test::kShaderParameterTableField);
    // A table with another version doesn't make the load fail: the file is accepted,
    // parameterTable() answers null and the absurd count written next is never used.
    std::memcpy(bytes.data() + table + 4, "3000", 4);
    putShaderWord(bytes, table + 8, 0xFFFFFFFFu);  // not read with that version
    // A count of 0 leaves its offset unread.
    putShaderWord(bytes, 72, 0);
    putShaderWord(bytes, 120, 0xFFFFFFFFu);
    CShaderFile* file = load(bytes);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->parameterTable(), nullptr);
    EXPECT_EQ(file->release(), 0);
}

// Fixture for tests that create shaders or read caps, which need the device from DeviceTest. Its
// TearDown hides the base one, so it has to call it itself, after the memory counts are checked.
class ShaderFileCode : public mgfx::testing::DeviceTest {
protected:
    CShaderFile* load(const Bytes& bytes) { return loadBytes(bytes, &allocator, &codeAllocator); }
    void TearDown() override {
        EXPECT_EQ(allocator.live(), 0);
        EXPECT_EQ(codeAllocator.live(), 0);
        DeviceTest::TearDown();
    }
    z64test::FailingAllocator allocator;
    z64test::FailingAllocator codeAllocator;
};

TEST_F(ShaderFileCode, ShadersComeFromTheirCodeEntries) {
    CShaderFile* file = load(z64test::shaderFile(fullPlan()));
    ASSERT_NE(file, nullptr);
    mgfx::CDX9HLVertexShader* vertex = file->getVertexShader(device, 1);
    ASSERT_NE(vertex, nullptr);
    // Finding the constant shows that the blob of the right kind was used: mWVP is only in the
    // vertex blobs and vColor only in the pixel blob.
    EXPECT_NE(vertex->m_constants->GetConstantByName(0, "mWVP"), 0u);
    mgfx::CDX9HLPixelShader* pixel = file->getPixelShader(device, 0);
    ASSERT_NE(pixel, nullptr);
    EXPECT_NE(pixel->m_constants->GetConstantByName(0, "vColor"), 0u);
    EXPECT_EQ(file->getVertexShader(device, 2), nullptr);
    EXPECT_EQ(file->getVertexShader(device, -1), nullptr);
    EXPECT_EQ(file->getPixelShader(device, 1), nullptr);
    // The count drops straight to 0, so the file keeps no reference to the shaders it creates; the
    // caller owns them.
    EXPECT_EQ(vertex->release(), 0);
    EXPECT_EQ(pixel->release(), 0);

    // Gives back part B alone. Shader creation answers null from here on, while names, state
    // tables and technique records still work because they live in part A.
    file->releaseCode();
    EXPECT_FALSE(file->hasCode());
    EXPECT_EQ(codeAllocator.live(), 0);
    EXPECT_EQ(file->getVertexShader(device, 0), nullptr);
    EXPECT_EQ(file->getPixelShader(device, 0), nullptr);
    // Part A stays readable.
    EXPECT_STREQ(file->getName(), "a much longer shader name");
    bool exact = false;
    // Table 1 holds 0x10 and 0x30, so 0x30 is found at index 1 as an exact match.
    EXPECT_EQ(file->findStateEntry1(0x30, exact), 1);
    EXPECT_TRUE(exact);
    EXPECT_NE(file->techniqueRecord(0, 1, 0, 0, 0, 0, 1), nullptr);
    file->releaseCode();  // a second time changes nothing
    EXPECT_EQ(file->release(), 0);
}

// Each row moves code entry 0 of the vertex table; none of them creates a shader.
TEST_F(ShaderFileCode, CodeEntriesOutsidePartBCreateNothing) {
    const Bytes good = z64test::shaderFile(fullPlan());
    const std::uint32_t sizeB = shaderWord(good, z64test::kShaderSizeBField);
    // A code entry is two words, an offset from the start of part B and a byte count. Loading
    // doesn't check these; getVertexShader does when the entry is used, so a bad entry costs that
    // one shader and not the file.
    const std::uint32_t entry = shaderWord(good, z64test::kShaderVertexTableField);
    const std::uint32_t codeBytes = shaderWord(good, entry + 4);
    struct Case {
        const char* what;
        // In the wrapping row, 8 + 0xFFFFFFFC is 4 in 32 bits, which would look like a range
        // inside part B. The first row ends at sizeB + 4, one word too far.
        std::uint32_t offset, bytes;
    };
    const Case cases[] = {
        {"one word past the end", sizeB - codeBytes + 4, codeBytes},
        {"size past the end", 0, sizeB + 4},
        {"offset plus size wraps", 8, 0xFFFFFFFCu},
        {"offset past the end", sizeB + 4, 0},
        {"unaligned offset", 2, codeBytes},
        {"no bytes", 0, 0},
        {"cut blob", 0, codeBytes - 4},  // the device refuses a blob shorter than its length
    };
    for (const Case& c : cases) {
        Bytes bytes = good;
        putShaderWord(bytes, entry, c.offset);
        putShaderWord(bytes, entry + 4, c.bytes);
        CShaderFile* file = load(bytes);
        ASSERT_NE(file, nullptr) << c.what;  // part A is fine
        EXPECT_EQ(file->getVertexShader(device, 0), nullptr) << c.what;
        // Entry 1 was left alone and must still give a shader.
        mgfx::CDX9HLVertexShader* other = file->getVertexShader(device, 1);
        EXPECT_NE(other, nullptr) << c.what;
        if (other) other->release();
        file->release();
    }
}

// Caps of three devices: 3.0 with the 2.0 extensions, 2.0 without them, 1.1 / 1.4.
struct ProfileCase {
    std::uint32_t vertex, pixel;
    // Expected answers in the order of the devices array below.
    bool full, plain20, old;
};

TEST_F(ShaderFileCode, ProfilesAgainstCaps) {
    const ProfileCase cases[] = {
        {0, 0, true, true, true},        {1, 0, true, true, true},
        {16, 0, true, true, false},      {17, 0, true, false, false},
        {19, 0, true, false, false},     {32, 0, true, false, false},
        {47, 0, true, false, false},     {2, 0, false, false, false},
        {20, 0, false, false, false},    {0, 65537, true, true, true},
        {0, 65539, true, true, true},    {0, 65540, false, false, false},
        {0, 65541, true, true, true},    {0, 65552, true, true, false},
        {0, 65553, true, false, false},  {0, 65556, true, false, false},
        {0, 65557, false, false, false}, {0, 65568, true, false, false},
        {0, 65583, true, false, false},  {0, 1, false, false, false},
        {16, 65552, true, true, false},  {32, 65552, true, false, false},
    };
    struct Caps {
        std::uint32_t vs, ps, vsCaps, psCaps;
    };
    const Caps devices[] = {{0xFFFE0300u, 0xFFFF0300u, 1, 1},
                            {0xFFFE0200u, 0xFFFF0200u, 0, 0},
                            {0xFFFE0101u, 0xFFFF0104u, 1, 1}};
    for (int d = 0; d < 3; ++d) {
        // The same device is asked again after its caps change, so the answers can differ only if
        // the check reads the caps on each call.
        d3d9::D3DCAPS9& caps = factory->script().caps;
        caps.VertexShaderVersion = devices[d].vs;
        caps.PixelShaderVersion = devices[d].ps;
        caps.VS20Caps.Caps = devices[d].vsCaps;
        caps.PS20Caps.Caps = devices[d].psCaps;
        for (const ProfileCase& c : cases) {
            const bool expected = d == 0 ? c.full : d == 1 ? c.plain20 : c.old;
            EXPECT_EQ(mgfx::checkShaderProfiles(device, c.vertex, c.pixel), expected)
                << "device " << d << " codes " << c.vertex << ", " << c.pixel;
        }
    }
    // Even profile codes 0 and 0, accepted on all three devices above, are refused without a
    // device.
    EXPECT_FALSE(mgfx::checkShaderProfiles(nullptr, 0, 0));

    // A file tests a profile only when it has shaders of that kind.
    z64test::ShaderFilePlan plan;
    // The plan has no vertex code, so this vertex profile must play no part in the result; only
    // the pixel profile is compared with the caps.
    plan.vertexProfile = 99;
    plan.pixelProfile = 65568;
    plan.pixelCode = {pixelBlob()};
    CShaderFile* file = load(z64test::shaderFile(plan));
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(file->checkProfiles(device));  // 1.4 pixel caps are still set
    // Only the pixel version is raised. The extension caps are still 1 from the last device row,
    // which is what profile 65568 needs along with it.
    factory->script().caps.PixelShaderVersion = 0xFFFF0300u;
    EXPECT_TRUE(file->checkProfiles(device));
    file->release();
}

TEST(ShaderFileMemory, EveryFailingRequestGivesNullAndFreesAll) {
    const Bytes bytes = z64test::shaderFile(fullPlan());
    bool loaded = false;
    // n is the number of requests that succeed before one fails: 0 fails the object, 1 fails part
    // B, and 2 is never reached, so the load works. The limit of 16 ends the loop if no load ever
    // succeeds, and the check after it then fails.
    for (long n = 0; n < 16 && !loaded; ++n) {
        z64test::FailingAllocator allocator(n);
        CShaderFile* file = loadBytes(bytes, &allocator, &allocator);
        if (file) {
            loaded = true;
            EXPECT_EQ(n, 2);  // the object with part A, then part B
            EXPECT_EQ(file->release(), 0);
        }
        EXPECT_EQ(allocator.live(), 0) << n;
    }
    EXPECT_TRUE(loaded);
    // Separate code memory: failing part B frees the object from the other allocator.
    z64test::FailingAllocator objects;
    // The object's memory is granted and the first code request fails, so the object must go back
    // to the allocator it came from, not to the one that failed.
    z64test::FailingAllocator code(0);
    EXPECT_EQ(loadBytes(bytes, &objects, &code), nullptr);
    EXPECT_EQ(objects.live(), 0);
    EXPECT_EQ(code.live(), 0);
}

}  // namespace shader_file_test
