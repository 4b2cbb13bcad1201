// The sample post-effect pack.
#include "testing/post_effect_pack_writer.h"

#include <algorithm>

#include "testing/resource_archive_writer.h"
#include "testing/zps_writer.h"

namespace z64test {

// Sorting the copied items makes the pack independent of the order in which zpsSampleEffects lists
// them. The archive must be complete before it is wrapped as a chunk stream.
std::vector<std::uint8_t> postEffectSamplePack() {
    std::vector<ResourceItem> items;
    for (const ZpsSampleFile& f : zpsSampleEffects()) items.push_back({f.name, f.bytes, 0});
    std::sort(items.begin(), items.end(),
              [](const ResourceItem& a, const ResourceItem& b) { return a.name < b.name; });
    return resourceChunkStream(resourceArchive(items));
}

}  // namespace z64test
