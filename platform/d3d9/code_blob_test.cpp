// Tests of the stand-in's code blobs, constant tables, register files, 2.0 caps and pitch padding.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/d3d9/d3d9_test_support.h"
#include "testing/code_blob_writer.h"

namespace d3d9 {
namespace {

using testing::DeviceTest;
using BlobBytes = std::vector<std::uint8_t>;

// Two records: "g_a" (float4, 16 bytes at byte 20) and "g_b" (bool, at byte 36); two program
// words.
BlobBytes baseBlob(bool pixel) {
    // Both names have three letters, so each record takes 16 bytes: 20 header bytes, two records
    // and two program words give 60 bytes, or 15 words. The malformed-blob cases edit fixed byte
    // offsets of this layout, so a change to a name, the order or the program length moves what
    // they hit.
    return z64test::codeBlob(pixel, 3, 0,
                             {{"g_a", 2, 1, 3, 0, 1, 1, 4}, {"g_b", 0, 0, 1, 0, 1, 1, 1}}, 2);
}

// Stores the low byte first, so 1023 (0x03FF) becomes FF 03. An offset outside the blob throws
// from at() rather than writing past it.
void putHalfAt(BlobBytes& b, std::size_t at, std::uint16_t v) {
    b.at(at) = static_cast<std::uint8_t>(v);
    b.at(at + 1) = static_cast<std::uint8_t>(v >> 8);
}

// The three entry points on the first 'size' bytes of the blob, copied to a buffer of exactly
// that size so that the sanitiser sees any read past it. Answers the three results.
struct EntryResults {
    // One result for each entry point, in the order in which they are called.
    HRESULT vertex, pixel, table;
};
// 'size' may differ from the blob's own size. A smaller value cuts the blob off, a larger one only
// tells the entry points of a bigger buffer, and the copy takes the smaller of the two so that it
// never reads past the vector.
EntryResults tryAllEntries(IDirect3DDevice9* device, const BlobBytes& blob, std::size_t size) {
    std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[size]);
    std::memcpy(exact.get(), blob.data(), std::min(size, blob.size()));
    const auto* code = reinterpret_cast<const DWORD*>(exact.get());
    const auto bytes = static_cast<UINT>(size);
    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
    ID3DXConstantTable* table = nullptr;
    // A braced list evaluates its members from left to right, so the calls run in the order of the
    // fields. Each has its own output pointer, and a refusal by one does not stop the others.
    EntryResults r{device->CreateVertexShader(code, bytes, &vs),
                   device->CreatePixelShader(code, bytes, &ps),
                   D3DXGetShaderConstantTable(code, bytes, &table)};
    // A refused call is expected to leave its pointer null, so only what was really made is
    // released. Callers get results and never an object.
    if (vs) vs->Release();
    if (ps) ps->Release();
    if (table) table->Release();
    return r;
}

// Applies one fault at a time to a valid blob and expects all three entry points to refuse it, so
// the two shader creators and the table reader must keep the same format rules.
TEST_F(DeviceTest, MalformedCodeBlobsAreRefusedByEveryEntryPoint) {
    struct Case {
        const char* rule;
        // Edits a fresh copy of the valid blob in place. It does nothing where the fault lies only
        // in the size that is passed along.
        std::function<void(BlobBytes&)> change;
        long sizeChange;  // added to the given size (the buffer grows with zeros)
    };
    // The offsets follow the 16-byte records: in the first, byte 20 is the register set, 21 the
    // class, 23 the name length, 24 the register index, 26 the register count, 32 to 34 the name
    // and 35 its padding. The second record has the same fields 16 bytes later, so its index is at
    // 40 and the last letter of its name at 50.
    const Case cases[] = {
        {"size under 24 bytes", [](BlobBytes& b) { b.resize(20); }, 0},
        {"size not a multiple of 4", [](BlobBytes&) {}, 2},
        {"size under 4 x W", [](BlobBytes&) {}, -4},
        {"version of neither kind",
         [](BlobBytes& b) { z64test::putBlobWord(b, z64test::kBlobVersionWord, 0x12340300u); }, 0},
        {"tag", [](BlobBytes& b) { b[7] = '2'; }, 0},
        {"W disagrees with P",
         [](BlobBytes& b) { z64test::putBlobWord(b, z64test::kBlobProgramWord, 3); }, 0},
        {"W disagrees with the records",
         [](BlobBytes& b) {
             // The length goes from 15 words to 14. The 60 given bytes still cover 14 words, so
             // the size rule alone would let this pass, and only the comparison with the records
             // and the program length can catch it.
             const std::uint32_t w = z64test::blobWord(b, z64test::kBlobLengthWord);
             z64test::putBlobWord(b, z64test::kBlobLengthWord, w - 1);
         },
         0},
        {"constant count above 1024",
         [](BlobBytes& b) { z64test::putBlobWord(b, z64test::kBlobCountWord, 1025); }, 0},
        {"a record leaves the blob",
         [](BlobBytes& b) { z64test::putBlobWord(b, z64test::kBlobCountWord, 3); }, 0},
        {"name length 0", [](BlobBytes& b) { b[23] = 0; }, 0},
        {"name length 64", [](BlobBytes& b) { b[23] = 64; }, 0},
        {"zero inside the name", [](BlobBytes& b) { b[33] = 0; }, 0},
        {"name padding not zero", [](BlobBytes& b) { b[35] = 'x'; }, 0},
        {"register set 4", [](BlobBytes& b) { b[20] = 4; }, 0},
        {"class 5", [](BlobBytes& b) { b[21] = 5; }, 0},
        {"register count 0", [](BlobBytes& b) { putHalfAt(b, 26, 0); }, 0},
        {"float range past 1024", [](BlobBytes& b) { putHalfAt(b, 24, 1023), putHalfAt(b, 26, 2); },
         0},
        {"bool range past 32", [](BlobBytes& b) { putHalfAt(b, 40, 32); }, 0},
        {"int range past 32",
         [](BlobBytes& b) { b[36] = 1, putHalfAt(b, 40, 31), putHalfAt(b, 42, 2); }, 0},
        {"sampler range past 16", [](BlobBytes& b) { b[36] = 3, putHalfAt(b, 40, 16); }, 0},
        {"two constants share a name", [](BlobBytes& b) { b[50] = 'a'; }, 0},
        {"last word not the end token", [](BlobBytes& b) { b[b.size() - 1] = 1; }, 0},
    };
    // A vertex and a pixel blob differ in their version word, so every fault is tried on both
    // kinds.
    for (bool pixel : {false, true}) {
        const BlobBytes base = baseBlob(pixel);
        // The unchanged blob has to be accepted first. Otherwise a refusal below could come from
        // the base blob and not from the fault under test.
        const EntryResults good = tryAllEntries(device, base, base.size());
        ASSERT_EQ(pixel ? good.pixel : good.vertex, D3D_OK);
        ASSERT_EQ(pixel ? good.vertex : good.pixel, D3DERR_INVALIDCALL);  // the other kind
        ASSERT_EQ(good.table, D3D_OK);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.rule) + (pixel ? " (pixel)" : " (vertex)"));
            // Each case starts from its own copy, so faults do not pile up.
            BlobBytes blob = base;
            c.change(blob);
            // The sum is done in a signed type because the change can be negative: 60 - 4 gives
            // 56, one word less than the blob's length word promises.
            const std::size_t size = static_cast<std::size_t>(long(blob.size()) + c.sizeChange);
            const EntryResults r = tryAllEntries(device, blob, size);
            EXPECT_EQ(r.vertex, D3DERR_INVALIDCALL);
            EXPECT_EQ(r.pixel, D3DERR_INVALIDCALL);
            EXPECT_EQ(r.table, D3DERR_INVALIDCALL);
        }
    }
}

