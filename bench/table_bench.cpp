// XML table reader: rows per second into records, beside a bare tinyxml2 parse of the same text;
// the whole load of a coded table file (read, decode, parse, fill) beside a pugixml parse of the
// decoded text, with each step's share of it; and the bare tinyxml2 parse beside pugixml's.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <tinyxml2.h>

#include <chrono>
#include <cstddef>
#include <pugixml.hpp>
#include <random>
#include <string>
#include <vector>

#include "app/memory/byte_buffer.h"
#include "bench_pairs.h"
#include "system/files/data/codec.h"
#include "system/files/data/coded_file.h"
#include "system/files/data/xml_row_scan.h"
#include "system/files/data/xml_table.h"
#include "testing/coded_file_writer.h"
#include "testing/engine_heaps.h"
#include "testing/mounted_folder.h"

namespace {

// Generates one XML text of 4000 rows and measures it at several depths: parsed from memory into
// records, loaded from a coded file, and merely parsed by tinyxml2 and pugixml. tableText supplies
// the same text to them all, and describe gives the three record-filling benchmarks the same
// columns. The file benchmarks share one mounted folder, which writes the coded file when it is
// first asked for. Rates are given in rows and in bytes of decoded text, so the results can be set
// side by side.
constexpr int kRows = 4000;

// Every side here frees and takes again blocks of the text's size; the C runtime would hand the
// pages back and fault them in anew each time, which then outweighs the parse itself (tenfold
// for the peers on a virtual machine). Freed memory stays with the process instead.
[[maybe_unused]] const int kKeepFreedMemory =
    mallopt(M_TRIM_THRESHOLD, 256 << 20) + mallopt(M_MMAP_THRESHOLD, 32 << 20);

// The target of one table row. The generated rows carry no "limit" attribute, so that column is
// looked up without being found.
struct Row {
    bool rare;
    std::int32_t id, price;
    float weight, limit;
    vantor::VNXMLVector offset;
    std::string name, kind;
};

const std::string& tableText() {
    static const std::string text = [] {
        static const char* const names[] = {"Sword", "Shield", "Potion", "Ether", "Ring", "Cloak"};
        static const char* const kinds[] = {"WEAPON", "ARMOR", "ITEM", "ACCESSORY"};
        // The fixed seed gives the same text in every process. The values in the braces below are
        // evaluated left to right, so the draws go to name, kind, price, weight and rare in that
        // order.
        std::mt19937 rng(7);
        std::vector<z64test::XmlRow> rows;
        for (int i = 0; i < kRows; ++i) {
            rows.push_back({{"id", std::to_string(i)},
                            {"name", names[rng() % 6]},
                            {"kind", kinds[rng() % 4]},
                            {"price", std::to_string(rng() % 10000)},
                            {"weight", std::to_string((rng() % 1000) / 10.0)},
                            {"rare", rng() % 2 ? "true" : "false"},
                            {"offset", "1.5,0,-2"}});
        }
        return z64test::xmlTableText(rows, "ItemData", "Item");
    }();
    return text;
}

// Binds attribute names to members of Row. The callers do this once before their timing loop, so
// the set-up stays out of the measured time.
void describe(vantor::VNXMLTableReader<Row>& reader) {
    auto& f = reader.fields;
    f.add<vantor::XML_FIELD_BOOL>(&Row::rare, "rare");
    f.add<vantor::XML_FIELD_INT>(&Row::id, "id");
    f.add<vantor::XML_FIELD_INT_OR_MINUS_ONE>(&Row::price, "price");
    f.add<vantor::XML_FIELD_FLOAT>(&Row::weight, "weight");
    f.add<vantor::XML_FIELD_FLOAT_OR_MAX>(&Row::limit, "limit");
    f.add<vantor::XML_FIELD_VECTOR3>(&Row::offset, "offset");
    f.add<vantor::XML_FIELD_STRING>(&Row::name, "name");
    f.add<vantor::XML_FIELD_STRING>(&Row::kind, "kind");
}

void BM_TableReader(benchmark::State& state) {
    const std::string& text = tableText();
    vantor::VNXMLTableReader<Row> reader;
    describe(reader);
    for (auto _ : state) {
        // A new vector per iteration puts the growth of the records and their release into the
        // measured time.
        std::vector<Row> rows;
        const bool ok = reader.parse(text.data(), text.size(), rows);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_TableReader)->Unit(benchmark::kMillisecond);

void BM_Tinyxml2ParseOnly(benchmark::State& state) {
    const std::string& text = tableText();
    for (auto _ : state) {
        // The document is built and destroyed inside the loop, so freeing its nodes is timed along
        // with the parse.
        tinyxml2::XMLDocument document;
        benchmark::DoNotOptimize(document.Parse(text.data(), text.size()));
    }
    // No rows are extracted here; the row count only puts the rate on the same scale as
    // BM_TableReader.
    state.SetItemsProcessed(state.iterations() * kRows);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Tinyxml2ParseOnly)->Unit(benchmark::kMillisecond);
Z64_BENCH_PAIR("XML table rows vs tinyxml2 parse", "BM_TableReader", "BM_Tinyxml2ParseOnly");

// The coded table under "ROOT:", as the program reads its tables.
struct CodedTableFolder {
    CodedTableFolder() {
        if (mounted.ok()) {
            z64test::writeCodedFile(mounted.folder(), kName, tableText());
        }
    }
    static constexpr const char* kName = "Saves/item/itemData.xml";
    // The same file as kName with the mount prefix: load takes the name without it, while
    // readCodedFile is given the full path.
    static constexpr const char* kPath = "ROOT:Saves/item/itemData.xml";
    // 256 KiB, passed to both load and readCodedFile so that the stepwise run asks for the same
    // buffer allowance as the whole load.
    static constexpr std::uint32_t kSlack = 0x40000;
    z64test::ScopedEngineHeaps heaps{32u << 20};
    z64test::MountedFolder mounted{"ROOT:", 8};
};

CodedTableFolder& codedTableFolder() {
    static CodedTableFolder folder;
    return folder;
}

void BM_TableLoad(benchmark::State& state) {
    if (!codedTableFolder().mounted.ok()) {
        state.SkipWithError("no mounted folder");
        return;
    }
    vantor::VNXMLTableReader<Row> reader;
    describe(reader);
    for (auto _ : state) {
        std::vector<Row> rows;
        const bool ok = reader.load(CodedTableFolder::kName, rows, CodedTableFolder::kSlack);
        // A table that comes back short counts as a failure too, since the rates below assume
        // kRows rows per iteration.
        if (!ok || rows.size() != kRows) {
            state.SkipWithError("the table did not load");
            break;
        }
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(tableText().size()));
}
BENCHMARK(BM_TableLoad)->Unit(benchmark::kMillisecond);

// The whole load taken step by step as the reader takes it, each step timed on its own: the
// counters give each step's share of the load in percent.
void BM_TableLoadSteps(benchmark::State& state) {
    if (!codedTableFolder().mounted.ok()) {
        state.SkipWithError("no mounted folder");
        return;
    }
    using Clock = std::chrono::steady_clock;
    vantor::VNXMLTableReader<Row> reader;
    describe(reader);
    // Indexed in the order of the names further down: read, decode, parse, fill.
    Clock::duration spent[4] = {};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        ByteBuffer buffer;
        std::uint32_t coded = 0;
        bool ok = vantor::readCodedFile(CodedTableFolder::kPath, buffer, CodedTableFolder::kSlack,
                                        &coded);
        const Clock::time_point read = Clock::now();
        std::uint32_t decoded = 0;
        // Decoding happens in place: the coded length goes in, the buffer's full length is the
        // limit, and the length of the text comes out. After a failed step the && chain skips the
        // later ones, rows stays empty and the count check below reports it.
        ok = ok && vantor::decodeCodedData(buffer.getData(), coded, buffer.getLength(), &decoded);
        const Clock::time_point decode = Clock::now();
        char* text = reinterpret_cast<char*>(buffer.getData());
        vantor::xml_table_detail::XmlRowScan scan;
        ok = ok && scan.scan(text, decoded);
        // Has to follow a successful scan and precede fill, which gets the same text and scan. Its
        // time counts towards the parse share.
        if (ok) scan.terminate(text);
        const Clock::time_point parse = Clock::now();
        std::vector<Row> rows;
        if (ok) reader.fill(text, scan, rows);
        const Clock::time_point fill = Clock::now();
        if (rows.size() != kRows) {
            state.SkipWithError("the table did not load");
            break;
        }
        // Added only after the row check, so a failed iteration leaves the sums untouched.
        // Releasing the buffer and the rows comes after the last clock reading and belongs to no
        // step.
        spent[0] += read - start;
        spent[1] += decode - read;
        spent[2] += parse - decode;
        spent[3] += fill - parse;
        benchmark::DoNotOptimize(rows.data());
    }
    // The shares relate to the sum of the four steps, not to the benchmark's own time: 2, 5, 10
    // and 3 ms give 10, 25, 50 and 15 percent. If the first iteration fails the total is 0, and
    // the counters show 0 instead of dividing by it.
    const double total = static_cast<double>((spent[0] + spent[1] + spent[2] + spent[3]).count());
    const char* const names[] = {"read%", "decode%", "parse%", "fill%"};
    for (int i = 0; i < 4; ++i)
        state.counters[names[i]] =
            total > 0 ? 100.0 * static_cast<double>(spent[i].count()) / total : 0;
    state.SetItemsProcessed(state.iterations() * kRows);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(tableText().size()));
}
BENCHMARK(BM_TableLoadSteps)->Unit(benchmark::kMillisecond);

void BM_PugixmlParseOnly(benchmark::State& state) {
    const std::string& text = tableText();
    for (auto _ : state) {
        pugi::xml_document document;
        // load_buffer parses a private copy, so the shared text stays intact for the next
        // iteration; making that copy is part of the time.
        benchmark::DoNotOptimize(document.load_buffer(text.data(), text.size()));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_PugixmlParseOnly)->Unit(benchmark::kMillisecond);
// The left side also reads, decodes and fills records, while the right side starts from decoded
// text in memory.
Z64_BENCH_PAIR("XML table whole load vs pugixml parse", "BM_TableLoad", "BM_PugixmlParseOnly");
Z64_BENCH_PAIR("XML bare tinyxml2 parse vs pugixml parse", "BM_Tinyxml2ParseOnly",
               "BM_PugixmlParseOnly");

}  // namespace
