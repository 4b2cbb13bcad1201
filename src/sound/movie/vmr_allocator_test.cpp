// The allocator-presenter on its own, with a scripted renderer notify on a stand-in device.
#include "sound/movie/vmr_allocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

#include "gfx/device/device_test_support.h"
#include "gfx/device/formats.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/system.h"

namespace mgfx {
namespace {

// A renderer notify that makes off-screen surfaces of the requested size and format.
class ScriptedNotify final : public dshow::IVMRSurfaceAllocatorNotify9 {
public:
    win32::HRESULT QueryInterface(const win32::IID& iid, void** out) override {
        if (out == nullptr) return win32::E_POINTER;
        *out = nullptr;
        if (!(iid == win32::IID_IUnknown || iid == dshow::IID_IVMRSurfaceAllocatorNotify9)) {
            return win32::E_NOINTERFACE;
        }
        *out = this;
        AddRef();
        return win32::S_OK;
    }
    // A plain counter that never deletes: the notify is a member of the fixture. It starts at 1
    // for the fixture itself, so teardown can tell whether the presenter gave back what it took.
    win32::ULONG AddRef() override { return ++refs; }
    win32::ULONG Release() override { return --refs; }
    win32::HRESULT AdviseSurfaceAllocator(dshow::DWORD_PTR,
                                          dshow::IVMRSurfaceAllocator9*) override {
        return win32::S_OK;
    }
    // Keeps the device without a reference and answers with the scripted result. The device is
    // stored even when that result is a failure.
    win32::HRESULT SetD3DDevice(d3d9::IDirect3DDevice9* d, d3d9::HMONITOR m) override {
        device = d;
        monitor = m;
        ++setDeviceCalls;
        return setDeviceResult;
    }
    // Needs the device from SetD3DDevice, which AdviseNotify passes on before InitializeDevice can
    // get here. The count is left as asked, so the presenter is granted exactly what it requested.
    win32::HRESULT AllocateSurfaceHelper(dshow::VMR9AllocationInfo* info, dshow::DWORD* count,
                                         d3d9::IDirect3DSurface9** surfaces) override {
        // Noted before anything is created, so a test sees the count and flags just as the
        // presenter passed them.
        askedCount = *count;
        askedFlags = info->dwFlags;
        for (dshow::DWORD i = 0; i < *count; ++i) {
            const d3d9::HRESULT hr =
                device->CreateOffscreenPlainSurface(info->dwWidth, info->dwHeight, info->Format,
                                                    d3d9::D3DPOOL_DEFAULT, &surfaces[i], nullptr);
            if (d3d9::FAILED(hr)) return hr;
        }
        return win32::S_OK;
    }

    win32::ULONG refs = 1;
    d3d9::IDirect3DDevice9* device = nullptr;
    d3d9::HMONITOR monitor = nullptr;
    int setDeviceCalls = 0;
    // Set this before AdviseNotify to script a renderer that refuses the device.
    win32::HRESULT setDeviceResult = win32::S_OK;
    dshow::DWORD askedCount = 0;
    dshow::DWORD askedFlags = 0;
};

// Builds a presenter on the base fixture's device, with a critical section of its own and the
// scripted notify at hand. Teardown then checks that the references and blocks taken on the way
// were all given back.
class VmrAllocatorTest : public testing::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        allocator = getSystem()->getAllocator();
        // Taken before the section and the presenter are allocated, so teardown can compare
        // against the same starting point.
        blocksBefore = allocator->getBlockCount();
        section = createCriticalSection(getSystem());
        ASSERT_NE(section, nullptr);
        const S_ALLOCATION_INFO info{19, 0};
        // The presenter is placed in a block of the allocator it is given, because its last
        // Release frees it there. Its private destructor also rules out a plain member.
        void* memory = allocator->allocate(sizeof(CDX9MGFXVMRAllocator), &info);
        ASSERT_NE(memory, nullptr);
        presenter = new (memory) CDX9MGFXVMRAllocator(allocator, device, section);
    }
    void TearDown() override {
        // Null when the test has already done the last release itself. Otherwise an answer of 0
        // shows that the test left no reference behind.
        if (presenter != nullptr) {
            EXPECT_EQ(presenter->Release(), 0u);
        }
        // Checked after the presenter is gone, since its destructor drops a notify that a test
        // left advised.
        EXPECT_EQ(notify.refs, 1u) << "every notify reference dropped";
        // The presenter held a reference to the section too, so this is the last one only after
        // the presenter's release.
        EXPECT_EQ(section->release(), 0);
        EXPECT_EQ(allocator->getBlockCount(), blocksBefore);
        DeviceTest::TearDown();
    }

