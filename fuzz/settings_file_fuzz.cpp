// Fuzz target of the settings-file reader: any bytes as the text of "Z64Config.ini" read the four
// keys without harm, and a key written into that text then reads back as written; a share of
// the inputs go through the file and must give the same answers.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "fuzz_decode.h"
#include "platform/win32/profile_text.h"
#include "platform/win32/win32.h"
#include "testing/fuzz_support.h"
#include "testing/mounted_folder.h"

namespace z64fuzz_settings_file {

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

extern "C" int Z64_FUZZ_ENTRY(settings_file)(const std::uint8_t* data, std::size_t size) {
    static Setup setup;
    if (size > kMaxInput) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const char* keys[] = {"ScreenType", "WindowMode", "MultiSample", "ShadowType"};
    win32::UINT values[std::size(keys)];
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        values[i] = win32::detail::profileInt(bytes, "APP", keys[i], 7);
    }
    // Writing a key over whatever the text holds reads back as written, and leaves the other
    // keys as they read before (when it does not shadow them).
    const int value = size > 0 ? static_cast<int>(data[0]) - 100 : 42;
    const std::string text = std::to_string(value);
    const std::optional<std::string> edited =
        win32::detail::profileWithString(bytes, "APP", "ScreenType", text.c_str());
    fuzzCheck(edited.has_value());
    fuzzCheck(static_cast<int>(win32::detail::profileInt(*edited, "APP", "ScreenType", 7)) ==
              value);
    for (std::size_t i = 1; i < std::size(keys); ++i) {
        fuzzCheck(win32::detail::profileInt(*edited, "APP", keys[i], 7) == values[i]);
    }

    // The same through the file: one input size in 64 (the write flushes a temporary file).
    if (size % 64 != 0) return 0;
    {
        std::ofstream out(setup.folder / "Z64Config.ini", std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(size));
    }
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        fuzzCheck(win32::GetPrivateProfileIntA("APP", keys[i], 7, setup.file.c_str()) == values[i]);
    }
    if (win32::WritePrivateProfileStringA("APP", "ScreenType", text.c_str(), setup.file.c_str())) {
        std::ifstream in(setup.folder / "Z64Config.ini", std::ios::binary);
        const std::string written{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
        fuzzCheck(written == *edited);
    }
    return 0;
}

// Its corpus keeps no valid/ folder: a settings file has no payload of its own to compare.
bool decodeForReplay(const std::uint8_t*, std::size_t, std::vector<std::uint8_t>&) { return false; }

}  // namespace z64fuzz_settings_file
