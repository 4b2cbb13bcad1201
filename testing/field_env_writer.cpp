// Writer of the field environment's documents.
#include "testing/field_env_writer.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <utility>

#include "testing/codec_writer.h"
#include "testing/coded_file_writer.h"

namespace z64test {
namespace {

// Turns plain entry structs into the text the game's readers take, and into the values such a
// reader should get back. Placement documents are joined directly as strings with two-decimal
// vectors. Settings documents are first built as a tree of SettingsElement, one child per section
// present, and written out in a single recursive pass; the coded file wraps that same text.
// Settings and sky preset rows share settingsNumber, so a float has the same spelling in both.
std::string twoDecimals(const float (&v)[3]) {
    // The largest float has 39 digits before the point, so a component takes at most 43 characters
    // with sign and decimals; three and two commas make 131.
    char text[192];
    std::snprintf(text, sizeof text, "%0.2f,%0.2f,%0.2f", static_cast<double>(v[0]),
                  static_cast<double>(v[1]), static_cast<double>(v[2]));
    return text;
}

// The values the two-decimal text of v reads back to.
std::string readBack(const float (&v)[3], bool bare) {
    // A bare entry keeps these zeros whatever its vectors hold, since its element carries no
    // attributes to read.
    float r[3] = {0.0f, 0.0f, 0.0f};
    if (!bare) {
        for (int i = 0; i < 3; ++i) {
            char text[96];
            // Goes through the same text as the document, so the rounding matches: 12.345f becomes
            // "12.35" and then prints as 12.3500004, while -0.004f becomes "-0.00" and prints as
            // -0.
            std::snprintf(text, sizeof text, "%0.2f", static_cast<double>(v[i]));
            r[i] = std::strtof(text, nullptr);
        }
    }
    char text[192];
    std::snprintf(text, sizeof text, "%.9g,%.9g,%.9g", static_cast<double>(r[0]),
                  static_cast<double>(r[1]), static_cast<double>(r[2]));
    return text;
}

}  // namespace

std::string effectPlacementDocument(const std::vector<EffectPlacementEntry>& entries,
                                    const std::string& root) {
    if (entries.empty()) return "<" + root + "/>\n";
    std::string text = "<" + root + ">\n";
    for (const EffectPlacementEntry& e : entries) {
        // The element name and the root name go in unescaped, so they must be valid XML names.
        text += "    <" + e.element;
        // A bare entry ends up as just its name in a self-closing element; otherwise all four
        // attributes are written, even when they are zero.
        if (!e.bare) {
            text += " eff_no=\"" + std::to_string(e.number) + "\"";
            text += " pos=\"" + twoDecimals(e.position) + "\"";
            text += " rot=\"" + twoDecimals(e.rotation) + "\"";
            text += " scale=\"" + twoDecimals(e.scale) + "\"";
        }
        text += "/>\n";
    }
    return text + "</" + root + ">\n";
}

std::vector<EffectPlacementEntry> effectPlacementSampleEntries() {
    // Entries start with zero vectors, and entry 1 keeps them: it shows a full element whose
    // values are all zero, unlike a bare one, which has no attributes.
    std::vector<EffectPlacementEntry> entries(3);
    const auto set = [](float(&v)[3], float x, float y, float z) {
        v[0] = x;
        v[1] = y;
        v[2] = z;
    };
    entries[0].number = 684;
    set(entries[0].position, 12.345f, -0.004f, 1000.5f);
    set(entries[0].rotation, 0.0f, 90.0f, -45.125f);
    set(entries[0].scale, 1.0f, 1.0f, 1.0f);
    entries[1].number = 0;
    entries[2].number = -1;
    set(entries[2].position, -7.999f, 3.14159f, 250.0f);
    set(entries[2].rotation, 359.996f, -0.5f, 12.0f);
    set(entries[2].scale, 0.25f, 2.5f, 0.1f);
    return entries;
}

std::string effectPlacementReadBack(const std::vector<EffectPlacementEntry>& entries) {
    std::string lines;
    std::size_t count = 0;
    for (const EffectPlacementEntry& e : entries) {
        // Skipped entries are still in the document; they test that the reader passes over other
        // element names, so they must not count here.
        if (e.element != "effect") continue;
        ++count;
        lines += "effect " + std::to_string(e.bare ? 0 : e.number) + " " +
                 readBack(e.position, e.bare) + " " + readBack(e.rotation, e.bare) + " " +
                 readBack(e.scale, e.bare) + "\n";
    }
    // The count is known only after the loop, so the lines are gathered apart and put behind it.
    return "placements " + std::to_string(count) + "\n" + lines;
}

// ---- the settings document ----

namespace {

// One element being written: its attributes in order, then its children.
class SettingsElement {
public:
    explicit SettingsElement(std::string name) : m_name(std::move(name)) {}

