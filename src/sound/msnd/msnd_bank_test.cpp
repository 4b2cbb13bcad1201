// Sound bank files: framing, lookups, wave formats, output kinds and the bank check, on banks
// written by the test writer (and the checked-in known-answer banks).
#include "sound/msnd/msnd_bank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/xaudio2/decode.h"
#include "sound/msnd/msnd_types.h"
#include "testing/known_answer.h"
#include "testing/sound_bank_writer.h"
#include "testing/tone_synth.h"

namespace {

using z64test::BankBytes;

// An empty data payload still has an address, as a loaded file's payload has.
msnd::SSeBankPair bankPairOf(const BankBytes& header, const BankBytes& data) {
    static const std::uint8_t kNoWaves = 0;
    return {header.data(), data.empty() ? &kNoWaves : data.data(),
            static_cast<std::uint32_t>(header.size()), static_cast<std::uint32_t>(data.size())};
}

// payloadSize defaults to the nine bytes of the shared payload and is looked at for accepted cases
// only.
struct BankFramingCase {
    const char* name;
    BankBytes file;
    msnd::BankFileKind kind;
    bool accepted;
    std::uint32_t payloadSize = 9;
};

TEST(SoundBankFraming, AcceptsOnlyItsOwnTagAndAWholePayload) {
    // Nine bytes of payload make a framed file of 21 bytes.
    const BankBytes payload = {'Z', 'W', 'B', '2', 1, 2, 3, 4, 5};
    const BankBytes header = z64test::frameBankFile("_HBW", payload);
    const BankBytes data = z64test::frameBankFile("_DBW", payload);
    BankBytes trailing = header;
    trailing.push_back(0xAB);
    BankBytes badVersion = header;
    // Byte 7 is the last character of the version "0000".
    badVersion[7] = '1';
    BankBytes sizeLong = header;
    // The size field is little-endian at byte 8, and the file is short enough for its low byte to
    // carry the whole value. 22 claims one byte more than the 21 present.
    sizeLong[8] = static_cast<std::uint8_t>(header.size() + 1);
    BankBytes sizeBelowFraming = header;
    // 11 is the largest size that cannot even cover the framing; taking 12 from it would wrap.
    sizeBelowFraming[8] = 11;
    // A size of exactly 12 is the lower limit and means an empty payload.
    BankBytes framingOnly = z64test::frameBankFile("_DBW", {});
    const std::vector<BankFramingCase> cases = {
        {"header", header, msnd::BankFileKind::Header, true},
        {"data", data, msnd::BankFileKind::Data, true},
        {"trailing bytes ignored", trailing, msnd::BankFileKind::Header, true},
        {"empty data payload", framingOnly, msnd::BankFileKind::Data, true, 0},
        {"data tag as header", data, msnd::BankFileKind::Header, false},
        {"header tag as data", header, msnd::BankFileKind::Data, false},
        {"version", badVersion, msnd::BankFileKind::Header, false},
        {"size past the file", sizeLong, msnd::BankFileKind::Header, false},
        {"size below 12", sizeBelowFraming, msnd::BankFileKind::Header, false},
        {"short framing", BankBytes(header.begin(), header.begin() + 11),
         msnd::BankFileKind::Header, false},
    };
    for (const BankFramingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at a value that no case expects, so a match below proves that the call wrote the
        // outputs.
        std::uint32_t offset = 99;
        std::uint32_t size = 99;
        ASSERT_EQ(msnd::findBankPayload(c.file.data(), c.file.size(), c.kind, &offset, &size),
                  c.accepted);
        if (!c.accepted) continue;
        EXPECT_EQ(offset, 12u);
        EXPECT_EQ(size, c.payloadSize);
    }
    std::uint32_t size = 0;
    EXPECT_FALSE(msnd::readBankFraming(sizeBelowFraming.data(), msnd::BankFileKind::Header, &size));
    // readBankFraming sees only the 12 framing bytes and cannot know that the file is too short,
    // so it accepts the size of 22 that findBankPayload refused above. It reports 10 bytes where 9
    // exist.
    ASSERT_TRUE(msnd::readBankFraming(sizeLong.data(), msnd::BankFileKind::Header, &size));
    EXPECT_EQ(size, payload.size() + 1);  // the payload read then falls short
}

// The checked-in corpus banks are what the writer writes today, and decode to their payloads.
TEST(SoundBankFiles, KnownAnswerBanksReadBack) {
    // Counted so that the test cannot pass by skipping the valid banks.
    int validCount = 0;
    for (const z64test::SoundBankCorpusFile& f : z64test::soundBankCorpus()) {
        SCOPED_TRACE(f.name);
        const std::string folder =
            f.valid ? "fuzz/corpus/sound_bank/valid/" : "fuzz/corpus/sound_bank/";
        // Valid and invalid files alike must match the writer byte for byte; only the valid ones
        // are decoded further.
        EXPECT_EQ(z64test::readKnownAnswer(folder + f.name), f.bytes);
        if (!f.valid) continue;
        ++validCount;
        const BankBytes expected = z64test::readKnownAnswer(folder + f.name + ".expected");
        const BankBytes& in = f.bytes;
        ASSERT_GE(in.size(), 4u);
        // A corpus file is a 4-byte little-endian length, the framed header file of that length,
        // and the framed data file in the rest.
        const std::uint32_t headerFile = in[0] | in[1] << 8 | in[2] << 16 | in[3] << 24;
        std::uint32_t ho = 0, hs = 0, dof = 0, ds = 0;
        // The length prefix is passed as the byte count, so the header file must be complete
        // within its own part and cannot borrow bytes from the data file.
        ASSERT_TRUE(
            msnd::findBankPayload(in.data() + 4, headerFile, msnd::BankFileKind::Header, &ho, &hs));
        const std::uint8_t* dataFile = in.data() + 4 + headerFile;
        ASSERT_TRUE(msnd::findBankPayload(dataFile, in.size() - 4 - headerFile,
                                          msnd::BankFileKind::Data, &dof, &ds));
        const BankBytes header(in.data() + 4 + ho, in.data() + 4 + ho + hs);
        const BankBytes data(dataFile + dof, dataFile + dof + ds);
        // The expected file holds the two payloads back to back without framing, header first.
        BankBytes payload = header;
        payload.insert(payload.end(), data.begin(), data.end());
        EXPECT_EQ(payload, expected);
        EXPECT_EQ(msnd::validateBank(bankPairOf(header, data)), msnd::MSND_OK);
    }
    EXPECT_EQ(validCount, 3);
}

class SoundBankSample : public ::testing::Test {
protected:
    // Must be declared before bank: members are initialised in order, and bank points into these
    // buffers.
    z64test::SoundBankPayloads files = z64test::soundBankPayloads(z64test::sampleSoundBank());
    msnd::SSeBankPair bank = bankPairOf(files.header, files.data);
};

TEST_F(SoundBankSample, CuesAndEntriesComeFromTheirRecords) {
    msnd::SSeBankInfo info{};
    ASSERT_TRUE(msnd::getBankInfo(bank, &info));
    EXPECT_EQ(info.priority, 3);
    EXPECT_EQ(info.cueCount, 4);
    EXPECT_EQ(info.volume, 0.5f);
    // Output kind 4 stands for bank type 2, so this checks the type field through the mapping.
    EXPECT_EQ(msnd::bankOutputKind(info.type), 4);

    msnd::SSeBankCue cue{};
    ASSERT_TRUE(msnd::getBankCue(bank, 0, &cue));
    EXPECT_EQ(cue.flags, msnd::SE_CUE_LOOP);
    EXPECT_EQ(cue.priority, 10);
    EXPECT_EQ(cue.fadeInTime, 300u);
    // Cue 0 has no entry table flag, so both values are the defaults and not fields read from the
    // record.
    EXPECT_EQ(cue.entryOffset, 44u);
    EXPECT_EQ(cue.entryStride, 72u);
    msnd::SSeBankEntry e{};
    ASSERT_TRUE(msnd::getBankEntry(bank, 0, 0, &e));
    EXPECT_EQ(e.offset, cue.offset + 44);
    EXPECT_EQ(e.length, 400u);
    EXPECT_EQ(e.loopStart, 100u);
    // Cue 0 has a single entry, so index 1 equals the count and is the first one refused.
    EXPECT_FALSE(msnd::getBankEntry(bank, 0, 1, &e));

    // Explicit table: offset 60, stride 80.
    ASSERT_TRUE(msnd::getBankCue(bank, 1, &cue));
    EXPECT_NE(cue.flags & msnd::SE_CUE_ENTRY_TABLE, 0);
    // The selection is a two-bit number in bits 12 and 13, just below the entry table flag in bit
    // 14; the mask keeps the two apart.
    EXPECT_EQ((cue.flags & msnd::SE_CUE_SELECT_MASK) >> msnd::SE_CUE_SELECT_SHIFT, 2);
    // 60 + 80 * i, measured from the start of the cue record.
    const std::uint32_t places[3] = {60, 140, 220};
    const std::uint8_t kinds[3] = {0, 1, 1};
    const std::uint8_t channels[3] = {2, 1, 2};
    for (std::uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(msnd::getBankEntry(bank, 1, i, &e));
        // Entry offsets count from the payload start, so the record offset is taken off before
        // comparing.
        EXPECT_EQ(e.offset - cue.offset, places[i]);
        EXPECT_EQ(e.kind, kinds[i]);
        EXPECT_EQ(e.channels, channels[i]);
        EXPECT_EQ(e.choice, i);
    }
    EXPECT_FALSE(msnd::getBankEntry(bank, 1, 3, &e));
    EXPECT_FALSE(msnd::getBankCue(bank, 2, &cue));  // offset 0
    EXPECT_FALSE(msnd::getBankCue(bank, 4, &cue));  // past the count
}

TEST_F(SoundBankSample, NamesAndLengths) {
    EXPECT_STREQ(msnd::getBankCueName(bank, 0), "loop_hum");
    EXPECT_STREQ(msnd::getBankCueName(bank, 1), "choice");
    // Cue 2 has no record and no name, while index 4 below is past the count. Both give an empty
    // string, never null.
    EXPECT_STREQ(msnd::getBankCueName(bank, 2), "");
    EXPECT_STREQ(msnd::getBankCueName(bank, 3), "silent");
    EXPECT_STREQ(msnd::getBankCueName(bank, 4), "");

    z64test::SoundBank unnamed = z64test::sampleSoundBank();
    // The same bank without names: every lookup must fall back to "" while the cues themselves
    // stay.
    unnamed.names = false;
    const z64test::SoundBankPayloads plain = z64test::soundBankPayloads(unnamed);
    for (std::uint32_t c = 0; c < 4; ++c)
        EXPECT_STREQ(msnd::getBankCueName(bankPairOf(plain.header, plain.data), c), "");

    // Longest entry of cue 1: 700 samples at 11025 Hz.
    EXPECT_FLOAT_EQ(msnd::getCueLengthSeconds(bank, 1), 700.0f / 11025.0f);
    // Cue 0 has one entry, so its length is that entry's 400 samples at 22050 Hz.
    EXPECT_FLOAT_EQ(msnd::getCueLengthSeconds(bank, 0), 400.0f / 22050.0f);
    // Cue 2 has no record, whereas cue 3 is a real, named cue; the zero length does not tell them
    // apart.
    EXPECT_EQ(msnd::getCueLengthSeconds(bank, 2), 0.0f);
    EXPECT_EQ(msnd::getCueLengthSeconds(bank, 3), 0.0f);
}

TEST(SoundBankNames, OnlyTheFirst128CuesHaveNames) {
    z64test::SoundBank b;
    // Two cues more than can have a name, so that both sides of the limit exist.
    b.cues.resize(130);
    for (std::size_t c = 0; c < b.cues.size(); ++c) b.cues[c].name = "n" + std::to_string(c);
    const z64test::SoundBankPayloads p = z64test::soundBankPayloads(b);
    const msnd::SSeBankPair bank = bankPairOf(p.header, p.data);
    // The bank is valid with 130 cues because the name check also stops at 128.
    ASSERT_EQ(msnd::validateBank(bank), msnd::MSND_OK);
    EXPECT_STREQ(msnd::getBankCueName(bank, 127), "n127");
    EXPECT_STREQ(msnd::getBankCueName(bank, 128), "");
    msnd::SSeBankCue cue{};
    // The limit touches names only; a cue beyond it is still found.
    EXPECT_TRUE(msnd::getBankCue(bank, 129, &cue));
}

// formatMask is the mask expected in the result, which differs from the entry's own mask where a
// default is filled in.
struct BankFormatCase {
    const char* name;
    std::uint8_t channels;
    std::uint32_t mask;
    std::uint16_t tag;
    std::uint32_t formatMask;  // extensible only
};

// The cases cover both ways to an extensible format: a mask in the entry, even for mono, and a
// default for four or six channels. The last one shows that a given mask of 0x3F is kept and not
// replaced by 0x60F.
TEST(SoundBankFormats, PcmPlainOrExtensible) {
    const std::vector<BankFormatCase> cases = {
        {"mono", 1, 0, xaudio2::WAVE_FORMAT_PCM, 0},
        {"stereo", 2, 0, xaudio2::WAVE_FORMAT_PCM, 0},
        {"stereo with mask", 2, 0x3, xaudio2::WAVE_FORMAT_EXTENSIBLE, 0x3},
        {"low frequency alone", 1, 0x8, xaudio2::WAVE_FORMAT_EXTENSIBLE, 0x8},
        {"four channels", 4, 0, xaudio2::WAVE_FORMAT_EXTENSIBLE, 0x33},
        {"six channels", 6, 0, xaudio2::WAVE_FORMAT_EXTENSIBLE, 0x60F},
        {"six channels with mask", 6, 0x3F, xaudio2::WAVE_FORMAT_EXTENSIBLE, 0x3F},
    };
    for (const BankFormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Block fields stay zero, since the PCM path derives its frame size from the channel
        // count.
        msnd::SSeBankEntry e{};
        e.kind = 0;
        e.channels = c.channels;
        e.sampleRate = 48000;
        e.channelMask = c.mask;
        msnd::SSeWaveFormat f{};
        ASSERT_TRUE(msnd::buildWaveFormat(e, &f));
        EXPECT_EQ(f.ex.wFormatTag, c.tag);
        EXPECT_EQ(f.ex.nChannels, c.channels);
        EXPECT_EQ(f.ex.nSamplesPerSec, 48000u);
        EXPECT_EQ(f.ex.wBitsPerSample, 16);
        EXPECT_EQ(f.ex.nBlockAlign, c.channels * 2);
        // Frame size times rate: 192000 bytes per second for stereo at 48000 Hz.
        EXPECT_EQ(f.ex.nAvgBytesPerSec, c.channels * 2u * 48000u);
        // The extensible fields mean something only under this tag; the plain format must instead
        // announce no extra bytes.
        if (c.tag == xaudio2::WAVE_FORMAT_EXTENSIBLE) {
            EXPECT_EQ(f.ex.cbSize, 22);
            EXPECT_EQ(f.extensible.Samples.wValidBitsPerSample, 16);
            EXPECT_EQ(f.extensible.dwChannelMask, c.formatMask);
            EXPECT_EQ(std::memcmp(&f.extensible.SubFormat, &xaudio2::KSDATAFORMAT_SUBTYPE_PCM,
                                  sizeof(xaudio2::GUID)),
                      0);
        } else {
            EXPECT_EQ(f.ex.cbSize, 0);
        }
        // The format must also be accepted by the code that consumes it, not just hold the
        // expected fields; 0 means accepted.
        xaudio2::SourceFormat source;
        EXPECT_EQ(xaudio2::describeSourceFormat(&f.ex, &source), 0);
    }
}

TEST(SoundBankFormats, AdpcmCarriesBlockAndCoefficients) {
    msnd::SSeBankEntry e{};
    e.kind = 1;
    e.channels = 2;
    e.sampleRate = 22050;
    e.blockSize = 512;
    // Stereo headers take 14 of the 512 bytes. The other 498 hold 498 frames, and the headers add
    // two.
    e.samplesPerBlock = z64test::adpcmSamplesPerBlock(512, 2);
    ASSERT_EQ(e.samplesPerBlock, 500);
    msnd::SSeWaveFormat f{};
    ASSERT_TRUE(msnd::buildWaveFormat(e, &f));
    EXPECT_EQ(f.ex.wFormatTag, xaudio2::WAVE_FORMAT_ADPCM);
    EXPECT_EQ(f.ex.nChannels, 2);
    EXPECT_EQ(f.ex.wBitsPerSample, 4);
    EXPECT_EQ(f.ex.nBlockAlign, 512);
    // Integer division, so 22579.2 becomes 22579 as in the code under test.
    EXPECT_EQ(f.ex.nAvgBytesPerSec, 512u * 22050u / 500u);
    EXPECT_EQ(f.ex.cbSize, 32);
    EXPECT_EQ(f.adpcm.wSamplesPerBlock, 500);
    EXPECT_EQ(f.adpcm.wNumCoef, 7);
    // The standard MS ADPCM pairs are spelled out here and not taken from the library table, so a
    // changed table would show.
    const std::int16_t expected[7][2] = {{256, 0}, {512, -256}, {0, 0},     {192, 64},
                                         {240, 0}, {460, -208}, {392, -232}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(f.adpcm.aCoef[i].iCoef1, expected[i][0]);
        EXPECT_EQ(f.adpcm.aCoef[i].iCoef2, expected[i][1]);
    }
    xaudio2::SourceFormat source;
    EXPECT_EQ(xaudio2::describeSourceFormat(&f.ex, &source), 0);
    EXPECT_EQ(source.samplesPerBlock, 500u);

    // Kind 2 is the first one without a format, and it is refused although the rest of the entry
    // is still usable.
    e.kind = 2;
    EXPECT_FALSE(msnd::buildWaveFormat(e, &f));
}

TEST(SoundBankFormats, OutputKindOfEachBankType) {
    // Both neighbours of the mapped range 1 to 4 and the largest value; all of these fall to the
    // default kind 1.
    const std::uint32_t types[] = {0, 1, 2, 3, 4, 5, 0xFFFFFFFFu};
    const std::uint8_t kinds[] = {1, 3, 4, 5, 6, 1, 1};
    for (std::size_t i = 0; i < std::size(types); ++i)
        EXPECT_EQ(msnd::bankOutputKind(types[i]), kinds[i]) << types[i];
}

// Each fault alone is refused with -5; the bank it was made from is accepted.
TEST(SoundBankValidation, EachFaultAloneIsRefused) {
    const z64test::SoundBankPayloads good = z64test::soundBankPayloads(z64test::sampleSoundBank());
    // Without this check a fault could seem to be refused when the sample bank itself was already
    // bad.
    ASSERT_EQ(msnd::validateBank(bankPairOf(good.header, good.data)), msnd::MSND_OK);
    const std::vector<z64test::SoundBankFault> faults = z64test::soundBankFaults();
    // Keeps the loop below from passing on an empty or shortened list.
    ASSERT_GE(faults.size(), 19u);
    for (const z64test::SoundBankFault& f : faults) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(msnd::validateBank(bankPairOf(f.header, f.data)), msnd::MSND_E_INVALID_ARG);
    }