    dshow::VMR9AllocationInfo allocation(std::uint32_t w, std::uint32_t h,
                                         d3d9::D3DFORMAT format = d3d9::D3DFMT_X8R8G8B8) const {
        dshow::VMR9AllocationInfo info{};
        // The off-screen flag is set on purpose: the test can then see that the presenter adds the
        // texture flag to it and does not replace it.
        info.dwFlags = dshow::VMR9AllocFlag_OffscreenSurface;
        info.dwWidth = w;
        info.dwHeight = h;
        info.Format = format;
        info.Pool = d3d9::D3DPOOL_DEFAULT;
        return info;
    }

    // Fills a surface with one colour (X8R8G8B8).
    static void fill(d3d9::IDirect3DSurface9* surface, std::uint32_t colour) {
        std::uint8_t* bytes = surface->bytes();
        for (d3d9::UINT y = 0; y < surface->height(); ++y) {
            for (d3d9::UINT x = 0; x < surface->width(); ++x) {
                // Rows are stepped by the pitch, which may be larger than width * 4.
                std::memcpy(bytes + y * surface->pitch() + x * 4, &colour, 4);
            }
        }
    }
    static std::uint32_t pixel(d3d9::IDirect3DTexture9* texture, int x, int y) {
        d3d9::IDirect3DSurface9* level = nullptr;
        // The failure value has a non-zero top byte, which the masked result below never has, so
        // it cannot match an expected colour.
        if (d3d9::FAILED(texture->GetSurfaceLevel(0, &level))) return 0xDEADBEEF;
        std::uint32_t value = 0;
        std::memcpy(&value, level->bytes() + y * level->pitch() + x * 4, 4);
        level->Release();
        // The top byte of X8R8G8B8 carries no colour. fill is given 0xFF there while the expected
        // values have 0, so it is masked off.
        return value & 0x00FFFFFF;
    }

    IMemoryAllocator* allocator = nullptr;
    std::int32_t blocksBefore = 0;
    CDX9CriticalSection* section = nullptr;
    CDX9MGFXVMRAllocator* presenter = nullptr;
    ScriptedNotify notify;
    // The presenter ignores the user id, so the value only has to be passed along.
    const dshow::DWORD_PTR user = 0x1234;
};

