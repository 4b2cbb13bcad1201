// Reads back the sample sounds the build generated: the banks pass the bank check and hold the
// program's cues, the packed lists parse with every entry inside its data file, voice series 11
// holds the leader's field phrases, the title's and the first field map's music plays through a
// stream reader with a steady level, and the field map's ambient loops and the weather's play
// quietly and loop without a step; the field's line sound loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sound/calls/packed_list.h"
#include "sound/calls/sound_content.h"
#include "sound/msnd/msnd_bank.h"
#include "sound/msnd/msnd_str_file.h"
#include "sound/msnd/msnd_str_reader_slot.h"
#include "sound/msnd/msnd_zvs.h"
#include "testing/audio_rig.h"
#include "testing/stream_feed.h"
#include "testing/vorbis_writer.h"
#include "testing/zvs_writer.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const fs::path kSound = Z64_SOUNDGEN_FOLDER;

Bytes fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct BankFiles {
    Bytes header, data;
    msnd::SSeBankPair pair{};
};

bool loadBank(const std::string& name, BankFiles* out) {
    out->header = fileBytes(kSound / "SE" / (name + ".wh2"));
    out->data = fileBytes(kSound / "SE" / (name + ".wb2"));
    std::uint32_t headerAt = 0, headerSize = 0, dataAt = 0, dataSize = 0;
    if (!msnd::findBankPayload(out->header.data(), out->header.size(), msnd::BankFileKind::Header,
                               &headerAt, &headerSize) ||
        !msnd::findBankPayload(out->data.data(), out->data.size(), msnd::BankFileKind::Data,
                               &dataAt, &dataSize))
        return false;
    out->pair = {out->header.data() + headerAt, out->data.data() + dataAt, headerSize, dataSize};
    return true;
}

TEST(SoundGen, BanksPassTheBankCheckAndHoldTheProgramsCues) {
    for (const char* name : {"bank_se", "bank_se02", "bank_se03"}) {
        SCOPED_TRACE(name);
        BankFiles bank;
        ASSERT_TRUE(loadBank(name, &bank));
        EXPECT_EQ(msnd::validateBank(bank.pair), 0);
        msnd::SSeBankCue cue{};
        EXPECT_TRUE(msnd::getBankCue(bank.pair, 0, &cue));
    }
    // The cursor and title cues of bank_se03 (0, 1, 2, 5), the menu's (15), the money sound's
    // (81), the field's chest opening (14, sound 270), footstep and landing (17, 273), step in
    // map 20's footstep area (18, 274), jump (31, 287), wand swing (33, 289), pick-up (37, 293),
    // the thunder of a storm and of a thunder cloud (120, 376 and 121, 377) and rain splash
    // (122, 378), and bank_se02's run rustle (92, sound 220) and map 20's line and point sounds
    // (93, 221 and 94, 222): each a short wave of its own.
    const std::pair<const char*, std::vector<std::uint32_t>> kCues[] = {
        {"bank_se03", {0u, 1u, 2u, 5u, 14u, 15u, 17u, 18u, 31u, 33u, 37u, 81u, 120u, 121u, 122u}},
        {"bank_se02", {92u, 93u, 94u}}};
    std::set<Bytes> waves;
    for (const auto& [name, cues] : kCues) {
        BankFiles bank;
        ASSERT_TRUE(loadBank(name, &bank));
        for (std::uint32_t c : cues) {
            SCOPED_TRACE(std::string(name) + " cue " + std::to_string(c));
            msnd::SSeBankCue cue{};
            ASSERT_TRUE(msnd::getBankCue(bank.pair, c, &cue));
            ASSERT_GE(cue.entryCount, 1u);
            msnd::SSeBankEntry e{};
            ASSERT_TRUE(msnd::getBankEntry(bank.pair, c, 0, &e));
            const float seconds = msnd::getWaveLengthSeconds(e);
            EXPECT_GT(seconds, 0.02f);
            EXPECT_LT(seconds, 1.0f);
            const std::uint8_t* wave = msnd::getWaveData(bank.pair, e);
            ASSERT_NE(wave, nullptr);
            EXPECT_TRUE(waves.insert(Bytes(wave, wave + e.dataSize)).second);
        }
    }
}

