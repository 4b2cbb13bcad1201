// The file layer's life cycle, its file heap and the content provider hook.
#include "system/files/engine_files.h"

#include <atomic>

#include "system/files/background_runner.h"
#include "system/files/file_faults.h"
#include "system/files/files_internal.h"
#include "system/fs/handle_call.h"

namespace vantor {
namespace {

std::atomic<mgfx::IMemoryAllocator*> g_fileHeap{nullptr};
VNFileDummyDLC g_dummyProvider;
std::atomic<IVNFileDLC*> g_provider{&g_dummyProvider};

}  // namespace

bool initFileSystem(mgfx::IMemoryAllocator* fileHeap) {
    if (mgfx::systemFileSystem() == nullptr) return false;
    g_fileHeap.store(fileHeap);
    files_detail::clearPathAliases();
    clearFileObjects();
    // Each run of the layer names each file it cannot read once.
    resetFileReports();
    initBackgroundRunner();
    createPackSlots();
    return true;
}

void shutdownFileSystem() {
    shutdownBackgroundRunner();
    clearFileObjects();
    files_detail::clearPathAliases();
    unloadPackFiles();
}

mgfx::IMemoryAllocator* getFileHeap() { return g_fileHeap.load(); }

void setFileDLCProvider(IVNFileDLC* provider) {
    g_provider.store(provider != nullptr ? provider : &g_dummyProvider);
}

IVNFileDLC* getFileDLCProvider() { return g_provider.load(); }

}  // namespace vantor
