// The fuzz targets' shared "ROOT:" folder and engine heaps.
#include "testing/fuzz_data_root.h"

#include <system_error>

#include "testing/engine_heaps.h"
#include "testing/fuzz_support.h"
#include "testing/mounted_folder.h"

namespace z64test {
namespace {

struct FuzzDataRootState {
    FuzzDataRootState() { fuzzCheck(root->ok()); }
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

}  // namespace z64test
