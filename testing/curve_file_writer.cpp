// The curve file writer and its fuzz corpus.
#include "testing/curve_file_writer.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace z64test {
namespace {

// Writes curve entries as XML text and builds a corpus of named files from it. A valid corpus file
// gets its XML and its payload from the same entries, so the two describe the same data: the XML
// keeps the given order and all keys, while the payload is sorted by number, has sixteen key slots
// per line and drops entries that are entirely zero. Malformed files are literal text and carry no
// payload. Floats in both forms go through one formatter, whose nine significant digits are enough
// to restore a float exactly.
std::string curveWriterFloat(float value) {
    char text[48];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

std::vector<std::uint8_t> curveWriterBytes(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Sorts pointers rather than copies, so the caller's order stays as it was for the XML. The
// pointers refer into entries and are used only within this call.
std::string curveWriterPayload(const std::vector<CurveWriterEntry>& entries) {
    std::vector<const CurveWriterEntry*> sorted;
    for (const CurveWriterEntry& e : entries) sorted.push_back(&e);
    std::sort(
        sorted.begin(), sorted.end(),
        [](const CurveWriterEntry* a, const CurveWriterEntry* b) { return a->number < b->number; });
    std::string out;
    for (const CurveWriterEntry* e : sorted) {
        CurveWriterKey slots[16];
        // The number alone does not make an entry count: one with zero linker fields and zero keys
        // yields no line. A nonzero num is enough, even without keys.
        bool any = e->initData != 0.0f || e->num != 0 || e->bLoop != 0 || e->offset != 0;
        // Keys past the sixteenth are ignored here, both for the line and for the zero test. Slots
        // without a key keep their default values.
        for (std::size_t k = 0; k < e->keys.size() && k < 16; ++k) {
            slots[k] = e->keys[k];
            any = any || slots[k].point != 0.0f || slots[k].frame != 0 || slots[k].liner != 0;
        }
        if (any)
            out += curveFilePayloadLine(e->number, e->initData, e->num, e->bLoop, e->offset, slots);
    }
    return out;
}

}  // namespace

// Taking the slots as a reference to an array of exactly sixteen makes the compiler reject another
// size, so a line has the same number of fields whatever num says. A key of point 0.75, frame 20,
// liner 0 is appended as " 0.75/20/0".
std::string curveFilePayloadLine(std::int32_t number, float initData, std::int32_t num,
                                 std::int32_t bLoop, std::int32_t offset,
                                 const CurveWriterKey (&slots)[16]) {
    std::string out = std::to_string(number) + " num " + std::to_string(num) + " loop " +
                      std::to_string(bLoop) + " offset " + std::to_string(offset) + " init " +
                      curveWriterFloat(initData);
    for (const CurveWriterKey& k : slots)
        out += ' ' + curveWriterFloat(k.point) + '/' + std::to_string(k.frame) + '/' +
               std::to_string(k.liner);
    out += '\n';
    return out;
}

// Writes num as the entry states it, not as a count of the keys, so a file can claim more keys
// than it holds. Numbers are padded to three digits: 71 becomes curve_obj_071.
std::string curveFileXml(const std::vector<CurveWriterEntry>& entries) {
    std::string out = "<?xml version=\"1.0\" encoding=\"SHIFT-JIS\"?>\n<root>\n";
    for (const CurveWriterEntry& e : entries) {
        char id[32];
        std::snprintf(id, sizeof id, "curve_obj_%03d", static_cast<int>(e.number));
        out += "  <CurveData id=\"";
        out += id;
        out += "\">\n    <CURVE_ENVELOPE_LINKER_DATA initData=\"" + curveWriterFloat(e.initData) +
               "\" num=\"" + std::to_string(e.num) + "\" bLoop=\"" + std::to_string(e.bLoop) +
               "\" offset=\"" + std::to_string(e.offset) + "\">\n";
        for (const CurveWriterKey& k : e.keys)
            out += "      <CURVE_ENVELOPE_DATA point=\"" + curveWriterFloat(k.point) +
                   "\" frame=\"" + std::to_string(k.frame) + "\" liner=\"" +
                   std::to_string(k.liner) + "\"/>\n";
        out += "    </CURVE_ENVELOPE_LINKER_DATA>\n  </CurveData>\n";
    }
    out += "</root>\n";
    return out;
}

std::vector<CurveFileCorpusFile> curveFileCorpus() {
    std::vector<CurveFileCorpusFile> out;
    // Leaves valid and payload at their defaults; used for the hand-written texts.
    auto add = [&out](std::string name, const std::string& text) {
        CurveFileCorpusFile f;
        f.name = std::move(name);
        f.bytes = curveWriterBytes(text);
        out.push_back(std::move(f));
    };
    auto addValid = [&out](std::string name, const std::vector<CurveWriterEntry>& entries) {
        CurveFileCorpusFile f;
        f.name = std::move(name);
        f.bytes = curveWriterBytes(curveFileXml(entries));
        f.valid = true;
        f.payload = curveWriterBytes(curveWriterPayload(entries));
        out.push_back(std::move(f));
    };
    // num must be read before the keys are moved into the entry, since the size of a moved-from
    // vector can't be relied on.
    auto keyed = [](std::int32_t number, std::int32_t loop, std::vector<CurveWriterKey> keys) {
        CurveWriterEntry e;
        e.number = number;
        e.num = static_cast<std::int32_t>(keys.size());
        e.bLoop = loop;
        e.keys = std::move(keys);
        return e;
    };

    addValid("empty_table", {});
    // A few keyed curves of every interpolation kind, one looping.
    addValid("keyed",
             {
                 keyed(0, 0, {{0.0f, 0, 1}, {1.0f, 60, 1}}),
                 keyed(1, 0, {{0.0f, 0, 0}, {0.75f, 20, 0}, {1.25f, 40, 0}, {1.0f, 60, 0}}),
                 keyed(2, 1, {{0.0f, 0, 1}, {1.0f, 15, 1}, {0.0f, 30, 1}}),
                 keyed(3, 0, {{0.5f, 0, 2}, {1.0f, 30, 2}}),
                 keyed(71, 0, {{1.0f, 0, 1}, {0.0f, 45, 1}}),
             });
    // Sixteen keys, the linker's other fields, a negative key time, an unknown kind.
    {
        CurveWriterEntry full;
        full.number = 10;
        full.initData = -0.5f;
        full.num = 16;
        full.offset = 3;
        // Points run from 0 to 0.9375 in steps of 1/16, frames from 0 to 60 in steps of 4, and
        // liner cycles through 0, 1 and 2.
        for (std::int32_t k = 0; k < 16; ++k)
            full.keys.push_back({static_cast<float>(k) * 0.0625f, k * 4, k % 3});
        // The key with frame -1 is followed by another one, and both the XML and the payload keep
        // that last key.
        CurveWriterEntry ended =
            keyed(11, 0, {{0.0f, 0, 1}, {1.0f, 10, 1}, {0.5f, -1, 1}, {2.0f, 30, 1}});
        CurveWriterEntry odd = keyed(12, 0, {{0.0f, 0, 7}, {1.0f, 10, 1}, {0.5f, 20, 1}});
        CurveWriterEntry claims = keyed(13, 0, {{0.25f, 5, 1}});
        claims.num = 16;  // more keys claimed than written
        addValid("sixteen_keys", {full, ended, odd, claims});
    }

    // Faults and forms the reader skips.
    add("not_xml", "<root><CurveData id=\"curve_obj_1\">");
    add("no_element", "<?xml version=\"1.0\"?>\n<!-- none -->\n");
    add("empty", "");
    // Mixes ids 72, -3 and one without a number, values that are not finite or exceed a float or a
    // 32-bit integer, a curve without linker data, a foreign element with a curve id, and a
    // negative num.
    add("faults",
        "<root><!-- c --><CurveData id=\"curve_obj_72\"><CURVE_ENVELOPE_LINKER_DATA num=\"1\"/>"
        "</CurveData><CurveData id=\"curve_obj_-3\"><CURVE_ENVELOPE_LINKER_DATA num=\"1\"/>"
        "</CurveData><CurveData id=\"junk\"><CURVE_ENVELOPE_LINKER_DATA num=\"99\" bLoop=\"1\">"
        "<CURVE_ENVELOPE_DATA point=\"nan\" frame=\"1\" liner=\"0\"/>"
        "<CURVE_ENVELOPE_DATA point=\"inf\" frame=\"2\" liner=\"0\"/>"
        "<CURVE_ENVELOPE_DATA point=\"1e39\" frame=\"99999999999\" liner=\"-5\"/>"
        "</CURVE_ENVELOPE_LINKER_DATA></CurveData>"
        "<CurveData id=\"curve_obj_4\"><Other/></CurveData><Other id=\"curve_obj_5\"/>"
        "<CurveData id=\"curve_obj_5\"><CURVE_ENVELOPE_LINKER_DATA num=\"-2\"/></CurveData>"
        "</root>");
    {
        std::string seventeen =
            "<root><CurveData id=\"curve_obj_6\"><CURVE_ENVELOPE_LINKER_DATA "
            "num=\"17\"><Other/>";
        // The point is joined as text, not computed: k = 1 gives 0.1, k = 10 gives 0.10, the same
        // value, and k = 16 gives 0.16. The seventeenth key is one more than the payload's slots.
        for (int k = 0; k < 17; ++k)
            seventeen += "<CURVE_ENVELOPE_DATA point=\"0." + std::to_string(k) + "\" frame=\"" +
                         std::to_string(k) + "\" liner=\"0\"/>";
        // The ids curve_obj_6 and curve_obj_006 differ as text but give the same decimal number,
        // so the second element repeats curve 6 with different contents.
        seventeen +=
            "</CURVE_ENVELOPE_LINKER_DATA></CurveData>"
            "<CurveData id=\"curve_obj_006\"><CURVE_ENVELOPE_LINKER_DATA num=\"1\">"
            "<CURVE_ENVELOPE_DATA point=\"1\" frame=\"1\" liner=\"1\"/>"
            "</CURVE_ENVELOPE_LINKER_DATA></CurveData></root>";
        add("seventeen_and_twice", seventeen);
    }
    return out;
}

}  // namespace z64test
