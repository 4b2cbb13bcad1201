// A factory and device (call log on) for the Direct3D 9 stand-in tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9.h"

namespace d3d9::testing {

inline D3DPRESENT_PARAMETERS windowedParams(UINT width = 64, UINT height = 32) {
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = width;
    p.BackBufferHeight = height;
    p.BackBufferFormat = D3DFMT_A8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = 1;
    p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return p;
}

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        D3DPRESENT_PARAMETERS p = windowedParams();
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                    &p, &device),
                  D3D_OK);
        device->enableCallLog();
    }
    void TearDown() override {
        if (device) {
            EXPECT_EQ(device->Release(), 0u);
        }
        if (d3d) {
            EXPECT_EQ(d3d->Release(), 0u);
        }
    }
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
};

// A device test that releases the objects it keeps before the device goes.
class KeepingDeviceTest : public DeviceTest {
protected:
    void TearDown() override {
        for (IUnknown* o : made) o->Release();
        DeviceTest::TearDown();
    }
    template <class T>
    T* keep(T* object) {
        made.push_back(object);
        return object;
    }
    std::vector<IUnknown*> made;
};

inline std::uint32_t pixel32(IDirect3DSurface9* s, UINT x, UINT y) {
    std::uint32_t v;
    std::memcpy(&v, s->bytes() + y * s->pitch() + x * 4, 4);
    return v;
}

// An object's name as the call log writes it ("#n"); built by appending, which GCC 12 at -O2 and
// above does not mistake for an overflowing copy.
inline std::string logName(const IUnknown* object) {
    std::string name = "#";
    name += std::to_string(object->id());
    return name;
}

}  // namespace d3d9::testing