TEST_F(VmrAllocatorTest, InitializeDeviceAllocatesAtMostSixteenSurfacesAndFourTargets) {
    dshow::DWORD count = 3;
    dshow::VMR9AllocationInfo info = allocation(24, 10);
    // The pointers are checked before the notify, so a null count gives E_POINTER even though no
    // notify is set yet.
    EXPECT_EQ(presenter->InitializeDevice(user, &info, nullptr), win32::E_POINTER);
    EXPECT_EQ(presenter->InitializeDevice(user, &info, &count), win32::E_FAIL) << "no notify yet";

    ASSERT_EQ(presenter->AdviseNotify(&notify), win32::S_OK);
    EXPECT_EQ(notify.device, d3d());
    EXPECT_NE(notify.monitor, nullptr) << "the monitor of the device's adapter";
    EXPECT_EQ(notify.monitor, factory->GetAdapterMonitor(device->getAdapter()));
    // One reference is the fixture's own and one is the presenter's.
    EXPECT_EQ(notify.refs, 2u);

    // More than the 16 slots of the presenter's array. Both the count asked of the renderer and
    // the count handed back must come out as 16.
    count = 20;
    ASSERT_EQ(presenter->InitializeDevice(user, &info, &count), win32::S_OK);
    EXPECT_EQ(notify.askedCount, 16u);
    EXPECT_EQ(count, 16u);
    EXPECT_EQ(presenter->getSurfaceCount(), 16u);
    EXPECT_EQ(notify.askedFlags,
              dshow::VMR9AllocFlag_OffscreenSurface | dshow::VMR9AllocFlag_TextureSurface);
    EXPECT_EQ(presenter->getFormatIndex(), FORMAT_X8R8G8B8);
    for (std::uint32_t i = 0; i < CDX9MGFXVMRAllocator::kTextureCount; ++i) {
        d3d9::IDirect3DTexture9* texture = presenter->getTexture(i);
        ASSERT_NE(texture, nullptr) << i;
        EXPECT_EQ(texture->GetLevelCount(), 1u);
        d3d9::D3DSURFACE_DESC desc{};
        ASSERT_EQ(texture->GetLevelDesc(0, &desc), d3d9::D3D_OK);
        EXPECT_EQ(desc.Width, 24u);
        EXPECT_EQ(desc.Height, 10u);
        EXPECT_EQ(desc.Format, d3d9::D3DFMT_X8R8G8B8);
        EXPECT_EQ(desc.Pool, d3d9::D3DPOOL_DEFAULT);
        EXPECT_EQ(desc.Usage, d3d9::D3DUSAGE_RENDERTARGET);
    }
    // A spot check that the targets are separate textures, without which a new frame would
    // overwrite an earlier one.
    EXPECT_NE(presenter->getTexture(0), presenter->getTexture(3));

    // A second initialisation replaces the surfaces; a count below 16 is asked as given.
    count = 2;
    info = allocation(8, 8, d3d9::D3DFMT_A8R8G8B8);
    // No TerminateDevice in between: InitializeDevice itself drops the 16 surfaces and four
    // textures of the first call.
    ASSERT_EQ(presenter->InitializeDevice(user, &info, &count), win32::S_OK);
    EXPECT_EQ(notify.askedCount, 2u);
    EXPECT_EQ(presenter->getSurfaceCount(), 2u);
    EXPECT_EQ(presenter->getFormatIndex(), FORMAT_A8R8G8B8);

    // A format the library's table lacks gets the index past the table.
    count = 1;
    info = allocation(8, 8, d3d9::D3DFMT_A8L8);
    ASSERT_EQ(presenter->InitializeDevice(user, &info, &count), win32::S_OK);
    EXPECT_EQ(presenter->getFormatIndex(), 111);

    // Teardown drops surfaces and textures but keeps the notify, which is why it is taken back
    // separately below.
    EXPECT_EQ(presenter->TerminateDevice(user), win32::S_OK);
    EXPECT_EQ(presenter->getSurfaceCount(), 0u);
    EXPECT_EQ(presenter->getTexture(0), nullptr);
    EXPECT_EQ(presenter->AdviseNotify(nullptr), win32::S_OK);
}

TEST_F(VmrAllocatorTest, GetSurfaceBoundsAndReferences) {
    ASSERT_EQ(presenter->AdviseNotify(&notify), win32::S_OK);
    dshow::DWORD count = 3;
    dshow::VMR9AllocationInfo info = allocation(4, 4);
    ASSERT_EQ(presenter->InitializeDevice(user, &info, &count), win32::S_OK);

    d3d9::IDirect3DSurface9* surface = nullptr;
    EXPECT_EQ(presenter->GetSurface(user, 0, 0, nullptr), win32::E_POINTER);
    // Three surfaces make 2 the last valid index. The refusal must also leave the caller's pointer
    // as it was.
    EXPECT_EQ(presenter->GetSurface(user, 3, 0, &surface), win32::E_FAIL);
    EXPECT_EQ(surface, nullptr);
    ASSERT_EQ(presenter->GetSurface(user, 2, 0, &surface), win32::S_OK);
    ASSERT_NE(surface, nullptr);
    // The caller's reference keeps the surface after the allocator lets it go.
    EXPECT_EQ(presenter->TerminateDevice(user), win32::S_OK);
    EXPECT_EQ(surface->width(), 4u);
    // An answer of 0 shows that the caller's reference was the last one, so TerminateDevice had
    // given up the presenter's.
    EXPECT_EQ(surface->Release(), 0u);
    EXPECT_EQ(presenter->GetSurface(user, 0, 0, &surface), win32::E_FAIL) << "none after teardown";
    presenter->AdviseNotify(nullptr);
}

