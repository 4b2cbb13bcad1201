// The stream known-answer files: each stream beside "<name>.expected", which holds for Vorbis
// streams vorbisfile's decode of the payload as 16-bit little-endian PCM, for wave files the
// sample bytes a reader delivers (cut after a loop's end), and for xWMA files the "dpds" table.
#include "testing/gen/stream_known_answers.h"

#include <fstream>
#include <string>
#include <vector>

#include "sound/msnd/msnd_zvs.h"
#include "testing/known_answer.h"
#include "testing/tone_synth.h"
#include "testing/vorbis_writer.h"
#include "testing/wave_writer.h"
#include "testing/xwma_writer.h"
#include "testing/zvs_writer.h"

namespace z64test {
namespace stream_known_answers_io {

// Writes the whole buffer, replacing an earlier file. A failed open leaves the stream in its
// failed state, so the write does nothing and the final test returns false. The folder has to
// exist already: ofstream creates none.
bool saveBytes(const std::filesystem::path& path, const StreamBytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// An empty stream is refused before anything is written. The stream goes out first, and its
// ".expected" file is begun only once that write has succeeded.
bool savePair(const std::filesystem::path& folder, const std::string& name, const StreamBytes& file,
              const StreamBytes& expected) {
    return !file.empty() && saveBytes(folder / name, file) &&
           saveBytes(folder / (name + ".expected"), expected);
}

// Takes the bare Ogg payload, so for a ".zvs" file callers pass ZvsFile::payload and not the
// finished file. A decode that fails gives empty bytes.
StreamBytes decodedPcm(const StreamBytes& ogg) {
    const VorbisDecode d = decodeVorbis(ogg);
    return d.ok ? d.pcm : StreamBytes{};
}

// Each pair is joined with &=, which does not short-circuit: after a failed pair the remaining
// ones are still written, and the result is false.
bool writeVorbis(const std::filesystem::path& folder) {
    bool ok = true;
    VorbisTone stereo{2, 48000, sineTone(48000, 48000, 440.0, 12000, 2), {}, 0.2f, 0x5A535401};
    ZvsFile zvs;
    zvs.payload = vorbisStream(stereo);
    // Halfway through the 48000 frames. The expected PCM ignores the loop: it is one pass over the
    // whole payload.
    zvs.loopStart = 24000;
    ok &= savePair(folder, "tone_48k_stereo_loop.zvs", zvsFile(zvs), decodedPcm(zvs.payload));

    VorbisTone six{6, 48000, squareTone(9600, 48000, 220.0, 8000, 6), {}, 0.2f, 0x5A535402};
    ZvsFile zvsSix;
    zvsSix.payload = vorbisStream(six);
    // The flags reach only the file made by zvsFile. The expected PCM comes from the payload
    // alone, so its channels stay in the order decodeVorbis delivers.
    zvsSix.flags = msnd::zvs::FLAG_NO_LOOP | msnd::zvs::FLAG_VORBIS_ORDER;
    ok &= savePair(folder, "square_48k_six.zvs", zvsFile(zvsSix), decodedPcm(zvsSix.payload));

    // Here the loop is given by a comment inside the Ogg stream, behind another comment, with no
    // ".zvs" wrapping. 66150 frames are 1.5 s, and 44100 lies 1 s in.
    VorbisTone loop{
        1,    44100,     sineTone(66150, 44100, 330.0, 10000), {"TITLE=loop", "LOOP=44100"},
        0.2f, 0x5A535403};
    const StreamBytes loopOgg = vorbisStream(loop);
    ok &= savePair(folder, "tone_44k_mono_loop.ogg", loopOgg, decodedPcm(loopOgg));

    VorbisTone plain{2, 48000, sineTone(36000, 48000, 550.0, 9000, 2), {}, 0.2f, 0x5A535404};
    const StreamBytes plainOgg = vorbisStream(plain);
    ok &= savePair(folder, "tone_48k_stereo.ogg", plainOgg, decodedPcm(plainOgg));
    return ok;
}

// 16-bit stereo with a forward loop over frames 100..799 of 1200: frames after 799 are cut.
struct LoopWave {
    WaveFile wave;
    StreamBytes file;
    StreamBytes cut;
};
// Used by both the known answers and the fuzz corpus, so the two hold the same wave file and the
// same cut.
LoopWave loopWave() {
    LoopWave w;
    w.wave = pcm16Wave(2, 44100, seededNoise(1200, 16, 20000, 2));
    // The loop's last frame, 799, is inclusive, so 800 frames remain.
    w.wave.loop = WaveLoop{1, 0, 0, 100, 799, false};
    w.file = waveFile(w.wave);
    // A frame is two channels of 2 bytes, so the cut keeps 800 * 4 = 3200 bytes. It starts at
    // frame 0, not at the loop's first frame 100: the lead-in is delivered too.
    w.cut.assign(w.wave.data.begin(), w.wave.data.begin() + 800 * 4);
    return w;
}

bool writeWaves(const std::filesystem::path& folder) {
    bool ok = true;
    // 8-bit mono with an odd frame count (a pad byte after "data") behind an odd chunk.
    std::vector<std::uint8_t> bytes8;
    // 8-bit wave samples are unsigned with silence at 128. The shift keeps the high byte: 0
    // becomes 128, 20000 becomes 78 + 128 = 206, and -20000 becomes -79 + 128 = 49.
    for (std::int16_t s : sineTone(1001, 22050, 300.0, 20000))
        bytes8.push_back(static_cast<std::uint8_t>((s >> 8) + 128));
    WaveFile w8;
    w8.format = {1, 1, 22050, 8};
    w8.data = pcm8Bytes(bytes8);
    // Five bytes of content: RIFF pads chunks to an even length, so a reader that skips just the
    // stated size lands one byte before the next chunk.
    w8.leadingChunks.push_back({"LIST", {'I', 'N', 'F', 'O', 'x'}, std::nullopt});
    ok &= savePair(folder, "pcm8_mono_22k.wav", waveFile(w8), w8.data);

    const LoopWave loop = loopWave();
    ok &= savePair(folder, "pcm16_stereo_44k_loop.wav", loop.file, loop.cut);

    // The same with "smpl" after "data": no loop, nothing cut.
    WaveFile after = loop.wave;
    // Changes a copy, so loop.wave keeps its own setting. The optional can be dereferenced because
    // loopWave fills it.
    after.loop->afterData = true;
    ok &= savePair(folder, "pcm16_stereo_44k_smpl_after.wav", waveFile(after), after.data);

    std::vector<std::int32_t> s24, s32;
    // The low byte is repeated below the sample, so the added bits carry data too: 1 becomes 257.
    // Any 16-bit value fits in 24 bits, as 32767 gives 8388607 and -32768 gives -8388608.
    for (std::int16_t s : seededNoise(900, 24, 32000, 2)) s24.push_back(s * 256 + (s & 0xFF));
    // The constant fills the low 16 bits, so a reader that drops them gives different bytes. Even
    // 32767 stays in range, at 2147430457.
    for (std::int16_t s : seededNoise(700, 32, 32000)) s32.push_back(s * 65536 + 12345);
    WaveFile w24;
    w24.format = {1, 2, 48000, 24};
    w24.data = pcm24Bytes(s24);
    ok &= savePair(folder, "pcm24_stereo_48k.wav", waveFile(w24), w24.data);
    WaveFile w32;
    w32.format = {1, 1, 48000, 32};
    w32.data = pcm32Bytes(s32);
    ok &= savePair(folder, "pcm32_mono_48k.wav", waveFile(w32), w32.data);

    std::vector<float> f;
    // Dividing by a power of two is exact in a float and keeps the samples within -1..1: 16384
    // would become 0.5.
    for (std::int16_t s : sineTone(800, 48000, 1000.0, 30000, 2))
        f.push_back(static_cast<float>(s) / 32768.0f);
    WaveFile wf;
    wf.format = {3, 2, 48000, 32};
    wf.format.extensionField = true;
    wf.data = floatBytes(f);
    ok &= savePair(folder, "float_stereo_48k.wav", waveFile(wf), wf.data);

    WaveFile ext = pcm16Wave(6, 48000, clickTrain(600, 48, 16000, 6));
    ext.format.extensible = true;
    // Six bits are set, one for each channel.
    ext.format.channelMask = 0x60F;
    ok &= savePair(folder, "ext_six_48k.wav", waveFile(ext), ext.data);
    return ok;
}

bool writeXwma(const std::filesystem::path& folder) {
    bool ok = true;
    const XwmaFile stereo = xwmaStream(2, 44100, 2048, 24, 2048, 1000, 7);
    ok &= savePair(folder, "stereo_44k.xwma", xwmaFile(stereo), xwmaTableBytes(stereo.table));
    XwmaFile mono = xwmaStream(1, 48000, 1024, 10, 4096, 4096, 9);
    // The format is changed before both the file and the expected table are taken from the same
    // object, so the pair stays matched.
    mono.format.tag = 0x162;
    mono.format.extensible = true;
    mono.format.channelMask = 0x4;
    ok &= savePair(folder, "mono_48k_ext.xwma", xwmaFile(mono), xwmaTableBytes(mono.table));
    return ok;
}

// Creates the target's folder with its missing parents, since saveBytes cannot. An existing folder
// is no error, but a failure to create one throws instead of returning false.
bool saveCorpusPair(const std::filesystem::path& corpus, const char* target,
                    const std::string& name, const StreamBytes& file, const StreamBytes& expected) {
    const std::filesystem::path folder = corpus / target / "valid";
    std::filesystem::create_directories(folder);
    return savePair(folder, name, file, expected);
}

}  // namespace stream_known_answers_io

// As in the other writers, a failed pair does not keep later ones from being written. File names
// need to differ within a target, because a repeated name would overwrite the earlier pair.
bool saveStreamCorpus(const std::filesystem::path& corpus) {
    using namespace stream_known_answers_io;
    bool ok = true;
    // Small streams at the lowest quality, so that the corpus stays a few kilobytes.
    VorbisTone mono{1, 48000, sineTone(1200, 48000, 440.0, 12000), {}, 0.0f, 0x7A760001};
    ZvsFile monoZvs;
    monoZvs.payload = vorbisStream(mono);
    monoZvs.loopStart = 600;
    ok &= saveCorpusPair(corpus, "zvs_stream", "mono_loop.zvs", zvsFile(monoZvs),
                         decodedPcm(monoZvs.payload));
    VorbisTone stereo{2,    48000,     sineTone(1000, 48000, 550.0, 9000, 2), {"LOOP=400"},
                      0.0f, 0x7A760002};
    const StreamBytes stereoOgg = vorbisStream(stereo);
    ok &= saveCorpusPair(corpus, "zvs_stream", "stereo_loop_comment.ogg", stereoOgg,
                         decodedPcm(stereoOgg));
    // Four channels in two tracks (track byte 0), with a loop start past the end: no loop.
    VorbisTone four{4, 48000, sineTone(600, 48000, 330.0, 8000, 4), {}, 0.0f, 0x7A760003};
    ZvsFile fourZvs;
    fourZvs.payload = vorbisStream(four);
    fourZvs.flags = msnd::zvs::FLAG_TRACK_COUNT;
    fourZvs.trackCount = 0;
    // Far beyond the 600 frames, and so near the 32-bit limit that adding 16 wraps to 0.
    fourZvs.loopStart = 0xFFFFFFF0u;
    ok &= saveCorpusPair(corpus, "zvs_stream", "four_in_two_tracks.zvs", zvsFile(fourZvs),
                         decodedPcm(fourZvs.payload));

    const LoopWave loop = loopWave();
    ok &= saveCorpusPair(corpus, "wave_stream", "pcm16_stereo_44k_loop.wav", loop.file, loop.cut);

    const XwmaFile xwma = xwmaStream(2, 44100, 256, 6, 2048, 1000, 7);
    ok &= saveCorpusPair(corpus, "xwma_stream", "small_stereo", xwmaFile(xwma),
                         xwmaTableBytes(xwma.table));
    return ok;
}

// Unlike the pairs inside a group, the groups are joined with &&: when one reports a failure, the
// groups after it are not written.
bool writeStreamKnownAnswers() {
    const std::filesystem::path folder = sourceRoot() / "src/sound/msnd/testdata/streams";
    std::filesystem::create_directories(folder);
    using namespace stream_known_answers_io;
    return writeVorbis(folder) && writeWaves(folder) && writeXwma(folder);
}

}  // namespace z64test
