// Fuzz target of the pak archive: the bytes open as a whole block in memory and (for accepted
// directories and a sample of refused ones) as a file read entry by entry; both modes must
// accept the same directory, keep every entry inside the block and answer the same bytes.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_decode.h"
#include "system/files/engine_files.h"
#include "system/files/pak_archive.h"
#include "system/mgfx/system.h"
#include "testing/engine_heaps.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_pak {

namespace {

constexpr std::size_t kMaxInput = 1 << 20;
constexpr std::size_t kMaxReads = 64;

using z64test::fuzzCheck;

// A graphics system with a temporary folder as "ROOT:", and engine heaps for the blocks.
struct Setup {
    Setup() {
        mgfx::S_SYSTEM_CONFIG config = mgfx::defaultSystemConfig();
        config.fileSystem.mountCount = 1;
        system = mgfx::createSystemInBlock(block.data(), block.size(), &config);
        fuzzCheck(system != nullptr);
        heaps = std::make_unique<z64test::ScopedEngineHeaps>(4u << 20);
        folder =
            std::filesystem::temp_directory_path() / ("z64-pak-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        std::string native = "Z:" + folder.string();
        for (char& c : native) c = c == '/' ? '\\' : c;
        vantor::mountPathAlias(native.c_str(), "ROOT:");
    }
    ~Setup() {
        system->getFileSystem()->unmount("ROOT:");
        heaps.reset();
        system->release();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::vector<unsigned char> block = std::vector<unsigned char>(1 << 20);
    mgfx::CDX9System* system = nullptr;
    std::unique_ptr<z64test::ScopedEngineHeaps> heaps;
    std::filesystem::path folder;
};

// The lookup path of a listed entry name: under "ROOT:" without its leading separator.
std::string lookupPath(const std::string& name) {
    return "ROOT:" + (name.empty() || name[0] != '\\' ? name : name.substr(1));
}

Setup& sharedSetup() {
    static Setup setup;
    return setup;
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(pak)(const std::uint8_t* data, std::size_t size) {
    Setup& setup = sharedSetup();
    if (size > kMaxInput) return 0;
    mgfx::IMemoryAllocator& blockHeap = setup.heaps->defaultHeap();
    mgfx::IMemoryAllocator& mainHeap = setup.heaps->main();

    auto* block =
        static_cast<std::uint8_t*>(blockHeap.allocate(std::max<std::size_t>(size, 1), nullptr));
    fuzzCheck(block != nullptr);
    if (size > 0) std::memcpy(block, data, size);
    vantor::VNPakArchive memory;
    const bool memoryOpen = memory.openBlock(block, static_cast<std::uint32_t>(size), &blockHeap);

    fuzzCheck(memory.isOpen() == memoryOpen);
    // The file-backed reading goes through a real file and the file device's thread: one input
    // in eight takes it (chosen by the bytes).
    std::uint32_t pick = static_cast<std::uint32_t>(size);
    for (std::size_t i = 0; i < size && i < 64; ++i) pick = pick * 31 + data[i];
    if (pick % 8 != 0) {
        if (!memoryOpen) return 0;
        std::vector<std::string> names;
        memory.findMatching("ROOT:", names);
        fuzzCheck(names.size() <= memory.entryCount());
        for (std::size_t i = 0; i < names.size() && i < kMaxReads; ++i) {
            const std::string path = lookupPath(names[i]);
            std::uint32_t entrySize = 0;
            const auto* inBlock =
                static_cast<const std::uint8_t*>(memory.read(path.c_str(), &entrySize));
            if (inBlock == nullptr) continue;
            fuzzCheck(memory.getSize(path.c_str()) == entrySize);
            fuzzCheck(inBlock >= block && inBlock + entrySize <= block + size);
        }
        return 0;
    }
    {
        std::ofstream out(setup.folder / "in.pak", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    vantor::VNPakArchive streamed;
    const bool streamedOpen = streamed.open(1, "ROOT:in.pak");
    fuzzCheck(memoryOpen == streamedOpen);
    if (!memoryOpen) return 0;
    fuzzCheck(memory.entryCount() == streamed.entryCount());

    std::vector<std::string> names, streamedNames;
    memory.findMatching("ROOT:", names);
    streamed.findMatching("ROOT:", streamedNames);
    fuzzCheck(names == streamedNames);
    fuzzCheck(names.size() <= memory.entryCount());

    // Restoring in place changes the block for entries that share bytes: after the first
    // key-combined read, only the sizes and bounds are compared.
    const bool combined = size >= 16 && (data[12] & 1u) != 0;
    bool compareBytes = true;
    for (std::size_t i = 0; i < names.size() && i < kMaxReads; ++i) {
        const std::string path = lookupPath(names[i]);
        std::uint32_t memorySize = 0, streamedSize = 0;
        const auto* inBlock =
            static_cast<const std::uint8_t*>(memory.read(path.c_str(), &memorySize));
        auto* copy = static_cast<std::uint8_t*>(streamed.read(path.c_str(), &streamedSize));
        fuzzCheck((inBlock == nullptr) == (copy == nullptr));
        fuzzCheck(memory.getSize(path.c_str()) == streamed.getSize(path.c_str()));
        if (inBlock == nullptr) continue;
        fuzzCheck(memorySize == streamedSize);
        fuzzCheck(inBlock >= block && inBlock + memorySize <= block + size);
        if (compareBytes) fuzzCheck(std::memcmp(inBlock, copy, memorySize) == 0);
        if (combined) compareBytes = false;
        mainHeap.free(copy);
    }
    return 0;
}

// An archive opened in memory: its listed names in order, each with a line feed and its data.
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    Setup& setup = sharedSetup();
    if (size == 0 || size > kMaxInput) return false;
    mgfx::IMemoryAllocator& blockHeap = setup.heaps->defaultHeap();
    auto* block = static_cast<std::uint8_t*>(blockHeap.allocate(size, nullptr));
    if (block == nullptr) return false;
    std::memcpy(block, data, size);
    vantor::VNPakArchive archive;
    if (!archive.openBlock(block, static_cast<std::uint32_t>(size), &blockHeap)) return false;
    std::vector<std::string> names;
    archive.findMatching("ROOT:", names);
    std::sort(names.begin(), names.end());
    out.clear();
    for (const std::string& name : names) {
        std::uint32_t entrySize = 0;
        const auto* bytes =
            static_cast<const std::uint8_t*>(archive.read(lookupPath(name).c_str(), &entrySize));
        if (bytes == nullptr) return false;
        out.insert(out.end(), name.begin(), name.end());
        out.push_back('\n');
        out.insert(out.end(), bytes, bytes + entrySize);
    }
    return true;
}

}  // namespace z64fuzz_pak
