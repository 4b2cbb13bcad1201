// Vertex declarations, shader code blobs, shaders and constant tables of the Direct3D 9 stand-in.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/d3d9/device_state.h"

namespace d3d9 {

namespace {
// Checks shader code blobs, creates declarations and shaders from caller data, and lets constant
// tables write named values into the device's registers. readCodeBlob is the gate: shaders and
// tables are built only from a blob it has accepted, so later code relies on its limits for names,
// register ranges and sizes. A table's setters all end in set, which stores the raw bytes for
// currentValue, then converts each number and places it through tablePut. The blob's version word
// decides whether the vertex or the pixel registers are written.
constexpr std::size_t kMaxDeclElements = 64;
constexpr DWORD kEndToken = 0x0000FFFFu;
constexpr DWORD kBlobTag = 0x3142435Au;  // "ZCB1"
// The header words are, in order, version, tag, total words, constant count and program words.
constexpr std::size_t kBlobHeaderWords = 5;
constexpr DWORD kMaxBlobConstants = 1024;
// Register set, class, type and name length take a byte each, register index and count two each,
// rows and columns one each, and elements two. The name follows.
constexpr std::size_t kRecordHeadBytes = 12;
constexpr unsigned kMaxNameLength = 63;
// Indexed by a record's register set, which must be checked to be at most 3 first.
constexpr UINT kRegisterFileSizes[4] = {32, 32, 1024, 16};  // bool, int4, float4, sampler

// How many coming constant table requests are to fail; shared by all devices and threads.
std::atomic<unsigned> constantTableFailures{0};

// Builds the word from its bytes, lowest first, so neither the host's byte order nor alignment
// matters. The caller must make sure four bytes are there.
DWORD wordAt(const std::uint8_t* bytes, std::size_t offset) {
    return DWORD{bytes[offset]} | DWORD{bytes[offset + 1]} << 8 | DWORD{bytes[offset + 2]} << 16 |
           DWORD{bytes[offset + 3]} << 24;
}
WORD halfAt(const std::uint8_t* bytes, std::size_t offset) {
    return static_cast<WORD>(bytes[offset] | bytes[offset + 1] << 8);
}

// Uses up one armed failure, if there is one. A failed exchange reloads n, so the loop ends either
// at 0, giving false, or after one decrement with n still the old value: with 2 armed it returns
// true and leaves 1.
bool takeConstantTableFailure() {
    unsigned n = constantTableFailures.load();
    while (n > 0 && !constantTableFailures.compare_exchange_weak(n, n - 1)) {
    }
    return n > 0;
}
}  // namespace

// Replaces the number still armed rather than adding to it; 0 disarms it.
void failNextConstantTable(unsigned times) { constantTableFailures = times; }

// Parses and checks a whole blob, and writes *out only once everything has passed, so a refused
// blob leaves it untouched. A kind of 0 accepts vertex and pixel shaders alike. Its allocations
// can throw, which is why callers run it inside created.
bool readCodeBlob(const DWORD* code, UINT codeBytes, DWORD kind, CodeBlob* out) {
    // 24 bytes are the five header words plus the end token, the smallest possible blob.
    if (!code || !out || codeBytes < 24 || codeBytes % 4 != 0) return false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(code);
    const DWORD version = wordAt(bytes, 0);
    const DWORD versionKind = version >> 16;
    // The upper half of the version word is 0xFFFE for a vertex shader and 0xFFFF for a pixel
    // shader.
    if (versionKind != 0xFFFEu && versionKind != 0xFFFFu) return false;
    if (kind != 0 && versionKind != kind) return false;
    if (wordAt(bytes, 4) != kBlobTag) return false;
    const std::uint64_t words = wordAt(bytes, 8);
    const DWORD constantCount = wordAt(bytes, 12);
    const std::uint64_t programWords = wordAt(bytes, 16);
    // The 64-bit type keeps words * 4 from wrapping. The buffer may be longer than the blob
    // claims; what follows is ignored.
    if (words * 4 > codeBytes || words < kBlobHeaderWords + 1) return false;
    // Limits the count before it is used to reserve memory.
    if (constantCount > kMaxBlobConstants) return false;
    // Words 0 .. W-2 hold the header, the records and the program; W-1 the end token.
    const std::size_t bodyEnd = static_cast<std::size_t>(words - 1) * 4;

    CodeBlob blob;
    blob.version = version;
    blob.constants.reserve(constantCount);
    // From here on at never passes bodyEnd, so the subtractions bodyEnd - at cannot wrap. It also
    // stays a multiple of 4.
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
        // A name is followed by one to four zero bytes up to a word boundary: length 3 takes 4
        // bytes, and lengths 4 and 5 both take 8.
        const std::size_t padded = (length & ~3u) + 4;
        if (length < 1 || length > kMaxNameLength) return false;
        // Must come before the name is read, since length is taken from the blob itself.
        if (bodyEnd - at - kRecordHeadBytes < padded) return false;
        const std::uint8_t* name = r + kRecordHeadBytes;
        // No zero may sit inside the name, so c_str() later yields all of it.
        if (std::find(name, name + length, 0) != name + length) return false;
        if (std::any_of(name + length, name + padded, [](std::uint8_t b) { return b != 0; }))
            return false;
        if (c.registerSet > 3 || c.cls > 4 || c.registerCount < 1) return false;
        // The whole register range must fit its file. For float registers, index 1020 with count 4
        // ends at 1024 and passes; count 5 is refused.
        if (UINT{c.registerIndex} + c.registerCount > kRegisterFileSizes[c.registerSet])
            return false;
        c.name.assign(reinterpret_cast<const char*>(name), length);
        // Unique names make a lookup by name unambiguous.
        for (const CodeBlobConstant& other : blob.constants)
            if (other.name == c.name) return false;
        blob.constants.push_back(std::move(c));
        at += kRecordHeadBytes + padded;
    }
    // The parts must add up exactly. One constant with a 3-letter name ends at byte 20 + 12 + 4 =
    // 36, which is word 9, so a program of 10 words needs a total of 20.
    if (at / 4 + programWords + 1 != words) return false;
    if (wordAt(bytes, bodyEnd) != kEndToken) return false;
    // Keeps the blob whole, header and end token included, but not bytes beyond its stated length.
    blob.words.resize(static_cast<std::size_t>(words));
    std::memcpy(blob.words.data(), bytes, static_cast<std::size_t>(words) * 4);
    *out = std::move(blob);
    return true;
}