    BankBytes noMagic = good.header;
    // Turns "ZWB2" into "ZWB3", one character away from the real magic.
    noMagic[3] = '3';
    EXPECT_EQ(msnd::validateBank(bankPairOf(noMagic, good.data)), msnd::MSND_E_BAD_MAGIC);
    // Three bytes cannot hold the magic, so the answer is the magic error and not the argument
    // error given for other short headers.
    EXPECT_EQ(msnd::validateBank(
                  bankPairOf(BankBytes(good.header.begin(), good.header.begin() + 3), good.data)),
              msnd::MSND_E_BAD_MAGIC);
    // Only the pointer is cleared and the size stays, so the null test itself has to catch it,
    // ahead of any read.
    msnd::SSeBankPair missing = bankPairOf(good.header, good.data);
    missing.data = nullptr;
    EXPECT_EQ(msnd::validateBank(missing), msnd::MSND_E_INVALID_ARG);
    missing = bankPairOf(good.header, good.data);
    missing.header = nullptr;
    EXPECT_EQ(msnd::validateBank(missing), msnd::MSND_E_INVALID_ARG);
}

// A cue whose entry table sits inside its own record still reads only inside the payload; a
// name block without its magic means no names, not a fault.
TEST(SoundBankValidation, BoundaryBanksAccepted) {
    z64test::SoundBank b = z64test::sampleSoundBank();
    // 48 is the first byte behind the explicit table fields and 72 the size of an entry: the
    // tightest explicit table that overlaps nothing.
    b.cues[1].entryOffset = 48;
    b.cues[1].entryStride = 72;
    z64test::SoundBankPayloads p = z64test::soundBankPayloads(b);
    EXPECT_EQ(msnd::validateBank(bankPairOf(p.header, p.data)), msnd::MSND_OK);

    p = z64test::soundBankPayloads(z64test::sampleSoundBank());
    // Breaks the first tag byte while the header still points to the block. The bank then counts
    // as unnamed, both for the check and for the lookup.
    p.header[p.layout.nameBlock] = 'X';
    // Borrows the buffers of p, so it must not be used once p is assigned again below.
    const msnd::SSeBankPair bank = bankPairOf(p.header, p.data);
    EXPECT_EQ(msnd::validateBank(bank), msnd::MSND_OK);
    EXPECT_STREQ(msnd::getBankCueName(bank, 0), "");

    // Loop start one below the length.
    p = z64test::soundBankPayloads(z64test::sampleSoundBank());
    const std::uint32_t at = p.layout.entries[0][0];
    // loopStart lies 24 bytes into the entry. 399 is stored as 143 and 1, and the upper two bytes
    // are already zero in the sample's value of 100. Entry 0 of cue 0 has 400 samples, so 400
    // would be the first value refused.
    p.header[at + 24] = static_cast<std::uint8_t>(399 & 0xFF);
    p.header[at + 25] = static_cast<std::uint8_t>(399 >> 8);
    EXPECT_EQ(msnd::validateBank(bankPairOf(p.header, p.data)), msnd::MSND_OK);
}

