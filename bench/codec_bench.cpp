// Decode speed of a coded data file beside zlib's inflate of the same bytes.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_pairs.h"
#include "system/files/data/codec.h"
#include "testing/codec_writer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Times the decoding of one coded file against zlib's inflate, both yielding the same 4 MiB of
// generated text. The text and its two packed forms are built once on first use, which falls ahead
// of the timed loops. Both runs check the decoded length, report plain bytes per second and leave
// their size ratio in a shared record that prints as the program exits.
constexpr std::size_t kPayloadBytes = 4u << 20;

// Table-like text with random fields: compressible, but not trivially.
const Bytes& payload() {
    static const Bytes bytes = [] {
        static const char* const names[] = {"slime", "bat", "knight", "golem", "wisp", "dragon"};
        // The fixed seed repeats the same payload from one run of the program to the next, so
        // rates and ratios stay comparable.
        std::mt19937 rng(2024);
        std::string s;
        while (s.size() < kPayloadBytes) {
            s += "<row id=\"" + std::to_string(rng() % 100000) + "\" name=\"" + names[rng() % 6] +
                 "\" hp=\"" + std::to_string(rng() % 5000) + "\" drop=\"item_" +
                 std::to_string(rng() % 300) + "\"/>\n";
        }
        // The loop stops at the end of a row, at or past the target; this trims to exactly
        // 4,194,304 bytes and may cut the last row short.
        s.resize(kPayloadBytes);
        return Bytes(s.begin(), s.end());
    }();
    return bytes;
}

const Bytes& codedPayload() {
    static const Bytes file = z64test::codedFile(payload(), z64test::CodedHeader::Version2, 1);
    return file;
}

const Bytes& deflatedPayload() {
    static const Bytes packed = [] {
        // size goes in as the worst-case capacity and comes back as the length written, to which
        // the buffer is then cut.
        uLongf size = compressBound(static_cast<uLong>(payload().size()));
        Bytes out(size);
        compress2(out.data(), &size, payload().data(), static_cast<uLong>(payload().size()),
                  Z_DEFAULT_COMPRESSION);
        out.resize(size);
        return out;
    }();
    return packed;
}

// Coded size over plain size of each format, printed once after the run's report.
struct CompressionRatios {
    double ours = 0;
    double zlib = 0;
    ~CompressionRatios() {
        // When a filter leaves one of the two benchmarks out, its ratio is still 0 and nothing is
        // printed.
        if (ours > 0 && zlib > 0)
            std::printf("compression ratio (coded / plain, same payload): ours %.3f, zlib %.3f\n",
                        ours, zlib);
    }
};
CompressionRatios compressionRatios;

void codecDecode(benchmark::State& state) {
    z64test::ScopedDefaultHeap heap(32u << 20);
    const Bytes& file = codedPayload();
    // Decoding works in place: the buffer first holds the coded file and then the plain bytes, so
    // it takes the larger of the two sizes.
    Bytes buffer(std::max(file.size(), payload().size()));
    const auto capacity = static_cast<std::uint32_t>(buffer.size());
    for (auto _ : state) {
        // The previous decode overwrote the coded bytes, so they are put back each time; the copy
        // counts in the measured time.
        std::memcpy(buffer.data(), file.data(), file.size());
        std::uint32_t size = 0;
        if (!vantor::decodeCodedData(buffer.data(), static_cast<std::uint32_t>(file.size()),
                                     capacity, &size) ||
            size != payload().size()) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * payload().size()));
    compressionRatios.ours =
        static_cast<double>(file.size()) / static_cast<double>(payload().size());
    state.counters["ratio"] = compressionRatios.ours;
}

void zlibInflate(benchmark::State& state) {
    const Bytes& packed = deflatedPayload();
    Bytes buffer(payload().size());
    for (auto _ : state) {
        // Set again each time, because uncompress reads it as the capacity and overwrites it with
        // the length. The packed source stays intact, so no copy is needed here.
        uLongf size = static_cast<uLongf>(buffer.size());
        if (uncompress(buffer.data(), &size, packed.data(), static_cast<uLong>(packed.size())) !=
                Z_OK ||
            size != payload().size()) {
            state.SkipWithError("inflate failed");
            break;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * payload().size()));
    compressionRatios.zlib =
        static_cast<double>(packed.size()) / static_cast<double>(payload().size());
    state.counters["ratio"] = compressionRatios.zlib;
}

}  // namespace

BENCHMARK(codecDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(zlibInflate)->Unit(benchmark::kMillisecond);
Z64_BENCH_PAIR("codec decode vs zlib inflate", "codecDecode", "zlibInflate");
