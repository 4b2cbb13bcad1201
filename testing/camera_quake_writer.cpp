// The camera-quake table writer, its sample table and its fuzz corpus.
#include "testing/camera_quake_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace z64test {
namespace {

// The shortest text that reads back as the same float.
std::string quakeWriterFloat(float value) {
    char text[48];
    // Nine significant digits are enough to restore any float, so the loop ends with an exact text
    // at the latest there. 0.0125f fails with one and two digits and stops at three, as "0.0125".
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        // A NaN equals nothing, itself included, so the second test ends the loop for it on the
        // first try.
        if (std::strtof(text, nullptr) == value || value != value) break;
    }
    return text;
}

std::vector<std::uint8_t> quakeWriterBytes(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Appends one record with its envelopes and keys. Strings go in as given, without XML escaping, so
// names and comments must already be legal there. An idText replaces the whole attribute value,
// "cq_obj_" prefix included.
void writeQuakeRecord(std::string& out, const QuakeWriterRecord& record, const char* indent) {
    const std::string in = indent;
    if (!record.comment.empty()) out += in + "<!-- " + record.comment + " -->\n";
    out += in + "<CameraQuakeData";
    if (record.withId)
        out += " id=\"" + record.idText.value_or("cq_obj_" + std::to_string(record.id)) + "\"";
    out += ">\n";
    for (const QuakeWriterEnvelope& e : record.envelopes) {
        out += in + "  <" + e.element;
        if (e.withOtherAttributes) out += " initData=\"" + quakeWriterFloat(e.initData) + "\"";
        // Without an override the number is that of all child elements, counting those whose name
        // is not the key name.
        if (e.withNum)
            out += " num=\"" +
                   std::to_string(e.num.value_or(static_cast<std::int32_t>(e.keys.size()))) + "\"";
        if (e.withOtherAttributes)
            out += " bLoop=\"" + std::to_string(e.bLoop) + "\" offset=\"" +
                   std::to_string(e.offset) + "\"";
        // An envelope without keys closes itself; going on would add an end tag for an element
        // that is already closed.
        if (e.keys.empty()) {
            out += "/>\n";
            continue;
        }
        out += ">\n";
        for (const QuakeWriterKey& k : e.keys) {
            out += in + "    <" + k.element;
            // A key without attributes is still written as an element, so the keys after it keep
            // their positions.
            if (k.withAttributes)
                out += " point=\"" + quakeWriterFloat(k.point) + "\" frame=\"" +
                       std::to_string(k.frame) + "\" liner=\"" + std::to_string(k.liner) + "\"";
            out += "/>\n";
        }
        out += in + "  </" + e.element + ">\n";
    }
    out += in + "</CameraQuakeData>\n";
}

// An empty name leaves out the wrapping element and puts the records straight into the container,
// indented one step less.
void writeQuakeLibrary(std::string& out, const std::string& name,
                       const std::vector<QuakeWriterRecord>& records) {
    if (name.empty()) {
        for (const QuakeWriterRecord& r : records) writeQuakeRecord(out, r, "    ");
        return;
    }
    out += "    <" + name + ">\n";
    for (const QuakeWriterRecord& r : records) writeQuakeRecord(out, r, "      ");
    out += "    </" + name + ">\n";
}

// The table a plain file reads to (records whose ids lie inside the table; envelopes and keys
// counted by position, other names and extra elements skipped).
std::vector<std::vector<QuakeTableEnvelope>> quakeWriterTable(const QuakeWriterFile& file) {
    // Without a type count the table has no records. Otherwise the count is held to 0..1024, so a
    // negative one gives an empty table and a huge one cannot ask for a huge allocation.
    const std::int32_t count =
        file.withTypeCount ? std::clamp(file.typeCount, 0, std::int32_t{1024}) : 0;
    // Every record starts as six default envelopes. What the file does not fill therefore equals
    // the default and gives no payload line.
    std::vector<std::vector<QuakeTableEnvelope>> table(
        static_cast<std::size_t>(count),
        std::vector<QuakeTableEnvelope>(6, quakeDefaultEnvelope()));
    if (file.library != "LIBRARY") return table;
    for (const QuakeWriterRecord& r : file.records) {
        // A record with its own idText is passed over whatever the text says. When two records
        // share an id, the later one writes over the earlier, envelope by envelope.
        if (!r.withId || r.idText || r.id < 0 || r.id >= count) continue;
        std::vector<QuakeTableEnvelope>& record = table[static_cast<std::size_t>(r.id)];
        for (std::size_t k = 0; k < r.envelopes.size() && k < 6; ++k) {
            const QuakeWriterEnvelope& w = r.envelopes[k];
            // An envelope with another name still uses up its index k, so the one after it lands
            // in the next place and this place keeps its default.
            if (w.element != "CQ_ENVELOPE_LINKER_DATA") continue;
            QuakeTableEnvelope& e = record[k];
            // An attribute left out of an envelope that is present counts as 0, which is not the
            // same as the default: num becomes 0 here, while an untouched envelope has num 1.
            e.initData = w.withOtherAttributes ? w.initData : 0.0f;
            e.num = w.withNum ? w.num.value_or(static_cast<std::int32_t>(w.keys.size())) : 0;
            e.bLoop = w.withOtherAttributes ? w.bLoop : 0;
            e.offset = w.withOtherAttributes ? w.offset : 0;
            for (std::size_t j = 0; j < w.keys.size() && j < 16; ++j) {
                const QuakeWriterKey& key = w.keys[j];
                // A child with another name leaves slot j at its default, and the next key goes to
                // j + 1.
                if (key.element != "CQ_ENVELOPE_DATA") continue;
                e.keys[j] = key.withAttributes ? QuakeTableKey{key.point, key.frame, key.liner}
                                               : QuakeTableKey{0.0f, 0, 0};
            }
        }
    }
    return table;
}

// Works from the filled table, not from the records, so lines come out in id order however the
// file orders them. A file with typeCount 4 and no records gives just "records 4".
std::string quakeWriterPayload(const QuakeWriterFile& file) {
    const auto table = quakeWriterTable(file);
    std::string out = "records " + std::to_string(table.size()) + "\n";
    const QuakeTableEnvelope plain = quakeDefaultEnvelope();
    for (std::size_t id = 0; id < table.size(); ++id)
        for (int k = 0; k < 6; ++k)
            if (!sameQuakeEnvelope(table[id][static_cast<std::size_t>(k)], plain))
                out += cameraQuakePayloadLine(static_cast<std::int32_t>(id), k,
                                              table[id][static_cast<std::size_t>(k)]);
    return out;
}

// The sample shapes, amplitude 1 at its largest, over the quake's 60 frames.
const std::vector<QuakeWriterKey>& fadingShape() {
    // The static list lives until the program ends, so callers such as the rows of
    // quakeSampleTable can hold a reference to it.
    static const std::vector<QuakeWriterKey> keys = {{1.0f, 0, 1}, {0.0f, 60, 1}};
    return keys;
}
const std::vector<QuakeWriterKey>& risingShape() {
    static const std::vector<QuakeWriterKey> keys = {
        {0.0f, 0, 0}, {0.25f, 30, 0}, {1.0f, 54, 0}, {0.0f, 60, 1}};
    return keys;
}
// Holds full amplitude from frame 0 to 50, then drops to 0 at 60.
const std::vector<QuakeWriterKey>& steadyShape() {
    static const std::vector<QuakeWriterKey> keys = {{1.0f, 0, 2}, {1.0f, 50, 1}, {0.0f, 60, 1}};
    return keys;
}
// Starts at full strength and dies away: at amplitude 0.12 the points are 0.12, 0.048, 0.018 and
// 0.
const std::vector<QuakeWriterKey>& impactShape() {
    static const std::vector<QuakeWriterKey> keys = {
        {1.0f, 0, 1}, {0.4f, 10, 0}, {0.15f, 30, 0}, {0.0f, 60, 1}};
    return keys;
}

}  // namespace