// Encodes, decodes through the format that buildWaveFormat makes, and returns the RMS difference.
// Any failure on the way returns 1e9, far above every bound used, so the caller's comparison fails
// without a separate error path.
double adpcmRoundTripRms(const std::vector<std::int16_t>& samples, std::uint32_t channels,
                         std::uint16_t blockSize, double* maxError) {
    const BankBytes encoded = z64test::encodeMsAdpcm(samples, channels, blockSize);
    msnd::SSeBankEntry e{};
    e.kind = 1;
    e.channels = static_cast<std::uint8_t>(channels);
    e.sampleRate = 22050;
    e.blockSize = blockSize;
    e.samplesPerBlock = z64test::adpcmSamplesPerBlock(blockSize, channels);
    msnd::SSeWaveFormat f{};
    msnd::buildWaveFormat(e, &f);
    xaudio2::SourceFormat source;
    if (xaudio2::describeSourceFormat(&f.ex, &source) != 0) return 1e9;
    const std::size_t frames = samples.size() / channels;
    std::vector<std::int16_t> decoded;
    // Sized for one full block of interleaved samples, which is what the decoder writes per call.
    std::vector<std::int16_t> block(std::size_t{e.samplesPerBlock} * channels);
    for (std::size_t at = 0; at < encoded.size(); at += blockSize) {
        const std::uint32_t got =
            xaudio2::decodeAdpcmBlock(source, encoded.data() + at, blockSize, block.data());
        // Each step hands over a whole block, so fewer frames than a full block mean a failed
        // decode.
        if (got != e.samplesPerBlock) return 1e9;
        decoded.insert(decoded.end(), block.begin(), block.end());
    }
    // Whole blocks may decode to more frames than went in; the surplus is ignored, but a shortfall
    // is an error.
    if (decoded.size() < frames * channels) return 1e9;
    double sum = 0.0;
    *maxError = 0.0;
    for (std::size_t i = 0; i < frames * channels; ++i) {
        // Taken in double, so neither the difference nor the sum of squares can overflow.
        const double d = double(decoded[i]) - samples[i];
        sum += d * d;
        *maxError = std::max(*maxError, std::abs(d));
    }
    return std::sqrt(sum / double(frames * channels));
}

