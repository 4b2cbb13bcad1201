// The D3DX helpers of the Direct3D 9 stand-in (matrices, quaternions, planes, constant tables);
// included through d3d9.h. Matrices act on row vectors (v' = v * M), as the library expects.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d9/d3d9.h"

namespace d3d9 {

using D3DXMATRIX = D3DMATRIX;
struct D3DXVECTOR3 {
    float x, y, z;
};
struct D3DXQUATERNION {
    float x, y, z, w;
};
struct D3DXPLANE {
    float a, b, c, d;
};

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out);
// out = a * b; out may alias either input.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);
// Answers null (and leaves out alone) when m is singular; *determinant gets the determinant
// when determinant is not null.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m);
// Right-handed view matrix: the camera looks from eye to at, up gives the vertical.
D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up);
// The plane through three points, normal (p2 - p1) x (p3 - p1) normalised; all zero when the
// points are collinear.
D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* out, const D3DXVECTOR3* p1, const D3DXVECTOR3* p2,
                               const D3DXVECTOR3* p3);
// The unit quaternion of the rotation part of m.
D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* m);

// ---------------------------------------------------------------------------------------------
// Shader code and constant tables
//
// Shader code is a code blob of our own, taken with its size in bytes (a multiple of 4). Words
// are little-endian 32-bit:
//   0      version token: 0xFFFE0000 (vertex) or 0xFFFF0000 (pixel) | major << 8 | minor
//   1      tag: the bytes "ZCB1"
//   2      W: the blob's length in words, end token included
//   3      N: constant count, 0 to 1024
//   4      P: count of program words
//   5..    N constant records, then P opaque program words
//   W - 1  end token 0x0000FFFF
// A constant record is 12 bytes, then the name:
//   +0 register set (0 bool, 1 int4, 2 float4, 3 sampler)   +1 class (0..4)   +2 type (as given)
//   +3 name length L (1..63)   +4 register index (16 bits)   +6 register count (16 bits, >= 1)
//   +8 rows   +9 columns   +10 elements (16 bits: 1 for one value, n for an array)
//   +12 the name: L non-zero bytes, then zeros up to the next multiple of 4 (at least one).
// A blob is refused (D3DERR_INVALIDCALL) by CreateVertexShader, CreatePixelShader and
// D3DXGetShaderConstantTable when: the size is under 24 bytes, not a multiple of 4, or under
// 4 x W; word 0 is of the other kind (the table takes either); the tag differs; N is above
// 1024 or W is not 5 + record words + P + 1; a record leaves the blob or its name breaks the
// rule; the register set is above 3 or the class above 4; a register range runs past its file
// (bool and int 32, float4 1024, sampler 16); two constants share a name; word W - 1 is not the
// end token. Nothing past the given size, nor past W words, is read.

using D3DXHANDLE = std::uintptr_t;  // 0: none; a constant's handle is its number + 1

enum D3DXREGISTER_SET : std::uint32_t {
    D3DXRS_BOOL = 0,
    D3DXRS_INT4 = 1,
    D3DXRS_FLOAT4 = 2,
    D3DXRS_SAMPLER = 3,
};
enum D3DXPARAMETER_CLASS : std::uint32_t {
    D3DXPC_SCALAR = 0,
    D3DXPC_VECTOR = 1,
    D3DXPC_MATRIX_ROWS = 2,
    D3DXPC_MATRIX_COLUMNS = 3,
    D3DXPC_OBJECT = 4,
};
// Carried as the blob gives it; the named values are the ones the library reads.
enum D3DXPARAMETER_TYPE : std::uint32_t {
    D3DXPT_VOID = 0,
    D3DXPT_BOOL = 1,
    D3DXPT_INT = 2,
    D3DXPT_FLOAT = 3,
    D3DXPT_SAMPLER = 10,
};

struct D3DXVECTOR4 {
    float x, y, z, w;
};

struct D3DXCONSTANT_DESC {
    const char* Name;  // kept by the table
    D3DXREGISTER_SET RegisterSet;
    UINT RegisterIndex;
    UINT RegisterCount;
    D3DXPARAMETER_CLASS Class;
    D3DXPARAMETER_TYPE Type;
    UINT Rows;
    UINT Columns;
    UINT Elements;
    UINT StructMembers;        // always 0
    UINT Bytes;                // rows x columns x 4 x elements (at most the largest UINT)
    const void* DefaultValue;  // always null
};

struct D3DXCONSTANTTABLE_DESC {
    const char* Creator;
    DWORD Version;  // the version token
    UINT Constants;
};

// One constant record of a code blob, as read.
struct CodeBlobConstant {
    platform::CrtString name;
    BYTE registerSet, cls, type;
    WORD registerIndex, registerCount;
    BYTE rows, columns;
    WORD elements;
};
struct CodeBlob {
    DWORD version = 0;
    platform::CrtVector<CodeBlobConstant> constants;
    platform::CrtVector<DWORD> words;  // the W words, end token included
};
// Reads a code blob of the given kind (0xFFFE vertex, 0xFFFF pixel, 0 either) into out: false
// when the blob is refused. Throws std::bad_alloc when the C runtime cannot hold it.
bool readCodeBlob(const DWORD* code, UINT codeBytes, DWORD kind, CodeBlob* out);