// The count element is written first in the container, ahead of the library. A second library gets
// the name "LIBRARY" even when the first one has another name or none.
std::string cameraQuakeXml(const QuakeWriterFile& file) {
    std::string out = "<?xml version=\"1.0\" encoding=\"SHIFT-JIS\"?>\n";
    out += "<" + file.root + ">\n  <" + file.container + ">\n    <" + file.countElement;
    if (file.withTypeCount) out += " typeCount=\"" + std::to_string(file.typeCount) + "\"";
    out += "/>\n";
    writeQuakeLibrary(out, file.library, file.records);
    if (!file.secondLibrary.empty()) writeQuakeLibrary(out, "LIBRARY", file.secondLibrary);
    out += "  </" + file.container + ">\n</" + file.root + ">\n";
    return out;
}

// quakeConstant(0.0f) comes out equal to quakeDefaultEnvelope() once in the table: num 1, key (0,
// 0, 1) and zeros elsewhere. Such an envelope therefore adds no payload line.
QuakeWriterEnvelope quakeConstant(float value) { return quakeKeys({{value, 0, 1}}); }

// Leaves num absent, so the count written follows the keys even if a caller adds or removes some
// afterwards.
QuakeWriterEnvelope quakeKeys(std::vector<QuakeWriterKey> keys, std::int32_t bLoop) {
    QuakeWriterEnvelope e;
    e.keys = std::move(keys);
    e.bLoop = bLoop;
    return e;
}

