// Parameter blocks: sending the changed, used slots to the current shaders, by constant-table
// handle or by register.
#include <bit>
#include <cstring>

#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/shader/shader_parameter_block.h"
#include "gfx/shader/shader_register_set.h"
#include "platform/d3d9/d3d9.h"

namespace mgfx {

namespace {

using d3d9::D3DXHANDLE;

// The register calls of one shader kind.
struct RegisterCalls {
    d3d9::HRESULT (d3d9::IDirect3DDevice9::*setF)(d3d9::UINT, const float*, d3d9::UINT);
    d3d9::HRESULT (d3d9::IDirect3DDevice9::*setI)(d3d9::UINT, const int*, d3d9::UINT);
    d3d9::HRESULT (d3d9::IDirect3DDevice9::*setB)(d3d9::UINT, const d3d9::BOOL*, d3d9::UINT);
};

// Keeping both kinds behind the same member pointers lets uploadByRegister serve vertex and pixel
// shaders without branching on the kind.
constexpr RegisterCalls kVertexCalls{&d3d9::IDirect3DDevice9::SetVertexShaderConstantF,
                                     &d3d9::IDirect3DDevice9::SetVertexShaderConstantI,
                                     &d3d9::IDirect3DDevice9::SetVertexShaderConstantB};
constexpr RegisterCalls kPixelCalls{&d3d9::IDirect3DDevice9::SetPixelShaderConstantF,
                                    &d3d9::IDirect3DDevice9::SetPixelShaderConstantI,
                                    &d3d9::IDirect3DDevice9::SetPixelShaderConstantB};

// A declared count of 0 marks a single value. An array of one element is still an array and takes
// the array paths.
bool blockIsArraySlot(const SShaderParamSlot& s) { return s.declaredCount != 0; }

// The data of an array slot: inline for short int and bool arrays, else the caller's.
const void* blockArrayData(const SShaderParamSlot& s) {
    if (s.storage == SHADER_STORAGE_INLINE) return s.value.bytes;
    // Null tells the callers that there is nothing to send.
    return isBoundToCallerData(s) ? s.value.ref.data : nullptr;
}

// Elements an array slot can give: its element count, no more than 16 bytes when inline.
std::uint32_t blockAvailableElements(const SShaderParamSlot& s) {
    std::uint32_t n = s.elementCount;
    if (s.storage == SHADER_STORAGE_INLINE) {
        std::uint32_t size = shaderParamElementSize(s.type);
        // An element size of 0 gives 0 elements instead of a division by zero. With 16 bytes of
        // storage, five 4-byte ints are cut to four.
        std::uint32_t fits = size != 0 ? sizeof s.value / size : 0;
        if (n > fits) n = fits;
    }
    return n;
}

// Row k of the result is column k of the source: out[1] takes m[4] and out[4] takes m[1]. The copy
// through memcpy lets the source be a plain byte pointer into an array of matrices.
void blockTransposeInto(float out[16], const void* matrix) {
    float m[16];
    std::memcpy(m, matrix, sizeof m);
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 4; ++j) out[k * 4 + j] = m[j * 4 + k];
}

// The table's array calls take a count but no first element, so an array is sent from element 0 up
// to the end of its dirty range. Single values ignore the dirty range and go whole.
void uploadByHandle(const SShaderParamSlot& s, d3d9::ID3DXConstantTable* table,
                    d3d9::IDirect3DDevice9* device, D3DXHANDLE h, std::uint32_t registerCount) {
    if (!blockIsArraySlot(s)) {
        switch (s.type) {
            case SHADER_PARAM_FLOAT:
                table->SetFloat(device, h, s.value.f[0]);
                break;
            case SHADER_PARAM_FLOAT2:
                // SetValue takes a size in bytes, here two floats.
                table->SetValue(device, h, s.value.f, 8);
                break;
            case SHADER_PARAM_FLOAT3:
                table->SetValue(device, h, s.value.f, 12);
                break;
            case SHADER_PARAM_FLOAT4: {
                d3d9::D3DXVECTOR4 v{s.value.f[0], s.value.f[1], s.value.f[2], s.value.f[3]};
                table->SetVector(device, h, &v);
                break;
            }
            case SHADER_PARAM_INT:
                table->SetInt(device, h, s.value.i[0]);
                break;
            case SHADER_PARAM_BOOL:
                table->SetBool(device, h, s.value.i[0]);
                break;
            case SHADER_PARAM_MATRIX:
                // A matrix is not held in the slot but read through a pointer, which may still be
                // unset. It goes untransposed, because the constant table arranges it for the
                // shader itself.
                if (s.value.ref.data)
                    table->SetMatrix(device, h,
                                     static_cast<const d3d9::D3DXMATRIX*>(s.value.ref.data));
                break;
            default:
                break;
        }
        return;
    }
    // A dirty range starting at 2 with a count of 1 gives n = 3, so elements 0 to 2 go. The
    // register count and the available data then cap n, which keeps the call from reading past the
    // caller's array.
    std::uint32_t n = std::uint32_t{s.dirtyStart} + s.dirtyCount;
    // The count is in array elements, not hardware registers: for a matrix array one unit stands
    // for four registers.
    if (registerCount < n) n = registerCount;
    if (blockAvailableElements(s) < n) n = blockAvailableElements(s);
    const void* data = blockArrayData(s);
    if (n == 0 || !data) return;
    switch (s.type) {
        case SHADER_PARAM_FLOAT:
            table->SetFloatArray(device, h, static_cast<const float*>(data), n);
            break;
        case SHADER_PARAM_FLOAT2:
            table->SetValue(device, h, data, n * 8);
            break;
        case SHADER_PARAM_FLOAT3:
            table->SetValue(device, h, data, n * 12);
            break;
        case SHADER_PARAM_FLOAT4:
            table->SetVectorArray(device, h, static_cast<const d3d9::D3DXVECTOR4*>(data), n);
            break;
        case SHADER_PARAM_INT:
            table->SetIntArray(device, h, static_cast<const int*>(data), n);
            break;
        case SHADER_PARAM_BOOL:
            table->SetBoolArray(device, h, static_cast<const d3d9::BOOL*>(data), n);
            break;
        case SHADER_PARAM_MATRIX:
            table->SetMatrixArray(device, h, static_cast<const d3d9::D3DXMATRIX*>(data), n);
            break;
        default:
            break;
    }
}

// One int or bool element to register 'reg' of its file.
void sendIntLike(d3d9::IDirect3DDevice9* device, const RegisterCalls& calls, std::int32_t type,
                 std::uint32_t file, std::uint32_t reg, std::int32_t value) {
    // The type alone does not pick the call, since a shader may keep an int or a bool in a float
    // register. The file from the register word decides.
    if (type == SHADER_PARAM_INT && file != SHADER_REGISTER_FLOAT) {
        // The value takes the first component beside fixed 0, 1, 0, so 7 arrives as 7, 0, 1, 0.
        int v[4] = {value, 0, 1, 0};
        (device->*calls.setI)(reg, v, 1);
    } else if (type == SHADER_PARAM_BOOL && file == SHADER_REGISTER_BOOL) {
        // The call reads through a BOOL pointer, so the value needs a BOOL variable of its own.
        d3d9::BOOL b = value;
        (device->*calls.setB)(reg, &b, 1);
    } else {
        // The value is converted, not reinterpreted, and repeated in the four components: -2
        // arrives as -2, -2, -2, -2.
        float f = static_cast<float>(value);
        float v[4] = {f, f, f, f};
        (device->*calls.setF)(reg, v, 1);
    }
}

// Unlike the handle path, this one can start at the first dirty element, since a register number
// can be offset.
void uploadByRegister(const SShaderParamSlot& s, d3d9::IDirect3DDevice9* device,
                      const RegisterCalls& calls, std::uint32_t word, std::uint32_t registerCount) {
    // The register word holds the file above bit 12 and the register number in the low 12 bits:
    // 0x2014 splits into file 2 and register 20. Only the int and bool types look at the file.
    std::uint32_t file = word >> 12;
    std::uint32_t base = word & 0xFFF;
    if (!blockIsArraySlot(s)) {
        switch (s.type) {
            // A register takes four floats whatever the type, so the slot's whole value goes,
            // unused components included. A single float of 1.5 is not repeated as an array
            // element would be.
            case SHADER_PARAM_FLOAT:
            case SHADER_PARAM_FLOAT2:
            case SHADER_PARAM_FLOAT3:
            case SHADER_PARAM_FLOAT4:
                (device->*calls.setF)(base, s.value.f, 1);
                break;
            case SHADER_PARAM_INT:
            case SHADER_PARAM_BOOL:
                sendIntLike(device, calls, s.type, file, base, s.value.i[0]);
                break;
            case SHADER_PARAM_MATRIX:
                if (s.value.ref.data) {
                    float t[16];
                    // The registers receive the matrix by columns, four registers from base on.
                    blockTransposeInto(t, s.value.ref.data);
                    (device->*calls.setF)(base, t, 4);
                }
                break;
            default:
                break;
        }
        return;
    }
    // The limit is the smaller of what the shader takes and what the data can give. With start 4,
    // a dirty count of 3 and a limit of 7, n is 3 and registers base + 4 to base + 6 are written.
    std::uint32_t start = s.dirtyStart;
    std::uint32_t limit =
        registerCount < blockAvailableElements(s) ? registerCount : blockAvailableElements(s);
    // This must come before the subtraction below, which would wrap around if start lay past the
    // limit.
    if (start >= limit) return;
    std::uint32_t n = limit - start < s.dirtyCount ? limit - start : s.dirtyCount;
    const unsigned char* data = static_cast<const unsigned char*>(blockArrayData(s));
    if (n == 0 || !data) return;
    std::uint32_t size = shaderParamElementSize(s.type);
    const unsigned char* first = data + std::size_t{start} * size;
    switch (s.type) {
        case SHADER_PARAM_FLOAT:
        case SHADER_PARAM_FLOAT2:
        case SHADER_PARAM_FLOAT3:
            // These elements are packed tighter than registers, so each is widened to four floats
            // and sent alone. A float2 of 4, 5 becomes 4, 5, 0, 0, while a lone float is repeated
            // in the four components.
            for (std::uint32_t i = 0; i < n; ++i) {
                float v[4] = {0, 0, 0, 0};
                std::memcpy(v, first + i * size, size);
                if (s.type == SHADER_PARAM_FLOAT) v[1] = v[2] = v[3] = v[0];
                (device->*calls.setF)(base + start + i, v, 1);
            }
            break;
        // The elements already have the layout of registers, so the range goes in one call.
        case SHADER_PARAM_FLOAT4:
            (device->*calls.setF)(base + start, reinterpret_cast<const float*>(first), n);
            break;
        case SHADER_PARAM_INT:
        case SHADER_PARAM_BOOL:
            // Bool registers hold one BOOL each, so the packed data fits as it is. In other files
            // the elements need converting one by one below.
            if (s.type == SHADER_PARAM_BOOL && file == SHADER_REGISTER_BOOL) {
                (device->*calls.setB)(base + start, reinterpret_cast<const d3d9::BOOL*>(first), n);
                break;
            }
            for (std::uint32_t i = 0; i < n; ++i) {
                std::int32_t v;
                std::memcpy(&v, first + i * 4, 4);
                sendIntLike(device, calls, s.type, file, base + start + i, v);
            }
            break;
        case SHADER_PARAM_MATRIX:
            // A matrix is 64 bytes of data and four registers, so the register offset is scaled by
            // 4: with base 10, the second matrix starts at register 14.
            for (std::uint32_t i = 0; i < n; ++i) {
                float t[16];
                blockTransposeInto(t, first + i * 64);
                (device->*calls.setF)(base + (start + i) * 4, t, 4);
            }
            break;
        default:
            break;
    }
}

// A target may have no shader of a kind, which then counts as having no table.
d3d9::ID3DXConstantTable* blockConstantTable(const CDX9ShaderConstTable* shader) {
    return shader ? shader->m_constants : nullptr;
}

enum UploadSides : unsigned {
    UPLOAD_VERTEX_HANDLE = 1,
    UPLOAD_VERTEX_REGISTER = 2,
    UPLOAD_PIXEL_HANDLE = 4,
    UPLOAD_PIXEL_REGISTER = 8,
    UPLOAD_ALL = 15,
};

// Sends one slot to both shader kinds, as far as sides allows, then empties its dirty range
// whether or not anything was sent.
void uploadSlot(SShaderParamSlot& s, const SShaderUploadTarget& target, unsigned sides) {
    d3d9::ID3DXConstantTable* vertexTable = blockConstantTable(target.vertexShader);
    d3d9::ID3DXConstantTable* pixelTable = blockConstantTable(target.pixelShader);
    // A handle takes precedence over a register. When the handle is chosen but the target has no
    // table, the register is not tried instead.
    if (s.vertexHandle != 0 && (sides & UPLOAD_VERTEX_HANDLE)) {
        if (vertexTable)
            uploadByHandle(s, vertexTable, target.device, s.vertexHandle, s.vertexRegisterCount);
    } else if (s.vertexRegister != kNoShaderRegister && (sides & UPLOAD_VERTEX_REGISTER) &&
               target.device) {
        uploadByRegister(s, target.device, kVertexCalls, s.vertexRegister, s.vertexRegisterCount);
    }
    if (s.pixelHandle != 0 && (sides & UPLOAD_PIXEL_HANDLE)) {
        if (pixelTable)
            uploadByHandle(s, pixelTable, target.device, s.pixelHandle, s.pixelRegisterCount);
    } else if (s.pixelRegister != kNoShaderRegister && (sides & UPLOAD_PIXEL_REGISTER) &&
               target.device) {
        uploadByRegister(s, target.device, kPixelCalls, s.pixelRegister, s.pixelRegisterCount);
    }
    // The range restarts as empty at element 0, so a later change of elements 5 to 7 is sent as 0
    // to 7.
    s.dirtyStart = 0;
    s.dirtyCount = 0;
}

void uploadMasked(CShaderParameterBlock& block, const SShaderUploadTarget& target, unsigned sides) {
    // Slots the current shaders do not use are left out, even when they have changed.
    std::uint64_t pending = block.m_dirty & block.m_used;
    SShaderParamSlot* slots = block.slots();
    while (pending) {
        std::uint32_t n = static_cast<std::uint32_t>(std::countr_zero(pending));
        // This clears the lowest set bit, the one just read: 1100 becomes 1000.
        pending &= pending - 1;
        // Bits come out in rising order, so the first index past the slots ends the loop.
        if (n >= block.m_slotCount) break;
        uploadSlot(slots[n], target, sides);
    }
    // The whole mask is cleared, including the bits of unused slots and of slots with nothing to
    // send for the chosen sides.
    block.m_dirty = 0;
}

}  // namespace