TEST_F(VmrAllocatorTest, BothPartsAnswerEachOtherAndShareOneCount) {
    // The class has two interface bases, so the two pointers hold different addresses within one
    // object. The casts in QueryInterface must yield the right one for each.
    dshow::IVMRImagePresenter9* imagePart = presenter;
    dshow::IVMRSurfaceAllocator9* allocatorPart = presenter;
    // Starts non-null, so that the clearing of the output on an unknown interface can be seen.
    void* out = reinterpret_cast<void*>(1);

    EXPECT_EQ(imagePart->QueryInterface(dshow::IID_IVMRSurfaceAllocator9, nullptr),
              win32::E_POINTER);
    EXPECT_EQ(imagePart->QueryInterface(dshow::IID_IPin, &out), win32::E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);

    ASSERT_EQ(imagePart->QueryInterface(dshow::IID_IVMRSurfaceAllocator9, &out), win32::S_OK);
    EXPECT_EQ(out, static_cast<void*>(allocatorPart));
    // Asked through the presenter part, IUnknown still gives the allocator part, so both parts
    // have one identity.
    ASSERT_EQ(imagePart->QueryInterface(win32::IID_IUnknown, &out), win32::S_OK);
    EXPECT_EQ(out, static_cast<void*>(allocatorPart));
    ASSERT_EQ(allocatorPart->QueryInterface(dshow::IID_IVMRImagePresenter9, &out), win32::S_OK);
    EXPECT_EQ(out, static_cast<void*>(imagePart));
    EXPECT_NE(static_cast<void*>(imagePart), static_cast<void*>(allocatorPart));

    // 1 at creation, three answers, one more: released through either part.
    EXPECT_EQ(allocatorPart->AddRef(), 5u);
    EXPECT_EQ(imagePart->Release(), 4u);
    EXPECT_EQ(allocatorPart->Release(), 3u);
    EXPECT_EQ(imagePart->Release(), 2u);
    EXPECT_EQ(allocatorPart->Release(), 1u);
    // The graphics device and the section stay referenced until the last release.
    const std::int32_t deviceRefs = device->getRefCount();
    // The last release comes through the second base on purpose: the whole object must be
    // destroyed and its block freed whichever part is used.
    EXPECT_EQ(imagePart->Release(), 0u);
    // The object no longer exists, and null tells teardown not to release it again.
    presenter = nullptr;
    EXPECT_EQ(device->getRefCount(), deviceRefs - 1);
}

TEST_F(VmrAllocatorTest, FailingDeviceHandOverDropsTheNotify) {
    notify.setDeviceResult = win32::E_FAIL;
    EXPECT_EQ(presenter->AdviseNotify(&notify), win32::E_FAIL);
    EXPECT_EQ(notify.setDeviceCalls, 1);
    // Back to the fixture's own reference, so the presenter kept nothing of the refused notify.
    EXPECT_EQ(notify.refs, 1u);
    dshow::DWORD count = 1;
    dshow::VMR9AllocationInfo info = allocation(4, 4);
    // Fails as it does before any notify was advised, because the refused one was dropped.
    EXPECT_EQ(presenter->InitializeDevice(user, &info, &count), win32::E_FAIL);
}