TEST(SoundBankAdpcm, EncoderOutputDecodesBackWithinTheCodecError) {
    struct Case {
        const char* name;
        std::vector<std::int16_t> samples;
        std::uint32_t channels;
        std::uint16_t blockSize;
        double rms;  // bound on the RMS error
        double max;  // bound on the largest error
    };
    // The bounds depend on the signal. The ADPCM step size adapts from sample to sample, so smooth
    // sines are followed closely while the jumps of a square wave leave much larger errors.
    const std::vector<Case> cases = {
        {"sine mono", z64test::sineTone(3000, 22050, 440.0, 12000), 1, 256, 40.0, 160.0},
        {"sine stereo", z64test::sineTone(3000, 22050, 1000.0, 8000, 2), 2, 512, 120.0, 400.0},
        {"square", z64test::squareTone(2000, 22050, 300.0, 6000), 1, 256, 900.0, 2000.0},
        {"noise", z64test::seededNoise(2000, 5, 3000), 1, 256, 400.0, 1000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double maxError = 0.0;
        const double rms = adpcmRoundTripRms(c.samples, c.channels, c.blockSize, &maxError);
        EXPECT_LT(rms, c.rms);
        EXPECT_LT(maxError, c.max);
    }
}

// The sample bank's ADPCM wave, read from the data payload, is the click train it was made from.
TEST_F(SoundBankSample, AdpcmWaveInTheDataPayloadDecodes) {
    // Entry 1 of cue 1 is the mono ADPCM wave, so a block holds one sample per frame and needs no
    // channel factor below.
    msnd::SSeBankEntry e{};
    ASSERT_TRUE(msnd::getBankEntry(bank, 1, 1, &e));
    const std::uint8_t* wave = msnd::getWaveData(bank, e);
    ASSERT_NE(wave, nullptr);
    msnd::SSeWaveFormat f{};
    ASSERT_TRUE(msnd::buildWaveFormat(e, &f));
    xaudio2::SourceFormat source;
    ASSERT_EQ(xaudio2::describeSourceFormat(&f.ex, &source), 0);
    // The stored blocks may hold more frames than the wave's length, for the last one can be
    // padded, but never fewer.
    EXPECT_GE(xaudio2::framesInBytes(source, e.dataSize), e.length);
    std::vector<std::int16_t> block(e.samplesPerBlock);
    // Only the first block is decoded, which is enough to show that the data offset leads to the
    // right wave.
    ASSERT_EQ(xaudio2::decodeAdpcmBlock(source, wave, e.blockSize, block.data()),
              e.samplesPerBlock);
    const std::vector<std::int16_t> clicks = z64test::clickTrain(700, 100, 12000);
    EXPECT_EQ(block[0], clicks[0]);  // header frames are exact
    EXPECT_EQ(block[1], clicks[1]);
    double energyAtClicks = 0.0;
    double energyElsewhere = 0.0;
    // Starts behind the two header frames, which were compared exactly above and would distort the
    // energy sums.
    for (std::size_t i = 2; i < block.size(); ++i)
        (i % 100 == 0 ? energyAtClicks : energyElsewhere) += double(block[i]) * block[i];
    // Clicks fall on one position in a hundred, so reaching a tenth of the energy of all the
    // others shows that they sit where they should. The bound is loose because the codec smears
    // each click into the samples after it.
    EXPECT_GT(energyAtClicks, energyElsewhere / 10.0);
}

}  // namespace
