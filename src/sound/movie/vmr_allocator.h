// The video player's allocator-presenter for the renderless VMR9 filter: it has the renderer
// allocate the video surfaces on the graphics device and copies each presented frame into one
// of four render-target textures, which the engine draws as ordinary texture records.
//
// The allocator and presenter parts share one reference count (1 at creation); the last release
// frees the object through the allocator it came from. Every operation holds the critical
// section given at creation, which the player also takes to read the current frame.
// Threads: the renderer's threads call the two interfaces; the owner reads under the lock.
#pragma once

#include <atomic>
#include <cstdint>

#include "gfx/device/device_resources.h"
#include "platform/dshow/dshow.h"

namespace mgfx {

class CDX9GraphicsDevice;
class CDX9CriticalSection;
class IMemoryAllocator;

// Releases a COM-style interface when non-null and clears the pointer.
template <class T>
inline void releaseCom(T*& object) {
    if (object != nullptr) {
        T* p = object;
        object = nullptr;
        p->Release();
    }
}

class CDX9MGFXVMRAllocator final : public dshow::IVMRSurfaceAllocator9,
                                   public dshow::IVMRImagePresenter9 {
public:
    static constexpr std::uint32_t kMaxSurfaces = 16;
    static constexpr std::uint32_t kTextureCount = 4;
    // The format index of a video format the format table does not hold.
    static constexpr std::int32_t kNoFormat = 111;

    // Placed in 'memory' (from 'allocator', freed there by the last release); takes a reference
    // to the device and to the section.
    CDX9MGFXVMRAllocator(IMemoryAllocator* allocator, CDX9GraphicsDevice* device,
                         CDX9CriticalSection* section);

    // IUnknown, shared by both parts.
    win32::HRESULT QueryInterface(const win32::IID& iid, void** out) override;
    win32::ULONG AddRef() override;
    win32::ULONG Release() override;

    // IVMRSurfaceAllocator9.
    win32::HRESULT InitializeDevice(dshow::DWORD_PTR userId, dshow::VMR9AllocationInfo* info,
                                    dshow::DWORD* count) override;
    win32::HRESULT TerminateDevice(dshow::DWORD_PTR userId) override;
    win32::HRESULT GetSurface(dshow::DWORD_PTR userId, dshow::DWORD index, dshow::DWORD flags,
                              d3d9::IDirect3DSurface9** surface) override;
    win32::HRESULT AdviseNotify(dshow::IVMRSurfaceAllocatorNotify9* notify) override;

    // IVMRImagePresenter9.
    win32::HRESULT StartPresenting(dshow::DWORD_PTR userId) override;
    win32::HRESULT StopPresenting(dshow::DWORD_PTR userId) override;
    win32::HRESULT PresentImage(dshow::DWORD_PTR userId,
                                dshow::VMR9PresentationInfo* info) override;

    CDX9CriticalSection* getLock() const { return m_lock; }
    // Read under getLock(): the current texture's record (its texture null before the first
    // presentation into it) and the last presentation.
    const S_DX9_GD_TEXTURE* getCurrentRecord() const { return &m_records[m_current]; }
    std::uint32_t getCurrentIndex() const { return m_current; }
    const dshow::VMR9PresentationInfo& getLastPresentation() const { return m_lastPresent; }
    std::uint32_t getSurfaceCount() const { return m_surfaceCount; }
    d3d9::IDirect3DTexture9* getTexture(std::uint32_t index) const {
        return index < kTextureCount ? m_textures[index] : nullptr;
    }
    std::int32_t getFormatIndex() const { return m_formatIndex; }

private:
    ~CDX9MGFXVMRAllocator();
    void releaseSurfaces();

    IMemoryAllocator* m_allocator;
    CDX9GraphicsDevice* m_device;
    CDX9CriticalSection* m_lock;
    std::atomic<long> m_refCount{1};
    dshow::IVMRSurfaceAllocatorNotify9* m_notify = nullptr;
    std::uint32_t m_surfaceCount = 0;
    d3d9::IDirect3DSurface9* m_surfaces[kMaxSurfaces] = {};
    d3d9::IDirect3DTexture9* m_textures[kTextureCount] = {};
    S_DX9_GD_TEXTURE m_records[kTextureCount] = {};
    std::uint32_t m_current = 0;
    dshow::VMR9AllocationInfo m_allocation{};
    std::int32_t m_formatIndex = kNoFormat;
    dshow::VMR9PresentationInfo m_lastPresent{};
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
};

}  // namespace mgfx