// Envelopes come in the order -x, +x, -y, +y, -z, +z, and the corpus edits them by that index.
// With the fading shape and amplitudes 0, 0.03, 0, envelope 2 runs from -0.03 to 0, envelope 3
// from 0.03 to 0, and the other four are constant 0.
QuakeWriterRecord quakeRecord(std::int32_t id, const std::vector<QuakeWriterKey>& shape, float ax,
                              float ay, float az) {
    QuakeWriterRecord r;
    r.id = id;
    for (const float a : {ax, ay, az}) {
        for (const float sign : {-1.0f, 1.0f}) {
            // A still axis gets one key per envelope instead of the whole shape scaled to zeros,
            // which would differ from the default in its key count and frames.
            if (a == 0.0f) {
                r.envelopes.push_back(quakeConstant(0.0f));
                continue;
            }
            std::vector<QuakeWriterKey> keys = shape;
            // A zero point is kept as plain 0 because 0 times -1 is -0, which quakeWriterFloat
            // prints as "-0", and envelopes are compared by their text.
            for (QuakeWriterKey& k : keys) k.point = k.point == 0.0f ? 0.0f : k.point * sign * a;
            r.envelopes.push_back(quakeKeys(std::move(keys)));
        }
    }
    return r;
}

// Each id here has a row in quakeSampleTable; ids 5 to 29 have none and stay at the default in
// that table. An id added here needs a row there to get a shake.
const std::vector<std::int32_t>& cameraQuakeNamedIds() {
    static const std::vector<std::int32_t> ids = {0, 1, 2, 3, 4, 30, 31, 32, 33, 34, 35};
    return ids;
}

