// The people cache test writer.
#include "testing/npc_cache_writer.h"

#include "testing/byte_writer.h"

namespace z64test {

namespace {

// Serialises the people cache records in file order while numbering the counts and string lengths
// it writes, so that a fault can pick one by its ordinal. writeNpcCache runs it with the caller's
// faults and then cuts the result. The two counting functions run the same code without faults and
// read the counters, so their results match the ordinals a fault can name. Counts and strings must
// therefore go through count() and text(), not straight to word().
class NpcCacheOut {
public:
    explicit NpcCacheOut(const NpcCacheFaults& faults) : m_faults(faults) {}

    void word(std::int32_t value) { appendWord(bytes, static_cast<std::uint32_t>(value)); }
    void count(std::size_t n) {
        std::int32_t value = static_cast<std::int32_t>(n);
        // The ordinal is compared before it advances. For one map with one weekday, 0 is the map
        // count, 1 the weekdays, 2 the markers, 3 people, 4 messages and 5 placements. Only the
        // written number changes; the records that follow stay as they are.
        if (m_counts++ == m_faults.wrongCount) value += m_faults.countDelta;
        word(value);
    }
    void text(const std::string& s) {
        std::uint32_t n = static_cast<std::uint32_t>(s.size());
        // The string's bytes are still written in full, so a wrong length makes a reader lose its
        // place in what follows.
        if (m_strings++ == m_faults.wrongLengthAt) n = m_faults.wrongLength;
        appendWord(bytes, n);
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    void real(float value) { appendFloat(bytes, value); }
    void byte(std::uint8_t value) { bytes.push_back(value); }

    // Uses five string ordinals and no count. A keyed message thus takes six, and a placement
    // seven with its marker and script names.
    void message(const NpcCacheMessage& m) {
        text(m.mesTag);
        word(m.charaTag);
        word(m.nameTag);
        word(m.firstVoiceNo);
        text(m.firstMessage);
        text(m.questGroup);
        word(m.secondVoiceNo);
        text(m.secondMessage);
        text(m.nextMesTag);
    }

    // Writes the four lists only; the weekday word before them comes from file().
    void block(const NpcCacheBlock& b) {
        count(b.markers.size());
        for (const NpcCacheMarker& m : b.markers) {
            text(m.key);
            text(m.markerName);
            for (float f : m.position) real(f);
        }
        count(b.people.size());
        for (const NpcCachePeople& p : b.people) {
            text(p.key);
            text(p.peopleDataName);
            for (std::int32_t v : p.values) word(v);
            for (std::uint8_t f : p.flags) byte(f);
            text(p.scriptName);
        }
        count(b.messages.size());
        for (const auto& [key, m] : b.messages) {
            text(key);
            message(m);
        }
        count(b.placements.size());
        for (const NpcCachePlacement& p : b.placements) {
            text(p.markerName);
            for (std::int32_t v : p.values) word(v);
            for (float f : p.position) real(f);
            for (std::uint8_t f : p.flags) byte(f);
            text(p.scriptName);
            message(p.message);
        }
    }

    void file(const NpcCacheFile& f) {
        appendWord(bytes, f.version);
        count(f.maps.size());
        for (const NpcCacheMap& map : f.maps) {
            word(map.map);
            count(map.weekdays.size());
            for (const NpcCacheBlock& b : map.weekdays) {
                word(b.weekday);
                block(b);
            }
        }
    }

    std::vector<std::uint8_t> bytes;
    std::size_t counts() const { return m_counts; }
    std::size_t strings() const { return m_strings; }

private:
    NpcCacheFaults m_faults;
    std::size_t m_counts = 0;
    std::size_t m_strings = 0;
};

}  // namespace

std::vector<std::uint8_t> writeNpcCache(const NpcCacheFile& file, const NpcCacheFaults& faults) {
    NpcCacheOut out(faults);
    out.file(file);
    // The guard keeps resize from padding a shorter file with zeros. Cutting after the full write
    // leaves the fault ordinals unaffected.
    if (faults.cutAt < out.bytes.size()) out.bytes.resize(faults.cutAt);
    return out.bytes;
}

// Valid wrongCount values run from 0 to one below this result; a file without maps still has one
// count.
std::size_t npcCacheCountCount(const NpcCacheFile& file) {
    NpcCacheOut out({});
    out.file(file);
    return out.counts();
}

std::size_t npcCacheStringCount(const NpcCacheFile& file) {
    NpcCacheOut out({});
    out.file(file);
    return out.strings();
}

}  // namespace z64test
