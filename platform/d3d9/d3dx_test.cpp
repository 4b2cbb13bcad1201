// Tests of the D3DX stand-in: matrix, quaternion and plane helpers, shaders and constant tables.
#include <cmath>
#include <vector>

#include "platform/d3d9/d3d9_test_support.h"
#include "testing/code_blob_writer.h"

namespace d3d9 {
namespace {

using testing::DeviceTest;

// Checks the math helpers against numbers worked by hand and against row-vector formulas written
// out here, then checks shader creation and constant tables on the fixture's device. The
// quaternion test turns known quaternions into matrices with the local formula and expects the
// helper to lead back to them. Points are sent through computed matrices to show what a product or
// a view does. The shader test also scripts failures and follows the reference counts through
// binding.
D3DXMATRIX fromQuaternion(const D3DXQUATERNION& q) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    return {{{1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0},
             {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0},
             {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0},
             {0, 0, 0, 1}}};
}

// Treats v as a point with w = 1, so the fourth row is added as the translation. The resulting w
// is not computed, which suits matrices whose last column is 0,0,0,1.
D3DXVECTOR3 transform(const D3DXVECTOR3& v, const D3DXMATRIX& m) {
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2]};
}

// A failure prints row and column side by side, so "12" means row 1, column 2.
void expectNear(const D3DXMATRIX& a, const D3DXMATRIX& b, float tolerance = 1e-5f) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << r << c;
}

TEST(D3dxMatrix, MultiplyIsRowTimesColumnAndMayAlias) {
    D3DXMATRIX translate, scale, out;
    D3DXMatrixIdentity(&translate);
    translate.m[3][0] = 5.0f;
    D3DXMatrixIdentity(&scale);
    scale.m[0][0] = 2.0f;
    // Scale first, then translate: (1,0,0) -> (2,0,0) -> (7,0,0).
    D3DXMatrixMultiply(&out, &scale, &translate);
    EXPECT_FLOAT_EQ(transform({1, 0, 0}, out).x, 7.0f);
    // The other order translates first: x goes 1 -> 6 -> 12, so the two results tell the orders
    // apart.
    D3DXMatrixMultiply(&out, &translate, &scale);
    EXPECT_FLOAT_EQ(transform({1, 0, 0}, out).x, 12.0f);
    D3DXMATRIX alias = translate;
    // Output and first operand are the same matrix here; the result must equal the product just
    // computed into a separate one.
    EXPECT_EQ(D3DXMatrixMultiply(&alias, &alias, &scale), &alias);
    expectNear(alias, out);
}

