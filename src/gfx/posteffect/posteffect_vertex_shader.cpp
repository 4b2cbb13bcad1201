// The post-effect vertex shaders: creation per sampling index, binding and constant uploads.
#include "gfx/posteffect/posteffect_vertex_shader.h"

#include <new>

#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3dx9.h"
#include "system/mgfx/allocator.h"

namespace mgfx {
namespace {

// Creates the vertex shader object that a sampling index selects, resolves its constants by name
// once, and later binds it and uploads those constants. The factory stores the allocator and takes
// the first reference before compiling, because a failed build is cleaned up through the same
// final release as a finished object. A constant the shader lacks leaves its handle 0, and
// setConstants skips that upload. Binding and uploading are separate calls.
constexpr S_ALLOCATION_INFO kPeVertexShaderAlloc{25, 0};

d3d9::D3DXHANDLE peVsFind(CDX9HLVertexShader* shader, const char* name) {
    if (!shader || !shader->m_constants) return 0;
    return shader->m_constants->GetConstantByName(0, name);
}

template <class T>
CPostEffectVertexShader* peVsMake(IMemoryAllocator* allocator) {
    // Zeroed memory is not enough: the constructor call sets up the virtual functions and non-zero
    // defaults such as vertexCount 4 and the texParam scales of 1.
    void* memory = allocator->allocateZeroed(sizeof(T), &kPeVertexShaderAlloc);
    if (!memory) return nullptr;
    return new (memory) T();
}

CPostEffectVertexShader* peVsConstruct(IMemoryAllocator* allocator, std::uint32_t index) {
    switch (index) {
        case 0:
            return peVsMake<CPostEffectVertexShaderSampling_1>(allocator);
        case 1:
            return peVsMake<CPostEffectVertexShaderSampling_4>(allocator);
        case 2:
            return peVsMake<CPostEffectVertexShaderSampling_8>(allocator);
        case 3:
            return peVsMake<CPostEffectVertexShaderSampling_16>(allocator);
        case 4:
            return peVsMake<CPostEffectVertexShaderSampling_5>(allocator);
        case 5:
            return peVsMake<CPostEffectVertexShaderSampling_7>(allocator);
        case 6:
            return peVsMake<CPostEffectVertexShaderSampling_9>(allocator);
        case 7:
            return peVsMake<CPostEffectVertexShaderSampling_11>(allocator);
        case 8:
            return peVsMake<CPostEffectVertexShaderSampling_13>(allocator);
        // The user shader and index 0 both use the plain base behaviour without an offset table;
        // 9..255 and anything above 256 fall through to null.
        case CPostEffectVertexShader::kUserSampling:
            return peVsMake<CPostEffectVertexShaderUser>(allocator);
        default:
            return nullptr;
    }
}

}  // namespace

void CPostEffectVertexShader::onFinalRelease() {
    // After a failed shader creation this runs with shader, stream and declaration all still null.
    safeRelease(shader);
    safeRelease(stream);
    if (declaration) {
        CDX9VertexDeclaration* d = declaration;
        declaration = nullptr;
        d->release();
    }
    // Copied to a local because the member may not be read once the destructor has run, and the
    // free comes after it.
    IMemoryAllocator* owner = allocator;
    this->~CPostEffectVertexShader();
    if (owner) owner->free(this);
}

void CPostEffectVertexShader::bind(CDX9GraphicsDevice* device) {
    if (!device) return;
    device->setVertexShader(shader);
    device->setVertexDeclaration(declaration);
    device->setVertexStream(0, stream, kQuadStride, 0);
}

void CPostEffectVertexShader::setConstants(CDX9GraphicsDevice* device) {
    if (!device || !shader || !shader->m_constants) return;
    d3d9::ID3DXConstantTable* table = shader->m_constants;
    d3d9::IDirect3DDevice9* d3d = device->getD3DDevice();
    if (posOffsetHandle) {
        // The display size is only a fallback; the bound colour target wins, because a pass may
        // draw to a smaller texture whose pixels are larger in relative terms.
        float width = static_cast<float>(device->getDisplaySetting().width);
        float height = static_cast<float>(device->getDisplaySetting().height);
        if (CDX9Surface* target = device->getColorTarget(0)) {
            width = static_cast<float>(target->m_width);
            height = static_cast<float>(target->m_height);
        }
        // Direct3D 9 pixel centres lie half a pixel away from texel centres, hence the -0.5. With
        // no extra offset and a 320-wide target, x is -0.5 / 320 = -0.0015625.
        const d3d9::D3DXVECTOR4 v{(pixelOffsetX - 0.5f) / width, (pixelOffsetY - 0.5f) / height,
                                  0.0f, 0.0f};
        table->SetVector(d3d, posOffsetHandle, &v);
    }
    if (texParamHandle) {
        const d3d9::D3DXVECTOR4 v{texParam[0], texParam[1], texParam[2], texParam[3]};
        table->SetVector(d3d, texParamHandle, &v);
    }
}

template <std::uint32_t N, std::uint32_t M>
void CPostEffectVertexShaderSampling<N, M>::setConstants(CDX9GraphicsDevice* device) {
    // The base uploads the shared constants first; it returns silently on a null device or shader,
    // so the checks are repeated below.
    CPostEffectVertexShader::setConstants(device);
    if (!device || !offsetsHandle || !shader || !shader->m_constants) return;
    // All M registers are sent, whatever count was last set. With M = 3 and a later
    // setSampleOffsets of 2, the third register keeps its earlier values.
    shader->m_constants->SetVectorArray(device->getD3DDevice(), offsetsHandle,
                                        reinterpret_cast<const d3d9::D3DXVECTOR4*>(offsets), M);
}

template <std::uint32_t N, std::uint32_t M>
bool CPostEffectVertexShaderSampling<N, M>::findOffsetsConstant() {
    // A missing constant is not an error: the handle stays 0, the result is still true, and
    // setConstants then skips the table.
    offsetsHandle = peVsFind(shader, "g_vUVOffsetSampling");
    return true;
}

// The template's setConstants and findOffsetsConstant are defined only in this source file, so
// each N, M pair used by a class in the header needs an instantiation here.
template class CPostEffectVertexShaderSampling<4, 2>;
template class CPostEffectVertexShaderSampling<8, 4>;
template class CPostEffectVertexShaderSampling<16, 8>;
template class CPostEffectVertexShaderSampling<5, 3>;
template class CPostEffectVertexShaderSampling<7, 4>;
template class CPostEffectVertexShaderSampling<9, 5>;
template class CPostEffectVertexShaderSampling<11, 6>;
template class CPostEffectVertexShaderSampling<13, 7>;

CPostEffectVertexShader* createPostEffectVertexShader(
    IMemoryAllocator* allocator, CDX9GraphicsDevice* device, std::uint32_t samplingIndex,
    const std::uint32_t* code, std::uint32_t codeBytes, CDX9VertexStream* quad,
    CDX9VertexDeclaration* declaration) {
    if (!allocator || !device) return nullptr;
    CPostEffectVertexShader* vs = peVsConstruct(allocator, samplingIndex);
    if (!vs) return nullptr;
    // Must precede any release, since onFinalRelease frees the memory only when the allocator is
    // set.
    vs->allocator = allocator;
    vs->addRef();
    vs->samplingIndex = samplingIndex;
    vs->shader = device->createVertexShader(code, codeBytes);
    if (!vs->shader) {
        // Drops the only reference, which destroys the object and returns its memory.
        vs->release();
        return nullptr;
    }
    // Name lookups need the compiled shader's constant table, so they come after its creation;
    // this virtual call lets sampling classes find their offsets.
    vs->findOffsetsConstant();
    vs->posOffsetHandle = peVsFind(vs->shader, "g_vPosOffset");
    vs->texParamHandle = peVsFind(vs->shader, "g_vTexParam");
    if (quad) {
        // This reference is the one onFinalRelease gives back, so the caller keeps its own; a null
        // quad or declaration is simply left unset.
        quad->addRef();
        vs->stream = quad;
    }
    if (declaration) {
        declaration->addRef();
        vs->declaration = declaration;
    }
    return vs;
}

}  // namespace mgfx
