// Name lookup in a pak archive of 5,000 entries beside a std::unordered_map of the same names:
// 10,000 names per run, half of them present, as callers pass them ("ROOT:...").
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench_pairs.h"
#include "system/files/engine_files.h"
#include "system/files/pak_archive.h"
#include "system/fs/file_system.h"
#include "system/mgfx/system.h"
#include "testing/engine_heaps.h"
#include "testing/pak_writer.h"

namespace {

// Compares testing 10,000 names against a pak archive with testing them against a hash map, using
// one shared query list. PakBenchFolder first brings up the graphics system, heaps and file layer
// around a temporary folder, and PakLookup writes the archive there and opens it by alias. The
// fixture changes the process's current directory and an environment variable, so two of them must
// not be alive at once. Each benchmark checks its hit count after timing, so a wrong lookup is
// reported as an error instead of a speed.
constexpr std::size_t kPakEntries = 5000;
constexpr std::size_t kPakQueries = 10000;

// Entry i's name below the root, with '\' separators.
std::string pakEntryName(std::size_t i, bool present) {
    // Present and absent names share folders and numbers and differ in the stem alone: i = 7 gives
    // Data\Win32\model\entry_7.bin or absent_7.bin.
    static const char* const folders[] = {"ui", "model", "motion", "sound", "effect", "map"};
    return std::string("Data\\Win32\\") + folders[i % 6] + "\\" + (present ? "entry_" : "absent_") +
           std::to_string(i) + ".bin";
}

// The names looked up, in a fixed shuffled order: every entry once and as many absent names.
const std::vector<std::string>& pakQueries() {
    // Built on first use and then reused, so both benchmarks walk the same order within a process.
    // Each calls this before its timed loop.
    static const std::vector<std::string> queries = [] {
        std::vector<std::string> out;
        out.reserve(kPakQueries);
        // Half the queries must equal kPakEntries, because the final checks expect exactly that
        // many hits per iteration.
        for (std::size_t i = 0; i < kPakQueries / 2; ++i) {
            out.push_back("ROOT:" + pakEntryName(i, true));
            out.push_back("ROOT:" + pakEntryName(i, false));
        }
        std::mt19937 rng(16);
        std::shuffle(out.begin(), out.end(), rng);
        return out;
    }();
    return queries;
}

// A graphics system, engine heaps and the engine file layer with its aliases, over a temporary
// folder that is the current directory for the lifetime of the object.
class PakBenchFolder {
public:
    // Each failing step returns early and leaves m_started false, which callers see through ok().
    // The members set so far tell the destructor what there is to undo.
    PakBenchFolder() {
        static std::atomic<int> counter{0};
        // The process id separates concurrent runs, and the counter separates fixtures within one
        // process.
        m_folder =
            std::filesystem::temp_directory_path() /
            ("z64-pak-bench-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(m_folder / "docs");
        char previous[4096];
        if (::getcwd(previous, sizeof previous) == nullptr) return;
        m_oldDirectory = previous;
        if (::chdir(m_folder.c_str()) != 0) return;
        if (const char* old = std::getenv("XDG_DOCUMENTS_DIR")) m_oldDocuments = old;
        ::setenv("XDG_DOCUMENTS_DIR", (m_folder / "docs").c_str(), 1);
        mgfx::S_SYSTEM_CONFIG config = mgfx::defaultSystemConfig();
        config.fileSystem.mountCount = 10;
        config.fileSystem.handleCount = 24;
        // The system is created inside m_block, so that buffer must stay in place and outlive it.
        m_system = mgfx::createSystemInBlock(m_block.data(), m_block.size(), &config);
        if (m_system == nullptr) return;
        m_heaps = std::make_unique<z64test::ScopedEngineHeaps>(8u << 20);
        if (!vantor::initFileSystem(&m_heaps->main())) return;
        m_started = true;
        vantor::setupPathAliases();
    }
    // Tears down in reverse order of setup: file layer, aliases, heaps, then the system whose file
    // system held the aliases. The process leaves the folder before deleting it, and deletion
    // errors go to an error code so that nothing is thrown from here.
    ~PakBenchFolder() {
        if (m_started) vantor::shutdownFileSystem();
        if (m_system != nullptr) {
            for (const char* alias :
                 {"ROOT:", "RES:", "DISC:", "DLC:", "ROOTDLC:", "RESDLC:", "SAVEDATA:"}) {
                m_system->getFileSystem()->unmount(alias);
            }
        }
        m_heaps.reset();
        if (m_system != nullptr) m_system->release();
        if (!m_oldDirectory.empty() && ::chdir(m_oldDirectory.c_str()) != 0) {
            std::perror("chdir");
        }
        if (m_oldDocuments) {
            ::setenv("XDG_DOCUMENTS_DIR", m_oldDocuments->c_str(), 1);
        } else {
            ::unsetenv("XDG_DOCUMENTS_DIR");
        }
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    PakBenchFolder(const PakBenchFolder&) = delete;
    PakBenchFolder& operator=(const PakBenchFolder&) = delete;

    bool ok() const { return m_started; }
    // Valid only once ok() is true, since an early return can leave m_heaps null.
    mgfx::IMemoryAllocator* heap() { return &m_heaps->defaultHeap(); }
    void write(const char* name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(m_folder / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }

private:
    std::vector<unsigned char> m_block = std::vector<unsigned char>(4 << 20);
    std::filesystem::path m_folder;
    std::string m_oldDirectory;
    std::optional<std::string> m_oldDocuments;
    mgfx::CDX9System* m_system = nullptr;
    std::unique_ptr<z64test::ScopedEngineHeaps> m_heaps;
    bool m_started = false;
};

void PakLookup(benchmark::State& state) {
    PakBenchFolder folder;
    if (!folder.ok()) {
        state.SkipWithError("no engine file layer");
        return;
    }
    std::vector<z64test::PakEntry> entries;
    entries.reserve(kPakEntries);
    for (std::size_t i = 0; i < kPakEntries; ++i) {
        // Stored names start with a backslash and carry no alias, while queries start with
        // "ROOT:". Matching the two forms is part of what contains() has to do.
        entries.push_back({"\\" + pakEntryName(i, true),
                           std::vector<std::uint8_t>(8, static_cast<std::uint8_t>(i)),
                           z64test::pakKey(static_cast<std::uint32_t>(i))});
    }
    folder.write("bench.pak", z64test::pakFile(entries, true));
    // Declared after the folder, so on every return path it is destroyed before the heap it was
    // opened with.
    vantor::VNPakArchive archive;
    if (!archive.open(0, "ROOT:bench.pak", folder.heap()) || archive.entryCount() != kPakEntries) {
        state.SkipWithError("archive did not open");
        return;
    }
    const std::vector<std::string>& queries = pakQueries();
    std::size_t found = 0;
    for (auto _ : state) {
        for (const std::string& name : queries) found += archive.contains(name.c_str()) ? 1 : 0;
    }
    // Half the names are present, so each iteration must add 5,000 hits. Using the sum here also
    // keeps the lookups from being optimised away.
    if (found != state.iterations() * kPakEntries) state.SkipWithError("wrong lookup results");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPakQueries));
    archive.close();
}
BENCHMARK(PakLookup)->Unit(benchmark::kMillisecond)->UseRealTime();

void MapLookup(benchmark::State& state) {
    std::unordered_map<std::string, std::uint32_t> map;
    for (std::size_t i = 0; i < kPakEntries; ++i) {
        // The keys already have the exact form of the queries, so the map side does no name
        // conversion.
        map.emplace("ROOT:" + pakEntryName(i, true), static_cast<std::uint32_t>(i));
    }
    const std::vector<std::string>& queries = pakQueries();
    std::size_t found = 0;
    for (auto _ : state) {
        for (const std::string& name : queries) found += map.count(name);
    }
    if (found != state.iterations() * kPakEntries) state.SkipWithError("wrong lookup results");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPakQueries));
}
BENCHMARK(MapLookup)->Unit(benchmark::kMillisecond)->UseRealTime();
// UseRealTime adds the "/real_time" suffix to the reported names, so these strings must include
// it.
Z64_BENCH_PAIR("pak lookup vs unordered_map", "PakLookup/real_time", "MapLookup/real_time");

}  // namespace