// The given size is an upper bound and the blob's own length word decides how much is taken.
TEST_F(DeviceTest, BlobTakenWithItsSizeReadsNothingPastIt) {
    // A blob inside a larger buffer: only its own words are taken.
    BlobBytes blob = baseBlob(false);
    const std::size_t size = blob.size();
    // The blob is 60 bytes and the buffer 76. The 0xEE filler makes a wrong length visible, since
    // the last word kept would then be 0xEEEEEEEE and not the end token.
    blob.resize(size + 16, 0xEE);
    const auto* code = reinterpret_cast<const DWORD*>(blob.data());
    IDirect3DVertexShader9* vs = nullptr;
    ASSERT_EQ(device->CreateVertexShader(code, static_cast<UINT>(blob.size()), &vs), D3D_OK);
    // The shader keeps 15 words, which are the 60 bytes of the blob without the filler.
    EXPECT_EQ(vs->code().size() * 4, size);
    EXPECT_EQ(vs->code().back(), 0x0000FFFFu);
    vs->Release();
    // A length word far beyond the given size is refused without reading there.
    BlobBytes huge = baseBlob(false);
    // 0x40000000 words are 2 to the power 32 bytes, which wraps to 0 in 32-bit arithmetic. A
    // length check that multiplied in 32 bits would accept this blob.
    z64test::putBlobWord(huge, z64test::kBlobLengthWord, 0x40000000u);
    // The pixel result is not looked at, because this is a vertex blob and that entry point
    // refuses it for its kind alone.
    const EntryResults r = tryAllEntries(device, huge, huge.size());
    EXPECT_EQ(r.vertex, D3DERR_INVALIDCALL);
    EXPECT_EQ(r.table, D3DERR_INVALIDCALL);
}

// ---- Constant tables --------------------------------------------------------------------------

const std::string kLongestName(63, 'n');

// Covers each of the four register sets and the classes 0 to 4. Three constants sit on the last
// register of their file (float 1023, int 31, sampler 15), and the last one has a name of 63
// letters, the longest accepted, so the limits are shown to be inclusive. The tests look constants
// up by their position in this list.
BlobBytes richBlob() {
    return z64test::codeBlob(true, 2, 0,
                             {{"g_world", 2, 3, 3, 4, 4, 4, 4, 1},
                              {"g_bones", 2, 2, 3, 8, 12, 3, 4, 4},
                              {"g_flag", 0, 0, 1, 3, 1, 1, 1, 1},
                              {"g_loop", 1, 1, 2, 31, 1, 1, 4, 1},
                              {"g_tex", 3, 4, 10, 15, 1, 1, 1, 1},
                              {kLongestName, 2, 0, 3, 1023, 1, 1, 1, 1}},
                             7);
}

// Gives each test a new table over richBlob(), so values set by one test are not seen by another.
class ConstantTableTest : public DeviceTest {
protected:
    void SetUp() override {
        // The base fixture goes first because it provides the device that the tests hand to the
        // setters.
        DeviceTest::SetUp();
        blob = richBlob();
        ASSERT_EQ(D3DXGetShaderConstantTable(reinterpret_cast<const DWORD*>(blob.data()),
                                             static_cast<UINT>(blob.size()), &table),
                  D3D_OK);
    }
    void TearDown() override {
        // TearDown also runs when an assertion in SetUp failed, and the table is then still null.
        if (table) {
            // A count of 0 shows that the test's reference was the last one, so no lookup or
            // setter kept a reference to the table.
            EXPECT_EQ(table->Release(), 0u);
        }
        DeviceTest::TearDown();
    }
    // Copies n bytes from p so that stored values are compared bit for bit and not as numbers. The
    // caller must make sure that n bytes can be read there.
    std::vector<std::uint8_t> bytesOf(const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        return {b, b + n};
    }
    BlobBytes blob;
    ID3DXConstantTable* table = nullptr;
};