TEST(D3dxMatrix, InverseUndoesAndReportsTheDeterminant) {
    const D3DXMATRIX cases[] = {
        {{{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 1}}},
        {{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {3, -2, 7, 1}}},
        {{{0, 0, 1, 0}, {1, 2, 0, 0}, {0, 1, 0, 0}, {1, 1, 1, 1}}},  // needs row pivoting
        {{{1, 2, 3, 4}, {0, 1, 5, 2}, {2, 0, 1, 1}, {1, 1, 0, 3}}},
    };
    // Worked by hand, in the order of the cases above; a new case needs its determinant at the
    // same index.
    const float determinants[] = {24.0f, 1.0f, 1.0f, 13.0f};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        D3DXMATRIX inv, product, identity;
        float det = 0.0f;
        // A null result ends the test here, as inv would hold nothing to multiply with.
        ASSERT_NE(D3DXMatrixInverse(&inv, &det, &cases[i]), nullptr);
        EXPECT_NEAR(det, determinants[i], 1e-4f);
        D3DXMatrixMultiply(&product, &cases[i], &inv);
        expectNear(product, *D3DXMatrixIdentity(&identity));
    }
    // The second row is twice the first, so elimination turns one of them into zeros and the
    // second column has no pivot left.
    D3DXMATRIX singular{{{1, 2, 3, 4}, {2, 4, 6, 8}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    D3DXMATRIX untouched;
    D3DXMatrixIdentity(&untouched);
    // Starts at a value other than zero, so the check below shows that the failed call wrote it.
    float det = 5.0f;
    EXPECT_EQ(D3DXMatrixInverse(&untouched, &det, &singular), nullptr);
    EXPECT_EQ(det, 0.0f);
    // The matrix was the identity before the call, so a 1 here shows that failure left the output
    // alone.
    EXPECT_EQ(untouched.m[0][0], 1.0f);
}

TEST(D3dxMatrix, LookAtRhPutsTheEyeAtTheOriginLookingDownMinusZ) {
    // The eye looks straight along world -z, so the view axes match the world axes and the view is
    // a pure translation; the target lands five units ahead, at z = -5.
    const D3DXVECTOR3 eye{3, 4, 5}, at{3, 4, 0}, up{0, 1, 0};
    D3DXMATRIX view;
    D3DXMatrixLookAtRH(&view, &eye, &at, &up);
    D3DXVECTOR3 e = transform(eye, view), a = transform(at, view), r = transform({4, 4, 5}, view),
                u = transform({3, 5, 5}, view);
    EXPECT_NEAR(e.x, 0, 1e-5);
    EXPECT_NEAR(e.y, 0, 1e-5);
    EXPECT_NEAR(e.z, 0, 1e-5);
    EXPECT_NEAR(a.z, -5, 1e-5);
    EXPECT_NEAR(r.x, 1, 1e-5) << "world +x stays to the right";
    EXPECT_NEAR(u.y, 1, 1e-5);
}

TEST(D3dxPlane, FromPointsFollowsTheWinding) {
    struct Case {
        D3DXVECTOR3 p1, p2, p3;
        D3DXPLANE expected;
    };
    // The first two cases swap p2 and p3, which turns the normal round and negates d. The third
    // has edges of length 5, so it also shows that the normal is scaled to unit length.
    const Case cases[] = {
        {{0, 0, 2}, {1, 0, 2}, {0, 1, 2}, {0, 0, 1, -2}},
        {{0, 0, 2}, {0, 1, 2}, {1, 0, 2}, {0, 0, -1, 2}},
        {{0, 3, 0}, {0, 3, 5}, {5, 3, 0}, {0, 1, 0, -3}},
        {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 0, 0}},  // collinear
    };
    for (const Case& c : cases) {
        D3DXPLANE p;
        D3DXPlaneFromPoints(&p, &c.p1, &c.p2, &c.p3);
        EXPECT_NEAR(p.a, c.expected.a, 1e-6);
        EXPECT_NEAR(p.b, c.expected.b, 1e-6);
        EXPECT_NEAR(p.c, c.expected.c, 1e-6);
        EXPECT_NEAR(p.d, c.expected.d, 1e-6);
    }
}