// Map 20's line and point sounds (bank_se02's cues 93 and 94) loop over their whole waves until
// the field stops them; the leader's run rustle (cue 92) and the thunder play once.
TEST(SoundGen, TheLineSoundLoopsAndTheOneShotsDoNot) {
    const struct {
        const char* bank;
        std::uint32_t cue;
        bool loops;
    } kCases[] = {{"bank_se02", 93, true},
                  {"bank_se02", 94, true},
                  {"bank_se02", 92, false},
                  {"bank_se03", 120, false},
                  {"bank_se03", 121, false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.bank) + " cue " + std::to_string(c.cue));
        BankFiles bank;
        ASSERT_TRUE(loadBank(c.bank, &bank));
        msnd::SSeBankCue cue{};
        ASSERT_TRUE(msnd::getBankCue(bank.pair, c.cue, &cue));
        msnd::SSeBankEntry e{};
        ASSERT_TRUE(msnd::getBankEntry(bank.pair, c.cue, 0, &e));
        EXPECT_EQ((cue.flags & msnd::SE_CUE_LOOP) != 0, c.loops);
        EXPECT_EQ((e.flags & msnd::SE_ENTRY_LOOP) != 0, c.loops);
        EXPECT_EQ(cue.stopTime, 0u);
        if (!c.loops) continue;
        EXPECT_EQ(e.loopStart, 0u);
        // From the last sample back to the first moves no more than the wave moves elsewhere.
        const auto* wave = reinterpret_cast<const std::int16_t*>(msnd::getWaveData(bank.pair, e));
        ASSERT_NE(wave, nullptr);
        ASSERT_EQ(e.kind, 0u);
        const std::size_t n = e.dataSize / 2;
        ASSERT_GT(n, 2u);
        int largest = 0;
        for (std::size_t i = 0; i + 1 < n; ++i)
            largest = std::max(largest, std::abs(wave[i + 1] - wave[i]));
        EXPECT_LE(std::abs(wave[0] - wave[n - 1]), largest);
    }
}

struct PackedFiles {
    Bytes data;
    std::vector<vantor::PackedListEntry> entries;
};

PackedFiles loadList(const fs::path& base) {
    PackedFiles list;
    list.data = fileBytes(fs::path(base).concat(".fp"));
    const Bytes index = fileBytes(fs::path(base).concat(".fpl"));
    EXPECT_TRUE(vantor::parsePackedList(index.data(), index.size(), &list.entries)) << base;
    return list;
}

// An entry's bytes as a one-shot ".zvs" stream that vorbisfile decodes; answers its frames.
std::int64_t oneShotFrames(const PackedFiles& list, std::int32_t index, std::uint32_t limit) {
    std::uint32_t size = 0, offset = 0;
    EXPECT_TRUE(vantor::packedListEntry(index, list.entries, list.data.size(), &size, &offset));
    EXPECT_LT(size, limit);
    const Bytes entry(list.data.begin() + offset, list.data.begin() + offset + size);
    EXPECT_EQ(entry.size() > 16 ? entry[16] & msnd::zvs::FLAG_NO_LOOP : 0u,
              std::uint32_t{msnd::zvs::FLAG_NO_LOOP});
    const z64test::VorbisDecode decode = z64test::decodeVorbis(z64test::zvsPayload(entry));
    EXPECT_TRUE(decode.ok);
    return decode.totalFrames;
}

TEST(SoundGen, PackedListsParseWithEveryEntryInsideItsDataFile) {
    const PackedFiles sse = loadList(kSound / "SE" / "stream" / "sse");
    ASSERT_EQ(sse.entries.size(), 2u);
    for (std::int32_t i = 0; i < 2; ++i) EXPECT_GT(oneShotFrames(sse, i, 650240), 0);

    std::set<Bytes> phrases;
    for (const char* folder : {"Voice", "EnglishVoice"}) {
        SCOPED_TRACE(folder);
        const PackedFiles series = loadList(kSound / folder / "Series12000");
        ASSERT_EQ(series.entries.size(), 1000u);
        std::set<std::uint32_t> offsets;
        for (std::int32_t k = 0; k < 1000; ++k) {
            std::uint32_t size = 0, offset = 0;
            ASSERT_TRUE(
                vantor::packedListEntry(k, series.entries, series.data.size(), &size, &offset));
            offsets.insert(offset);
        }
        // A few phrases shared by all the entries, each a voice of its own.
        EXPECT_LE(offsets.size(), 8u);
        EXPECT_GE(offsets.size(), 2u);
        for (std::int32_t k = 366; k <= 461; k += 19)
            EXPECT_GT(oneShotFrames(series, k, 358400), 0);
        for (const vantor::PackedListEntry& e : series.entries)
            phrases.insert(
                Bytes(series.data.begin() + e.offset, series.data.begin() + e.offset + e.size));
    }
    // The two languages speak differently.
    EXPECT_GE(phrases.size(), 4u);
}