namespace {

QuakeWriterFile quakeSampleTable() {
    struct Sample {
        std::int32_t id;
        const char* name;
        const std::vector<QuakeWriterKey>& shape;
        float ax, ay, az;
    };
    const Sample samples[] = {
        {0, "CAMERA_QUAKE_I_Y_NORMAL_SMALL_00", fadingShape(), 0.0f, 0.03f, 0.0f},
        {1, "CAMERA_QUAKE_I_X_ACCEL_U_SMALL_00", risingShape(), 0.03f, 0.0f, 0.0f},
        {2, "CAMERA_QUAKE_I_XY_NORMAL_SMALL_00", fadingShape(), 0.03f, 0.03f, 0.0f},
        {3, "CAMERA_QUAKE_I_XY_ACCEL_U_SMALL_00", risingShape(), 0.03f, 0.03f, 0.0f},
        {4, "CAMERA_QUAKE_I_XY_NORMAL_SMALL_01", steadyShape(), 0.02f, 0.02f, 0.0f},
        {30, "CAMERA_QUAKE_Y_Y_NORMAL_MIDDLE00", fadingShape(), 0.0f, 0.06f, 0.0f},
        {31, "CAMERA_QUAKE_Y_XY_NORMAL_SMALL00", fadingShape(), 0.03f, 0.03f, 0.0f},
        {32, "CAMERA_QUAKE_Y_Y_GROUND_BIG00", impactShape(), 0.0f, 0.12f, 0.0f},
        {33, "CAMERA_QUAKE_Y_XYZ_NORMAL_SMALL00", fadingShape(), 0.03f, 0.03f, 0.03f},
        {34, "CAMERA_QUAKE_Y_XYZ_NORMAL_MIDDLE00", fadingShape(), 0.06f, 0.06f, 0.06f},
        {35, "CAMERA_QUAKE_Y_XYZ_NORMAL_BIG00", fadingShape(), 0.1f, 0.1f, 0.1f},
    };
    QuakeWriterFile file;
    // One more than the highest id, 35. A smaller count would put the last records outside the
    // table.
    file.typeCount = 36;
    for (const Sample& s : samples) {
        QuakeWriterRecord r = quakeRecord(s.id, s.shape, s.ax, s.ay, s.az);
        // The name goes out as an XML comment for people to read; the record is found by its id.
        r.comment = s.name;
        file.records.push_back(std::move(r));
    }
    return file;
}

}  // namespace

// The same table is the corpus entry "sample", so changing a row changes that input and its
// payload too.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> cameraQuakeSampleFiles() {
    return {{"Saves/cameraQuake/camera_quake_data.xml",
             quakeWriterBytes(cameraQuakeXml(quakeSampleTable()))}};
}

QuakeTableEnvelope quakeDefaultEnvelope() {
    QuakeTableEnvelope e;
    // The other default values come from the member initialisers: frame -1 marks keys 1 to 15, and
    // key 0 differs from them in its frame alone. Changing either also changes which envelopes
    // quakeWriterPayload leaves out.
    e.keys[0].frame = 0;
    return e;
}

// Compares the printed forms, with id and index fixed at 0 so that they play no part. Hence 0 and
// -0 differ, while two NaNs that print alike are equal.
bool sameQuakeEnvelope(const QuakeTableEnvelope& a, const QuakeTableEnvelope& b) {
    return cameraQuakePayloadLine(0, 0, a) == cameraQuakePayloadLine(0, 0, b);
}

// Prints all 16 keys whatever num says, so leftovers past the used keys show up as well. The
// default envelope begins "0 0 num 1 loop 0 offset 0 init 0 0/0/1 0/-1/1".
std::string cameraQuakePayloadLine(std::int32_t id, int envelope, const QuakeTableEnvelope& e) {
    std::string out = std::to_string(id) + ' ' + std::to_string(envelope) + " num " +
                      std::to_string(e.num) + " loop " + std::to_string(e.bLoop) + " offset " +
                      std::to_string(e.offset) + " init " + quakeWriterFloat(e.initData);
    for (const QuakeTableKey& k : e.keys)
        out += ' ' + quakeWriterFloat(k.point) + '/' + std::to_string(k.frame) + '/' +
               std::to_string(k.liner);
    out += '\n';
    return out;
}