// Six frames go through two video surfaces into four textures. That is enough for the cycle to
// wrap and for two textures to be written twice.
TEST_F(VmrAllocatorTest, PresentImageCyclesTheTargetsAndCopiesTheFrame) {
    dshow::VMR9PresentationInfo present{};
    // Nothing to present into without a notify.
    EXPECT_EQ(presenter->PresentImage(user, &present), win32::S_OK);
    // The call returned before advancing, so the cycle still stands at its start.
    EXPECT_EQ(presenter->getCurrentIndex(), 0u);

    ASSERT_EQ(presenter->AdviseNotify(&notify), win32::S_OK);
    dshow::DWORD count = 2;
    dshow::VMR9AllocationInfo info = allocation(6, 3);
    ASSERT_EQ(presenter->InitializeDevice(user, &info, &count), win32::S_OK);
    EXPECT_EQ(presenter->StartPresenting(user), win32::S_OK);

    const std::uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x808080, 0x123456};
    std::vector<std::uint32_t> indices;
    for (int frame = 0; frame < 6; ++frame) {
        d3d9::IDirect3DSurface9* surface = nullptr;
        // The two surfaces alternate, so each is refilled while textures made from it still have
        // to hold their earlier frames.
        ASSERT_EQ(presenter->GetSurface(user, frame % 2, 0, &surface), win32::S_OK);
        fill(surface, 0xFF000000u | colours[frame]);
        present.lpSurf = surface;
        // Each frame has its own time span, frame 2 running from 2000 to 3000, so stale times
        // would be noticed.
        present.rtStart = frame * 1000;
        present.rtEnd = frame * 1000 + 1000;
        ASSERT_EQ(presenter->PresentImage(user, &present), win32::S_OK);
        // The frame has been copied by now, so the reference from GetSurface can go back before
        // the texture is read.
        surface->Release();

        const std::uint32_t index = presenter->getCurrentIndex();
        indices.push_back(index);
        const S_DX9_GD_TEXTURE* record = presenter->getCurrentRecord();
        ASSERT_EQ(record->texture, presenter->getTexture(index));
        EXPECT_EQ(record->width, 6);
        EXPECT_EQ(record->height, 3);
        EXPECT_EQ(record->formatCode(), FORMAT_X8R8G8B8);
        EXPECT_EQ(record->levelCount(), 1u);
        // Reads the last pixel of the 6 by 3 image, which has the colour only if the copy reached
        // the far corner.
        EXPECT_EQ(pixel(presenter->getTexture(index), 5, 2), colours[frame]) << frame;
        EXPECT_EQ(presenter->getLastPresentation().rtStart, frame * 1000);
        EXPECT_EQ(presenter->getLastPresentation().rtEnd, frame * 1000 + 1000);
    }
    // The index moves before the copy, so the first frame lands in 1 and texture 0 is first used
    // by the fourth.
    EXPECT_EQ(indices, (std::vector<std::uint32_t>{1, 2, 3, 0, 1, 2}));
    // The texture presented four frames back was overwritten, the one before it kept its frame.
    EXPECT_EQ(pixel(presenter->getTexture(1), 0, 0), colours[4]);
    EXPECT_EQ(pixel(presenter->getTexture(0), 0, 0), colours[3]);
    EXPECT_EQ(presenter->StopPresenting(user), win32::S_OK);

    // A copy that fails leaves the slot without a frame and answers the failure.
    d3d9::IDirect3DSurface9* wrong = nullptr;
    // This surface is A8R8G8B8 while the targets are X8R8G8B8, and the test counts on the device
    // refusing to copy between them.
    ASSERT_EQ(d3d()->CreateOffscreenPlainSurface(6, 3, d3d9::D3DFMT_A8R8G8B8, d3d9::D3DPOOL_DEFAULT,
                                                 &wrong, nullptr),
              d3d9::D3D_OK);
    present.lpSurf = wrong;
    EXPECT_TRUE(win32::FAILED(presenter->PresentImage(user, &present)));
    // The cycle moves on even when the copy fails: the sixth frame was in 2, so this attempt used
    // 3.
    EXPECT_EQ(presenter->getCurrentIndex(), 3u);
    // Slot 3 held the third frame until now. Its record was cleared before the copy, so a reader
    // finds no texture instead of an old picture.
    EXPECT_EQ(presenter->getCurrentRecord()->texture, nullptr);
    wrong->Release();
    presenter->AdviseNotify(nullptr);
}

}  // namespace
}  // namespace mgfx
