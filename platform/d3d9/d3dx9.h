// The D3DX helpers of the Direct3D 9 stand-in (matrices, quaternions, planes, constant tables);
// included through d3d9.h. Matrices act on row vectors (v' = v * M), as the library expects.
#pragma once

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

// A shader's constant table. This stand-in reads no constants from the code: lookups by name
// answer null handles, and values set through it are kept for tests.
class ID3DXConstantTable : public IUnknown {
public:
    explicit ID3DXConstantTable(platform::CrtVector<DWORD> code) : code_(std::move(code)) {}
    std::size_t codeSize() const { return code_.size() * sizeof(DWORD); }

private:
    platform::CrtVector<DWORD> code_;
};

// Fails with D3DERR_INVALIDCALL for null or malformed code (no shader version token or no end
// token within the first 65536 tokens), and when scripted to fail.
HRESULT D3DXGetShaderConstantTable(const DWORD* code, ID3DXConstantTable** table);

}  // namespace d3d9
