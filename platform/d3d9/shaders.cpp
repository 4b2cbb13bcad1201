// Vertex declarations, shader code blobs, shaders and constant tables of the Direct3D 9 stand-in.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

#include "platform/d3d9/device_state.h"

namespace d3d9 {

namespace {
constexpr std::size_t kMaxDeclElements = 64;
constexpr DWORD kEndToken = 0x0000FFFFu;
constexpr DWORD kBlobTag = 0x3142435Au;  // "ZCB1"
constexpr std::size_t kBlobHeaderWords = 5;
constexpr DWORD kMaxBlobConstants = 1024;
constexpr std::size_t kRecordHeadBytes = 12;
constexpr unsigned kMaxNameLength = 63;
constexpr UINT kRegisterFileSizes[4] = {32, 32, 1024, 16};  // bool, int4, float4, sampler

std::atomic<unsigned> constantTableFailures{0};

DWORD wordAt(const std::uint8_t* bytes, std::size_t offset) {
    return DWORD{bytes[offset]} | DWORD{bytes[offset + 1]} << 8 | DWORD{bytes[offset + 2]} << 16 |
           DWORD{bytes[offset + 3]} << 24;
}
WORD halfAt(const std::uint8_t* bytes, std::size_t offset) {
    return static_cast<WORD>(bytes[offset] | bytes[offset + 1] << 8);
}

bool takeConstantTableFailure() {
    unsigned n = constantTableFailures.load();
    while (n > 0 && !constantTableFailures.compare_exchange_weak(n, n - 1)) {
    }
    return n > 0;
}
}  // namespace

void failNextConstantTable(unsigned times) { constantTableFailures = times; }

bool readCodeBlob(const DWORD* code, UINT codeBytes, DWORD kind, CodeBlob* out) {
    if (!code || !out || codeBytes < 24 || codeBytes % 4 != 0) return false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(code);
    const DWORD version = wordAt(bytes, 0);
    const DWORD versionKind = version >> 16;
    if (versionKind != 0xFFFEu && versionKind != 0xFFFFu) return false;
    if (kind != 0 && versionKind != kind) return false;
    if (wordAt(bytes, 4) != kBlobTag) return false;
    const std::uint64_t words = wordAt(bytes, 8);
    const DWORD constantCount = wordAt(bytes, 12);
    const std::uint64_t programWords = wordAt(bytes, 16);
    if (words * 4 > codeBytes || words < kBlobHeaderWords + 1) return false;
    if (constantCount > kMaxBlobConstants) return false;
    // Words 0 .. W-2 hold the header, the records and the program; W-1 the end token.
    const std::size_t bodyEnd = static_cast<std::size_t>(words - 1) * 4;

    CodeBlob blob;
    blob.version = version;
    blob.constants.reserve(constantCount);
    std::size_t at = kBlobHeaderWords * 4;
    for (DWORD i = 0; i < constantCount; ++i) {
        if (bodyEnd - at < kRecordHeadBytes) return false;
        const std::uint8_t* r = bytes + at;
        CodeBlobConstant c;
        c.registerSet = r[0];
        c.cls = r[1];
        c.type = r[2];
        const unsigned length = r[3];
        c.registerIndex = halfAt(r, 4);
        c.registerCount = halfAt(r, 6);
        c.rows = r[8];
        c.columns = r[9];
        c.elements = halfAt(r, 10);
        const std::size_t padded = (length & ~3u) + 4;
        if (length < 1 || length > kMaxNameLength) return false;
        if (bodyEnd - at - kRecordHeadBytes < padded) return false;
        const std::uint8_t* name = r + kRecordHeadBytes;
        if (std::find(name, name + length, 0) != name + length) return false;
        if (std::any_of(name + length, name + padded, [](std::uint8_t b) { return b != 0; }))
            return false;
        if (c.registerSet > 3 || c.cls > 4 || c.registerCount < 1) return false;
        if (UINT{c.registerIndex} + c.registerCount > kRegisterFileSizes[c.registerSet])
            return false;
        c.name.assign(reinterpret_cast<const char*>(name), length);
        for (const CodeBlobConstant& other : blob.constants)
            if (other.name == c.name) return false;
        blob.constants.push_back(std::move(c));
        at += kRecordHeadBytes + padded;
    }
    if (at / 4 + programWords + 1 != words) return false;
    if (wordAt(bytes, bodyEnd) != kEndToken) return false;
    blob.words.resize(static_cast<std::size_t>(words));
    std::memcpy(blob.words.data(), bytes, static_cast<std::size_t>(words) * 4);
    *out = std::move(blob);
    return true;
}

HRESULT IDirect3DDevice9::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                                  IDirect3DVertexDeclaration9** declaration) {
    DeviceCallGuard guard(*state_);
    if (!declaration) return D3DERR_INVALIDCALL;
    *declaration = nullptr;
    if (!elements) return D3DERR_INVALIDCALL;
    platform::CrtVector<D3DVERTEXELEMENT9> list;
    for (std::size_t i = 0;; ++i) {
        if (i > kMaxDeclElements) return D3DERR_INVALIDCALL;
        list.push_back(elements[i]);
        if (elements[i].Stream == 0xFF) break;
        if (elements[i].Type >= D3DDECLTYPE_UNUSED || elements[i].Stream >= kMaxStages)
            return D3DERR_INVALIDCALL;
    }
    log("CreateVertexDeclaration(%zu)", list.size() - 1);
    if (HRESULT hr = state_->script->take(Op::CreateDeclaration); FAILED(hr)) return hr;
    return created([&] { *declaration = new IDirect3DVertexDeclaration9(std::move(list)); });
}