// Series 11 holds the leader's field voices: the swing's, the jump's and the long idle's entries
// each a one-shot phrase of its own, every other entry empty, so that the voice player refuses
// it rather than play a wrong line.
TEST(SoundGen, SeriesElevenHoldsTheLeadersFieldPhrasesAndNothingElse) {
    const std::set<std::int32_t> kPhrases = {846, 847, 852, 853, 854, 855, 856, 857, 916, 917};
    std::set<Bytes> phrases;
    for (const char* folder : {"Voice", "EnglishVoice"}) {
        SCOPED_TRACE(folder);
        const PackedFiles series = loadList(kSound / folder / "Series11000");
        ASSERT_EQ(series.entries.size(), 1000u);
        std::set<Bytes> own;
        for (std::int32_t k = 0; k < 1000; ++k) {
            SCOPED_TRACE(k);
            std::uint32_t size = 0, offset = 0;
            ASSERT_TRUE(
                vantor::packedListEntry(k, series.entries, series.data.size(), &size, &offset));
            if (kPhrases.count(k) == 0) {
                EXPECT_EQ(size, 0u);
                continue;
            }
            const std::int64_t frames = oneShotFrames(series, k, 358400);
            EXPECT_GT(frames, 0);
            EXPECT_LT(frames, 24000);  // under a second at 24 kHz
            const Bytes bytes(series.data.begin() + offset, series.data.begin() + offset + size);
            const z64test::VorbisDecode decode = z64test::decodeVorbis(z64test::zvsPayload(bytes));
            EXPECT_TRUE(own.insert(decode.pcm).second);
            phrases.insert(decode.pcm);
        }
        EXPECT_EQ(own.size(), kPhrases.size());
    }
    // The two languages speak differently.
    EXPECT_EQ(phrases.size(), 2 * kPhrases.size());
}

// The track's bytes played once through a stream reader slot, as the music channels open it:
// it must loop from its first frame over the whole track. Answers the interleaved output.
std::vector<float> playWholeLoop(const Bytes& bytes, std::int64_t frames) {
    msnd::SDeviceCoreParams params{};
    params.speakerChannels = 2;
    z64test::AudioRig rig(params);
    EXPECT_EQ(rig.result(), 0);
    msnd::CMsndStrFile file;
    EXPECT_EQ(file.openFromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), nullptr),
              0);
    msnd::CMsndStrReaderSlot slot;
    if (slot.openReader(&file, 0) != win32::S_OK) {
        ADD_FAILURE() << "the reader does not open";
        return {};
    }
    // It loops from its first frame: the loop is the whole track (in 16-bit samples' bytes).
    EXPECT_EQ(slot.getLoopStart(), 0u);
    EXPECT_EQ(slot.getLoopLength(), slot.getTotalFrames() * slot.getChannels() * 2);
    EXPECT_EQ(slot.startAt(msnd::STR_POSITION_FRAMES, 0), win32::S_OK);
    z64test::SFeedOptions options;
    options.keepOutput = true;
    const z64test::SFeedResult r = z64test::feedStream(rig, slot, options);
    EXPECT_EQ(slot.releaseReader(), win32::S_OK);
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.output.size(), static_cast<std::size_t>(frames) * 2);
    return r.output;
}

double rootMeanSquare(const std::vector<float>& samples, std::size_t from, std::size_t count) {
    double sum = 0.0;
    for (std::size_t i = from; i < from + count; ++i) sum += double{samples[i]} * samples[i];
    return std::sqrt(sum / static_cast<double>(count));
}

