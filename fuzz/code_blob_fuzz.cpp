// Fuzz target of the Direct3D 9 stand-in's shader code blobs: the blob reader, the two shader
// factories and the constant-table factory must agree on every input; an accepted blob keeps
// its words inside the input, and its table's descriptions stay inside their register files.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_decode.h"
#include "platform/d3d9/d3d9.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_code_blob {

namespace {

constexpr std::size_t kMaxInput = 1 << 20;
constexpr d3d9::UINT kFileSizes[4] = {32, 32, 1024, 16};

using z64test::fuzzCheck;

// One factory and device for the whole run (call log off).
struct BlobFuzzSetup {
    BlobFuzzSetup() {
        d3d = d3d9::Direct3DCreate9(d3d9::D3D_SDK_VERSION);
        fuzzCheck(d3d != nullptr);
        d3d9::D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = 8;
        p.BackBufferHeight = 8;
        p.BackBufferFormat = d3d9::D3DFMT_A8R8G8B8;
        p.BackBufferCount = 1;
        p.SwapEffect = d3d9::D3DSWAPEFFECT_DISCARD;
        p.Windowed = 1;
        fuzzCheck(d3d->CreateDevice(0, d3d9::D3DDEVTYPE_HAL, nullptr,
                                    d3d9::D3DCREATE_HARDWARE_VERTEXPROCESSING, &p,
                                    &device) == d3d9::D3D_OK);
    }
    ~BlobFuzzSetup() {
        device->Release();
        d3d->Release();
    }
    d3d9::IDirect3D9* d3d = nullptr;
    d3d9::IDirect3DDevice9* device = nullptr;
};

BlobFuzzSetup& blobSetup() {
    static BlobFuzzSetup setup;
    return setup;
}

// The input in a buffer of exactly its size, so that the sanitiser sees any read past it.
std::unique_ptr<std::uint8_t[]> exactCopy(const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[size != 0 ? size : 1]);
    if (size != 0) std::memcpy(copy.get(), data, size);
    return copy;
}

// Checks every description of the table against the rules a blob must keep; answers the
// summary lines (as the blob writer states them).
std::string checkTable(const d3d9::ID3DXConstantTable& table, const d3d9::CodeBlob& blob) {
    d3d9::D3DXCONSTANTTABLE_DESC desc{};
    fuzzCheck(table.GetDesc(&desc) == d3d9::D3D_OK);
    fuzzCheck(desc.Constants == blob.constants.size() && desc.Constants <= 1024);
    fuzzCheck(desc.Version == blob.version);
    const std::size_t words = blob.words.size();
    const std::size_t recordWords = words - 6 - blob.words[4];
    char line[160];
    std::snprintf(line, sizeof line, "%08x %u %u\n", desc.Version, desc.Constants, blob.words[4]);
    std::string summary = line;
    for (d3d9::UINT i = 0; i < desc.Constants; ++i) {
        const d3d9::D3DXHANDLE h = table.GetConstant(0, i);
        fuzzCheck(h == d3d9::D3DXHANDLE{i} + 1);
        d3d9::D3DXCONSTANT_DESC c{};
        d3d9::UINT count = 1;
        fuzzCheck(table.GetConstantDesc(h, &c, &count) == d3d9::D3D_OK && count == 1);
        const std::size_t length = std::strlen(c.Name);
        fuzzCheck(length >= 1 && length <= 63);
        fuzzCheck(table.GetConstantByName(0, c.Name) == h);
        fuzzCheck(c.RegisterSet <= 3 && c.Class <= 4 && c.RegisterCount >= 1);
        fuzzCheck(c.RegisterIndex + c.RegisterCount <= kFileSizes[c.RegisterSet]);
        fuzzCheck(c.StructMembers == 0 && c.DefaultValue == nullptr);
        const unsigned long long bytes = 4ull * c.Rows * c.Columns * c.Elements;
        fuzzCheck(c.Bytes == (bytes > 0xFFFFFFFFull ? 0xFFFFFFFFull : bytes));
        std::snprintf(line, sizeof line, " %u %u %u %u %u %u %u %u %llu\n", c.RegisterSet, c.Class,
                      c.Type, c.RegisterIndex, c.RegisterCount, c.Rows, c.Columns, c.Elements,
                      bytes);
        summary += c.Name;
        summary += line;
    }
    fuzzCheck(desc.Constants * 4 <= recordWords);  // each record takes at least four words
    fuzzCheck(table.GetConstant(0, desc.Constants) == 0);
    return summary;
}

// Runs the three entry points; answers whether the blob was accepted and, if so, its summary.
bool runBlob(const std::uint8_t* data, std::size_t size, std::string* summary) {
    BlobFuzzSetup& setup = blobSetup();
    const std::unique_ptr<std::uint8_t[]> copy = exactCopy(data, size);
    const auto* code = reinterpret_cast<const d3d9::DWORD*>(copy.get());
    const auto bytes = static_cast<d3d9::UINT>(size);
    d3d9::CodeBlob blob;
    const bool read = d3d9::readCodeBlob(code, bytes, 0, &blob);
    const bool pixel = read && (blob.version >> 16) == 0xFFFFu;

    d3d9::IDirect3DVertexShader9* vs = nullptr;
    d3d9::IDirect3DPixelShader9* ps = nullptr;
    d3d9::ID3DXConstantTable* table = nullptr;
    const bool vertexMade = setup.device->CreateVertexShader(code, bytes, &vs) == d3d9::D3D_OK;
    const bool pixelMade = setup.device->CreatePixelShader(code, bytes, &ps) == d3d9::D3D_OK;
    const bool tableMade = d3d9::D3DXGetShaderConstantTable(code, bytes, &table) == d3d9::D3D_OK;
    fuzzCheck(vertexMade == (read && !pixel));
    fuzzCheck(pixelMade == (read && pixel));
    fuzzCheck(tableMade == read);
    fuzzCheck((vs != nullptr) == vertexMade && (ps != nullptr) == pixelMade &&
              (table != nullptr) == tableMade);
    if (read) {
        fuzzCheck(blob.words.size() >= 6 && blob.words.size() * 4 <= size);
        fuzzCheck(std::memcmp(blob.words.data(), data, blob.words.size() * 4) == 0);
        fuzzCheck(blob.words.back() == 0x0000FFFFu);
        if (vs) fuzzCheck(vs->code() == blob.words);
        if (ps) fuzzCheck(ps->code() == blob.words);
        const std::string lines = checkTable(*table, blob);
        if (summary) *summary = lines;
    }
    if (vs) vs->Release();
    if (ps) ps->Release();
    if (table) table->Release();
    return read;
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(code_blob)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    runBlob(data, size, nullptr);
    return 0;
}

// An accepted blob: its version, constant count and program word count, then each constant's
// description, one line each.
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    std::string summary;
    if (size > kMaxInput || !runBlob(data, size, &summary)) return false;
    out.assign(summary.begin(), summary.end());
    return true;
}

}  // namespace z64fuzz_code_blob