// A shader's constant table, built from the blob's constant records. Lookups take a null
// parent only. Setters (device, handle, data, count) keep the bytes given as the constant's
// current value and write one line "<Setter>(<name>,<bytes>)" to the device's call log; a null
// device, a null or unknown handle, null data with bytes, or more bytes than the constant holds
// (for SetMatrix and SetMatrixArray: more matrices than it has elements) are refused with
// D3DERR_INVALIDCALL and keep nothing.
// An accepted set also writes the device's register file of the blob's kind (vertex or pixel)
// and of the constant's register set (bool, int4, float4; a sampler writes nothing):
// - Values: SetFloat*, SetVector* and SetMatrix* give floats, SetInt* ints, SetBool* BOOLs;
//   SetValue gives 4-byte values of the constant's type (BOOL and INT as ints, any other type as
//   floats; a trailing part of a value is ignored). A float file takes ints as they convert; an
//   int file takes floats rounded to nearest (halves away from zero), clamped to the int range,
//   NaN as 0; a bool file takes TRUE (1) for a nonzero value, else FALSE (0).
// - Positions: the k-th value given is element e = k / (rows x columns), row
//   r = k / columns % rows, column c = k % columns. SetMatrix and SetMatrixArray instead take
//   4 x 4 row-major matrices, matrix e giving element e's (r, c) = m[r][c] for the rows x columns
//   top-left part (rows and columns beyond 4 get nothing).
// - Registers: class MATRIX_COLUMNS puts (e, r, c) in register index + e x columns + c,
//   component r; the other classes in register index + e x rows + r, component c. A bool file
//   holds one value per register: the k-th value in shape order goes to register index + k.
// - Only the positions given are written (SetFloat on any constant writes its first component
//   alone; the rest keep their values), and only registers inside [index, index + count) and
//   components 0..3.
class ID3DXConstantTable : public IUnknown {
public:
    explicit ID3DXConstantTable(CodeBlob blob);

    HRESULT GetDesc(D3DXCONSTANTTABLE_DESC* desc) const;
    D3DXHANDLE GetConstant(D3DXHANDLE parent, UINT index) const;
    D3DXHANDLE GetConstantByName(D3DXHANDLE parent, const char* name) const;
    // Writes one description and sets *count to 1 (with descs null, only sets the count); an
    // unknown handle fails and sets *count to 0.
    HRESULT GetConstantDesc(D3DXHANDLE constant, D3DXCONSTANT_DESC* descs, UINT* count) const;

    HRESULT SetFloat(IDirect3DDevice9* device, D3DXHANDLE constant, float value);
    HRESULT SetFloatArray(IDirect3DDevice9* device, D3DXHANDLE constant, const float* values,
                          UINT count);
    HRESULT SetValue(IDirect3DDevice9* device, D3DXHANDLE constant, const void* data, UINT bytes);
    HRESULT SetVector(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXVECTOR4* vector);
    HRESULT SetVectorArray(IDirect3DDevice9* device, D3DXHANDLE constant,
                           const D3DXVECTOR4* vectors, UINT count);
    HRESULT SetInt(IDirect3DDevice9* device, D3DXHANDLE constant, int value);
    HRESULT SetIntArray(IDirect3DDevice9* device, D3DXHANDLE constant, const int* values,
                        UINT count);
    HRESULT SetBool(IDirect3DDevice9* device, D3DXHANDLE constant, BOOL value);
    HRESULT SetBoolArray(IDirect3DDevice9* device, D3DXHANDLE constant, const BOOL* values,
                         UINT count);
    HRESULT SetMatrix(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXMATRIX* matrix);
    HRESULT SetMatrixArray(IDirect3DDevice9* device, D3DXHANDLE constant,
                           const D3DXMATRIX* matrices, UINT count);

    // Test access: the bytes last set on the named constant; empty when none or no such name.
    std::vector<std::uint8_t> currentValue(const char* name) const;
    const CodeBlob& blob() const { return blob_; }

private:
    const CodeBlobConstant* find(D3DXHANDLE constant) const;
    enum class TableSource { Float, Int, Value, Matrix };
    HRESULT set(IDirect3DDevice9* device, D3DXHANDLE constant, const void* data,
                std::uint64_t bytes, const char* setter, TableSource source);

    CodeBlob blob_;
    platform::CrtVector<platform::CrtVector<std::uint8_t>> values_;  // by constant number
};

// Fails with D3DERR_INVALIDCALL for null code or a refused blob of either kind, and when
// scripted to fail.
HRESULT D3DXGetShaderConstantTable(const DWORD* code, UINT codeBytes, ID3DXConstantTable** table);

}  // namespace d3d9
