// Fuzz target of the index,name table reader: any bytes as the text give the records that a
// plain line-by-line reading of the same rules gives, for a large table and for a small one
// that fills; a share of the inputs go through a file and must read the same.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/framework/debug/debug_utilities.h"
#include "fuzz_decode.h"
#include "testing/fuzz_data_root.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_index_name {

namespace {

constexpr std::size_t kMaxInput = 1 << 16;
constexpr std::uint32_t kLargeTable = 64;

using z64test::fuzzCheck;

struct Expected {
    bool ok = true;
    std::vector<S_INDEX_NAME> records;
};

// The rules read line by line with the standard library: lines split at CR and LF, empty
// lines, ';' lines and lines without a comma skipped, the index as strtoll clamped to 32 bits,
// the name cut to 31 bytes; a record due while count + 1 has reached the capacity stops.
Expected modelRead(const std::string& text, std::uint32_t capacity) {
    Expected out;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t end = text.find_first_of("\r\n", at);
        const std::string line =
            text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() + 1 : end + 1;
        if (line.empty() || line[0] == ';') continue;
        const std::size_t comma = line.find(',');
        if (comma == std::string::npos) continue;
        if (out.records.size() + 1 >= capacity) {
            out.ok = false;
            break;
        }
        const std::string number = line.substr(0, comma);
        long long value = std::strtoll(number.c_str(), nullptr, 10);
        if (value > 2147483647LL) value = 2147483647LL;
        if (value < -2147483648LL) value = -2147483648LL;
        S_INDEX_NAME r{};
        r.index = static_cast<std::int32_t>(value);
        const std::string name = line.substr(comma + 1, sizeof r.name - 1);
        std::memcpy(r.name, name.data(), name.size());
        out.records.push_back(r);
    }
    return out;
}

void checkSame(const Expected& want, bool ok, const S_INDEX_NAME* records, std::uint32_t count) {
    fuzzCheck(ok == want.ok);
    fuzzCheck(count == want.records.size());
    for (std::uint32_t i = 0; i < count; ++i) {
        fuzzCheck(std::memcmp(&records[i], &want.records[i], sizeof(S_INDEX_NAME)) == 0);
    }
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(index_name)(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path& root = z64test::fuzzDataRoot();
    if (size > kMaxInput) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::uint32_t small = size > 0 ? data[0] % 8u : 0u;
    std::vector<S_INDEX_NAME> records(kLargeTable);
    for (const std::uint32_t capacity : {kLargeTable, small}) {
        std::uint32_t count = 0;
        const bool ok =
            parseIndexNameText(text.data(), text.size(), records.data(), capacity, &count);
        checkSame(modelRead(text, capacity), ok, records.data(), count);
    }

    // The same through the file: one input size in 8.
    if (size % 8 != 0) return 0;
    {
        std::ofstream out(root / "names.txt", std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(size));
    }
    std::uint32_t count = 0;
    const bool ok = readIndexNameFile("ROOT:names.txt", records.data(), kLargeTable, &count);
    checkSame(modelRead(text, kLargeTable), ok, records.data(), count);
    return 0;
}

// Its corpus keeps no valid/ folder: every input is checked against the plain reading above.
bool decodeForReplay(const std::uint8_t*, std::size_t, std::vector<std::uint8_t>&) { return false; }

}  // namespace z64fuzz_index_name
