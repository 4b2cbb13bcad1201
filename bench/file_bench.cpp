// Reading a 64 MiB file through the graphics library's file system against plain pread, both
// in requests of 64 KiB, 512 KiB and 2 MiB.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_pairs.h"
#include "system/fs/file_system.h"

namespace {

// Times the same whole-file sequential read through two interfaces, at three request sizes. Both
// benchmarks take their path from one shared temporary file, fetched before the timed loop so that
// writing it is not measured. Each iteration opens the file, reads it to the end in requests of
// the benchmark's argument and closes it, so open and close count in the time. The pairs at the
// end match the two results by their registered names.
constexpr std::size_t kFileBytes = std::size_t{64} << 20;
constexpr std::size_t kFillChunk = std::size_t{512} << 10;

// The file, written once for the whole run and removed at exit.
class TempFile {
public:
    // The process id in the name keeps two runs at the same time from sharing a file.
    TempFile()
        : m_path(std::filesystem::temp_directory_path() /
                 ("z64-file-bench-" + std::to_string(::getpid()) + ".bin")) {
        std::vector<char> chunk(kFillChunk);
        for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i * 31);
        std::ofstream out(m_path, std::ios::binary);
        // The file size is a multiple of the chunk, so 128 whole writes give exactly 64 MiB.
        for (std::size_t done = 0; done < kFileBytes; done += kFillChunk)
            out.write(chunk.data(), kFillChunk);
    }
    ~TempFile() {
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
    const std::filesystem::path& path() const { return m_path; }
    // The same file as a path of the Z: drive, "Z:/tmp/...".
    std::string onDriveZ() const { return "Z:" + m_path.string(); }

private:
    std::filesystem::path m_path;
};

const TempFile& file() {
    // Built on the first call and destroyed at normal program exit, so later calls reuse the
    // written file.
    static const TempFile f;
    return f;
}

void FileSystemRead(benchmark::State& state) {
    const auto chunk = static_cast<std::size_t>(state.range(0));
    const mgfx::S_FILE_SYSTEM_CONFIG config{mgfx::FS_FLAG_LOCAL, 2, 1, 0, 0, 0};
    // The caller supplies the file system's memory, so the block must stay alive and unresized
    // until destroy.
    std::vector<unsigned char> block(mgfx::CFileSystem::getRequiredMemory(&config));
    mgfx::CFileSystem* fs = nullptr;
    if (mgfx::CFileSystem::create(&fs, &config, block.data(), block.size()) != 0 ||
        fs->mount("Z:", "Z:") != 0) {
        state.SkipWithError("no file system");
        return;
    }
    const std::string path = file().onDriveZ();
    std::vector<char> buffer(chunk);
    for (auto _ : state) {
        mgfx::FileHandle handle = 0;
        if (fs->open(path.c_str(), mgfx::FS_OPEN_READ, 2, &handle, 0, false) != 0) {
            state.SkipWithError("open failed");
            break;
        }
        std::uint64_t got = 0;
        // No offset is passed: successive reads rely on the handle's own position. At 64 KiB a
        // full pass takes 1024 reads. Stopping on zero bytes matters, since done would no longer
        // advance.
        for (std::size_t done = 0; done < kFileBytes; done += got) {
            if (fs->read(handle, buffer.data(), chunk, &got, false) != 0 || got == 0) break;
        }
        benchmark::DoNotOptimize(buffer.data());
        fs->close(&handle, false);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileBytes));
    mgfx::CFileSystem::destroy(fs);
}
BENCHMARK(FileSystemRead)
    ->Arg(64 << 10)
    ->Arg(512 << 10)
    ->Arg(2 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void PlainPread(benchmark::State& state) {
    const auto chunk = static_cast<std::size_t>(state.range(0));
    const std::string path = file().path().string();
    std::vector<char> buffer(chunk);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0) {
            state.SkipWithError("open failed");
            break;
        }
        for (std::size_t done = 0; done < kFileBytes;) {
            // The offset is explicit here, so a short read simply resumes at done plus the bytes
            // received.
            const ssize_t got = ::pread(fd, buffer.data(), chunk, static_cast<off_t>(done));
            if (got <= 0) break;
            done += static_cast<std::size_t>(got);
        }
        benchmark::DoNotOptimize(buffer.data());
        ::close(fd);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileBytes));
}
BENCHMARK(PlainPread)
    ->Arg(64 << 10)
    ->Arg(512 << 10)
    ->Arg(2 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Names hold the argument in bytes (64 << 10 is 65536) and the suffix UseRealTime adds; changing
// either above means changing these strings.
Z64_BENCH_PAIR("file service read vs pread, 64 KiB", "FileSystemRead/65536/real_time",
               "PlainPread/65536/real_time");
Z64_BENCH_PAIR("file service read vs pread, 512 KiB", "FileSystemRead/524288/real_time",
               "PlainPread/524288/real_time");
Z64_BENCH_PAIR("file service read vs pread, 2 MiB", "FileSystemRead/2097152/real_time",
               "PlainPread/2097152/real_time");

}  // namespace