// Copies the caller's elements up to and including the end marker, whose Stream is 0xFF.
// *declaration is null after a failure.
HRESULT IDirect3DDevice9::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                                  IDirect3DVertexDeclaration9** declaration) {
    DeviceCallGuard guard(*state_);
    if (!declaration) return D3DERR_INVALIDCALL;
    *declaration = nullptr;
    if (!elements) return D3DERR_INVALIDCALL;
    platform::CrtVector<D3DVERTEXELEMENT9> list;
    for (std::size_t i = 0;; ++i) {
        // Tested before elements[i] is read, so a list without an end marker is not followed
        // further. Index 64 is still allowed, which leaves room for 64 elements and the marker.
        if (i > kMaxDeclElements) return D3DERR_INVALIDCALL;
        list.push_back(elements[i]);
        // The marker has to be recognised before the checks below, which apply to real elements
        // only.
        if (elements[i].Stream == 0xFF) break;
        if (elements[i].Type >= D3DDECLTYPE_UNUSED || elements[i].Stream >= kMaxStages)
            return D3DERR_INVALIDCALL;
    }
    // The marker is not counted in the log.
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
    // Parsing runs inside created so that its HRESULT covers a failed allocation, while good
    // reports whether the blob itself was valid.
    if (HRESULT hr = created([&] { good = readCodeBlob(code, codeBytes, 0xFFFEu, &blob); });
        FAILED(hr))
        return hr;
    // Logged before the verdict is acted on. A refused blob was never filled in, so it shows as 0
    // words.
    log("CreateVertexShader(%zu)", blob.words.size());
    if (!good) return D3DERR_INVALIDCALL;
    // The script is asked only for a valid blob, so a bad one does not reach it.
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
    // Same steps as for a vertex shader, but only a pixel shader version is accepted.
    if (HRESULT hr = created([&] { good = readCodeBlob(code, codeBytes, 0xFFFFu, &blob); });
        FAILED(hr))
        return hr;
    log("CreatePixelShader(%zu)", blob.words.size());
    if (!good) return D3DERR_INVALIDCALL;
    if (HRESULT hr = state_->script->take(Op::CreateShader); FAILED(hr)) return hr;
    return created([&] { *shader = new IDirect3DPixelShader9(std::move(blob.words)); });
}

