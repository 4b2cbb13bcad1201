// The "data:" folder fixture.
#include "testing/data_folder.h"

#include <fstream>
#include <iterator>

#include "system/mgfx/system.h"

namespace z64test {

// Mounts a folder as "data:" before each test and unmounts it afterwards. The raw pointers are
// borrowed from the mount, so they are usable only between SetUp and TearDown.
void DataFolderTest::SetUp() {
    ASSERT_EQ(mgfx::getSystem(), nullptr);
    mounted = std::make_unique<MountedFolder>("data:", 1);  // one slot for "data:"
    ASSERT_TRUE(mounted->ok());
    system = mounted->system();
    fs = mounted->fileSystem();
    folder = mounted->folder();
}

void DataFolderTest::TearDown() {
    mounted.reset();
    // A system still registered here would fail the first assertion of the next SetUp.
    EXPECT_EQ(mgfx::getSystem(), nullptr);
}

void DataFolderTest::writeHost(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> DataFolderTest::hostBytes(const std::string& name) {
    // A file that does not open gives an empty vector, like an empty file.
    std::ifstream in(folder / name, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace z64test
