// Fuzz target of the system file: the input is written as "SAVEDATA:SAVEDATA/SYSTEM.DAT" (any
// length), then a save-data manager loads the system data from it and is polled. The read must
// take at most the image's size, never write the file, and leave a system image of the full size.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "fuzz_decode.h"
#include "save/image/save_data_hooks.h"
#include "save/image/save_data_manager.h"
#include "save/image/save_image.h"
#include "testing/engine_heaps.h"
#include "testing/fuzz_support.h"
#include "testing/mounted_folder.h"
#include "ui/save/system_file.h"

namespace z64fuzz_system_file {

namespace {

using z64test::fuzzCheck;

constexpr std::size_t kMaxInput = 2 * kSystemImageSize;

class SystemFileFuzzHooks : public SaveDataHooks {
public:
    std::int32_t readSystemFile(SaveImagePair& pair) override { return ::readSystemFile(pair); }
    std::int32_t writeSystemFile(SaveImagePair& pair) override { return ::writeSystemFile(pair); }
};

// The mounted save folder, the heaps and the hooks, kept for the process; only the folder is
// removed at exit.
struct SystemFileFuzzSetup {
    SystemFileFuzzSetup() {
        fuzzCheck(mounted->ok());
        dir = mounted->folder() / "SAVEDATA";
        std::filesystem::create_directories(dir);
        setSaveDataHooks(&hooks);
    }
    ~SystemFileFuzzSetup() {
        setSaveDataHooks(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(mounted->folder(), ignored);
    }
    z64test::MountedFolder* mounted = new z64test::MountedFolder("SAVEDATA:", 8);
    z64test::ScopedEngineHeaps* heaps = new z64test::ScopedEngineHeaps(8u << 20);
    SystemFileFuzzHooks hooks;
    std::filesystem::path dir;
};

SystemFileFuzzSetup& systemFileFuzzSetup() {
    static SystemFileFuzzSetup setup;
    return setup;
}

std::vector<std::uint8_t> systemFileFuzzRead(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(system_file)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    SystemFileFuzzSetup& setup = systemFileFuzzSetup();
    const std::filesystem::path file = setup.dir / "SYSTEM.DAT";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    clearSaveResultFlags();
    {
        SaveDataManager manager(nullptr);
        const std::int32_t loaded = manager.loadSystem();
        fuzzCheck(loaded == 0 || loaded == -10);
        fuzzCheck(manager.systemImage().getLength() == kSystemImageSize);
        const std::int32_t result = manager.poll();
        fuzzCheck(result >= -1024 && result <= 999);
        manager.poll();
    }
    clearSaveResultFlags();
    // Loading never writes the file.
    const std::vector<std::uint8_t> after = systemFileFuzzRead(file);
    fuzzCheck(after.size() == size && (size == 0 || std::equal(after.begin(), after.end(), data)));
    return 0;
}

// The corpus keeps no valid/ folder: a system file has no payload of its own to compare.
bool decodeForReplay(const std::uint8_t*, std::size_t, std::vector<std::uint8_t>&) { return false; }

}  // namespace z64fuzz_system_file
