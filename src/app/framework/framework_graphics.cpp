// The graphics defaults of start-up and the copy of a back buffer into memory.
#include "app/framework/framework.h"
#include "app/framework/framework_services.h"
#include "gfx/services/shader_register_table.h"
#include "platform/d3d9/d3d9.h"

namespace vantor {
namespace {

mgfx::CShaderRegisterTable* g_table = nullptr;          // the global slot's reference
mgfx::CShaderRegisterTable* g_defaultsTable = nullptr;  // the reference setupGraphicsDefaults keeps

// Releases a Direct3D object when non-null and clears the pointer.
template <class T>
void releaseD3D(T*& object) {
    if (object) {
        object->Release();
        object = nullptr;
    }
}

}  // namespace

mgfx::CShaderRegisterTable* getShaderConstantTable() { return g_table; }

void setShaderConstantTable(mgfx::CShaderRegisterTable* table) {
    if (table) table->addRef();
    mgfx::CShaderRegisterTable* old = g_table;
    g_table = table;
    if (old) old->release();
}

void setupGraphicsDefaults(mgfx::CDX9GraphicsDevice* device) {
    using Table = mgfx::CShaderRegisterTable;
    releaseGraphicsDefaults();
    Table* table = Table::create(device);
    if (!table) return;
    for (std::uint32_t i = 0; i < Table::groupSize(Table::GROUP_A); ++i) {
        const float v = i == 3 ? 1.0f : 0.0f;
        table->setVector(Table::GROUP_A, i, v, v, v, 1.0f);
    }
    table->setVector(Table::GROUP_B, 0, 1.0f, 1.0f, 1.0f, 1.0f);
    table->setVector(Table::GROUP_B, 1, 0.0f, 0.0f, 0.0f, 1.0f);
    table->setVector(Table::GROUP_B, 2, 0.0f, 0.0f, 0.0f, 1.0f);
    table->setVector(Table::GROUP_C, 0, 1.0f, 1.0f, 1.0f, 1.0f);
    g_defaultsTable = table;
    setShaderConstantTable(table);
}

void releaseGraphicsDefaults() {
    setShaderConstantTable(nullptr);
    mgfx::safeRelease(g_defaultsTable);
}

bool VNFramework::captureBackBuffer(std::uint8_t* buffer) {
    if (!buffer || !m_device) return false;
    d3d9::IDirect3DDevice9* d3d = m_device->getD3DDevice();
    if (!d3d) return false;

    // Our device draws every frame into back buffer 0 and presents it from there.
    d3d9::IDirect3DSurface9* back = nullptr;
    if (d3d9::FAILED(d3d->GetBackBuffer(0, 0, d3d9::D3DBACKBUFFER_TYPE_MONO, &back))) return false;
    d3d9::D3DSURFACE_DESC desc{};
    d3d9::IDirect3DSurface9* plain = nullptr;
    d3d9::IDirect3DSurface9* memory = nullptr;
    d3d9::IDirect3DSurface9* source = back;
    bool ok = d3d9::SUCCEEDED(back->GetDesc(&desc)) &&
              (desc.Format == d3d9::D3DFMT_A8R8G8B8 || desc.Format == d3d9::D3DFMT_X8R8G8B8);
    if (ok && desc.MultiSampleType != d3d9::D3DMULTISAMPLE_NONE) {
        ok = d3d9::SUCCEEDED(d3d->CreateRenderTarget(desc.Width, desc.Height, desc.Format,
                                                     d3d9::D3DMULTISAMPLE_NONE, 0, 0, &plain,
                                                     nullptr)) &&
             d3d9::SUCCEEDED(d3d->StretchRect(back, nullptr, plain, nullptr, d3d9::D3DTEXF_NONE));
        source = plain;
    }
    ok =
        ok && d3d9::SUCCEEDED(d3d->CreateOffscreenPlainSurface(
                  desc.Width, desc.Height, desc.Format, d3d9::D3DPOOL_SYSTEMMEM, &memory, nullptr));
    ok = ok && d3d9::SUCCEEDED(d3d->GetRenderTargetData(source, memory));
    d3d9::D3DLOCKED_RECT locked{};
    ok = ok && d3d9::SUCCEEDED(memory->LockRect(&locked, nullptr, d3d9::D3DLOCK_READONLY));
    if (ok) {
        // Rows bottom first, each pixel as red, green, blue (the words are 0xAARRGGBB).
        const auto* bits = static_cast<const std::uint8_t*>(locked.pBits);
        std::uint8_t* out = buffer;
        for (std::uint32_t y = desc.Height; y-- > 0;) {
            const std::uint8_t* row = bits + static_cast<std::ptrdiff_t>(y) * locked.Pitch;
            for (std::uint32_t x = 0; x < desc.Width; ++x) {
                out[0] = row[x * 4 + 2];
                out[1] = row[x * 4 + 1];
                out[2] = row[x * 4 + 0];
                out += 3;
            }
        }
        memory->UnlockRect();
    }
    releaseD3D(memory);
    releaseD3D(plain);
    releaseD3D(back);
    return ok;
}

}  // namespace vantor
