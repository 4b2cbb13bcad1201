// The multi-BRDF table and shader: loading and bounds of the table, value lists, selection by
// index and by name, variation keys, slots and the BRDF texture's stage.
#include "gfx/shader/multi_brdf_shader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/shader/shader_fixture_test_support.h"
#include "gfx/shader/shader_kind_factory.h"
#include "gfx/shader/shader_state_manager.h"
#include "system/mgfx/streams.h"
#include "testing/failing_allocator.h"
#include "testing/shader_draw_state_writer.h"
#include "testing/shader_file_writer.h"

namespace mgfx {
namespace multi_brdf_test {

using Bytes = std::vector<std::uint8_t>;
using Keys = std::array<std::int32_t, 6>;

// The sampler that the plan's one kind-130 binding names. brdfStage() has to come back with it,
// and the texture test looks for the table's texture in this slot.
constexpr std::int16_t kBRDFSampler = 2;

// Derives each field from i, so a value taken from the wrong entry shows up. Entry 1 has word0
// 0xA1, scale (2, 3, 4), offset (10 to 13), size (20 to 23) and ambient (30 to 33). In entry 0
// offset, size and ambient are all (0, 1, 2, 3), so only a higher entry can tell these three
// fields apart.
z64test::ShaderBRDFEntry entry(int i, const std::string& name = {}) {
    const float f = static_cast<float>(i);
    z64test::ShaderBRDFEntry e;
    e.word0 = 0xA0 + static_cast<std::uint32_t>(i);
    e.scale = {f + 1, f + 2, f + 3};
    e.offset = {10 * f, 10 * f + 1, 10 * f + 2, 10 * f + 3};
    e.size = {20 * f, 20 * f + 1, 20 * f + 2, 20 * f + 3};
    e.bytes48.fill(static_cast<std::uint8_t>(0x40 + i));
    e.bytes64.fill(static_cast<std::uint8_t>(0x60 + i));
    e.ambient = {30 * f, 30 * f + 1, 30 * f + 2, 30 * f + 3};
    e.name = name;
    return e;
}

// The names go into the entries whatever the flag says; `named` sets only the block's own flag. A
// block can therefore be built from "red" and "blue" and still count as unnamed, which the
// name-selection test uses.
z64test::ShaderBRDFBlock block(std::vector<std::string> names, bool named) {
    z64test::ShaderBRDFBlock b;
    for (std::size_t i = 0; i < names.size(); ++i)
        b.entries.push_back(entry(static_cast<int>(i), names[i]));
    b.names = named;
    return b;
}
// Its two names take 4 + 5 = 9 bytes with their zeros. The layout test and the shortened-name test
// count on that size.
z64test::ShaderBRDFBlock redBlue() { return block({"red", "blue"}, true); }

// Six 32-bit keys copied as they lie in memory, 24 bytes in all; brdfPlan's record size has to
// agree.
Bytes keyRecord(const Keys& keys) {
    Bytes r(4 * keys.size());
    std::memcpy(r.data(), keys.data(), r.size());
    return r;
}

// Variations of every BRDF count, then one that serves a material without a kind-128 texture.
z64test::ShaderFilePlan brdfPlan(const z64test::ShaderBRDFBlock& b,
                                 const std::vector<Keys>& variations = {}) {
    z64test::ShaderFilePlan plan = z64test::plainShaderPlan("brdf");
    plan.variationBytes = 24;
    // Drops the plain plan's own records, so the ones added below are the only variations a test
    // can select.
    plan.variations.clear();
    // An empty list means the default set: (n, 0, 0, ...) for n = 0 to 4, then (1, -1, -1, ...). A
    // caller's list replaces the set completely, because the loop after this branch is the only
    // other source.
    if (variations.empty()) {
        for (std::int32_t n = 0; n <= 4; ++n)
            plan.variations.push_back(keyRecord({n, 0, 0, 0, 0, 0}));
        plan.variations.push_back(keyRecord({1, -1, -1, 0, 0, 0}));
    }
    for (const Keys& k : variations) plan.variations.push_back(keyRecord(k));
    z64test::fillShaderTechniques(
        plan, std::vector<z64test::ShaderSamplerBinding>{{130, 0, kBRDFSampler, -1, "sBRDF"}});
    plan.hasBRDFBlock = true;
    plan.brdfBlock = b;
    return plan;
}

// A parameter record naming a parameter, with an optional ';' list behind it.
Bytes parameterRecord(const std::string& name, const std::string& list = {}) {
    // The fixed part is 40 bytes and the strings follow it. The words at 16 and 36 hold byte
    // offsets from the start of the record. For "MBNum" with "a;b;c" the name lies at 40 and,
    // after its 6 bytes, the list at 46. Without a list the word at 36 stays 0.
    Bytes r(40, 0);
    const auto nameAt = static_cast<std::uint32_t>(r.size());
    r.insert(r.end(), name.begin(), name.end());
    r.push_back(0);
    // Written after the inserts, since growing the vector may move its bytes; an offset stays
    // right where a pointer would not.
    std::memcpy(r.data() + 16, &nameAt, 4);
    if (!list.empty()) {
        const auto listAt = static_cast<std::uint32_t>(r.size());
        r.insert(r.end(), list.begin(), list.end());
        r.push_back(0);
        std::memcpy(r.data() + 36, &listAt, 4);
    }
    return r;
}

class MultiBRDFTest : public testing::ShaderFixture {
protected:
    template <class T = CMultiBRDFShader>
    T* make(const z64test::ShaderFilePlan& plan) {
        return makeShader<T>(plan);
    }
    // Hands the byte count to the stream and to the loader as the known size. The stream ends with
    // this call and callers may pass a temporary vector, so the table must not refer to either
    // afterwards. The caller owns the returned reference and ends it with release().
    CMultiBRDFData* load(const Bytes& bytes, bool names) {
        CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        return loadMultiBRDFData(&stream, device, &allocator, names,
                                 static_cast<std::uint32_t>(bytes.size()));
    }
    // Dereferences the block and the slot unchecked, so it needs a shader that was made and a
    // valid slot number.
    static const SShaderParamSlot& slot(CShader* s, std::uint32_t n) {
        return *s->ownBlock()->slot(n);
    }
    // Reads all four indices, whatever count "MBNum" holds.
    static std::array<std::int32_t, 4> indices(CShader* s) {
        const SShaderParamSlot& idx = slot(s, CMultiBRDFShader::MB_IDX);
        return {idx.value.i[0], idx.value.i[1], idx.value.i[2], idx.value.i[3]};
    }
    // A single value goes in with count 0, a list with its length. A failed assertion leaves only
    // this helper: the test is marked as failed but its next lines still run.
    static void setInt(CShader* s, const char* name, std::vector<std::int32_t> values) {
        ASSERT_TRUE(s->setParameterByName(
            name, SHADER_PARAM_INT,
            values.size() > 1 ? static_cast<std::uint32_t>(values.size()) : 0, values.data()));
    }
};

// ---- The table ---------------------------------------------------------------------------------

TEST_F(MultiBRDFTest, TableCarriesEveryEntryFieldInOneAllocation) {
    CMultiBRDFData* data = load(z64test::shaderBRDFBlock(block({"", ""}, false)), false);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(allocator.live(), 1);
    // One live allocation holding more than two entries' worth of bytes: the entries share it with
    // the table object, so a single free has to give back everything.
    EXPECT_GT(allocator.getTagUsedSize(6), 2 * sizeof(SMultiBRDFEntry));
    EXPECT_EQ(data->count(), 2u);
    EXPECT_FALSE(data->hasNames());
    EXPECT_EQ(data->nameOf(0), nullptr);
    // Without names even the empty string finds nothing. In a named table an empty name is a real
    // one with its own index.
    EXPECT_EQ(data->indexOf(""), -1);
    ASSERT_NE(data->firstTexture(), nullptr);
    const SMultiBRDFEntry* e = data->entryAt(1);
    ASSERT_NE(e, nullptr);
    // Index 2 equals the count and is the first one refused.
    EXPECT_EQ(data->entryAt(2), nullptr);
    EXPECT_EQ(e->word0, 0xA1u);
    EXPECT_EQ(e->scale[2], 4.0f);
    EXPECT_EQ(e->offset[3], 13.0f);
    EXPECT_EQ(e->size[1], 21.0f);
    EXPECT_EQ(e->ambient[0], 30.0f);
    EXPECT_EQ(e->bytes48[11], 0x41);
    EXPECT_EQ(e->bytes64[15], 0x61);
    // release() returns the references left; 0 means the test held the last one, and the
    // allocation goes with it.
    EXPECT_EQ(data->release(), 0);
    EXPECT_EQ(allocator.live(), 0);

    // A stream that ends inside the entries, read without a known size.
    const Bytes bytes = z64test::shaderBRDFBlock(redBlue());
    CByteArrayInputStream stream;
    // Header, the whole first entry and 40 of the second entry's 96 bytes. With no size passed,
    // only the short read can reveal the cut, and whatever was allocated by then has to be given
    // back.
    stream.setBuffer(bytes.data(), 0, 32 + 96 + 40);
    EXPECT_EQ(loadMultiBRDFData(&stream, device, &allocator, true), nullptr);
    EXPECT_EQ(loadMultiBRDFData(nullptr, device, &allocator, true), nullptr);
    EXPECT_EQ(allocator.live(), 0);
}

// The writer's layout, read without the reader under test.
TEST_F(MultiBRDFTest, WriterPlacesTheTableInPartA) {
    const Bytes b = z64test::shaderBRDFBlock(redBlue());
    const std::string head(b.begin(), b.begin() + 8);
    EXPECT_EQ(head, "BCLS1000");
    EXPECT_EQ(z64test::shaderWord(b, 12), 2u);
    // The 32-byte header and two 96-byte entries put the names at 224. Their 9 bytes end at 233,
    // where the texture part starts with no padding between.
    EXPECT_EQ(z64test::shaderWord(b, 16), 32u + 96u * 2);
    EXPECT_EQ(z64test::shaderWord(b, 20), 9u);  // "red\0blue\0"
    EXPECT_EQ(z64test::shaderWord(b, 24), 32u + 96u * 2 + 9);
    // Entry 1 starts at 32 + 96 = 128. Within an entry word0 is at 0, the scale at 4, and the two
    // byte arrays at 48 and 64.
    EXPECT_EQ(z64test::shaderWord(b, 32 + 96 + 0), 0xA1u);
    const float scale = 2.0f;  // entry 1's scale x
    EXPECT_EQ(std::memcmp(b.data() + 32 + 96 + 4, &scale, 4), 0);
    EXPECT_EQ(b[32 + 96 + 48], 0x41);
    EXPECT_EQ(b[32 + 96 + 64], 0x61);
    // "blue" follows the four bytes of "red" and its zero, at 224 + 4 = 228.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data()) + 32 + 192 + 4), "blue");
    // 32 + 201 is 233 again, the first byte after the names.
    EXPECT_EQ(std::string(b.begin() + 32 + 201, b.begin() + 32 + 205), "GT9V");

    const Bytes file = z64test::shaderFile(brdfPlan(redBlue()));
    const std::uint32_t at = z64test::shaderWord(file, z64test::kShaderBRDFOffsetField);
    EXPECT_EQ(z64test::shaderWord(file, z64test::kShaderBRDFSizeField), b.size());
    EXPECT_EQ(z64test::shaderWord(file, z64test::kShaderParameterTableField), 1u);
    // The block has to end inside part A, not merely start there.
    EXPECT_LE(at + b.size(), z64test::shaderWord(file, z64test::kShaderSizeAField));
    EXPECT_TRUE(std::equal(b.begin(), b.end(), file.begin() + at));
}

TEST_F(MultiBRDFTest, NamesTakeOffsetsFromTheNameBlock) {
    const Bytes bytes = z64test::shaderBRDFBlock(block({"red", "blue", "", "green"}, true));
    CMultiBRDFData* data = load(bytes, true);
    ASSERT_NE(data, nullptr);
    // Running sums of the name lengths with their zeros: "red" takes 4, "blue" brings it to 9, and
    // the empty name adds its lone zero for 10.
    EXPECT_EQ(data->entryAt(1)->nameOffset, 4u);
    EXPECT_EQ(data->entryAt(2)->nameOffset, 9u);
    EXPECT_EQ(data->entryAt(3)->nameOffset, 10u);
    EXPECT_EQ(data->indexOf("blue"), 1);
    EXPECT_EQ(data->indexOf("green"), 3);
    EXPECT_EQ(data->indexOf(""), 2);
    // Names are compared whole: neither a prefix nor a longer string may match "blue".
    EXPECT_EQ(data->indexOf("blu"), -1);
    EXPECT_EQ(data->indexOf("bluex"), -1);
    EXPECT_EQ(data->findEntry("red"), data->entryAt(0));
    EXPECT_EQ(data->findEntry("violet"), nullptr);
    EXPECT_EQ(data->nameLength(0), 3u);
    EXPECT_EQ(data->nameLength(3), 5u);
    EXPECT_STREQ(data->nameOf(1), "blue");
    EXPECT_EQ(data->release(), 0);

    // Not asked for: no names.
    data = load(bytes, false);
    ASSERT_NE(data, nullptr);
    // The argument decides here, not the block: the same bytes gave names a moment ago.
    EXPECT_FALSE(data->hasNames());
    EXPECT_EQ(data->indexOf("blue"), -1);
    EXPECT_EQ(data->release(), 0);
}

TEST_F(MultiBRDFTest, LastNameEndsAtTheNameBlock) {
    z64test::ShaderBRDFBlock b = redBlue();
    b.nameSize = 7;  // "red\0blu": the last name has no zero byte of its own
    b.gap = 2;       // the texture part stays where the two names put it
    CMultiBRDFData* data = load(z64test::shaderBRDFBlock(b), true);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->nameLength(1), 3u);
    // nameOf() hands out a C string, so a zero has to follow the last name even though the 7
    // counted bytes end in 'u'.
    EXPECT_STREQ(data->nameOf(1), "blu");
    EXPECT_EQ(data->indexOf("blu"), 1);
    EXPECT_EQ(data->release(), 0);
}

// Every block below is refused: the shader is made, ready and without a table, and nothing of
// the block stays allocated.
TEST_F(MultiBRDFTest, BadBlocksLeaveTheShaderReadyWithoutData) {
    using Plan = z64test::ShaderFilePlan;
    // One change to an otherwise good plan, so a refusal can only come from that change.
    struct Case {
        const char* what;
        std::function<void(Plan&)> change;
    };
    // Several values are chosen to get past a careless check. The wrapped entry product is just 32
    // bytes, which would seem to fit. A texture offset of 200 lies before the end of the names at
    // 233, so the distance to skip would be -33. A name size of 4 holds "red" and its zero but
    // nothing for the second entry.
    const Case cases[] = {
        {"tag", [](Plan& p) { p.brdfBlock.tag = "BCLZ"; }},
        {"version", [](Plan& p) { p.brdfBlock.version = "1001"; }},
        {"no entries", [](Plan& p) { p.brdfBlock.entries.clear(); }},
        {"entries wrap", [](Plan& p) { p.brdfBlock.count = 0x02AAAAABu; }},  // 96 n = 2^32 + 32
        {"entries past the block", [](Plan& p) { p.brdfBlock.count = 40; }},
        {"names past the block", [](Plan& p) { p.brdfBlock.nameSize = 0x10000; }},
        {"names wrap", [](Plan& p) { p.brdfBlock.nameOffset = 0xFFFFFFF0u; }},
        {"negative skip", [](Plan& p) { p.brdfBlock.textureOffset = 200; }},
        {"texture past the block", [](Plan& p) { p.brdfBlock.textureOffset = 0xFFFF0000u; }},
        {"fewer names than entries", [](Plan& p) { p.brdfBlock.nameSize = 4; }},
        {"no texture", [](Plan& p) { p.brdfBlock.noTexture = true; }},
        {"offset past the file", [](Plan& p) { p.brdfOffsetWord = 0x100000; }},
        {"size past the file", [](Plan& p) { p.brdfSizeWord = 0x100000; }},
        {"offset and size wrap",
         [](Plan& p) {
             // In 32 bits 0xFFFFFFF0 + 0x40 comes to 0x30, which looks like an end well inside the
             // file.
             p.brdfOffsetWord = 0xFFFFFFF0u;
             p.brdfSizeWord = 0x40;
         }},
        {"short entries", [](Plan& p) { p.brdfSizeWord = 32 + 96 + 10; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so changes do not add up.
        Plan plan = brdfPlan(redBlue());
        c.change(plan);
        CMultiBRDFShader* s = make(plan);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->brdfData(), nullptr);
        // Ready writes 1 to this slot, so the value shows that setup ran on to its defaults
        // although the table was refused.
        EXPECT_EQ(slot(s, CMultiBRDFShader::R_DIRT).value.f[0], 1.0f);
        // Taken off the fixture's list first, because the test gives up the reference itself on
        // the next line.
        shaders.pop_back();
        EXPECT_EQ(s->release(), 0);
        EXPECT_EQ(allocator.live(), 0);
    }
    // The same plan unchanged loads.
    CMultiBRDFShader* s = make(brdfPlan(redBlue()));
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->brdfData(), nullptr);
    EXPECT_TRUE(s->brdfData()->hasNames());
}

TEST_F(MultiBRDFTest, FailingMemoryLeavesNothing) {
    const z64test::ShaderFilePlan plan = brdfPlan(redBlue());
    // Round n makes the request n places beyond the current total fail, so the failure moves one
    // allocation further each time. The loop ends once a shader comes out with its table; the
    // limit of 64 keeps it finite.
    for (long n = 0;; ++n) {
        SCOPED_TRACE(n);
        // requests() is a running total over all rounds, so the position has to be worked out
        // afresh each time.
        allocator.failAt(allocator.requests() + n);
        CMultiBRDFShader* s = make(plan);
        const bool done = s && s->brdfData();
        // A failure may cost the whole shader or only its table; both outcomes are accepted as
        // long as nothing stays allocated.
        if (s) {
            shaders.pop_back();
            EXPECT_EQ(s->release(), 0);
        }
        EXPECT_EQ(allocator.live(), 0);
        if (done || n > 64) break;
    }
    // Turns the failures off again, so that later requests are not hit.
    allocator.failAt(-1);
}

// ---- The shader --------------------------------------------------------------------------------

TEST_F(MultiBRDFTest, ReadyPointsTheSlotsAtTheArrays) {
    CMultiBRDFShader* s = make(brdfPlan(block({"", ""}, false)));
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->brdfData(), nullptr);
    // One BRDF in use, entry 0, is the state before any parameter is set.
    EXPECT_EQ(slot(s, CMultiBRDFShader::MB_NUM).value.i[0], 1);
    EXPECT_EQ(indices(s), (std::array<std::int32_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(slot(s, CMultiBRDFShader::R_DIRT).value.f[0], 1.0f);
    // The slots refer to the shader's own arrays instead of holding copies, so filling an array
    // changes what the slot supplies without setting the parameter again.
    EXPECT_EQ(slot(s, CMultiBRDFShader::MB_OFF).value.ref.data, s->brdfOffset(0));
    EXPECT_EQ(slot(s, CMultiBRDFShader::MB_SIZ).value.ref.data, s->brdfSize(0));
    EXPECT_EQ(slot(s, CMultiBRDFShader::MB_SC).value.ref.data, s->brdfScale(0));
    EXPECT_EQ(slot(s, CMultiBRDFShader::MB_AMB).value.ref.data, s->brdfAmbient(0));
    // Four slots of four 4-byte floats.
    EXPECT_EQ(slot(s, CMultiBRDFShader::MB_AMB).value.ref.size, 64);
    EXPECT_EQ(s->ownBlock()->slot(CMultiBRDFShader::MB_IDX)->declaredCount, 4);
    EXPECT_EQ(s->brdfStage(), kBRDFSampler);
}

TEST_F(MultiBRDFTest, IndexValueListsNameTheEntries) {
    CMultiBRDFShader* plain = make(brdfPlan(block({"", ""}, false)));
    CMultiBRDFShader* named = make(brdfPlan(redBlue()));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(named, nullptr);
    // This record has no list, so the items must come from the table: the entry's name, or its
    // index as text when the table has no names.
    const Bytes idx = parameterRecord("MBIdx");
    const Bytes other = parameterRecord("MBNum", "a;b;c");
    // `room` is the size of the destination, `length` the expected return value and `text` what
    // the destination must hold afterwards.
    struct Case {
        CMultiBRDFShader* s;
        const Bytes* record;
        std::uint32_t n;
        std::size_t room;
        std::uint32_t length;
        const char* text;
    };
    // The returned length is that of the full text even when it does not fit. "blue" needs 5
    // bytes, so with room for 4 the call returns 4 and leaves an empty string, not a cut one. An
    // index past the last entry gives length 0.
    const Case cases[] = {
        {plain, &idx, 0, 8, 1, "0"},   {plain, &idx, 1, 8, 1, "1"},
        {plain, &idx, 2, 8, 0, ""},    {named, &idx, 1, 8, 4, "blue"},
        {named, &idx, 0, 8, 3, "red"}, {named, &idx, 1, 4, 4, ""},  // no room for the zero
        {named, &other, 2, 8, 1, "c"},  // other parameters: the base's list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Filled beforehand, so an expected empty string proves that the call wrote the zero.
        char dst[8] = "x";
        EXPECT_EQ(c.s->getListItem(dst, c.room, c.record->data(), c.n), c.length);
        EXPECT_STREQ(dst, c.text);
    }
    EXPECT_EQ(plain->getListItemCount(idx.data()), 2u);
    // Three items from the record's own list, though the table has two entries.
    EXPECT_EQ(named->getListItemCount(other.data()), 3u);
}

TEST_F(MultiBRDFTest, CountAndIndicesFillTheSlots) {
    z64test::ShaderBRDFBlock b = block({"", "", ""}, false);
    CMultiBRDFShader* s = make(brdfPlan(b));
    ASSERT_NE(s, nullptr);
    // Above the four slots there are, so the key is expected to stop at 4.
    setInt(s, "MBNum", {7});
    // Slot 0 takes entry 2, slot 1 entry 0 and slot 3 entry 1. The table has three entries, so 9
    // names none.
    setInt(s, "MBIdx", {2, 0, 9, 1});
    s->commit();
    EXPECT_EQ(s->currentKey(0), 4u);
    const float* off = s->brdfOffset(0);
    EXPECT_EQ(std::vector<float>(off, off + 4), (std::vector<float>{20, 21, 22, 23}));
    const float* size = s->brdfSize(1);
    EXPECT_EQ(std::vector<float>(size, size + 4), (std::vector<float>{0, 1, 2, 3}));
    const float* amb = s->brdfAmbient(3);
    EXPECT_EQ(std::vector<float>(amb, amb + 4), (std::vector<float>{30, 31, 32, 33}));
    const float* scale = s->brdfScale(0);
    // An entry's scale has three components; the fourth is filled with 0. A cleared slot has 1
    // there instead, as checked below.
    EXPECT_EQ(std::vector<float>(scale, scale + 4), (std::vector<float>{3, 4, 5, 0}));
    // Index 9 has no entry: slot 2 is cleared, its offset kept from before.
    s->setBRDFSlot(2, s->brdfData()->entryAt(1));
    // Slot 2 was just given entry 1, so its old offset of 10 can be recognised. The last index
    // moves from 1 to 2 to show that this list was applied: slot 3's offset goes from 10 to 20.
    setInt(s, "MBIdx", {2, 0, 9, 2});
    s->commit();
    EXPECT_EQ(std::vector<float>(s->brdfScale(2), s->brdfScale(2) + 4),
              (std::vector<float>{0, 0, 0, 1}));
    EXPECT_EQ(std::vector<float>(s->brdfSize(2), s->brdfSize(2) + 4),
              (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(s->brdfAmbient(2)[3], 0.0f);
    EXPECT_EQ(s->brdfOffset(2)[0], 10.0f);
    EXPECT_EQ(s->brdfOffset(3)[0], 20.0f);
    // Fewer in use: the key follows, the other slots stay.
    setInt(s, "MBNum", {1});
    s->commit();
    EXPECT_EQ(s->currentKey(0), 1u);
    // Lowering the count does not clear the slots beyond it; slot 3 still holds entry 2.
    EXPECT_EQ(s->brdfOffset(3)[0], 20.0f);
}

TEST_F(MultiBRDFTest, NamesSelectTheIndices) {
    CMultiBRDFShader* s = make(brdfPlan(block({"red", "blue", "green"}, true)));
    ASSERT_NE(s, nullptr);
    // `material` is the index list passed along with the names; its length matters as well as its
    // values.
    struct Case {
        const char* text;
        std::vector<std::int32_t> material;
        std::array<std::int32_t, 4> expected;
    };
    // Line i of the text sets index i, for as many lines as the material has indices, at most
    // four. With two material indices, "green" gives 2, "violet" is unknown and leaves the
    // material's 2, and the third line, "blue", is not used. A '\r' is dropped only in front of
    // '\n', and the empty first line of the last case matches no name.
    const Case cases[] = {
        {"blue\r\nred", {0, 0}, {1, 0, 0, 0}},
        {"green\nviolet\nblue", {0, 2}, {2, 2, 0, 0}},  // unknown names keep the material's
        {"red\nred\nred\nred\nblue", {1, 1, 1, 1, 1, 1}, {0, 0, 0, 0}},  // at most four
        {"\nblue\r", {2, 2}, {2, 2, 0, 0}},                              // "blue\r" is not a name
    };
    const long live = allocator.live();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Back to zeros, so an index left by the case before cannot pass for a result.
        setInt(s, "MBIdx", {0, 0, 0, 0});
        SShaderParamRequest requests[3] = {
            {0, 0, static_cast<std::uint32_t>(c.material.size()), "MBIdx", c.material.data()},
            {0, 0, 0, "MBName", c.text},
            {0, 0, 0, "MBNum", nullptr}};
        s->setParameters(3, requests);
        // setParameters writes a handle back into each request; its low byte is the slot number.
        EXPECT_EQ(requests[0].handle & 0xFF, CMultiBRDFShader::MB_IDX);
        EXPECT_EQ(indices(s), c.expected);
    }
    EXPECT_EQ(allocator.live(), live);  // the line buffers went back

    // A table without names leaves the indices alone.
    CMultiBRDFShader* plain = make(brdfPlan(block({"red", "blue"}, false)));
    ASSERT_NE(plain, nullptr);
    const std::int32_t material[2] = {1, 1};
    SShaderParamRequest requests[2] = {{0, 0, 2, "MBIdx", material}, {0, 0, 0, "MBName", "blue"}};
    plain->setParameters(2, requests);
    // The zeros are those set at ready: neither the name nor the material's own 1, 1 reaches the
    // slot through this call.
    EXPECT_EQ(indices(plain), (std::array<std::int32_t, 4>{0, 0, 0, 0}));
}

// Keys 1 and 2 follow the material's kind-129 and kind-128 textures at commit when it switches
// variations by its textures.
TEST_F(MultiBRDFTest, MaterialTexturesSetTheKeys) {
    struct Case {
        const char* what;
        std::uint16_t flags;
        std::vector<z64test::ShaderStageRecord> routed;  // after one stage of texture 3
        std::int32_t key1, key2;
    };
    const std::uint16_t on = CShader::MATERIAL_SWITCH_BY_TEXTURES;
    const std::uint16_t bit8 = CShader::MATERIAL_HAS_OPTIONS | CShader::MATERIAL_OPTION_BIT8;
    // Key 1 answers for kind 129 and key 2 for kind 128: -1 with no such texture, 0 when it is
    // texture 3 like the stage's own, 1 when it is another. Option bit 8 gives 1 even for the same
    // texture. The kind may stand in the third or the fourth field of a record. Without the
    // switching flag both keys stay 0.
    const Case cases[] = {
        {"none", on, {}, -1, -1},
        {"same as the reference", on, {{3, 0, 128, 0, 0, 0}, {3, 0, 129, 0, 0, 0}}, 0, 0},
        {"other texture", on, {{5, 0, 128, 0, 0, 0}}, -1, 1},
        {"by the second code", on, {{5, 0, 0, 129, 0, 0}}, 1, -1},
        {"option bit 8", on | bit8, {{3, 0, 128, 0, 0, 0}}, -1, 1},
        {"options without bit 8",
         on | CShader::MATERIAL_HAS_OPTIONS,
         {{3, 0, 128, 0, 0, 0}},
         -1,
         0},
        {"not switching", 0, {{5, 0, 128, 0, 0, 0}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each key pair has one variation that serves it alone; the first serves (0, 0).
        CMultiBRDFShader* s = make(brdfPlan(redBlue(), {{1, 0, 0, 0, 0, 0},
                                                        {1, -1, -1, 0, 0, 0},
                                                        {1, -1, 0, 0, 0, 0},
                                                        {1, -1, 1, 0, 0, 0},
                                                        {1, 1, -1, 0, 0, 0}}));
        ASSERT_NE(s, nullptr);
        z64test::ShaderStageLayout layout;
        // Only the first record is a stage; those added after it are the routed textures.
        layout.stageCount = 1;
        layout.word6 = c.flags;
        layout.records = {{3, 0, 0, 0, 0, 0}};
        for (const z64test::ShaderStageRecord& r : c.routed) layout.records.push_back(r);
        const auto bytes = z64test::shaderStageLayout(layout);
        s->applySceneState(bytes.data(), nullptr, 0);
        s->commit();
        // Keys are unsigned, so -1 is stored as 0xFFFFFFFF and has to be cast back before
        // comparing.
        EXPECT_EQ(static_cast<std::int32_t>(s->currentKey(1)), c.key1);
        EXPECT_EQ(static_cast<std::int32_t>(s->currentKey(2)), c.key2);
    }
}

TEST_F(MultiBRDFTest, VariationMatching) {
    CMultiBRDFShader* s = make(brdfPlan(redBlue()));
    CMultiBRDFNormalMapShader* n = make<CMultiBRDFNormalMapShader>(brdfPlan(redBlue()));
    ASSERT_NE(s, nullptr);
    ASSERT_NE(n, nullptr);
    struct Case {
        Keys candidate, required;
        bool brdf, normalMap;
    };
    // Keys 1 and 2 work one way: a candidate's 1 serves a required 0, but not the reverse. Key 0
    // must be equal unless key 2 is -1 on both sides, which is why count 1 serves 3 in the third
    // row. Keys 3 to 5 matter only to the normal-map form: key 3 by equality, key 4 one way, and
    // key 5 by truth, so 2 serves 1.
    const Case cases[] = {
        {{2, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0}, true, true},
        {{2, 0, 0, 0, 0, 0}, {3, 0, 0, 0, 0, 0}, false, false},
        {{1, 0, -1, 0, 0, 0}, {3, 0, -1, 0, 0, 0}, true, true},  // no kind-128 texture: any count
        {{1, 0, -1, 0, 0, 0}, {3, 0, 0, 0, 0, 0}, false, false},
        {{2, 1, 1, 0, 0, 0}, {2, 0, 0, 0, 0, 0}, true, true},  // 1 serves 0
        {{2, 0, 0, 0, 0, 0}, {2, 1, 0, 0, 0, 0}, false, false},
        {{2, 0, 0, 0, 0, 0}, {2, 0, 1, 0, 0, 0}, false, false},
        {{2, 0, 0, 1, 0, 0}, {2, 0, 0, 0, 0, 0}, true, false},  // key 3 equal
        {{2, 0, 0, 0, 1, 0}, {2, 0, 0, 0, 0, 0}, true, true},   // normal map serves none
        {{2, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 1, 0}, true, false},
        {{2, 0, 0, 0, 0, 2}, {2, 0, 0, 0, 0, 1}, true, true},  // key 5 by truth
        {{2, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 1}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.candidate) + " " +
                     ::testing::PrintToString(c.required));
        const Bytes a = keyRecord(c.candidate);
        const Bytes b = keyRecord(c.required);
        // Candidate first, required second. The match is not symmetric, so swapping them would
        // turn the one-way rows around.
        EXPECT_EQ(s->acceptVariation(a.data(), b.data()), c.brdf);
        EXPECT_EQ(n->acceptVariation(a.data(), b.data()), c.normalMap);
    }
}

TEST_F(MultiBRDFTest, FirstTextureGoesToTheBRDFStage) {
    CMultiBRDFShader* s = make(brdfPlan(redBlue()));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->brdfStage(), kBRDFSampler);
    s->commit();
    ASSERT_NE(s->brdfData()->firstTexture(), nullptr);
    EXPECT_EQ(s->textureSlot(kBRDFSampler), s->brdfData()->firstTexture());
    // Without a table the next commit has to empty the stage, or the old table's texture would
    // stay bound.
    s->setBRDFData(nullptr);
    s->commit();
    EXPECT_EQ(s->textureSlot(kBRDFSampler), nullptr);

    // A technique without a kind-130 binding has no BRDF stage.
    z64test::ShaderFilePlan plan = brdfPlan(redBlue());
    // Fills the techniques again with no bindings, in place of the kind-130 one that brdfPlan gave
    // them.
    z64test::fillShaderTechniques(plan, std::vector<z64test::ShaderSamplerBinding>{});
    CMultiBRDFShader* bare = make(plan);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->brdfStage(), CShader::kNoSampler);
}

}  // namespace multi_brdf_test
}  // namespace mgfx
