// The three pack slots, asked in the order 0, 1, 2 before the disk.
#include <array>
#include <cstring>
#include <memory>

#include "system/files/engine_files.h"
#include "system/files/pak_archive.h"

namespace vantor {
namespace {

// Answers path queries from a fixed array of pack archives, giving the first open one that holds
// the path, so a lower slot hides the same path in a higher one. createPackSlots has to run before
// a load can succeed, and unloadPackFiles returns everything to the state before it.
std::array<std::unique_ptr<VNPakArchive>, kPackSlots> g_slots;
bool g_slotsExist = false;
mgfx::IMemoryAllocator* g_packHeap = nullptr;

VNPakArchive* slotAt(int slot) {
    if (!g_slotsExist || slot < 0 || slot >= kPackSlots) return nullptr;
    return g_slots[static_cast<std::size_t>(slot)].get();
}

// The first loaded slot that holds the path, or null.
VNPakArchive* holderOf(const char* path) {
    if (!g_slotsExist || path == nullptr) return nullptr;
    for (auto& archive : g_slots) {
        // No null check is needed: while g_slotsExist is true, each element holds an archive, open
        // or not.
        if (archive->isOpen() && archive->contains(path)) return archive.get();
    }
    return nullptr;
}

}  // namespace

void createPackSlots() {
    for (auto& archive : g_slots) archive = std::make_unique<VNPakArchive>();
    g_slotsExist = true;
}

bool loadPackFile(int slot, const char* path) {
    VNPakArchive* archive = slotAt(slot);
    return archive != nullptr && archive->open(1, path);
}

bool loadPackFileToMemory(int slot, const char* path) {
    VNPakArchive* archive = slotAt(slot);
    // The heap may still be null here; setPackMemoryHeap has to come first for the pack to be held
    // in memory.
    return archive != nullptr && archive->open(0, path, g_packHeap);
}

bool hasPackFiles() { return g_slotsExist; }

std::uint32_t findPackedFileSize(const char* path) {
    VNPakArchive* archive = holderOf(path);
    // Zero stands for a path that no slot holds as well as for an empty entry.
    return archive != nullptr ? archive->getSize(path) : 0;
}

void* getPackedFileData(const char* path, std::uint32_t* size, int* mode) {
    VNPakArchive* archive = holderOf(path);
    if (archive == nullptr) return nullptr;
    std::uint32_t length = 0;
    void* data = archive->read(path, &length);
    if (data == nullptr) return nullptr;  // unreadable: the disk is asked instead
    if (size != nullptr) *size = length;
    // The mode tells the caller who owns the data: 1 is a copy to free, 0 is memory of the
    // archive.
    if (mode != nullptr) *mode = archive->mode() == 1 ? 1 : 0;
    return data;
}

void listPackedFiles(const char* pattern, std::vector<std::string>& list) {
    if (!g_slotsExist) return;
    for (auto& archive : g_slots) {
        if (archive->isOpen()) archive->findMatching(pattern, list);
    }
}

void listRootFolder(const char* folder, std::vector<std::string>& list) {
    if (folder == nullptr) return;
    // A name without a colon gets the root alias: "Data" becomes "ROOT:Data".
    const std::string path =
        std::strchr(folder, ':') != nullptr ? std::string(folder) : "ROOT:" + std::string(folder);
    listPackedFiles(path.c_str(), list);
}

void unloadPackFiles() {
    for (auto& archive : g_slots) archive.reset();
    g_slotsExist = false;
}

void setPackMemoryHeap(mgfx::IMemoryAllocator* heap) { g_packHeap = heap; }

}  // namespace vantor