Bytes musicFile(std::int32_t number) {
    return fileBytes(kSound / "BGM" / (std::string(vantor::musicRow(number)->stem) + ".zvs"));
}

// Environment row 12 or 13 (the first field map's ambient loops, sound effects 796 and 797), 14
// or 25 (the rain's and the storm's, 798 and 809), at its row's path.
Bytes ambientFile(std::int32_t row) {
    const std::string path = vantor::environmentRow(row)->path;
    EXPECT_EQ(path.rfind("RES:Sound/", 0), 0u) << path;
    return fileBytes(kSound / path.substr(10));
}

// The title's two tracks, the first field map's by day (20) and by night (17), the battle's by
// level difference (45 to 48).
class SoundGenMusic : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(SoundGenMusic, LoopsWholeAndPlaysAtASteadyLevel) {
    const Bytes bytes = musicFile(GetParam());
    const z64test::VorbisDecode decode = z64test::decodeVorbis(z64test::zvsPayload(bytes));
    ASSERT_TRUE(decode.ok);
    EXPECT_EQ(decode.channels, 2);
    EXPECT_GE(decode.totalFrames, 2 * decode.rate);
    EXPECT_LE(decode.totalFrames, 8 * decode.rate);
    const std::vector<float> output = playWholeLoop(bytes, decode.totalFrames);
    ASSERT_EQ(output.size(), static_cast<std::size_t>(decode.totalFrames) * 2);
    // Every 100 ms holds at least half the track's level: the music has no quiet gaps.
    const double level = rootMeanSquare(output, 0, output.size());
    EXPECT_GT(level, 0.1);
    const std::size_t window = static_cast<std::size_t>(decode.rate / 10) * 2;
    for (std::size_t at = 0; at + window <= output.size(); at += window)
        EXPECT_GE(rootMeanSquare(output, at, window), 0.5 * level) << "at frame " << at / 2;
}

INSTANTIATE_TEST_SUITE_P(TitleFieldAndBattle, SoundGenMusic,
                         ::testing::Values(vantor::kTitleMusic, vantor::kTitleSecondMusic, 20,
                                           vantor::kWorldMapNightMusic, 45, 46, 47, 48));

TEST(SoundGen, EveryTrackAndLoopIsASoundOfItsOwn) {
    std::set<Bytes> sounds;
    for (const Bytes& bytes :
         {musicFile(vantor::kTitleMusic), musicFile(vantor::kTitleSecondMusic), musicFile(20),
          musicFile(vantor::kWorldMapNightMusic), musicFile(45), musicFile(46), musicFile(47),
          musicFile(48), ambientFile(12), ambientFile(13), ambientFile(14), ambientFile(25)}) {
        const z64test::VorbisDecode decode = z64test::decodeVorbis(z64test::zvsPayload(bytes));
        ASSERT_TRUE(decode.ok);
        EXPECT_TRUE(sounds.insert(decode.pcm).second);
    }
}

class SoundGenAmbient : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(SoundGenAmbient, IsQuietAndJoinsWithoutAStep) {
    const Bytes bytes = ambientFile(GetParam());
    const z64test::VorbisDecode decode = z64test::decodeVorbis(z64test::zvsPayload(bytes));
    ASSERT_TRUE(decode.ok);
    EXPECT_EQ(decode.channels, 2);
    EXPECT_GE(decode.totalFrames, 2 * decode.rate);
    const std::vector<float> output = playWholeLoop(bytes, decode.totalFrames);
    ASSERT_EQ(output.size(), static_cast<std::size_t>(decode.totalFrames) * 2);
    // Heard, but well under the music.
    const double level = rootMeanSquare(output, 0, output.size());
    EXPECT_GT(level, 0.01);
    EXPECT_LT(level, 0.1);
    // From the last frame back to the first moves no more than the loop moves elsewhere from
    // one frame to the next.
    const std::size_t last = output.size() - 2;
    for (std::size_t c = 0; c < 2; ++c) {
        float largest = 0.0f;
        for (std::size_t i = c; i + 2 < output.size(); i += 2)
            largest = std::max(largest, std::fabs(output[i + 2] - output[i]));
        EXPECT_LE(std::fabs(output[c] - output[last + c]), largest) << "channel " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(Field, SoundGenAmbient, ::testing::Values(12, 13, 14, 25));

}  // namespace