// The target is a snapshot of the current bindings, so it has to be taken after the shaders are
// set.
SShaderUploadTarget uploadTargetOf(const CDX9GraphicsDevice& device) {
    return {device.getD3DDevice(), device.getVertexShader(), device.getPixelShader()};
}

void CShaderParameterBlock::upload(const SShaderUploadTarget& target) {
    uploadMasked(*this, target, UPLOAD_ALL);
}

// Slots with just a pixel register, or with changes meant for the vertex shader, send nothing here
// but still lose their dirty bit.
void CShaderParameterBlock::uploadPixelByHandle(const SShaderUploadTarget& target) {
    uploadMasked(*this, target, UPLOAD_PIXEL_HANDLE);
}

void CShaderParameterBlock::uploadVertexByHandle(const SShaderUploadTarget& target) {
    uploadMasked(*this, target, UPLOAD_VERTEX_HANDLE);
}

void CShaderParameterBlock::uploadListed(const SShaderGlobalSlotList& list,
                                         const SShaderUploadTarget& target) {
    std::uint64_t pending = m_dirty & m_used;
    SShaderParamSlot* s = slots();
    // The loop ends early once no changed slot is pending, and never reads past the list's
    // capacity.
    for (std::uint32_t i = 0; i < list.count && i < kMaxGlobalSlotList && pending; ++i) {
        std::uint32_t n = list.slots[i];
        // An index past the block is skipped rather than ending the loop, so the list need not be
        // sorted. The check also comes before the shift below.
        if (n >= m_slotCount) continue;
        std::uint64_t bit = std::uint64_t{1} << n;
        if (!(pending & bit)) continue;
        // Taking the bit out makes a slot listed twice go out once.
        pending &= ~bit;
        uploadSlot(s[n], target, UPLOAD_ALL);
    }
    // Changed slots that are not on the list lose their dirty bit too, without being sent.
    m_dirty = 0;
}

}  // namespace mgfx