HRESULT IDirect3DDevice9::CreateVertexShader(const DWORD* code, UINT codeBytes,
                                             IDirect3DVertexShader9** shader) {
    DeviceCallGuard guard(*state_);
    if (!shader) return D3DERR_INVALIDCALL;
    *shader = nullptr;
    CodeBlob blob;
    bool good = false;
    if (HRESULT hr = created([&] { good = readCodeBlob(code, codeBytes, 0xFFFEu, &blob); });
        FAILED(hr))
        return hr;
    log("CreateVertexShader(%zu)", blob.words.size());
    if (!good) return D3DERR_INVALIDCALL;
    if (HRESULT hr = state_->script->take(Op::CreateShader); FAILED(hr)) return hr;
    return created([&] { *shader = new IDirect3DVertexShader9(std::move(blob.words)); });
}

HRESULT IDirect3DDevice9::CreatePixelShader(const DWORD* code, UINT codeBytes,
                                            IDirect3DPixelShader9** shader) {
    DeviceCallGuard guard(*state_);
    if (!shader) return D3DERR_INVALIDCALL;
    *shader = nullptr;
    CodeBlob blob;
    bool good = false;
    if (HRESULT hr = created([&] { good = readCodeBlob(code, codeBytes, 0xFFFFu, &blob); });
        FAILED(hr))
        return hr;
    log("CreatePixelShader(%zu)", blob.words.size());
    if (!good) return D3DERR_INVALIDCALL;
    if (HRESULT hr = state_->script->take(Op::CreateShader); FAILED(hr)) return hr;
    return created([&] { *shader = new IDirect3DPixelShader9(std::move(blob.words)); });
}

HRESULT D3DXGetShaderConstantTable(const DWORD* code, UINT codeBytes, ID3DXConstantTable** table) {
    if (!table) return D3DERR_INVALIDCALL;
    *table = nullptr;
    CodeBlob blob;
    bool good = false;
    if (HRESULT hr = created([&] { good = readCodeBlob(code, codeBytes, 0, &blob); }); FAILED(hr))
        return hr;
    if (!good || takeConstantTableFailure()) return D3DERR_INVALIDCALL;
    return created([&] { *table = new ID3DXConstantTable(std::move(blob)); });
}

// ---- Constant tables --------------------------------------------------------------------------

ID3DXConstantTable::ID3DXConstantTable(CodeBlob blob)
    : blob_(std::move(blob)), values_(blob_.constants.size()) {}

HRESULT ID3DXConstantTable::GetDesc(D3DXCONSTANTTABLE_DESC* desc) const {
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = {"z64 code blob", blob_.version, static_cast<UINT>(blob_.constants.size())};
    return D3D_OK;
}

D3DXHANDLE ID3DXConstantTable::GetConstant(D3DXHANDLE parent, UINT index) const {
    if (parent != 0 || index >= blob_.constants.size()) return 0;
    return D3DXHANDLE{index} + 1;
}

D3DXHANDLE ID3DXConstantTable::GetConstantByName(D3DXHANDLE parent, const char* name) const {
    if (parent != 0 || !name) return 0;
    for (std::size_t i = 0; i < blob_.constants.size(); ++i)
        if (blob_.constants[i].name == name) return i + 1;
    return 0;
}

const CodeBlobConstant* ID3DXConstantTable::find(D3DXHANDLE constant) const {
    if (constant == 0 || constant > blob_.constants.size()) return nullptr;
    return &blob_.constants[constant - 1];
}

namespace {
std::uint64_t constantBytes(const CodeBlobConstant& c) {
    return std::uint64_t{c.rows} * c.columns * 4 * c.elements;
}
}  // namespace

