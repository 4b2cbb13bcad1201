// The fuzz targets' shared "ROOT:" folder and engine heaps.
#include "testing/fuzz_data_root.h"

#include <cstdint>
#include <span>
#include <string>
#include <system_error>

#include "testing/coded_file_writer.h"
#include "testing/engine_heaps.h"
#include "testing/fuzz_support.h"
#include "testing/mounted_folder.h"

namespace z64test {
namespace {

// Holds one mounted folder and one set of engine heaps, built at the first fuzzDataRoot call and
// shared by later ones. placeCodedPart goes through that call, so it needs no set-up of its own.
struct FuzzDataRootState {
    FuzzDataRootState() { fuzzCheck(root->ok()); }
    // Deletes the folder from disk at exit; the two objects themselves are not deleted, so their
    // destructors don't run.
    ~FuzzDataRootState() {
        std::error_code ignored;
        std::filesystem::remove_all(root->folder(), ignored);
    }
    MountedFolder* root = new MountedFolder("ROOT:", 8);
    ScopedEngineHeaps* heaps = new ScopedEngineHeaps(8u << 20);
};

}  // namespace

const std::filesystem::path& fuzzDataRoot() {
    static FuzzDataRootState state;
    return state.root->folder();
}

void placeCodedPart(const char* name, const std::vector<std::string_view>& parts,
                    std::size_t index) {
    const std::filesystem::path& folder = fuzzDataRoot();
    // An input with too few parts removes the file, so a part from an earlier input can't be read
    // in its place.
    if (index >= parts.size()) {
        std::error_code ignored;
        std::filesystem::remove(folder / (std::string(name) + ".e"), ignored);
        return;
    }
    const std::string_view part = parts[index];
    writeCodedFile(folder, name,
                   std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(part.data()),
                                                 part.size()));
}

}  // namespace z64test
