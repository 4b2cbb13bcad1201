// The resources of the Direct3D 9 stand-in (surfaces, textures, buffers, declarations, shaders);
// included through d3d9.h, whose contract they follow.
#pragma once

#include <atomic>

#include "platform/d3d9/d3d9.h"

namespace d3d9 {

// ---------------------------------------------------------------------------------------------
// Objects

struct DeviceState;
namespace raster {
struct Image;
}

// The zeroed bytes of a resource, from the C runtime's calloc: a large block costs nothing
// until it is written. Throws std::bad_alloc when the C runtime cannot hold it.
class ResourceBytes {
public:
    explicit ResourceBytes(std::size_t size);
    ResourceBytes(ResourceBytes&& other) noexcept;
    ResourceBytes& operator=(ResourceBytes&& other) noexcept;
    ResourceBytes(const ResourceBytes&) = delete;
    ResourceBytes& operator=(const ResourceBytes&) = delete;
    ~ResourceBytes();
    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    std::uint8_t* data_;
    std::size_t size_;
};

class IUnknown : public platform::CrtObject {
public:
    IUnknown(const IUnknown&) = delete;
    IUnknown& operator=(const IUnknown&) = delete;
    virtual ULONG AddRef();
    virtual ULONG Release();
    // The object's creation number, as written in the call log.
    unsigned id() const { return id_; }

protected:
    IUnknown();
    virtual ~IUnknown();
    std::atomic<ULONG> count_{1};
    unsigned id_;
};

class IDirect3DResource9 : public IUnknown {
public:
    D3DPOOL pool() const { return pool_; }
    DWORD usage() const { return usage_; }
    // Internal: counted among the caller's default-pool resources until freed.
    void markCounted();

protected:
    IDirect3DResource9(std::shared_ptr<DeviceState> device, D3DPOOL pool, DWORD usage);
    ~IDirect3DResource9() override;
    std::shared_ptr<DeviceState> device_;
    D3DPOOL pool_;
    DWORD usage_;
    bool counted_ = false;
};

class IDirect3DSurface9 : public IDirect3DResource9 {
public:
    // A surface of a texture counts with its texture.
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDesc(D3DSURFACE_DESC* desc) const;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT UnlockRect();

    // Test access to the bytes, whatever the lock rules say. A clear still pending is written
    // first, and a newer copy a draw back end holds is brought back (and dropped, as the bytes
    // may now be written); the pointer stays good until the next device call that writes the
    // surface.
    std::uint8_t* bytes() {
        settle();
        return data_.data();
    }
    // The bytes for reading only: as bytes(), but a back end's copy is kept.
    const std::uint8_t* readBytes();
    // Changes whenever the bytes may have been written (unique across surfaces).
    std::uint64_t generation() const { return generation_; }
    // Whether a clear of the whole surface is remembered but not yet written, for tests.
    bool clearPending() const { return pendingFlags_ != 0; }
    UINT pitch() const { return pitch_; }
    UINT width() const { return width_; }
    UINT height() const { return height_; }
    D3DFORMAT format() const { return format_; }
    D3DMULTISAMPLE_TYPE multiSample() const { return multiSample_; }
    bool locked() const { return locked_; }
    // Flags of the last LockRect call (refused ones too), for tests.
    DWORD lastLockFlags() const { return lastLockFlags_; }

    // Internal: made by the device and the textures (a texture's rows padded by pitchPadding).
    IDirect3DSurface9(std::shared_ptr<DeviceState> device, UINT width, UINT height,
                      D3DFORMAT format, D3DPOOL pool, DWORD usage, D3DMULTISAMPLE_TYPE ms,
                      bool lockable, IUnknown* container, UINT pitchPadding = 0);
    ~IDirect3DSurface9() override;

private:
    friend class IDirect3DDevice9;
    friend raster::Image imageOfSurface(IDirect3DSurface9* surface);
    // A clear that covers the whole surface is only remembered (D3DCLEAR_* flags with their
    // values) and written when the bytes are next read or partly written: a frame that clears
    // and draws nothing costs no pass over the pixels.
    void clearWhole(DWORD flags, D3DCOLOR color, float z, DWORD stencil);
    void settle();
    void dropPending() { pendingFlags_ = 0; }
    // Back-end copies (draw_backend.h): held, the device's back end has one; newer, it is newer
    // than data_.
    void bringBack();
    void dropBackendCopy();
    bool backendHeld_ = false;
    bool backendNewer_ = false;
    UINT width_, height_;
    D3DFORMAT format_;
    D3DMULTISAMPLE_TYPE multiSample_;
    bool lockable_;
    bool locked_ = false;
    DWORD lastLockFlags_ = 0;
    IUnknown* container_;
    UINT pitch_;
    ResourceBytes data_;
    DWORD pendingFlags_ = 0;
    D3DCOLOR pendingColor_ = 0;
    float pendingZ_ = 0.0f;
    DWORD pendingStencil_ = 0;
    std::uint64_t generation_;
};

class IDirect3DBaseTexture9 : public IDirect3DResource9 {
public:
    DWORD GetLevelCount() const { return static_cast<DWORD>(levels_); }

protected:
    IDirect3DBaseTexture9(std::shared_ptr<DeviceState> device, UINT levels, D3DPOOL pool,
                          DWORD usage);
    UINT levels_;
};

class IDirect3DTexture9 : public IDirect3DBaseTexture9 {
public:
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface);
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT UnlockRect(UINT level);

