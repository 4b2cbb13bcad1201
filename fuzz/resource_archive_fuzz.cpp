// Fuzz target of resource archives: the bytes are read as a stored archive (size known and
// unknown) and, wrapped as a chunk stream, through the inflating stream; every accepted table
// must fit the bytes, and the three readings must agree.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_decode.h"
#include "system/files/resource_archive.h"
#include "system/files/zlib_chunk_stream.h"
#include "system/mgfx/system.h"
#include "testing/fuzz_support.h"
#include "testing/resource_archive_writer.h"

namespace z64fuzz_resource_archive {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kMaxInput = 1 << 16;

using z64test::fuzzCheck;

// A graphics system for the inflating worker, and the stream opened as the loader opens it.
struct Setup {
    z64test::BareSystem system;  // first in, last out
    Setup() { fuzzCheck(inflater.open(vantor::kResourceMaxChunkBytes, 1, nullptr)); }
    mgfx::CZlibDecompressInputStream inflater;
};

bool parse(mgfx::IInputStream& source, std::uint64_t available,
           vantor::VNResourceArchiveState& state) {
    const bool ok = vantor::readResourceArchive(source, available, state);
    if (!ok) {
        fuzzCheck(state.entries.empty());
        return false;
    }
    const auto& header = state.header;
    fuzzCheck(header.tag == vantor::kResourceArchiveTag);
    fuzzCheck(state.entries.size() == header.entryCount);
    const std::uint64_t entryBytes = header.version == 0 ? 40 : 56;
    const std::uint64_t tableEnd = 28 + entryBytes * header.entryCount;
    const std::uint64_t dataBegin = std::uint64_t{header.payloadOffset} + header.payloadOffset2;
    fuzzCheck(dataBegin == tableEnd);
    fuzzCheck(dataBegin + header.payloadSize <= 0xFFFFFFFFu);
    if (available != vantor::kUnknownSize) fuzzCheck(dataBegin + header.payloadSize <= available);
    std::uint64_t sum = 0;
    for (const auto& entry : state.entries) {
        sum += entry.size;
        fuzzCheck(vantor::resourceEntryName(entry).size() <= vantor::kResourceArchiveNameBytes);
        if (header.version == 0) {
            for (std::uint32_t k = vantor::kResourceArchiveNameBytesV0;
                 k < vantor::kResourceArchiveNameBytes; ++k) {
                fuzzCheck(entry.name[k] == 0);
            }
        }
    }
    fuzzCheck(sum <= header.payloadSize);
    return true;
}

bool sameTable(const vantor::VNResourceArchiveState& a, const vantor::VNResourceArchiveState& b) {
    if (a.entries.size() != b.entries.size()) return false;
    for (std::size_t i = 0; i < a.entries.size(); ++i) {
        if (a.entries[i].size != b.entries[i].size ||
            vantor::resourceEntryName(a.entries[i]) != vantor::resourceEntryName(b.entries[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(resource_archive)(const std::uint8_t* data, std::size_t size) {
    static Setup setup;
    if (size > kMaxInput) return 0;
    const auto length = static_cast<std::uint32_t>(size);
    static const std::uint8_t kNone = 0;
    const std::uint8_t* bytes = size > 0 ? data : &kNone;
    (void)vantor::isStoredResourceArchive(data, size);

    mgfx::CByteArrayInputStream source;
    vantor::VNResourceArchiveState known;
    source.setBuffer(bytes, 0, length);
    const bool knownOk = parse(source, size, known);

    vantor::VNResourceArchiveState unknown;
    source.setBuffer(bytes, 0, length);
    const bool unknownOk = parse(source, vantor::kUnknownSize, unknown);
    if (knownOk) fuzzCheck(unknownOk && sameTable(known, unknown));

    // The same bytes inflated: the inflating stream delivers them all, so the table agrees.
    const Bytes file = z64test::resourceChunkStream(Bytes(data, data + size));
    source.setBuffer(file.data(), 0, static_cast<std::uint32_t>(file.size()));
    vantor::VNResourceArchiveState inflated;
    if (setup.inflater.attach(&source, vantor::kResourceChunkBytes)) {
        const bool inflatedOk = parse(setup.inflater, vantor::kUnknownSize, inflated);
        fuzzCheck(inflatedOk == unknownOk);
        if (inflatedOk) fuzzCheck(sameTable(inflated, unknown));
        setup.inflater.close();
    }

    // The bytes as a damaged chunk stream: whatever they inflate to must fail or fit.
    source.setBuffer(bytes, 0, length);
    if (setup.inflater.attach(&source, vantor::kResourceChunkBytes)) {
        vantor::VNResourceArchiveState raw;
        parse(setup.inflater, vantor::kUnknownSize, raw);
        setup.inflater.close();
    }
    return 0;
}

// A stored archive: each entry's name and a line feed, then the data area.
bool decodeForReplay(const std::uint8_t* data, std::size_t size, Bytes& out) {
    if (size == 0 || size > kMaxInput) return false;
    mgfx::CByteArrayInputStream source;
    source.setBuffer(data, 0, static_cast<std::uint32_t>(size));
    vantor::VNResourceArchiveState state;
    if (!vantor::readResourceArchive(source, size, state)) return false;
    out.clear();
    for (const auto& entry : state.entries) {
        const std::string_view name = vantor::resourceEntryName(entry);
        out.insert(out.end(), name.begin(), name.end());
        out.push_back('\n');
    }
    const std::uint64_t begin =
        std::uint64_t{state.header.payloadOffset} + state.header.payloadOffset2;
    if (begin + state.header.payloadSize > size) return false;
    out.insert(out.end(), data + begin, data + begin + state.header.payloadSize);
    return true;
}

}  // namespace z64fuzz_resource_archive
