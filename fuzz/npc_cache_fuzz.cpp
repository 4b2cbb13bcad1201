// Fuzz target of the people cache reader: the bytes as the cache file through the store's
// reader. A file that reads whole is written back, read again and written again: the second
// file equals the first.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "field/data/fm_data_npc_xml.h"
#include "fuzz_decode.h"
#include "testing/fuzz_data_root.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_npc_cache {

namespace npc_cache_fuzz {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kMaxInput = 1 << 18;

Bytes hostBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace npc_cache_fuzz

extern "C" int Z64_FUZZ_ENTRY(npc_cache)(const std::uint8_t* data, std::size_t size) {
    using namespace npc_cache_fuzz;
    const std::filesystem::path& root = z64test::fuzzDataRoot();
    if (size > kMaxInput) return 0;
    FMDataNpcXml* store = FMDataNpcXml::instance();
    z64test::fuzzCheck(store != nullptr);
    const bool whole = store->readCacheBytes(data, size);
    z64test::fuzzCheck(whole == store->isRead());
    if (!whole) {
        z64test::fuzzCheck(store->maps.empty());
        FMDataNpcXml::destroy();
        return 0;
    }
    const std::filesystem::path file = root / FMDataNpcXml::kCacheFile;
    std::filesystem::create_directories(file.parent_path());
    z64test::fuzzCheck(store->writeCache());
    const Bytes first = hostBytes(file);
    z64test::fuzzCheck(store->readCache());
    z64test::fuzzCheck(store->writeCacheTo("npc_again.dat"));
    z64test::fuzzCheck(hostBytes(root / "npc_again.dat") == first);
    FMDataNpcXml::destroy();
    return 0;
}

// Its corpus keeps no valid/ folder: the cache has no payload of its own to compare.
bool decodeForReplay(const std::uint8_t*, std::size_t, std::vector<std::uint8_t>&) { return false; }

}  // namespace z64fuzz_npc_cache