    // The other attribute writers end here, so this is the one place that decides on absence and
    // escaping. Attributes appear in the order of the calls, and a name given twice would be
    // written twice.
    void text(const char* name, const std::optional<std::string>& value) {
        if (value) m_attributes += std::string(" ") + name + "=\"" + xmlEscaped(*value) + "\"";
    }
    void number(const char* name, const std::optional<float>& value) {
        if (value) text(name, settingsNumber(*value));
    }
    void integer(const char* name, const std::optional<std::int32_t>& value) {
        if (value) text(name, std::to_string(*value));
    }
    template <std::size_t N>
    void vector(const char* name, const std::optional<std::array<float, N>>& value) {
        // The vector is present or absent as a whole; a single component can't be left out.
        if (!value) return;
        std::string joined;
        for (std::size_t i = 0; i < N; ++i) {
            if (i > 0) joined += ",";
            joined += settingsNumber((*value)[i]);
        }
        // Passes the joined text on as one attribute: {0, 0.5, 1000000} gives "0,0.5,1e+06".
        text(name, joined);
    }
    // The reference points into m_children, so the next child() on the same parent may move the
    // elements and leave it dangling. Finish one child, with all its own children, before asking
    // the parent for another. Adding children to the child itself is fine.
    SettingsElement& child(std::string name) {
        m_children.emplace_back(std::move(name));
        return m_children.back();
    }