TEST_F(ConstantTableTest, WriterMadeConstantsAnswerLookupsAndDescriptions) {
    // What GetConstantDesc should answer for one record of richBlob(), in the record order.
    struct Expected {
        const char* name;
        D3DXREGISTER_SET set;
        UINT index, count;
        D3DXPARAMETER_CLASS cls;
        D3DXPARAMETER_TYPE type;
        // The byte size is rows x columns x elements x 4. For g_bones that is 3 x 4 x 4 x 4 = 192,
        // and for the single flag it is 4.
        UINT rows, columns, elements, bytes;
    };
    const Expected expected[] = {
        {"g_world", D3DXRS_FLOAT4, 4, 4, D3DXPC_MATRIX_COLUMNS, D3DXPT_FLOAT, 4, 4, 1, 64},
        {"g_bones", D3DXRS_FLOAT4, 8, 12, D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 3, 4, 4, 192},
        {"g_flag", D3DXRS_BOOL, 3, 1, D3DXPC_SCALAR, D3DXPT_BOOL, 1, 1, 1, 4},
        {"g_loop", D3DXRS_INT4, 31, 1, D3DXPC_VECTOR, D3DXPT_INT, 1, 4, 1, 16},
        {"g_tex", D3DXRS_SAMPLER, 15, 1, D3DXPC_OBJECT, D3DXPT_SAMPLER, 1, 1, 1, 4},
        {kLongestName.c_str(), D3DXRS_FLOAT4, 1023, 1, D3DXPC_SCALAR, D3DXPT_FLOAT, 1, 1, 1, 4},
    };
    D3DXCONSTANTTABLE_DESC tableDesc{};
    ASSERT_EQ(table->GetDesc(&tableDesc), D3D_OK);
    EXPECT_EQ(tableDesc.Constants, 6u);
    // The low half is shader model 2.0, from the version 2, 0 given to the writer, and 0xFFFF in
    // the high half marks a pixel shader.
    EXPECT_EQ(tableDesc.Version, 0xFFFF0200u);
    for (UINT i = 0; i < 6; ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.name);
        const D3DXHANDLE h = table->GetConstantByName(0, e.name);
        // A handle is the constant's index plus one, so g_world at index 0 has handle 1 and the
        // value 0 is free to mean that there is no such constant.
        EXPECT_EQ(h, D3DXHANDLE{i} + 1);
        EXPECT_EQ(table->GetConstant(0, i), h);
        D3DXCONSTANT_DESC d{};
        // Count goes in as the room in the output array and comes back as the number of
        // descriptions written.
        UINT count = 1;
        ASSERT_EQ(table->GetConstantDesc(h, &d, &count), D3D_OK);
        EXPECT_EQ(count, 1u);
        EXPECT_STREQ(d.Name, e.name);
        EXPECT_EQ(d.RegisterSet, e.set);
        EXPECT_EQ(d.RegisterIndex, e.index);
        EXPECT_EQ(d.RegisterCount, e.count);
        EXPECT_EQ(d.Class, e.cls);
        EXPECT_EQ(d.Type, e.type);
        EXPECT_EQ(d.Rows, e.rows);
        EXPECT_EQ(d.Columns, e.columns);
        EXPECT_EQ(d.Elements, e.elements);
        EXPECT_EQ(d.StructMembers, 0u);
        EXPECT_EQ(d.Bytes, e.bytes);
        EXPECT_EQ(d.DefaultValue, nullptr);
    }
    // Absent names, a parent, indices past the end and unknown handles answer nothing.
    EXPECT_EQ(table->GetConstantByName(0, "g_worl"), 0u);
    // A null name is answered like an unknown one, with handle 0.
    EXPECT_EQ(table->GetConstantByName(0, nullptr), 0u);
    // No constant here has members, so any parent handle other than 0 finds nothing, even with a
    // name or an index that is valid at the top level.
    EXPECT_EQ(table->GetConstantByName(1, "g_world"), 0u);
    EXPECT_EQ(table->GetConstant(0, 6), 0u);
    EXPECT_EQ(table->GetConstant(1, 0), 0u);
    // Six constants use handles 1 to 6, so 7 is the first one past the end. 0 and the largest
    // value test the two ends, where subtracting one or adding one could wrap.
    for (D3DXHANDLE unknown : {D3DXHANDLE{0}, D3DXHANDLE{7}, ~D3DXHANDLE{0}}) {
        D3DXCONSTANT_DESC d{};
        UINT count = 1;
        EXPECT_EQ(table->GetConstantDesc(unknown, &d, &count), D3DERR_INVALIDCALL);
        // Count went in as 1, so 0 shows that a refusal resets it. A caller that looks only at the
        // count sees no description.
        EXPECT_EQ(count, 0u);
    }
    // A table of code without constants answers no constant.
    const BlobBytes empty = z64test::codeBlob(false, 3, 0, {});
    ID3DXConstantTable* bare = nullptr;
    ASSERT_EQ(D3DXGetShaderConstantTable(reinterpret_cast<const DWORD*>(empty.data()),
                                         static_cast<UINT>(empty.size()), &bare),
              D3D_OK);
    // tableDesc still holds 6 constants from the first table, so reading 0 below proves that this
    // call filled it.
    ASSERT_EQ(bare->GetDesc(&tableDesc), D3D_OK);
    EXPECT_EQ(tableDesc.Constants, 0u);
    EXPECT_EQ(bare->GetConstant(0, 0), 0u);
    bare->Release();
}