TEST(D3dxQuaternion, RotationMatrixRoundTripsThroughEveryBranch) {
    // Sine and cosine of 45 degrees, since a quaternion holds half the angle of its 90 degree
    // turn.
    const float h = std::sqrt(0.5f);
    // The mixed case has a trace and diagonal of exactly zero, so every strict comparison fails
    // and it falls to the last branch, where s = 2 and z = 0.5.
    const D3DXQUATERNION cases[] = {
        {0, 0, h, h},               // +90 degrees about z (trace branch)
        {1, 0, 0, 0},               // 180 about x
        {0, 1, 0, 0},               // 180 about y
        {0, 0, 1, 0},               // 180 about z
        {0.5f, -0.5f, 0.5f, 0.5f},  // mixed
        {0.6f, 0.0f, -0.8f, 0.0f},  // 180 about a tilted axis
    };
    for (const D3DXQUATERNION& q : cases) {
        D3DXMATRIX m = fromQuaternion(q);
        D3DXQUATERNION back;
        D3DXQuaternionRotationMatrix(&back, &m);
        // q and -q are the same rotation, so the sign is aligned before comparing. The tilted axis
        // needs it: its z branch returns z as +0.8 and x as -0.6, the negative of the input.
        float sign = (back.x * q.x + back.y * q.y + back.z * q.z + back.w * q.w) < 0 ? -1.f : 1.f;
        EXPECT_NEAR(back.x * sign, q.x, 1e-5);
        EXPECT_NEAR(back.y * sign, q.y, 1e-5);
        EXPECT_NEAR(back.z * sign, q.z, 1e-5);
        EXPECT_NEAR(back.w * sign, q.w, 1e-5);
    }
    // The sense of rotation: x turned +90 degrees about z lands on y.
    D3DXMATRIX rz{{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    D3DXQUATERNION q;
    D3DXQuaternionRotationMatrix(&q, &rz);
    EXPECT_NEAR(q.z, h, 1e-6);
    EXPECT_NEAR(q.w, h, 1e-6);
}

TEST_F(DeviceTest, ShadersCheckTheirKindAndConstantTablesCanFail) {
    const std::vector<std::uint8_t> vertexCode = z64test::codeBlob(false, 3, 0, {}, 3);
    const std::vector<std::uint8_t> pixelCode = z64test::codeBlob(true, 3, 0, {});
    const auto* vertexWords = reinterpret_cast<const DWORD*>(vertexCode.data());
    const auto* pixelWords = reinterpret_cast<const DWORD*>(pixelCode.data());
    const auto vertexBytes = static_cast<UINT>(vertexCode.size());
    const auto pixelBytes = static_cast<UINT>(pixelCode.size());
    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
    // Each create call must refuse code of the other kind, even though the code itself is well
    // formed.
    EXPECT_EQ(device->CreateVertexShader(pixelWords, pixelBytes, &vs), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreatePixelShader(vertexWords, vertexBytes, &ps), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateVertexShader(nullptr, vertexBytes, &vs), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->CreateVertexShader(vertexWords, vertexBytes, &vs), D3D_OK);
    EXPECT_EQ(vs->code().size(), 9u);
    // The scripted failure is used up by one call: the same arguments succeed right after it.
    device->script().failNext(Op::CreateShader);
    EXPECT_EQ(device->CreatePixelShader(pixelWords, pixelBytes, &ps), D3DERR_INVALIDCALL);
    EXPECT_EQ(ps, nullptr);
    ASSERT_EQ(device->CreatePixelShader(pixelWords, pixelBytes, &ps), D3D_OK);

    ID3DXConstantTable* table = nullptr;
    ASSERT_EQ(D3DXGetShaderConstantTable(vertexWords, vertexBytes, &table), D3D_OK);
    EXPECT_EQ(table->blob().words.size(), 9u);
    // Zero shows that the caller held the one reference to the table.
    EXPECT_EQ(table->Release(), 0u);
    EXPECT_EQ(D3DXGetShaderConstantTable(nullptr, vertexBytes, &table), D3DERR_INVALIDCALL);
    failNextConstantTable(1);
    EXPECT_EQ(D3DXGetShaderConstantTable(pixelWords, pixelBytes, &table), D3DERR_INVALIDCALL);
    // The output must read null after a refusal, not the address of the table released above.
    EXPECT_EQ(table, nullptr);
    ASSERT_EQ(D3DXGetShaderConstantTable(pixelWords, pixelBytes, &table), D3D_OK);
    table->Release();

    device->SetVertexShader(vs);
    device->SetPixelShader(ps);
    // The count of 1 left over is the device's own reference from binding, which keeps the shader
    // alive after the caller lets go.
    EXPECT_EQ(vs->Release(), 1u);
    EXPECT_EQ(ps->Release(), 1u);
    // Unbinding drops that last reference, so vs and ps must not be used past this point.
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
}

}  // namespace
}  // namespace d3d9
