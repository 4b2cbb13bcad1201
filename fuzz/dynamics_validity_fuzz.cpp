// Fuzz target of the dynamics validity lists. The input is the plain XML text of one character
// base's file: it is parsed into a table, and also written into the lists' folder (under a known
// base and an unknown one) and loaded by the folder walk, which must give the same table. Then
// every entry answers cloth and chain queries, checked against its lists.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "data/tables/dynamics_validity.h"
#include "data/tables/tag_converters.h"
#include "fuzz_decode.h"
#include "testing/coded_file_writer.h"
#include "testing/fuzz_data_root.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_dynamics_validity {

namespace {

constexpr std::size_t kMaxInput = 1 << 15;

using vantor::DynamicsValidityEntry;
using vantor::DynamicsValidityTable;
using vantor::DynamicsValidityXml;
using z64test::fuzzCheck;

struct DynamicsFuzzSetup {
    DynamicsFuzzSetup() : folder(z64test::fuzzDataRoot()) {
        fuzzCheck(DynamicsValidityXml::create() != nullptr);
    }
    ~DynamicsFuzzSetup() { DynamicsValidityXml::destroy(); }
    const std::filesystem::path& folder;
};

DynamicsFuzzSetup& dynamicsFuzzSetup() {
    static DynamicsFuzzSetup setup;
    return setup;
}

bool dynamicsFuzzSame(const DynamicsValidityEntry& a, const DynamicsValidityEntry& b) {
    for (std::int32_t i = 0; i < DynamicsValidityEntry::kSlots; ++i) {
        if (a.enableCloth[i] != b.enableCloth[i] || a.disableCloth[i] != b.disableCloth[i] ||
            a.enableString[i] != b.enableString[i] || a.disableString[i] != b.disableString[i])
            return false;
    }
    return true;
}

bool dynamicsFuzzSame(const DynamicsValidityTable& a, const DynamicsValidityTable& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [motion, entry] : a) {
        const auto it = b.find(motion);
        if (it == b.end() || !dynamicsFuzzSame(entry, it->second)) return false;
    }
    return true;
}

// The first position holding the number in either list, or 10; the answer the position gives.
std::int32_t dynamicsFuzzScan(const std::int32_t* enable, const std::int32_t* disable,
                              std::int32_t number, std::int32_t* position) {
    for (std::int32_t i = 0; i < DynamicsValidityEntry::kSlots; ++i) {
        *position = i;
        if (enable[i] == number) return 1;
        if (disable[i] == number) return 2;
    }
    *position = DynamicsValidityEntry::kSlots;
    return 0;
}

void dynamicsFuzzQueries(const DynamicsValidityEntry& entry) {
    std::vector<std::int32_t> numbers = {-2, -1, 0, 1, 2, 9, 10};
    for (std::int32_t i = 0; i < DynamicsValidityEntry::kSlots; ++i) {
        numbers.push_back(entry.enableCloth[i]);
        numbers.push_back(entry.disableString[i]);
    }
    for (const std::int32_t n : numbers) {
        std::int32_t expected = 0;
        const std::int32_t cloth =
            dynamicsFuzzScan(entry.enableCloth, entry.disableCloth, n, &expected);
        fuzzCheck(DynamicsValidityXml::checkCloth(entry, n) == cloth);
        std::int32_t position = -1;
        const std::int32_t chain =
            dynamicsFuzzScan(entry.enableString, entry.disableString, n, &expected);
        fuzzCheck(DynamicsValidityXml::checkString(entry, n, &position) == chain);
        fuzzCheck(position == expected);
    }
}

void dynamicsFuzzWrite(const std::string& name, const std::uint8_t* data, std::size_t size) {
    std::string path = DynamicsValidityXml::kFolder;
    path += "/";
    path += name;
    z64test::writeHostFile(dynamicsFuzzSetup().folder, path,
                           std::span<const std::uint8_t>(data, size));
}

void appendLine(std::vector<std::uint8_t>& out, const std::string& line) {
    out.insert(out.end(), line.begin(), line.end());
    out.push_back('\n');
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(dynamics_validity)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    DynamicsValidityTable parsed;
    const bool ok =
        DynamicsValidityXml::parseText(reinterpret_cast<const char*>(data), size, parsed);
    if (!ok) fuzzCheck(parsed.empty());
    for (const auto& [motion, entry] : parsed) {
        fuzzCheck(motion >= -1);
        dynamicsFuzzQueries(entry);
    }

    // The folder walk over the same text under a known base and an unknown one.
    dynamicsFuzzSetup();
    DynamicsValidityXml* lists = DynamicsValidityXml::instance();
    dynamicsFuzzWrite("PC00A.xml", data, size);
    dynamicsFuzzWrite("unknown.xml.bak", data, size);
    const bool loaded = lists->load();
    const std::int32_t base = vantor::charaBaseTagToIndex("CHARA_BASE_PC00A");
    for (const std::int32_t key : {base, -1}) {
        const DynamicsValidityTable* table = lists->find(key);
        fuzzCheck(table != nullptr && dynamicsFuzzSame(*table, parsed));
        for (const auto& [motion, entry] : *table)
            fuzzCheck(DynamicsValidityXml::findMotion(table, motion) == &entry);
    }
    fuzzCheck(loaded == ok);
    lists->clear();
    return 0;
}

// The table an input's text parses to: the result and count, then per motion its forty numbers.
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size > kMaxInput) return false;
    DynamicsValidityTable table;
    const bool ok =
        DynamicsValidityXml::parseText(reinterpret_cast<const char*>(data), size, table);
    out.clear();
    appendLine(out, "parsed " + std::to_string(ok) + " " + std::to_string(table.size()));
    for (const auto& [motion, entry] : table) {
        std::string line = std::to_string(motion) + ":";
        for (const std::int32_t* list :
             {entry.enableCloth, entry.disableCloth, entry.enableString, entry.disableString}) {
            for (std::int32_t i = 0; i < DynamicsValidityEntry::kSlots; ++i)
                line += " " + std::to_string(list[i]);
        }
        appendLine(out, line);
    }
    return true;
}

}  // namespace z64fuzz_dynamics_validity