std::vector<CameraQuakeCorpusFile> cameraQuakeCorpus() {
    std::vector<CameraQuakeCorpusFile> out;
    // For inputs with no expected result: valid stays false and the payload empty.
    auto add = [&out](std::string name, const std::string& text) {
        CameraQuakeCorpusFile f;
        f.name = std::move(name);
        f.bytes = quakeWriterBytes(text);
        out.push_back(std::move(f));
    };
    // Makes the XML and the payload from the same structure, so it suits just the forms
    // quakeWriterTable models. That function does not look at a second library or at idText, so
    // files using those go through add.
    auto addValid = [&out](std::string name, const QuakeWriterFile& file) {
        CameraQuakeCorpusFile f;
        f.name = std::move(name);
        f.bytes = quakeWriterBytes(cameraQuakeXml(file));
        f.valid = true;
        f.payload = quakeWriterBytes(quakeWriterPayload(file));
        out.push_back(std::move(f));
    };

    addValid("sample", quakeSampleTable());
    {
        QuakeWriterFile none;
        none.typeCount = 4;
        addValid("no_records", none);
        // The same empty file without its count: the payload changes from "records 4" to "records
        // 0".
        none.withTypeCount = false;
        addValid("no_type_count", none);
    }
    {
        // Sixteen keys of every kind, the envelope's other fields, loops of 1 and 2, records out
        // of id order.
        QuakeWriterFile file;
        // Makes 4, used by the first record below, the last id inside the table.
        file.typeCount = 5;
        QuakeWriterEnvelope full;
        full.initData = -0.5f;
        full.offset = 3;
        full.bLoop = 1;
        // Fills all 16 key slots: points step through five values from -0.025 to 0.025, frames run
        // from 0 to 60, and liner goes through 0, 1 and 2.
        for (std::int32_t k = 0; k < 16; ++k)
            full.keys.push_back({static_cast<float>(k % 5) * 0.0125f - 0.025f, k * 4, k % 3});
        QuakeWriterRecord r4 = quakeRecord(4, impactShape(), 0.05f, 0.0f, 0.02f);
        // Index 2 is the -y envelope, a constant 0 until now because this record's y amplitude is
        // 0.
        r4.envelopes[2] = full;
        r4.envelopes[5].bLoop = 2;
        file.records.push_back(r4);
        file.records.push_back(quakeRecord(1, risingShape(), 0.01f, 0.02f, 0.03f));
        QuakeWriterRecord r0 = quakeRecord(0, steadyShape(), 0.0f, 0.04f, 0.0f);
        r0.envelopes.resize(3);  // the last three stay as the table made them
        file.records.push_back(r0);
        // The file holds ids 4, 1, 0 while the payload lists 0, 1, 4.
        addValid("keys_and_loops", file);
    }

    // Forms the reader skips or holds.
    add("empty", "");
    add("not_xml", "not xml at all <<");
    add("root_only", "<CameraQuake/>");
    {
        QuakeWriterFile odd = quakeSampleTable();
        odd.root = "a";
        odd.container = "b";
        odd.countElement = "c";
        odd.library = "library";  // no "LIBRARY"
        add("no_library", cameraQuakeXml(odd));
        // With the name cleared, the records become direct children of the container, beside the
        // count element.
        odd.library.clear();
        add("records_in_container", cameraQuakeXml(odd));
    }
    {
        QuakeWriterFile faults;
        faults.typeCount = 3;
        QuakeWriterRecord noId = quakeRecord(1, fadingShape(), 0.5f, 0.5f, 0.5f);
        noId.withId = false;
        // Id 3 equals the type count, so it is the first one outside the table.
        QuakeWriterRecord past = quakeRecord(3, fadingShape(), 0.5f, 0.5f, 0.5f);
        QuakeWriterRecord negative = quakeRecord(-1, fadingShape(), 0.5f, 0.5f, 0.5f);
        QuakeWriterRecord junk = quakeRecord(0, fadingShape(), 0.5f, 0.0f, 0.0f);
        junk.idText = "junk";
        QuakeWriterRecord huge = quakeRecord(0, fadingShape(), 0.5f, 0.0f, 0.0f);
        // The number is past the int32 range, whose top is 2147483647.
        huge.idText = "cq_obj_99999999999";
        QuakeWriterRecord gaps = quakeRecord(2, fadingShape(), 0.02f, 0.02f, 0.02f);
        // Goes between the two keys, so the fade's end moves from position 1 to 2 and the written
        // num becomes 3. The point 9.0 lies far from the 0.02 used around it, so it is easy to
        // spot if taken as a key.
        gaps.envelopes[0].keys.insert(gaps.envelopes[0].keys.begin() + 1,
                                      QuakeWriterKey{9.0f, 30, 1, "note", true});
        gaps.envelopes[1].withNum = false;
        gaps.envelopes[2].withOtherAttributes = false;
        gaps.envelopes[3].keys[0].withAttributes = false;
        // The fifth of six, so a true envelope still follows the misnamed one.
        gaps.envelopes[4].element = "Other";
        gaps.envelopes.push_back(quakeConstant(7.0f));  // a seventh envelope
        faults.records = {noId, past, negative, junk, huge, gaps};
        // Id 1 appears in the first library just as the record without an id attribute, so 0.9
        // values in the table could come from nowhere but this second library.
        faults.secondLibrary = {quakeRecord(1, fadingShape(), 0.9f, 0.9f, 0.9f)};
        add("faults", cameraQuakeXml(faults));
    }
    {
        // Numbers no float or int holds, put in place of marker values.
        QuakeWriterFile extreme;
        extreme.typeCount = 2147483647;
        QuakeWriterRecord r = quakeRecord(1, fadingShape(), 0.0f, 0.0f, 0.0f);
        QuakeWriterEnvelope wild;
        wild.num = -7;
        wild.bLoop = -1;
        // A marker for the replacement below. 12345.25 and 12345.5 are exact as floats, so the
        // writer prints them with just these digits.
        wild.initData = 12345.25f;
        wild.keys = {{12345.5f, 123456789, 0}, {-1e30f, 2147483647, 7}, {1e30f, 60, -3}};
        r.envelopes[0] = wild;
        // Claims 40 keys where one is written.
        r.envelopes[1].num = 40;
        extreme.records = {r};
        std::string text = cameraQuakeXml(extreme);
        // "nan" goes into initData, "1e39", above the largest float, into a point, and
        // "99999999999", above the largest int32, into a frame.
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"12345.25", "nan"},
                                       {"12345.5", "1e39"},
                                       {"123456789", "99999999999"}}) {
            // The quotes in the search make it match a whole attribute value, not digits inside a
            // longer one; at + 1 then keeps the opening quote.
            const std::size_t at = text.find("\"" + from + "\"");
            // If the writer's number format changes and a marker is gone, this stops the run
            // instead of letting the input lose its extreme value unnoticed.
            if (at == std::string::npos) throw std::logic_error("no marker " + from);
            text.replace(at + 1, from.size(), to);
        }
        add("extreme_numbers", text);
    }
    {
        QuakeWriterFile overfull;
        overfull.typeCount = 3;
        QuakeWriterRecord r;
        r.id = 2;
        // Eight envelopes of 20 keys each, against the six envelopes and 16 keys a table record
        // holds.
        for (int k = 0; k < 8; ++k) {
            QuakeWriterEnvelope e;
            // Envelope 0 claims no keys though 20 follow; the others give their true number, which
            // is more than the 16 slots.
            e.num = k == 0 ? 0 : 20;
            for (std::int32_t j = 0; j < 20; ++j)
                e.keys.push_back({static_cast<float>(j) * 0.01f, j * 3, j % 3});
            r.envelopes.push_back(e);
        }
        overfull.records = {r};
        add("overfull", cameraQuakeXml(overfull));
    }
    return out;
}

}  // namespace z64test
