// The "data:" folder fixture.
#include "testing/data_folder.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>

#include "system/fs/file_system.h"
#include "system/mgfx/system.h"

namespace z64test {

void DataFolderTest::SetUp() {
    ASSERT_EQ(mgfx::getSystem(), nullptr);
    mgfx::S_SYSTEM_CONFIG config = mgfx::defaultSystemConfig();
    config.fileSystem.mountCount = 1;  // for "data:"
    system = mgfx::createSystemInBlock(block.data(), block.size(), &config);
    ASSERT_NE(system, nullptr);
    fs = system->getFileSystem();
    ASSERT_NE(fs, nullptr);
    static std::atomic<int> counter{0};
    folder = std::filesystem::temp_directory_path() /
             ("z64-data-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    ASSERT_TRUE(std::filesystem::create_directories(folder));
    std::string native = "Z:" + folder.string();
    for (char& c : native) c = c == '/' ? '\\' : c;
    ASSERT_EQ(fs->mount(native.c_str(), "data:"), 0);
}

void DataFolderTest::TearDown() {
    if (fs != nullptr) fs->unmount("data:");
    if (system != nullptr) {
        EXPECT_EQ(system->release(), 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

void DataFolderTest::writeHost(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> DataFolderTest::hostBytes(const std::string& name) {
    std::ifstream in(folder / name, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace z64test