HRESULT ID3DXConstantTable::GetConstantDesc(D3DXHANDLE constant, D3DXCONSTANT_DESC* descs,
                                            UINT* count) const {
    if (!count) return D3DERR_INVALIDCALL;
    const CodeBlobConstant* c = find(constant);
    if (!c) {
        *count = 0;
        return D3DERR_INVALIDCALL;
    }
    if (descs && *count >= 1) {
        const std::uint64_t bytes = constantBytes(*c);
        *descs = {
            c->name.c_str(),
            static_cast<D3DXREGISTER_SET>(c->registerSet),
            c->registerIndex,
            c->registerCount,
            static_cast<D3DXPARAMETER_CLASS>(c->cls),
            static_cast<D3DXPARAMETER_TYPE>(c->type),
            c->rows,
            c->columns,
            c->elements,
            0,
            static_cast<UINT>(std::min<std::uint64_t>(bytes, std::numeric_limits<UINT>::max())),
            nullptr};
    }
    *count = 1;
    return D3D_OK;
}

HRESULT ID3DXConstantTable::set(IDirect3DDevice9* device, D3DXHANDLE constant, const void* data,
                                std::uint64_t bytes, const char* setter) {
    if (!device) return D3DERR_INVALIDCALL;
    DeviceCallGuard guard(*device->state_);
    const CodeBlobConstant* c = find(constant);
    device->log("%s(%s,%llu)", setter, c ? c->name.c_str() : "null",
                static_cast<unsigned long long>(bytes));
    if (!c || (!data && bytes != 0) || bytes > constantBytes(*c)) return D3DERR_INVALIDCALL;
    platform::CrtVector<std::uint8_t>& value = values_[constant - 1];
    return created([&] {
        const auto* from = static_cast<const std::uint8_t*>(data);
        value.assign(from, from + bytes);
    });
}

HRESULT ID3DXConstantTable::SetFloat(IDirect3DDevice9* device, D3DXHANDLE h, float value) {
    return set(device, h, &value, sizeof value, "SetFloat");
}
HRESULT ID3DXConstantTable::SetFloatArray(IDirect3DDevice9* device, D3DXHANDLE h,
                                          const float* values, UINT count) {
    return set(device, h, values, std::uint64_t{count} * sizeof(float), "SetFloatArray");
}
HRESULT ID3DXConstantTable::SetValue(IDirect3DDevice9* device, D3DXHANDLE h, const void* data,
                                     UINT bytes) {
    return set(device, h, data, bytes, "SetValue");
}
HRESULT ID3DXConstantTable::SetVector(IDirect3DDevice9* device, D3DXHANDLE h,
                                      const D3DXVECTOR4* vector) {
    return set(device, h, vector, sizeof(D3DXVECTOR4), "SetVector");
}
HRESULT ID3DXConstantTable::SetVectorArray(IDirect3DDevice9* device, D3DXHANDLE h,
                                           const D3DXVECTOR4* vectors, UINT count) {
    return set(device, h, vectors, std::uint64_t{count} * sizeof(D3DXVECTOR4), "SetVectorArray");
}
HRESULT ID3DXConstantTable::SetInt(IDirect3DDevice9* device, D3DXHANDLE h, int value) {
    return set(device, h, &value, sizeof value, "SetInt");
}
HRESULT ID3DXConstantTable::SetIntArray(IDirect3DDevice9* device, D3DXHANDLE h, const int* values,
                                        UINT count) {
    return set(device, h, values, std::uint64_t{count} * sizeof(int), "SetIntArray");
}
HRESULT ID3DXConstantTable::SetBool(IDirect3DDevice9* device, D3DXHANDLE h, BOOL value) {
    return set(device, h, &value, sizeof value, "SetBool");
}
HRESULT ID3DXConstantTable::SetBoolArray(IDirect3DDevice9* device, D3DXHANDLE h, const BOOL* values,
                                         UINT count) {
    return set(device, h, values, std::uint64_t{count} * sizeof(BOOL), "SetBoolArray");
}
HRESULT ID3DXConstantTable::SetMatrix(IDirect3DDevice9* device, D3DXHANDLE h,
                                      const D3DXMATRIX* matrix) {
    return set(device, h, matrix, sizeof(D3DXMATRIX), "SetMatrix");
}
HRESULT ID3DXConstantTable::SetMatrixArray(IDirect3DDevice9* device, D3DXHANDLE h,
                                           const D3DXMATRIX* matrices, UINT count) {
    return set(device, h, matrices, std::uint64_t{count} * sizeof(D3DXMATRIX), "SetMatrixArray");
}

std::vector<std::uint8_t> ID3DXConstantTable::currentValue(const char* name) const {
    const D3DXHANDLE h = GetConstantByName(0, name);
    if (h == 0) return {};
    const platform::CrtVector<std::uint8_t>& value = values_[h - 1];
    return std::vector<std::uint8_t>(value.begin(), value.end());
}

}  // namespace d3d9