    IDirect3DTexture9(std::shared_ptr<DeviceState> device, UINT width, UINT height, UINT levels,
                      DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~IDirect3DTexture9() override;
    // Internal: the surface of a level (null past the last), without a reference.
    IDirect3DSurface9* level(UINT index) const {
        return index < surfaces_.size() ? surfaces_[index] : nullptr;
    }

private:
    platform::CrtVector<IDirect3DSurface9*> surfaces_;
};

class IDirect3DCubeTexture9 : public IDirect3DBaseTexture9 {
public:
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const;
    HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface);
    HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                     DWORD flags);
    HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level);

    IDirect3DCubeTexture9(std::shared_ptr<DeviceState> device, UINT edge, UINT levels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool);
    ~IDirect3DCubeTexture9() override;

private:
    IDirect3DSurface9* face(D3DCUBEMAP_FACES face, UINT level) const;
    platform::CrtVector<IDirect3DSurface9*> surfaces_;  // level-major, six faces per level
};

class IDirect3DVolumeTexture9 : public IDirect3DBaseTexture9 {
public:
    HRESULT LockBox(UINT level, D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags);
    HRESULT UnlockBox(UINT level);
    // Flags of the last LockBox call (refused ones too), for tests.
    DWORD lastLockFlags() const { return lastLockFlags_; }

    IDirect3DVolumeTexture9(std::shared_ptr<DeviceState> device, UINT width, UINT height,
                            UINT depth, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);

private:
    struct Level {
        UINT width, height, depth, rowPitch, slicePitch;
        bool locked;
        ResourceBytes data;
    };
    D3DFORMAT format_;
    DWORD lastLockFlags_ = 0;
    platform::CrtVector<Level> volumeLevels_;
};

// Vertex and index buffers: Lock(offset, size, ...) with size 0 meaning to the end.
class IDirect3DBuffer9 : public IDirect3DResource9 {
public:
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
    HRESULT Unlock();
    UINT size() const { return static_cast<UINT>(data_.size()); }
    bool locked() const { return locked_; }
    // Flags of the last Lock, for tests.
    DWORD lastLockFlags() const { return lastLockFlags_; }
    std::uint8_t* bytes() { return data_.data(); }
    // Changes at every Lock and Unlock that may write the bytes (unique across buffers and
    // surfaces); 0 while locked for writing (the bytes may change at any time).
    std::uint64_t version() const { return writing_ ? 0 : version_; }

protected:
    IDirect3DBuffer9(std::shared_ptr<DeviceState> device, UINT length, DWORD usage, D3DPOOL pool);
    ~IDirect3DBuffer9() override;

private:
    ResourceBytes data_;
    std::uint64_t version_;
    bool writing_ = false;
    bool locked_ = false;
    DWORD lastLockFlags_ = 0;
};

class IDirect3DVertexBuffer9 : public IDirect3DBuffer9 {
public:
    IDirect3DVertexBuffer9(std::shared_ptr<DeviceState> device, UINT length, DWORD usage, DWORD fvf,
                           D3DPOOL pool);
    DWORD fvf() const { return fvf_; }

private:
    DWORD fvf_;
};

class IDirect3DIndexBuffer9 : public IDirect3DBuffer9 {
public:
    IDirect3DIndexBuffer9(std::shared_ptr<DeviceState> device, UINT length, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool);
    D3DFORMAT format() const { return format_; }

private:
    D3DFORMAT format_;
};

class IDirect3DVertexDeclaration9 : public IUnknown {
public:
    explicit IDirect3DVertexDeclaration9(platform::CrtVector<D3DVERTEXELEMENT9> elements);
    // With elements null, answers in *count the number of elements with the end marker;
    // otherwise copies them all, end marker included.
    HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) const;
    // The elements without the end marker.
    const D3DVERTEXELEMENT9* elements() const { return elements_.data(); }
    std::size_t elementCount() const { return elements_.empty() ? 0 : elements_.size() - 1; }

private:
    platform::CrtVector<D3DVERTEXELEMENT9> elements_;
};

// Shader code: the W words of a code blob (d3dx9.h), end token included.
class IDirect3DVertexShader9 : public IUnknown {
public:
    explicit IDirect3DVertexShader9(platform::CrtVector<DWORD> code) : code_(std::move(code)) {}
    const platform::CrtVector<DWORD>& code() const { return code_; }

private:
    friend class IDirect3DDevice9;
    platform::CrtVector<DWORD> code_;
    bool unknownNoted_ = false;  // the device logged that it cannot run the program
};
class IDirect3DPixelShader9 : public IUnknown {
public:
    explicit IDirect3DPixelShader9(platform::CrtVector<DWORD> code) : code_(std::move(code)) {}
    const platform::CrtVector<DWORD>& code() const { return code_; }

private:
    friend class IDirect3DDevice9;
    platform::CrtVector<DWORD> code_;
    bool unknownNoted_ = false;
};

}  // namespace d3d9