// The table keeps the bytes of the last accepted set for each constant. A refused set must leave
// that value as it was.
TEST_F(ConstantTableTest, SetValuesAreKeptAndOversizedSetsRefused) {
    const D3DXHANDLE world = table->GetConstantByName(0, "g_world");
    const D3DXHANDLE bones = table->GetConstantByName(0, "g_bones");
    const D3DXHANDLE flag = table->GetConstantByName(0, "g_flag");
    const D3DXHANDLE loop = table->GetConstantByName(0, "g_loop");
    D3DXMATRIX m[2];
    // Fills both matrices row by row with a running number: i = 22 goes to matrix 1, row 1, column
    // 2. No two cells are equal, so a swapped or shifted copy cannot pass.
    for (int i = 0; i < 32; ++i) m[i / 16].m[i / 4 % 4][i % 4] = float(i);
    device->clearCallLog();
    ASSERT_EQ(table->SetMatrix(device, world, &m[0]), D3D_OK);
    // g_world is a column matrix, yet the kept value has the caller's row order. Transposing
    // concerns only the registers and not the bytes that are kept.
    EXPECT_EQ(table->currentValue("g_world"), bytesOf(&m[0], 64));
    // The log has the table call with the constant's name and byte size and nothing else, so the
    // register writes behind it must not show up as device calls of their own.
    EXPECT_EQ(device->callLog(), std::vector<std::string>{"SetMatrix(g_world,64)"});
    // Two matrices do not fit a single one: refused, the old value stays.
    EXPECT_EQ(table->SetMatrixArray(device, world, m, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(table->currentValue("g_world"), bytesOf(&m[0], 64));

    // g_bones holds 192 / 4 = 48 floats. The array has one more, so the oversized calls below are
    // refused for their count while the memory they point at is really there.
    float floats[49];
    for (int i = 0; i < 49; ++i) floats[i] = float(i) * 0.5f;
    ASSERT_EQ(table->SetFloatArray(device, bones, floats, 48), D3D_OK);
    EXPECT_EQ(table->currentValue("g_bones"), bytesOf(floats, 192));
    EXPECT_EQ(table->SetFloatArray(device, bones, floats, 49), D3DERR_INVALIDCALL);
    // 193 bytes is one byte over the constant's size, which shows that SetValue checks bytes and
    // not whole floats.
    EXPECT_EQ(table->SetValue(device, bones, floats, 193), D3DERR_INVALIDCALL);
    // A shorter set replaces the whole value.
    ASSERT_EQ(table->SetFloat(device, bones, 2.5f), D3D_OK);
    const float f = 2.5f;
    // The kept value is now 4 bytes long and not 192, so nothing of the earlier array remains
    // behind the new float.
    EXPECT_EQ(table->currentValue("g_bones"), bytesOf(&f, 4));
    const D3DXVECTOR4 v[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    ASSERT_EQ(table->SetVectorArray(device, bones, v, 2), D3D_OK);
    EXPECT_EQ(table->currentValue("g_bones"), bytesOf(v, 32));

    ASSERT_EQ(table->SetBool(device, flag, 1), D3D_OK);
    const BOOL on = 1;
    EXPECT_EQ(table->currentValue("g_flag"), bytesOf(&on, 4));
    // g_flag has a single element, so a second BOOL is already one too many.
    const BOOL two[2] = {1, 0};
    EXPECT_EQ(table->SetBoolArray(device, flag, two, 2), D3DERR_INVALIDCALL);
    // g_loop holds four ints. The fifth is there for the refused call.
    const int ints[5] = {3, 0, 1, 0, 9};
    ASSERT_EQ(table->SetIntArray(device, loop, ints, 4), D3D_OK);
    EXPECT_EQ(table->currentValue("g_loop"), bytesOf(ints, 16));
    EXPECT_EQ(table->SetIntArray(device, loop, ints, 5), D3DERR_INVALIDCALL);
    ASSERT_EQ(table->SetInt(device, loop, 7), D3D_OK);
    ASSERT_EQ(table->SetVector(device, loop, &v[1]), D3D_OK);
    // The vector's float bytes are kept as given although g_loop is an int constant. Conversion
    // happens on the way to the register file and does not change the kept value.
    EXPECT_EQ(table->currentValue("g_loop"), bytesOf(&v[1], 16));

    // Null and unknown handles, a null device and null data are refused and keep nothing.
    EXPECT_EQ(table->SetFloat(device, 0, 1.0f), D3DERR_INVALIDCALL);
    // Handle 7 is one past the last of the six constants.
    EXPECT_EQ(table->SetFloat(device, 7, 1.0f), D3DERR_INVALIDCALL);
    EXPECT_EQ(table->SetFloat(nullptr, flag, 1.0f), D3DERR_INVALIDCALL);
    EXPECT_EQ(table->SetMatrix(device, world, nullptr), D3DERR_INVALIDCALL);
    // The refused calls above named g_flag and g_world, so these two values would show any partial
    // write.
    EXPECT_EQ(table->currentValue("g_flag"), bytesOf(&on, 4));
    EXPECT_EQ(table->currentValue("g_world"), bytesOf(&m[0], 64));
    // A sampler that was never set and a name that does not exist both answer an empty value, so
    // the caller cannot tell them apart by this alone.
    EXPECT_TRUE(table->currentValue("g_tex").empty());
    EXPECT_TRUE(table->currentValue("absent").empty());
}

// ---- Constant tables writing register files ----------------------------------------------------

// One register cell a set should leave: file 'f' (float4), 'i' (int4) or 'b' (bool).
struct TableCell {
    // The letter picks the register file. For 'b' the component is not used, since a bool register
    // holds one value.
    char file;
    UINT reg, component;
    // A double holds every float and every 32-bit int exactly, so one type serves all three files,
    // the int limits included.
    double value;
};
using TableSet = std::function<HRESULT(ID3DXConstantTable*, IDirect3DDevice9*, D3DXHANDLE)>;
// One table setter call and the registers it should change. The constant is the only one in its
// blob, so its index is 0, and 'pixel' says which shader kind's files should receive the values.
struct TableCase {
    const char* what;
    bool pixel;
    z64test::BlobConstant constant;
    TableSet set;
    HRESULT result;
    std::vector<TableCell> cells;  // every other cell keeps the sentinel
};

// The sentinels differ from every value the cases expect to be written, so an untouched register
// cannot be mistaken for a written one. For bools that means neither 0 nor 1, which works because
// the device's own setter stores the 7 as it is.
constexpr float kTableSentinelF = -7.0f;
constexpr int kTableSentinelI = -7;
constexpr BOOL kTableSentinelB = 7;

// m[r][c] = base + 10 r + c.
D3DXMATRIX tableMatrix(float base) {
    // The digits name the cell: with base 100, row 1 and column 2 hold 112. A transposed matrix
    // would give 121 there.
    D3DXMATRIX m{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m.m[r][c] = base + float(10 * r + c);
    return m;
}

// The four cells of one float4 register (nan: the sentinel stays, left out).
std::vector<TableCell> tableRow(UINT reg, std::initializer_list<double> values) {
    std::vector<TableCell> cells;
    UINT component = 0;
    for (double v : values) {
        // NaN is the only value that is not equal to itself, so this test drops the cells that
        // should keep the sentinel.
        if (v == v) cells.push_back({'f', reg, component, v});
        // The component also moves on for a dropped cell. In {1, keep, 3} the 3 still belongs to
        // component 2.
        ++component;
    }
    return cells;
}
// Appends the rows in the order given, to describe a set that spans several registers.
std::vector<TableCell> tableJoin(std::initializer_list<std::vector<TableCell>> parts) {
    std::vector<TableCell> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// GCC 12 at -O3 takes the table's strings for uninitialised; they are not.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// Each case fills all files of both shader kinds with sentinels, runs one setter and then compares
// every register. This shows the conversion and the layout of what is written and also that
// nothing else is touched.
TEST_F(DeviceTest, ConstantTableSettersWriteTheRegistersOfTheConstantsShape) {
    // Marks the components that a set must leave alone; tableRow leaves them out.
    const double keep = std::nan("");
    // The hundreds digit tells the matrices of an array apart, so a wrong step between elements
    // shows in the values.
    const D3DXMATRIX m3[3] = {tableMatrix(0), tableMatrix(100), tableMatrix(200)};
    const D3DXVECTOR4 v2[3] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    // Blob constant: name, set, class, type, index, count, rows, columns, elements.
    const std::vector<TableCase> cases = {
        {"column matrix: register c gets column c",
         false,
         {"m", 2, 3, 3, 4, 4, 4, 4, 1},
         [&](auto* t, auto* d, auto h) { return t->SetMatrix(d, h, &m3[0]); },
         D3D_OK,
         tableJoin({tableRow(4, {0, 10, 20, 30}), tableRow(5, {1, 11, 21, 31}),
                    tableRow(6, {2, 12, 22, 32}), tableRow(7, {3, 13, 23, 33})})},
        {"row matrix 4 x 3: registers get rows, component w untouched",
         false,
         {"m", 2, 2, 3, 8, 4, 4, 3, 1},
         [&](auto* t, auto* d, auto h) { return t->SetMatrix(d, h, &m3[0]); },
         D3D_OK,
         tableJoin({tableRow(8, {0, 1, 2, keep}), tableRow(9, {10, 11, 12, keep}),
                    tableRow(10, {20, 21, 22, keep}), tableRow(11, {30, 31, 32, keep})})},
        {"column matrix 4 x 3 (a transposed 3 x 4 world matrix)",
         false,
         {"m", 2, 3, 3, 0, 3, 4, 3, 1},
         [&](auto* t, auto* d, auto h) { return t->SetMatrix(d, h, &m3[0]); },
         D3D_OK,
         tableJoin({tableRow(0, {0, 10, 20, 30}), tableRow(1, {1, 11, 21, 31}),
                    tableRow(2, {2, 12, 22, 32})})},
        {"register count cuts the matrix",
         false,
         {"m", 2, 2, 3, 20, 2, 4, 4, 1},
         [&](auto* t, auto* d, auto h) { return t->SetMatrix(d, h, &m3[1]); },
         D3D_OK,
         tableJoin({tableRow(20, {100, 101, 102, 103}), tableRow(21, {110, 111, 112, 113})})},
        {"matrix array: element e from register index + 3 e",
         false,
         {"m", 2, 2, 3, 30, 12, 3, 4, 4},
         [&](auto* t, auto* d, auto h) { return t->SetMatrixArray(d, h, m3, 3); },
         D3D_OK,
         tableJoin({tableRow(30, {0, 1, 2, 3}), tableRow(31, {10, 11, 12, 13}),
                    tableRow(32, {20, 21, 22, 23}), tableRow(33, {100, 101, 102, 103}),
                    tableRow(34, {110, 111, 112, 113}), tableRow(35, {120, 121, 122, 123}),
                    tableRow(36, {200, 201, 202, 203}), tableRow(37, {210, 211, 212, 213}),
                    tableRow(38, {220, 221, 222, 223})})},
        {"float3 array packed three by three",
         false,
         {"v", 2, 1, 3, 50, 2, 1, 3, 2},
         [](auto* t, auto* d, auto h) {
             // Each float3 element starts a new register, so the fourth float goes to x of
             // register 51 and not to w of register 50.
             const float f[6] = {1, 2, 3, 4, 5, 6};
             return t->SetFloatArray(d, h, f, 6);
         },
         D3D_OK,
         tableJoin({tableRow(50, {1, 2, 3, keep}), tableRow(51, {4, 5, 6, keep})})},
        {"SetFloat on a scalar writes x alone",
         true,
         {"s", 2, 0, 3, 60, 1, 1, 1, 1},
         [](auto* t, auto* d, auto h) { return t->SetFloat(d, h, 2.5f); },
         D3D_OK,
         tableRow(60, {2.5, keep, keep, keep})},
        {"SetFloat on a vector writes its first component alone",
         false,
         {"v", 2, 1, 3, 61, 1, 1, 4, 1},
         [](auto* t, auto* d, auto h) { return t->SetFloat(d, h, -1.5f); },
         D3D_OK,
         tableRow(61, {-1.5, keep, keep, keep})},
        {"vectors into 2 x 2 column matrices",
         false,
         {"m", 2, 3, 3, 70, 4, 2, 2, 2},
         [&](auto* t, auto* d, auto h) { return t->SetVectorArray(d, h, v2, 2); },
         D3D_OK,
         tableJoin({tableRow(70, {1, 3, keep, keep}), tableRow(71, {2, 4, keep, keep}),
                    tableRow(72, {5, 7, keep, keep}), tableRow(73, {6, 8, keep, keep})})},
        {"2 x 3 column matrices: element e from register index + 3 e",
         false,
         {"m", 2, 3, 3, 110, 6, 2, 3, 2},
         [](auto* t, auto* d, auto h) {
             // The floats are read row by row, so the first 2 x 3 matrix has the rows 1 2 3 and 4
             // 5 6. Its column 0, which is 1 and 4, fills register 110. Three columns take three
             // registers, so the second matrix begins at 113 with 7 and 10.
             const float f[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
             return t->SetFloatArray(d, h, f, 12);
         },
         D3D_OK,
         tableJoin({tableRow(110, {1, 4, keep, keep}), tableRow(111, {2, 5, keep, keep}),
                    tableRow(112, {3, 6, keep, keep}), tableRow(113, {7, 10, keep, keep}),
                    tableRow(114, {8, 11, keep, keep}), tableRow(115, {9, 12, keep, keep})})},
        {"register count cuts a vector array",
         false,
         {"v", 2, 1, 3, 100, 2, 1, 4, 3},
         [&](auto* t, auto* d, auto h) { return t->SetVectorArray(d, h, v2, 3); },
         D3D_OK,
         tableJoin({tableRow(100, {1, 2, 3, 4}), tableRow(101, {5, 6, 7, 8})})},
        {"ints into a float file",
         false,
         {"v", 2, 1, 2, 90, 1, 1, 4, 1},
         [](auto* t, auto* d, auto h) {
             // The ints are converted to 3.0 and -4.0 and their bits are not copied. Two values
             // for a vector of four leave z and w alone.
             const int i[2] = {3, -4};
             return t->SetIntArray(d, h, i, 2);
         },
         D3D_OK,
         tableRow(90, {3, -4, keep, keep})},
        {"SetValue of a float type takes floats",
         true,
         {"v", 2, 1, 3, 80, 1, 1, 2, 1},
         [](auto* t, auto* d, auto h) {
             // SetValue gets bare bytes, so the type in the constant's record decides how they are
             // read: 8 bytes of a float type are two floats.
             const float f[2] = {0.5f, 1.5f};
             return t->SetValue(d, h, f, 8);
         },
         D3D_OK,
         tableRow(80, {0.5, 1.5, keep, keep})},
        {"floats into an int file round to nearest",
         false,
         {"i", 1, 1, 2, 3, 1, 1, 4, 1},
         [](auto* t, auto* d, auto h) {
             // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3, where rounding to even
             // would give 2 and -2.
             const float f[4] = {1.4f, 2.5f, -2.5f, -0.6f};
             return t->SetFloatArray(d, h, f, 4);
         },
         D3D_OK,
         {{'i', 3, 0, 1}, {'i', 3, 1, 3}, {'i', 3, 2, -3}, {'i', 3, 3, -1}}},
        {"huge and NaN floats into an int file clamp and give 0",
         false,
         {"i", 1, 1, 2, 8, 1, 1, 3, 1},
         [](auto* t, auto* d, auto h) {
             // 3e9 lies above the largest int, 2147483647. In C++ a plain cast of such a float, or
             // of NaN, is undefined, so the range has to be handled before the conversion.
             const float f[3] = {3e9f, -3e9f, std::nanf("")};
             return t->SetFloatArray(d, h, f, 3);
         },
         D3D_OK,
         {{'i', 8, 0, 2147483647.0}, {'i', 8, 1, -2147483648.0}, {'i', 8, 2, 0}}},
        {"SetInt on an int vector writes x alone",
         true,
         {"i", 1, 1, 2, 4, 1, 1, 4, 1},
         [](auto* t, auto* d, auto h) { return t->SetInt(d, h, 7); },
         D3D_OK,
         {{'i', 4, 0, 7}}},
        {"SetValue of an int type takes ints",
         false,
         {"i", 1, 1, 2, 6, 1, 1, 4, 1},
         [](auto* t, auto* d, auto h) {
             // The same 8 bytes would be two floats for a float constant. Here the int type makes
             // them 9 and -2, and the last two components keep the sentinel.
             const int i[2] = {9, -2};
             return t->SetValue(d, h, i, 8);
         },
         D3D_OK,
         {{'i', 6, 0, 9}, {'i', 6, 1, -2}}},
        {"bool array: one register each, nonzero is TRUE",
         false,
         {"b", 0, 0, 1, 5, 3, 1, 1, 3},
         [](auto* t, auto* d, auto h) {
             // The three elements take registers 5, 6 and 7. Both 5 and -1 are stored as 1, so the
             // value is normalised and not copied.
             const BOOL b[3] = {5, 0, -1};
             return t->SetBoolArray(d, h, b, 3);
         },
         D3D_OK,
         {{'b', 5, 0, 1}, {'b', 6, 0, 0}, {'b', 7, 0, 1}}},
        {"floats into a bool file",
         true,
         {"b", 0, 0, 1, 10, 2, 1, 1, 2},
         [](auto* t, auto* d, auto h) {
             // 0.25 must count as true. Converting it to an int first would cut it to 0 and store
             // false.
             const float f[2] = {0.0f, 0.25f};
             return t->SetFloatArray(d, h, f, 2);
         },
         D3D_OK,
         {{'b', 10, 0, 0}, {'b', 11, 0, 1}}},
        {"a sampler writes no register",
         false,
         {"t", 3, 4, 10, 2, 1, 1, 1, 1},
         [](auto* t, auto* d, auto h) { return t->SetInt(d, h, 1); },
         D3D_OK,
         {}},
        {"more matrices than elements: refused, nothing written",
         false,
         {"m", 2, 2, 3, 40, 6, 3, 4, 2},
         [&](auto* t, auto* d, auto h) { return t->SetMatrixArray(d, h, m3, 3); },
         D3DERR_INVALIDCALL,
         {}},
        {"more floats than the constant holds: refused, nothing written",
         false,
         {"v", 2, 1, 3, 41, 1, 1, 3, 1},
         [&](auto* t, auto* d, auto h) { return t->SetVector(d, h, &v2[0]); },
         D3DERR_INVALIDCALL,
         {}},
    };
    // Float and int registers have four components each, so their files need four sentinels for
    // every register; a bool register needs one.
    const std::vector<float> sentinelF(std::size_t{IDirect3DDevice9::kFloatRegisters} * 4,
                                       kTableSentinelF);
    const std::vector<int> sentinelI(std::size_t{IDirect3DDevice9::kIntRegisters} * 4,
                                     kTableSentinelI);
    const std::vector<BOOL> sentinelB(IDirect3DDevice9::kBoolRegisters, kTableSentinelB);
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.what);
        const UINT nf = IDirect3DDevice9::kFloatRegisters, ni = IDirect3DDevice9::kIntRegisters,
                   nb = IDirect3DDevice9::kBoolRegisters;
        // Every file is refilled before each case. Values left by the case before could otherwise
        // hide a missing write or look like a stray one.
        device->SetVertexShaderConstantF(0, sentinelF.data(), nf);
        device->SetVertexShaderConstantI(0, sentinelI.data(), ni);
        device->SetVertexShaderConstantB(0, sentinelB.data(), nb);
        device->SetPixelShaderConstantF(0, sentinelF.data(), nf);
        device->SetPixelShaderConstantI(0, sentinelI.data(), ni);
        device->SetPixelShaderConstantB(0, sentinelB.data(), nb);
        const BlobBytes blob = z64test::codeBlob(c.pixel, 3, 0, {c.constant});
        ID3DXConstantTable* table = nullptr;
        ASSERT_EQ(D3DXGetShaderConstantTable(reinterpret_cast<const DWORD*>(blob.data()),
                                             static_cast<UINT>(blob.size()), &table),
                  D3D_OK);
        // The handle comes from index 0, so a case does not depend on the name of its constant.
        EXPECT_EQ(c.set(table, device, table->GetConstant(0, 0)), c.result);
        // The table goes before the files are read, so the comparison covers only what the device
        // itself holds.
        table->Release();

        // Both kinds are checked in every case, because a write to the right register of the wrong
        // shader kind is also an error.
        for (bool pixel : {false, true}) {
            SCOPED_TRACE(pixel ? "pixel file" : "vertex file");
            std::vector<float> f = sentinelF;
            std::vector<int> i = sentinelI;
            std::vector<BOOL> b = sentinelB;
            // Expected cells go only into the files of the blob's own kind. For the other kind the
            // expectation stays all sentinels.
            if (pixel == c.pixel) {
                for (const TableCell& cell : c.cells) {
                    // Register 51, component 1 is entry 51 x 4 + 1 = 205 of the flat file.
                    const std::size_t at = std::size_t{cell.reg} * 4 + cell.component;
                    if (cell.file == 'f') f.at(at) = static_cast<float>(cell.value);
                    if (cell.file == 'i') i.at(at) = static_cast<int>(cell.value);
                    if (cell.file == 'b') b.at(cell.reg) = static_cast<BOOL>(cell.value);
                }
            }
            const float* gotF = pixel ? device->pixelConstantsF() : device->vertexConstantsF();
            const int* gotI = pixel ? device->pixelConstantsI() : device->vertexConstantsI();
            const BOOL* gotB = pixel ? device->pixelConstantsB() : device->vertexConstantsB();
            // Exact comparison is fine here because the expected floats are small whole numbers,
            // halves or the sentinel, which floats hold without error. The message turns the entry
            // back into a register name: entry 205 prints as c51.y.
            for (std::size_t k = 0; k < f.size(); ++k)
                EXPECT_EQ(gotF[k], f[k]) << "c" << k / 4 << '.' << "xyzw"[k % 4];
            for (std::size_t k = 0; k < i.size(); ++k)
                EXPECT_EQ(gotI[k], i[k]) << "i" << k / 4 << '.' << "xyzw"[k % 4];
            for (std::size_t k = 0; k < b.size(); ++k) EXPECT_EQ(gotB[k], b[k]) << "b" << k;
        }
    }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// ---- Register files ---------------------------------------------------------------------------

TEST_F(DeviceTest, ConstantSettersFillTheRegisterFileOfTheirKind) {
    // No two values in the float array are equal, nor in the int array, so a wrong offset or
    // length shows in the comparison.
    const float f[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const int i[8] = {-1, 2, -3, 4, 5, -6, 7, -8};
    const BOOL b[2] = {1, 1};
    device->clearCallLog();
    // Registers 1022 and 1023 are the last two, so this range ends exactly at the end of the file
    // and must still be accepted. The int and bool calls below do the same with 30 and 31.
    ASSERT_EQ(device->SetVertexShaderConstantF(1022, f, 2), D3D_OK);
    ASSERT_EQ(device->SetVertexShaderConstantI(30, i, 2), D3D_OK);
    ASSERT_EQ(device->SetVertexShaderConstantB(30, b, 2), D3D_OK);
    ASSERT_EQ(device->SetPixelShaderConstantF(0, f + 4, 1), D3D_OK);
    ASSERT_EQ(device->SetPixelShaderConstantI(0, i + 4, 1), D3D_OK);
    ASSERT_EQ(device->SetPixelShaderConstantB(0, b, 1), D3D_OK);
    // The start register is multiplied by four because the file is a flat array of components.
    EXPECT_EQ(std::memcmp(device->vertexConstantsF() + 1022 * 4, f, sizeof f), 0);
    EXPECT_EQ(std::memcmp(device->vertexConstantsI() + 30 * 4, i, sizeof i), 0);
    EXPECT_EQ(device->vertexConstantsB()[30] + device->vertexConstantsB()[31], 2);
    EXPECT_EQ(std::memcmp(device->pixelConstantsF(), f + 4, 16), 0);
    EXPECT_EQ(std::memcmp(device->pixelConstantsI(), i + 4, 16), 0);
    EXPECT_EQ(device->pixelConstantsB()[0], 1);
    // The kinds keep separate files.
    EXPECT_EQ(device->vertexConstantsF()[0], 0.0f);
    // The pixel file still has its starting value 0 at the registers written on the vertex side,
    // and the vertex file likewise at register 0 above.
    EXPECT_EQ(device->pixelConstantsF()[1022 * 4], 0.0f);
    EXPECT_EQ(device->pixelConstantsB()[30], 0);
    const std::vector<std::string> lines = device->callLog();
    // Six accepted calls give six lines, in call order, each with the first register and the count
    // but no data.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "SetVertexShaderConstantF(1022,2)");
    EXPECT_EQ(lines[1], "SetVertexShaderConstantI(30,2)");
    EXPECT_EQ(lines[5], "SetPixelShaderConstantB(0,1)");

    // Ranges past the file, and null data with a count, are refused and write nothing.
    const float big[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    const int bigI[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    // The bool registers hold 1 at this point, so zeros are what would show a stray write; nines
    // would do for the float and int files.
    const BOOL bigB[2] = {0, 0};
    // Register 1023 exists but the second one does not. The whole call is refused, and the
    // comparison further down shows that 1023 was not written either.
    EXPECT_EQ(device->SetVertexShaderConstantF(1023, big, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetPixelShaderConstantF(1024, big, 1), D3DERR_INVALIDCALL);
    // In 32 bits UINT_MAX + 2 wraps to 1, so a check that only compares start plus count with the
    // file size would let this through.
    EXPECT_EQ(device->SetVertexShaderConstantF(UINT_MAX, big, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetVertexShaderConstantI(31, bigI, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetPixelShaderConstantI(32, bigI, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetVertexShaderConstantB(31, bigB, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetPixelShaderConstantB(UINT_MAX, bigB, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetPixelShaderConstantF(0, nullptr, 1), D3DERR_INVALIDCALL);
    // With a count of 0 there is nothing to read, so null data is accepted.
    EXPECT_EQ(device->SetVertexShaderConstantB(0, nullptr, 0), D3D_OK);
    // Compares with the values from the accepted calls, which must have survived all the refusals.
    EXPECT_EQ(std::memcmp(device->vertexConstantsF() + 1022 * 4, f, sizeof f), 0);
    EXPECT_EQ(std::memcmp(device->vertexConstantsI() + 30 * 4, i, sizeof i), 0);
    EXPECT_EQ(device->vertexConstantsB()[31], 1);
    EXPECT_EQ(std::memcmp(device->pixelConstantsF(), f + 4, 16), 0);
}

// ---- Caps and pitch padding -------------------------------------------------------------------

TEST_F(DeviceTest, ShaderTwoCapsAreScripted) {
    D3DCAPS9 caps{};
    ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
    // The unscripted device reports some 2.0 features for both shader kinds, so the zero read
    // later comes from the script.
    EXPECT_NE(caps.VS20Caps.Caps, 0u);
    EXPECT_NE(caps.PS20Caps.Caps, 0u);
    // The script is changed on the existing device and read again by the next GetDeviceCaps, so a
    // test can alter the caps without making a new device.
    device->script().caps.VS20Caps.Caps = 0;
    device->script().caps.PS20Caps.Caps = 0x10;
    ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_EQ(caps.VS20Caps.Caps, 0u);
    EXPECT_EQ(caps.PS20Caps.Caps, 0x10u);
}

// The padding is fixed when a texture is made: 'before' keeps its plain pitch although it is
// locked after the padding was set.
TEST_F(DeviceTest, PitchPaddingWidensTexturesMadeAfterIt) {
    IDirect3DTexture9* before = nullptr;
    ASSERT_EQ(device->CreateTexture(5, 3, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &before, nullptr),
              D3D_OK);
    // The padding is in bytes and is added to each row after the pixels or blocks.
    device->script().pitchPadding = 12;
    struct Level {
        // The rows are those in memory. For a block format that is the number of block rows, so
        // the 8 x 8 DXT1 texture has 2.
        UINT level, pitch, rows;
    };
    // 2D: 5x3 and 2x1 of A8R8G8B8; DXT1 8x8: rows of two 8-byte blocks.
    IDirect3DTexture9* tex = nullptr;
    ASSERT_EQ(device->CreateTexture(5, 3, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr),
              D3D_OK);
    IDirect3DTexture9* dxt = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &dxt, nullptr),
              D3D_OK);
    // The pitches are the row bytes plus 12: 5 x 4 + 12 = 32 for level 0, 2 x 4 + 12 = 20 for
    // level 1 and 2 x 8 + 12 = 28 for DXT1. 'before' has 5 x 4 = 20 and no padding.
    for (auto [t, l] : {std::pair{tex, Level{0, 32, 3}}, std::pair{tex, Level{1, 20, 1}},
                        std::pair{dxt, Level{0, 28, 2}}, std::pair{before, Level{0, 20, 3}}}) {
        D3DLOCKED_RECT lr{};
        ASSERT_EQ(t->LockRect(l.level, &lr, nullptr, 0), D3D_OK);
        EXPECT_EQ(lr.Pitch, static_cast<std::int32_t>(l.pitch));
        std::memset(lr.pBits, 0x5A, std::size_t{l.pitch} * l.rows);  // all addressable
        EXPECT_EQ(t->UnlockRect(l.level), D3D_OK);
    }
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(device->CreateCubeTexture(4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr),
              D3D_OK);
    D3DLOCKED_RECT lr{};
    // Negative Z is the last of the six faces, so locking it also reaches the end of the face
    // order.
    ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 0, &lr, nullptr, 0), D3D_OK);
    // Four pixels of 4 bytes plus 12 bytes of padding; the fill below covers all four rows with
    // their padding.
    EXPECT_EQ(lr.Pitch, 28);
    std::memset(lr.pBits, 0x5A, 28 * 4);
    cube->UnlockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 0);
    // Volume 4x2x3: rows of 16 + 12 bytes, slices of 2 rows + 12 bytes.
    IDirect3DVolumeTexture9* volume = nullptr;
    ASSERT_EQ(device->CreateVolumeTexture(4, 2, 3, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &volume,
                                          nullptr),
              D3D_OK);
    D3DLOCKED_BOX box{};
    ASSERT_EQ(volume->LockBox(0, &box, nullptr, 0), D3D_OK);
    EXPECT_EQ(box.RowPitch, 28);
    // The padding counts twice here: 2 rows x 28 + 12 = 68. Code that works out the slice step as
    // row pitch times height would get 56 and land in the wrong place.
    EXPECT_EQ(box.SlicePitch, 68);
    std::memset(box.pBits, 0x5A, 68 * 3);
    volume->UnlockBox(0);
    // Surfaces that are not texture levels keep their plain pitch.
    IDirect3DSurface9* plain = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(5, 3, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &plain,
                                                  nullptr),
              D3D_OK);
    // 5 x 4 = 20, although the padding of 12 is still set on the device.
    EXPECT_EQ(plain->pitch(), 20u);
    plain->Release();
    // The objects have different interface types, so the list names the common base explicitly;
    // the compiler could not deduce one type from them.
    for (IUnknown* o : std::initializer_list<IUnknown*>{before, tex, dxt, cube, volume})
        o->Release();
}

}  // namespace
}  // namespace d3d9
