// Fuzz target of the package reader: the bytes as a plain and as a compressed package image,
// and small inputs cut into entries make a round trip through the writer.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_decode.h"
#include "system/files/package_file.h"
#include "system/mgfx/system.h"
#include "testing/codec_writer.h"
#include "testing/fuzz_support.h"
#include "testing/package_writer.h"
#include "testing/stored_zlib.h"

namespace z64fuzz_package {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kMaxInput = 1 << 16;
constexpr std::size_t kMaxRoundTrip = 8192;

using z64test::fuzzCheck;

// A graphics system for the inflating thread.
struct Setup {
    z64test::BareSystem system;
};

std::uint64_t totalSize(const std::vector<mgfx::S_PACKAGE_ITEM>& items) {
    std::uint64_t total = 0;
    for (const auto& item : items) total += item.size;
    return total;
}

Setup& sharedSetup() {
    static Setup setup;
    return setup;
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(package)(const std::uint8_t* data, std::size_t size) {
    sharedSetup();  // the inflating thread runs from here on
    static z64test::ScopedDefaultHeap heap(8u << 20);
    if (size > kMaxInput) return 0;
    const auto length = static_cast<std::uint32_t>(size);
    mgfx::CPackageFile reader;
    std::vector<mgfx::S_PACKAGE_ITEM> items;

    if (reader.parsePackage(data, length, false, items))
        fuzzCheck(totalSize(items) <= length);
    else
        fuzzCheck(items.empty());
    mgfx::releasePackageItems(items);
    // A compressed parse starts an inflating thread, which costs far more than the parse (the
    // chunk stream target fuzzes the inflating): only one in four of the inputs whose first chunk
    // length fits them get one (chosen by the bytes; the others are refused at that word).
    const std::uint32_t firstChunk =
        size >= 4 ? std::uint32_t{data[0]} | std::uint32_t{data[1]} << 8 |
                        std::uint32_t{data[2]} << 16 | std::uint32_t{data[3]} << 24
                  : 0;
    std::uint32_t pick = length;
    for (std::size_t i = 0; i < size && i < 64; ++i) pick = pick * 31 + data[i];
    const bool plausible = firstChunk != 0 && firstChunk <= length - 4 && pick % 4 == 0;
    if (plausible && reader.parsePackage(data, length, true, items)) {
        fuzzCheck(totalSize(items) <= static_cast<std::uint64_t>(length) * 48);
    } else {
        fuzzCheck(items.empty());
    }
    mgfx::releasePackageItems(items);

    // Round trip: the input cut into entries at the sizes its first bytes give.
    if (size >= 1 && size <= kMaxRoundTrip) {
        std::vector<z64test::PackageEntry> entries;
        std::vector<Bytes> expected;
        std::size_t at = 1;
        for (std::size_t i = 0; i < data[0] % 8; ++i) {
            const std::size_t n = at < size ? std::min<std::size_t>(data[at], size - at) : 0;
            const Bytes piece(data + at, data + at + n);
            entries.push_back({"entry", piece});
            if (!piece.empty()) expected.push_back(piece);
            at += n;
        }
        // The compressed form (an inflating thread each) for one input size in sixteen.
        for (bool compressed : {false, true}) {
            if (compressed && size % 16 != 0) continue;
            const Bytes image = z64test::packageImage(entries);
            const Bytes file = compressed ? z64test::storedChunkStream(image, 16384) : image;
            const bool parsed = reader.parsePackage(
                file.data(), static_cast<std::uint32_t>(file.size()), compressed, items);
            // An image that inflates to more than 48 times its compressed size is cut short.
            if (compressed && image.size() > file.size() * 48) {
                fuzzCheck(!parsed && items.empty());
                continue;
            }
            fuzzCheck(parsed);
            fuzzCheck(items.size() == expected.size());
            for (std::size_t i = 0; i < items.size(); ++i) {
                fuzzCheck(Bytes(items[i].data, items[i].data + items[i].size) == expected[i]);
            }
            mgfx::releasePackageItems(items);
        }
    }
    return 0;
}

// The entries' data back to back, of a plain package, else of a compressed one.
bool decodeForReplay(const std::uint8_t* data, std::size_t size, Bytes& out) {
    sharedSetup();  // the inflating thread runs from here on
    // The default heap is the one the fuzz entry point registered (it runs first).
    if (size > kMaxInput) return false;
    mgfx::CPackageFile reader;
    std::vector<mgfx::S_PACKAGE_ITEM> items;
    for (bool compressed : {false, true}) {
        if (!reader.parsePackage(data, static_cast<std::uint32_t>(size), compressed, items))
            continue;
        out.clear();
        for (const auto& item : items) out.insert(out.end(), item.data, item.data + item.size);
        mgfx::releasePackageItems(items);
        return true;
    }
    return false;
}

}  // namespace z64fuzz_package
