// Fuzz target of the settings-file reader: any bytes as "Z64Config.ini" read back the four keys
// without harm, and a key written into that file then reads back as written.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_decode.h"
#include "platform/win32/win32.h"
#include "testing/fuzz_support.h"
#include "testing/mounted_folder.h"

namespace {

constexpr std::size_t kMaxInput = 1 << 16;

using z64test::fuzzCheck;

struct Setup {
    Setup() {
        folder = std::filesystem::temp_directory_path() /
                 ("z64-settings-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        file = z64test::MountedFolder::nativeOf(folder / "Z64Config.ini");
    }
    ~Setup() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder;
    std::string file;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setup setup;
    if (size > kMaxInput) return 0;
    {
        std::ofstream out(setup.folder / "Z64Config.ini", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const char* keys[] = {"ScreenType", "WindowMode", "MultiSample", "ShadowType"};
    for (const char* key : keys) {
        win32::GetPrivateProfileIntA("APP", key, 7, setup.file.c_str());
    }
    // Writing a key over whatever the file holds reads back as written. The write replaces the
    // file through a flushed temporary file, which costs far more than the reads: it is checked
    // for one input size in 16.
    if (size % 16 != 0) return 0;
    const int value = size > 0 ? static_cast<int>(data[0]) - 100 : 42;
    const std::string text = std::to_string(value);
    if (win32::WritePrivateProfileStringA("APP", "ScreenType", text.c_str(), setup.file.c_str())) {
        fuzzCheck(static_cast<int>(win32::GetPrivateProfileIntA("APP", "ScreenType", 7,
                                                                setup.file.c_str())) == value);
    }
    return 0;
}

// Its corpus keeps no valid/ folder: a settings file has no payload of its own to compare.
bool z64fuzz::decodeForReplay(const std::uint8_t*, std::size_t, std::vector<std::uint8_t>&) {
    return false;
}