// Needs no device: the table works from the blob alone, and a device is named only when a value is
// set.
HRESULT D3DXGetShaderConstantTable(const DWORD* code, UINT codeBytes, ID3DXConstantTable** table) {
    if (!table) return D3DERR_INVALIDCALL;
    *table = nullptr;
    CodeBlob blob;
    bool good = false;
    if (HRESULT hr = created([&] { good = readCodeBlob(code, codeBytes, 0, &blob); }); FAILED(hr))
        return hr;
    // The order matters: an armed failure is used up only by a blob that would otherwise have
    // succeeded.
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

// A handle is the constant's index plus 1, so that 0 can mean none: index 0 gives handle 1.
// Constants have no children here, so a parent other than 0 finds nothing.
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

// Turns a handle back into its constant, or null when it is 0 or too large. A handle that passes
// is also good for values_[constant - 1].
const CodeBlobConstant* ID3DXConstantTable::find(D3DXHANDLE constant) const {
    if (constant == 0 || constant > blob_.constants.size()) return nullptr;
    return &blob_.constants[constant - 1];
}

namespace {
// Size of the whole constant at 4 bytes per number: a 4 x 4 matrix with 2 elements takes 128. The
// largest record values go past 32 bits, hence the 64-bit result.
std::uint64_t constantBytes(const CodeBlobConstant& c) {
    return std::uint64_t{c.rows} * c.columns * 4 * c.elements;
}
}  // namespace

// *count is read as the room in descs and then set to the number of matches, 0 or 1. A null descs
// or a count of 0 only asks for that number.
HRESULT ID3DXConstantTable::GetConstantDesc(D3DXHANDLE constant, D3DXCONSTANT_DESC* descs,
                                            UINT* count) const {
    if (!count) return D3DERR_INVALIDCALL;
    const CodeBlobConstant* c = find(constant);
    if (!c) {
        *count = 0;
        return D3DERR_INVALIDCALL;
    }
    if (descs && *count >= 1) {
        // The description's name points into this table, so it must not be used after the table is
        // gone. A size too big for UINT is reported as the largest UINT.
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

namespace {
// One value a setter gives: a float, or an int (SetInt* and SetBool* values).
struct TableNumber {
    // Tells which of the next two members holds the value; the other stays 0.
    bool isFloat;
    float f;
    std::int32_t i;
};

// Reads the k-th 4-byte number. Copying the bytes avoids any demand on the alignment of the
// caller's data.
TableNumber tableNumberAt(const std::uint8_t* from, std::uint64_t k, bool isFloat) {
    TableNumber n{isFloat, 0.0f, 0};
    if (isFloat)
        std::memcpy(&n.f, from + k * 4, 4);
    else
        std::memcpy(&n.i, from + k * 4, 4);
    return n;
}

float tableAsFloat(const TableNumber& n) { return n.isFloat ? n.f : static_cast<float>(n.i); }

// Rounds to the nearest integer, halves away from zero: 2.5 gives 3 and -2.5 gives -3. NaN gives
// 0, and values out of range stop at the limits, because casting them would be undefined.
int tableAsInt(const TableNumber& n) {
    if (!n.isFloat) return n.i;
    if (!(n.f == n.f)) return 0;  // NaN
    const double r = std::round(static_cast<double>(n.f));
    if (r <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (r >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(r);
}

// Anything but zero is true, so 0.25 gives 1, though tableAsInt would make it 0.
BOOL tableAsBool(const TableNumber& n) { return (n.isFloat ? n.f != 0.0f : n.i != 0) ? 1 : 0; }

// The device's register file a constant writes: one kind of shader, one register set.
struct TableFile {
    // Float and int registers have four components each, addressed as register * 4 + component,
    // while a bool register is a single value.
    float* f;
    int* i;
    BOOL* b;
};

// Writes the value at shape position (element e, row r, column col) (d3dx9.h states the rule).
void tablePut(const CodeBlobConstant& c, const TableFile& file, std::uint64_t linear, UINT e,
              UINT r, UINT col, const TableNumber& n) {
    const std::uint64_t first = c.registerIndex;
    // Values that fall beyond the constant's registers are skipped without an error, so a constant
    // never writes into its neighbour's registers.
    const std::uint64_t end = first + c.registerCount;
    if (c.registerSet == D3DXRS_BOOL) {
        // Each bool takes a register of its own, so the position in the packed data is used
        // directly and the matrix layout plays no part.
        if (first + linear < end) file.b[first + linear] = tableAsBool(n);
        return;
    }
    std::uint64_t reg;
    UINT component;
    if (c.cls == D3DXPC_MATRIX_COLUMNS) {
        // Each column fills a register and the row picks the component. For 4 rows, 3 columns and
        // first register 10, element 1, row 2, column 1 lands in register 10 + 3 + 1 = 14,
        // component 2.
        reg = first + std::uint64_t{e} * c.columns + col;
        component = r;
    } else {
        // Otherwise each row fills a register: the same position lands in register 10 + 4 + 2 =
        // 16, component 1.
        reg = first + std::uint64_t{e} * c.rows + r;
        component = col;
    }
    if (reg >= end || component >= 4) return;
    if (c.registerSet == D3DXRS_INT4)
        file.i[reg * 4 + component] = tableAsInt(n);
    else
        file.f[reg * 4 + component] = tableAsFloat(n);
}
}  // namespace

HRESULT ID3DXConstantTable::set(IDirect3DDevice9* device, D3DXHANDLE constant, const void* data,
                                std::uint64_t bytes, const char* setter, TableSource source) {
    if (!device) return D3DERR_INVALIDCALL;
    DeviceCallGuard guard(*device->state_);
    const CodeBlobConstant* c = find(constant);
    // Logged before the checks, so refused calls show up too, with "null" for an unknown handle.
    device->log("%s(%s,%llu)", setter, c ? c->name.c_str() : "null",
                static_cast<unsigned long long>(bytes));
    // Null data is accepted only together with a size of 0.
    if (!c || (!data && bytes != 0)) return D3DERR_INVALIDCALL;
    // Matrices count by elements (each gives its top-left part); other values by bytes.
    if (source == TableSource::Matrix ? bytes / sizeof(D3DXMATRIX) > c->elements
                                      : bytes > constantBytes(*c))
        return D3DERR_INVALIDCALL;
    platform::CrtVector<std::uint8_t>& value = values_[constant - 1];
    const auto* from = static_cast<const std::uint8_t*>(data);
    // The bytes are kept just as given, before any conversion or clipping. If this fails, no
    // register has been touched.
    if (HRESULT hr = created([&] { value.assign(from, from + bytes); }); FAILED(hr)) return hr;
    // Samplers have no value to write to a register. Leaving on zero rows or columns also protects
    // the divisions below.
    if (c->registerSet == D3DXRS_SAMPLER || c->rows == 0 || c->columns == 0 || bytes == 0)
        return D3D_OK;

    // Index 0 holds the vertex shader's registers and index 1 the pixel shader's.
    auto& registers = device->registers_[(blob_.version >> 16) == 0xFFFFu ? 1 : 0];
    const TableFile file{registers.f, registers.i, registers.b};
    if (source == TableSource::Matrix) {
        const std::uint64_t matrices = bytes / sizeof(D3DXMATRIX);
        for (std::uint64_t e = 0; e < matrices && e < c->elements; ++e)
            for (UINT r = 0; r < c->rows && r < 4; ++r)
                for (UINT col = 0; col < c->columns && col < 4; ++col) {
                    // The source always steps by full 4 x 4 matrices, while the position passed to
                    // tablePut is packed to the constant's shape. For a 3 x 3 constant, element 1,
                    // row 2, column 1 reads number 16 + 8 + 1 = 25 and has packed position (3 + 2)
                    // * 3 + 1 = 16.
                    const std::uint64_t at = (e * 16 + r * 4 + col);
                    tablePut(*c, file, (e * c->rows + r) * c->columns + col, static_cast<UINT>(e),
                             r, col, tableNumberAt(from, at, true));
                }
        return D3D_OK;
    }
    bool isFloat = source == TableSource::Float;
    // SetValue gets untyped bytes, so the constant's own type decides how they are read; the other
    // setters know their type.
    if (source == TableSource::Value) isFloat = c->type != D3DXPT_BOOL && c->type != D3DXPT_INT;
    const std::uint64_t perElement = std::uint64_t{c->rows} * c->columns;
    // A trailing part of a number is stored above but not written: 6 bytes set one register
    // component. Data shorter than the constant leaves the remaining registers as they were.
    const std::uint64_t count = bytes / 4;
    for (std::uint64_t k = 0; k < count; ++k) {
        // Data runs row by row within each element. With 4 rows and 3 columns an element has 12
        // numbers, so k = 17 is element 1, row 5 % 4 = 1, column 2.
        const auto e = static_cast<UINT>(k / perElement);
        const auto r = static_cast<UINT>(k / c->columns % c->rows);
        const auto col = static_cast<UINT>(k % c->columns);
        tablePut(*c, file, k, e, r, col, tableNumberAt(from, k, isFloat));
    }
    return D3D_OK;
}

HRESULT ID3DXConstantTable::SetFloat(IDirect3DDevice9* device, D3DXHANDLE h, float value) {
    return set(device, h, &value, sizeof value, "SetFloat", TableSource::Float);
}
HRESULT ID3DXConstantTable::SetFloatArray(IDirect3DDevice9* device, D3DXHANDLE h,
                                          const float* values, UINT count) {
    // Widened before multiplying, so a huge count cannot wrap to a small size and slip past the
    // check in set. The other array setters do the same.
    return set(device, h, values, std::uint64_t{count} * sizeof(float), "SetFloatArray",
               TableSource::Float);
}
HRESULT ID3DXConstantTable::SetValue(IDirect3DDevice9* device, D3DXHANDLE h, const void* data,
                                     UINT bytes) {
    return set(device, h, data, bytes, "SetValue", TableSource::Value);
}
HRESULT ID3DXConstantTable::SetVector(IDirect3DDevice9* device, D3DXHANDLE h,
                                      const D3DXVECTOR4* vector) {
    return set(device, h, vector, sizeof(D3DXVECTOR4), "SetVector", TableSource::Float);
}
HRESULT ID3DXConstantTable::SetVectorArray(IDirect3DDevice9* device, D3DXHANDLE h,
                                           const D3DXVECTOR4* vectors, UINT count) {
    return set(device, h, vectors, std::uint64_t{count} * sizeof(D3DXVECTOR4), "SetVectorArray",
               TableSource::Float);
}
HRESULT ID3DXConstantTable::SetInt(IDirect3DDevice9* device, D3DXHANDLE h, int value) {
    return set(device, h, &value, sizeof value, "SetInt", TableSource::Int);
}
HRESULT ID3DXConstantTable::SetIntArray(IDirect3DDevice9* device, D3DXHANDLE h, const int* values,
                                        UINT count) {
    return set(device, h, values, std::uint64_t{count} * sizeof(int), "SetIntArray",
               TableSource::Int);
}
// BOOL values go through the int path, so any value other than zero reaches a bool register as 1.
HRESULT ID3DXConstantTable::SetBool(IDirect3DDevice9* device, D3DXHANDLE h, BOOL value) {
    return set(device, h, &value, sizeof value, "SetBool", TableSource::Int);
}
HRESULT ID3DXConstantTable::SetBoolArray(IDirect3DDevice9* device, D3DXHANDLE h, const BOOL* values,
                                         UINT count) {
    return set(device, h, values, std::uint64_t{count} * sizeof(BOOL), "SetBoolArray",
               TableSource::Int);
}
HRESULT ID3DXConstantTable::SetMatrix(IDirect3DDevice9* device, D3DXHANDLE h,
                                      const D3DXMATRIX* matrix) {
    return set(device, h, matrix, sizeof(D3DXMATRIX), "SetMatrix", TableSource::Matrix);
}
HRESULT ID3DXConstantTable::SetMatrixArray(IDirect3DDevice9* device, D3DXHANDLE h,
                                           const D3DXMATRIX* matrices, UINT count) {
    return set(device, h, matrices, std::uint64_t{count} * sizeof(D3DXMATRIX), "SetMatrixArray",
               TableSource::Matrix);
}

// Returns a copy of the bytes last accepted by set, in the caller's layout rather than the
// registers'. It is empty for an unknown or null name and for a constant not yet set.
std::vector<std::uint8_t> ID3DXConstantTable::currentValue(const char* name) const {
    const D3DXHANDLE h = GetConstantByName(0, name);
    if (h == 0) return {};
    const platform::CrtVector<std::uint8_t>& value = values_[h - 1];
    return std::vector<std::uint8_t>(value.begin(), value.end());
}

}  // namespace d3d9