    // Attributes are kept apart from children and written first, so an attribute added after a
    // child still lands in the opening tag.
    void write(std::string& out, int depth) const {
        const std::string indent(static_cast<std::size_t>(2 * depth), ' ');
        out += indent + "<" + m_name + m_attributes;
        // An element without children closes itself, with or without attributes.
        if (m_children.empty()) {
            out += "/>\n";
            return;
        }
        out += ">\n";
        for (const SettingsElement& c : m_children) c.write(out, depth + 1);
        out += indent + "</" + m_name + ">\n";
    }

private:
    std::string m_name;
    std::string m_attributes;
    // A vector of the class inside the class itself is allowed because std::vector accepts an
    // incomplete element type since C++17.
    std::vector<SettingsElement> m_children;
};

// Builds three levels: camera, its areas, and the points of each area. Each reference is used up
// before its parent gets another child, as child() requires. The attribute names are literals and
// mix several styles, so they can't be derived from the member names.
void writeCamera(SettingsElement& root, const FieldCameraEntry& c) {
    SettingsElement& e = root.child("camera");
    e.vector("center_position", c.centerPosition);
    e.vector("pivot_position", c.pivotPosition);
    e.vector("boundary_min", c.boundaryMin);
    e.vector("boundary_max", c.boundaryMax);
    e.text("zoom_mode", c.zoomMode);
    e.text("free_camera", c.freeCamera);
    e.text("tracking_y_vector", c.trackingYVector);
    e.number("bb_scale", c.bbScale);
    for (const FieldCameraAreaEntry& a : c.areas) {
        SettingsElement& area = e.child("area");
        area.vector("tlPosition", a.tlPosition);
        area.vector("brPosition", a.brPosition);
        area.text("tag", a.tag);
        for (const FieldCameraPointEntry& p : a.points) {
            SettingsElement& point = area.child("point");
            point.vector("diffPosition", p.diffPosition);
            point.vector("position", p.position);
            point.number("length", p.length);
            point.number("radian", p.radian);
            point.number("heigiht_lower_limit", p.heightLowerLimit);
            point.number("lookRad", p.lookRad);
            point.number("lookRadOffsetMin", p.lookRadOffsetMin);
            point.number("lookRadOffsetMax", p.lookRadOffsetMax);
            point.number("pitchMax", p.pitchMax);
            point.number("pitchMin", p.pitchMin);
            point.number("fov", p.fov);
            point.number("bumper_follow_speed", p.bumperFollowSpeed);
            point.number("bumper_max_distance", p.bumperMaxDistance);
            point.number("zoom_time", p.zoomTime);
            point.number("zoom_distance", p.zoomDistance);
        }
    }
}

// The light's own ambient is an attribute of the light element and separate from the ambient a
// param may carry. Params keep the order of the vector.
void writeLight(SettingsElement& root, const FieldLightEntry& l) {
    SettingsElement& e = root.child("light");
    e.vector("ambient", l.ambient);
    for (const FieldLightParamEntry& p : l.params) {
        SettingsElement& param = e.child("param");
        param.text("type", p.type);
        param.text("name", p.name);
        param.vector("pos", p.pos);
        param.vector("dir", p.dir);
        param.vector("rot", p.rot);
        param.vector("color", p.color);
        param.vector("ambient", p.ambient);
        param.number("att0", p.att0);
        param.number("att1", p.att1);
        param.number("att2", p.att2);
        param.number("range", p.range);
        param.number("inner", p.inner);
        param.number("outer", p.outer);
        // The one whole number in the settings document; the rest are floats or texts.
        param.integer("attach", p.attach);
    }
}

// The three lists are written one after another under a single element, so an order that mixes
// waves with shakers can't be expressed. With all lists empty the element is still written,
// without children.
void writeWind(SettingsElement& root, const FieldWindEntry& w) {
    SettingsElement& e = root.child("wind_root");
    for (const FieldNodeShakerEntry& n : w.nodeShakers) {
        SettingsElement& shaker = e.child("n_shaker");
        shaker.text("keyword", n.keyword);
        shaker.number("weight", n.weight);
        shaker.vector("axis", n.axis);
        shaker.number("axis_power", n.axisPower);
        shaker.number("max_angle", n.maxAngle);
        shaker.number("char_range", n.charRange);
        shaker.number("char_power", n.charPower);
    }
    for (const FieldWindWaveEntry& v : w.waves) {
        SettingsElement& wave = e.child("wind");
        wave.vector("dir", v.dir);
        wave.number("power", v.power);
        wave.number("freq", v.freq);
        wave.number("shift", v.shift);
    }
    for (const FieldVertexShakerEntry& v : w.vertexShakers) {
        SettingsElement& shaker = e.child("v_shaker");
        shaker.text("keyword", v.keyword);
        shaker.number("height", v.height);
        shaker.number("root_height", v.rootHeight);
        shaker.number("shake_time", v.shakeTime);
        shaker.number("shift_x", v.shiftX);
        shaker.number("shift_z", v.shiftZ);
        shaker.number("weight", v.weight);
    }
}

}  // namespace

// Without a format argument, to_chars gives the shortest text that reads back to the same float,
// whatever the locale: 0.1f gives "0.1", where nine digits would give 0.100000001.
std::string settingsNumber(float value) {
    // The shortest form of a float stays far below 64 characters, so the conversion can't run out
    // of room and the error code is not looked at.
    char text[64];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
    // to_chars writes no terminating zero, so the end comes from r.ptr.
    return std::string(text, r.ptr);
}

// Each section is tested on its own: an absent one adds nothing, while one that is present with
// all fields empty still adds an element without attributes. The order of the blocks is the order
// in the document, so a new section must go in at its proper place. The references named e live
// only inside their blocks, which keeps them from outlasting the next root.child call.
std::string fieldSettingsDocument(const FieldSettingsEntry& s, const std::string& rootName) {
    SettingsElement root(rootName);
    if (s.camera) writeCamera(root, *s.camera);
    if (s.fog) {
        SettingsElement& e = root.child("fog");
        e.number("start", s.fog->start);
        e.number("end", s.fog->end);
        e.number("ambient", s.fog->ambient);
        e.number("mieG", s.fog->mieG);
        e.number("rayleighPow", s.fog->rayleighPow);
        e.vector("mieRGB", s.fog->mieRGB);
        e.vector("rayleighRGB", s.fog->rayleighRGB);
    }
    if (s.light) writeLight(root, *s.light);
    if (s.sphere) {
        SettingsElement& e = root.child("sphere");
        e.vector("offset", s.sphere->offset);
        e.vector("scale", s.sphere->scale);
        e.text("tracking_camera", s.sphere->trackingCamera);
    }
    if (s.hdr) {
        SettingsElement& e = root.child("hdr");
        e.number("threshold", s.hdr->threshold);
        e.number("glow_add_rate", s.hdr->glowAddRate);
        e.number("glow_limit", s.hdr->glowLimit);
    }
    if (s.charaShader) {
        SettingsElement& e = root.child("chara_shader");
        e.vector("light_dir", s.charaShader->lightDir);
        e.vector("light_color", s.charaShader->lightColor);
        e.vector("rim_light_dir", s.charaShader->rimLightDir);
        e.vector("rim_light_color", s.charaShader->rimLightColor);
        e.vector("point_light_strength", s.charaShader->pointLightStrength);
    }
    if (s.patternMap) {
        SettingsElement& e = root.child("pattern_map");
        e.number("speed_u", s.patternMap->speedU);
        e.number("speed_v", s.patternMap->speedV);
        e.number("area_width", s.patternMap->areaWidth);
        e.number("area_height", s.patternMap->areaHeight);
    }
    if (s.cameraCollision) {
        SettingsElement& e = root.child("camera_ct");
        e.number("trans_speed", s.cameraCollision->transSpeed);
        e.number("camera_radius", s.cameraCollision->cameraRadius);
        e.vector("box_size_offset", s.cameraCollision->boxSizeOffset);
        e.vector("box_size_offset2", s.cameraCollision->boxSizeOffset2);
        e.vector("box_size_offset3", s.cameraCollision->boxSizeOffset3);
    }
    if (s.wind) writeWind(root, *s.wind);
    // The temporary reference is used within the statement, so the single attribute needs no
    // block.
    if (s.userZoom) root.child("user_zoom").number("relative_limit", s.userZoom->relativeLimit);
    if (s.displayRange) {
        SettingsElement& e = root.child("disp_range");
        e.number("chara", s.displayRange->chara);
        e.number("obj1", s.displayRange->obj1);
        e.number("obj2", s.displayRange->obj2);
        e.number("eff", s.displayRange->eff);
        e.number("shadow", s.displayRange->shadow);
    }
    if (s.lightMap) {
        SettingsElement& e = root.child("light_map");
        e.vector("terrain_diffuse_scaler3", s.lightMap->terrainDiffuseScaler3);
        e.vector("object_diffuse_scaler3", s.lightMap->objectDiffuseScaler3);
    }
    // A plain flag, as this element has no attributes: its presence is the whole setting.
    if (s.ssao) root.child("ssao");
    // The declaration must come before the root. Nothing is written until here, so the tree is
    // complete when the single pass starts at depth 0.
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    root.write(text, 0);
    return text;
}

std::vector<std::uint8_t> fieldSettingsCodedFile(const FieldSettingsEntry& settings,
                                                 const std::string& root) {
    const std::string text = fieldSettingsDocument(settings, root);
    // The span only views text, which is a named local so that it lives until codedFile has
    // returned. The size leaves out the string's terminating zero.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    return codedFile(std::span(bytes, text.size()), CodedHeader::Version2, 0x1234);
}

// ---- sky preset tables ----

const std::array<const char*, kLightSetColumnCount>& lightSetColumns() {
    // The position in this table is the index into LightSetValues: 0 is ambLit_r, 24 is fog_start
    // and 38 is sphere_night. One name too many fails to compile, but one too few leaves a null
    // pointer at the end, so change the count and the list together. Static storage keeps the
    // returned reference valid.
    static constexpr std::array<const char*, kLightSetColumnCount> kColumns = {
        "ambLit_r",        "ambLit_g",     "ambLit_b",      "ambLit_a",    "parLit_r",
        "parLit_g",        "parLit_b",     "parLit_rotX",   "parLit_rotY", "clit_dx",
        "clit_dy",         "clit_dz",      "clit_r",        "clit_g",      "clit_b",
        "clit_a",          "crim_dx",      "crim_dy",       "crim_dz",     "crim_r",
        "crim_g",          "crim_b",       "crim_a",        "cpl_str",     "fog_start",
        "fog_end",         "fog_scatG",    "fog_scatPow",   "fog_amb",     "fog_mieR",
        "fog_mieG",        "fog_mieB",     "fog_rayleR",    "fog_rayleG",  "fog_rayleB",
        "sphere_mountain", "sphere_clear", "sphere_cloudy", "sphere_night"};
    return kColumns;
}

// XmlRow has to be the same type as the vector of pairs in the header's declaration. A zero is a
// given value and gets its cell; only an empty optional is skipped. With index 24 set to 300 and
// the rest empty, the row is the single cell fog_start, "300".
XmlRow lightSetRow(const LightSetValues& values) {
    XmlRow row;
    for (std::size_t i = 0; i < kLightSetColumnCount; ++i)
        if (values[i]) row.emplace_back(lightSetColumns()[i], settingsNumber(*values[i]));
    return row;
}

}  // namespace z64test
