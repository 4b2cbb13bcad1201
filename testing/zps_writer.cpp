// Writer of post-effect shader streams.
#include "testing/zps_writer.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/d3d9/programs.h"
#include "testing/byte_writer.h"

namespace z64test {

// Serialises a ZpsPlan into a post-effect shader stream for tests: header, body, pixel shaders,
// vertex shaders, then trailing bytes. zpsFile first gathers the texts into one string area, then
// zpsBody writes the record tables that point into it, and the header is filled from the resulting
// counts and sizes. zpsLayout repeats the same steps to report where each table starts, so that
// tests can patch a finished stream with putZpsWord and putZpsHalf. Optional plan fields replace
// single computed values and leave the rest of the stream as it was.
std::uint32_t zpsNameHash(const std::string& text) {
    if (text.empty()) return 0;
    std::uint32_t hash = static_cast<std::uint32_t>(static_cast<signed char>(text[0]));
    std::uint32_t weight = 31;
    // The loop starts at the first character again, so that one counts twice: "A" gives 65 + 65 *
    // 31 = 2080, and "AB" adds 66 * 961 for 65506. Characters from 0x80 up are sign-extended
    // before the multiplication, and the sum wraps at 32 bits.
    for (char ch : text) {
        hash += static_cast<std::uint32_t>(static_cast<signed char>(ch)) * weight;
        weight *= 31;
    }
    return hash;
}

// Reads a little-endian word at any byte offset, aligned or not. The checked at() throws
// std::out_of_range when the word runs past the end.
std::uint32_t zpsWord(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(bytes.at(at + i)) << (8 * i);
    return value;
}

// Overwrites four bytes in place and never grows the vector, so the offsets of a ZpsLayout stay
// valid after a patch. Past the end it throws like zpsWord.
void putZpsWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

void putZpsHalf(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
    bytes.at(at) = static_cast<std::uint8_t>(value);
    bytes.at(at + 1) = static_cast<std::uint8_t>(value >> 8);
}

namespace {

// The string area: every text once, in order of first use.
class ZpsStringArea {
public:
    // Texts are stored with a closing zero, and a repeat adds nothing: "Main", "Copy", "Main"
    // gives offsets 0, 5 and 0 and a size of 10. An empty text is stored too, as a lone zero.
    void add(const std::string& text) {
        if (offsets_.count(text) != 0) return;
        offsets_[text] = static_cast<std::uint32_t>(bytes_.size());
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        bytes_.push_back(0);
    }
    std::uint32_t size() const { return static_cast<std::uint32_t>(bytes_.size()); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    // The text's offset, or the override (kZpsStringAreaEnd: the area's size).
    std::uint32_t offset(const std::string& text, const std::optional<std::uint32_t>& over) const {
        if (over) return *over == kZpsStringAreaEnd ? size() : *over;
        // Throws when the text was never added, so zpsStrings must add each text that zpsBody
        // looks up without an override.
        return offsets_.at(text);
    }
    // Stands for an absent text: the offset just past the last stored byte, which no stored text
    // can have. It is final once the area is complete, so records are written after the gathering.
    std::uint32_t none() const { return size(); }

private:
    // Start of each stored text in bytes_, also used to spot repeats.
    std::map<std::string, std::uint32_t> offsets_;
    std::vector<std::uint8_t> bytes_;
};

// Gathers texts in a fixed order that decides their offsets. A text whose offset is overridden is
// left out, since its record will not look it up; it may still be present through another record.
// The conditions here must match the lookups in zpsBody, or offset() throws there.
ZpsStringArea zpsStrings(const ZpsPlan& plan) {
    ZpsStringArea area;
    for (const ZpsParameter& p : plan.parameters) {
        if (!p.nameOffset) area.add(p.name);
        if (!p.semantic.empty() && !p.semanticOffset) area.add(p.semantic);
    }
    // Annotation strings have no offset override; an empty one counts as absent and is written as
    // none().
    for (const ZpsAnnotation& a : plan.annotations)
        for (const std::string& s : a.strings)
            if (!s.empty()) area.add(s);
    for (const ZpsTexture& t : plan.textures) {
        if (!t.nameOffset) area.add(t.name);
        if (!t.semantic.empty() && !t.semanticOffset) area.add(t.semantic);
    }
    for (const ZpsSampler& s : plan.samplers)
        if (!s.nameOffset) area.add(s.name);
    for (const ZpsTechnique& t : plan.techniques) {
        if (!t.nameOffset) area.add(t.name);
        for (const ZpsPass& p : t.passes) {
            if (!p.nameOffset) area.add(p.name);
            if (!p.functorOffset) area.add(p.functor);
        }
    }
    return area;
}

// Passes of all techniques together. The header uses this for passes, pass setups and render
// states alike, because zpsBody writes one record of each per pass.
std::size_t zpsPassTotal(const ZpsPlan& plan) {
    std::size_t n = 0;
    for (const ZpsTechnique& t : plan.techniques) n += t.passes.size();
    return n;
}

void zpsAppendBytes(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void zpsAppendZeros(std::vector<std::uint8_t>& out, std::size_t n) {
    out.resize(out.size() + n, 0);
}

// One table entry: a zero word and then the mask, 8 bytes in the narrow form and 16 in the wide
// one. The narrow form keeps passes 0 to 31 and drops the other two mask words.
void zpsAppendMask(std::vector<std::uint8_t>& out, const std::array<std::uint32_t, 3>& mask,
                   bool wide) {
    appendWord(out, 0);
    appendWord(out, mask[0]);
    if (wide) {
        appendWord(out, mask[1]);
        appendWord(out, mask[2]);
    }
}

// The computed mask of (technique, index) over the passes' use lists.
std::array<std::uint32_t, 3> zpsUseMask(const ZpsTechnique& t, std::uint16_t index, bool sampler) {
    std::array<std::uint32_t, 3> mask{};
    // Bit j stands for the technique's own pass j, counted from 0 in each technique: pass 37 sets
    // bit 5 of word 1. The limit of 96 keeps j / 32 inside the three words, so later passes leave
    // no trace.
    for (std::size_t j = 0; j < t.passes.size() && j < 96; ++j) {
        const auto& uses = sampler ? t.passes[j].samplers : t.passes[j].parameters;
        if (std::find(uses.begin(), uses.end(), index) != uses.end())
            mask[j / 32] |= 1u << (j % 32);
    }
    return mask;
}

void zpsAppendMaskTable(std::vector<std::uint8_t>& out, const ZpsPlan& plan, bool sampler,
                        bool wide) {
    const std::size_t count = sampler ? plan.samplers.size() : plan.parameters.size();
    for (const ZpsTechnique& t : plan.techniques) {
        const auto& given = sampler ? t.samplerMasks : t.parameterMasks;
        // Rows are techniques and columns are parameters or samplers, so the entry index is
        // technique * count + i. With 3 parameters, parameter 2 of technique 1 is entry 5, at byte
        // 40 of a narrow table.
        for (std::size_t i = 0; i < count; ++i) {
            // Given masks replace the computed ones for the whole technique. A list that is too
            // short is filled up with zero masks and extra entries are ignored, so the table size
            // always follows the plan's item count.
            const std::array<std::uint32_t, 3> mask =
                given.empty() ? zpsUseMask(t, static_cast<std::uint16_t>(i), sampler)
                              : (i < given.size() ? given[i] : std::array<std::uint32_t, 3>{});
            zpsAppendMask(out, mask, wide);
        }
    }
}

// Writes the body; the layout's offsets are relative to the stream (header included).
std::vector<std::uint8_t> zpsBody(const ZpsPlan& plan, const ZpsStringArea& area,
                                  ZpsLayout& layout) {
    // "3100" alone has the narrow masks; any other version text, known or not, gets the wide ones.
    const bool wide = plan.version != "3100";
    layout.maskEntryBytes = wide ? 16 : 8;
    layout.stringAreaSize = area.size();
    std::vector<std::uint8_t> out;
    // Records the position of the next byte to be written, so it must run right before its table.
    // The header is not in out yet, hence the added kZpsHeaderBytes.
    auto mark = [&](std::size_t& at) { at = kZpsHeaderBytes + out.size(); };

    mark(layout.strings);
    zpsAppendBytes(out, area.bytes());

    mark(layout.parameters);
    // Running offset of each value inside the defaults block. It advances by the real value size
    // even when the stated size or offset is overridden, so a fault in one parameter leaves the
    // next ones right: two 16-byte values get 0 and 16.
    std::uint32_t valueAt = 0;
    // 44 bytes per parameter: six words, six single bytes, three halves and two words.
    for (const ZpsParameter& p : plan.parameters) {
        appendWord(out, area.offset(p.name, p.nameOffset));
        // The override is tried first, and then the text argument is ignored, which is why an
        // empty one will do.
        appendWord(out, p.semanticOffset     ? area.offset("", p.semanticOffset)
                        : p.semantic.empty() ? area.none()
                                             : area.offset(p.semantic, std::nullopt));
        appendWord(out, p.hash ? *p.hash : zpsNameHash(p.name));
        // Follows the semantic text alone, so overriding the semantic's offset does not change
        // this flag.
        appendWord(out, p.semantic.empty() ? 0 : 1);
        appendWord(out, 0);
        appendWord(out, p.typeCode);
        out.push_back(0);
        out.push_back(0);
        out.push_back(p.elements);
        out.push_back(0);
        out.push_back(p.inContainer ? 1 : 0);
        out.push_back(p.secondContainer ? 1 : 0);
        appendHalf(out, 0);
        appendHalf(out, p.annotation);
        appendHalf(out, 0);
        appendWord(out, p.valueSize ? *p.valueSize : static_cast<std::uint32_t>(p.value.size()));
        appendWord(out, p.valueOffset ? *p.valueOffset : valueAt);
        valueAt += static_cast<std::uint32_t>(p.value.size());
    }

    mark(layout.annotations);
    for (const ZpsAnnotation& a : plan.annotations) {
        std::uint32_t flags = 0;
        for (int i = 0; i < 3; ++i) {
            const std::string& s = a.strings[static_cast<std::size_t>(i)];
            appendWord(out, s.empty() ? area.none() : area.offset(s, std::nullopt));
            // Bit i marks string i as present: strings 0 and 2 without 1 give 5.
            if (!s.empty()) flags |= 1u << i;
        }
        appendWord(out, a.value);
        for (std::uint64_t v : a.values) {
            // 64-bit values go out low word first, which keeps them little-endian as a whole.
            appendWord(out, static_cast<std::uint32_t>(v));
            appendWord(out, static_cast<std::uint32_t>(v >> 32));
        }
        appendWord(out, a.flags ? *a.flags : flags);
    }

    mark(layout.defaults);
    // Values are packed in parameter order without padding. This must stay the order and spacing
    // that valueAt counted above.
    for (const ZpsParameter& p : plan.parameters) zpsAppendBytes(out, p.value);

    mark(layout.textures);
    for (const ZpsTexture& t : plan.textures) {
        appendWord(out, area.offset(t.name, t.nameOffset));
        appendWord(out, t.semanticOffset     ? area.offset("", t.semanticOffset)
                        : t.semantic.empty() ? area.none()
                                             : area.offset(t.semantic, std::nullopt));
        appendWord(out, t.hash ? *t.hash : zpsNameHash(t.name));
        appendWord(out, t.semantic.empty() ? 0 : 1);
        appendWord(out, t.kind);
        appendHalf(out, t.format);
        appendHalf(out, 0);
    }

    mark(layout.formats);
    for (const ZpsTextureFormat& f : plan.formats) {
        appendWord(out, f.format);
        appendWord(out, f.width);
        appendWord(out, f.height);
        appendFloat(out, f.widthScale);
        appendFloat(out, f.heightScale);
        for (std::uint8_t flag : f.flags) out.push_back(flag);
        out.push_back(0);
    }

    mark(layout.samplers);
    for (std::size_t i = 0; i < plan.samplers.size(); ++i) {
        const ZpsSampler& s = plan.samplers[i];
        appendWord(out, area.offset(s.name, s.nameOffset));
        appendWord(out, 0);
        appendWord(out, s.hash ? *s.hash : zpsNameHash(s.name));
        appendWord(out, 0);
        // Sampler i uses state record i by default, which holds because the states are written
        // from the same list in the same order.
        appendHalf(out, s.stateIndex ? *s.stateIndex : static_cast<std::uint16_t>(i));
        appendHalf(out, 0);
    }
    mark(layout.samplerStates);
    for (const ZpsSampler& s : plan.samplers) {
        appendWord(out, s.texture);
        appendWord(out, s.minFilter);
        appendWord(out, s.magFilter);
        appendWord(out, s.addressU);
        appendWord(out, s.addressV);
    }

    mark(layout.techniques);
    // Index of a technique's first pass in the pass table shared by all techniques. Techniques
    // with 2 and 3 passes start at 0 and 2. It advances by the real pass count, whatever passCount
    // states.
    std::uint16_t first = 0;
    for (const ZpsTechnique& t : plan.techniques) {
        appendWord(out, area.offset(t.name, t.nameOffset));
        appendWord(out, t.hash ? *t.hash : zpsNameHash(t.name));
        appendHalf(out, t.firstPass ? *t.firstPass : first);
        appendHalf(out, t.passCount ? *t.passCount : static_cast<std::uint16_t>(t.passes.size()));
        first = static_cast<std::uint16_t>(first + t.passes.size());
    }

    mark(layout.parameterMasks);
    zpsAppendMaskTable(out, plan, false, wide);
    mark(layout.samplerMasks);
    zpsAppendMaskTable(out, plan, true, wide);

    mark(layout.passes);
    // Counts on across techniques, unlike the bits of the masks, since the setup records below
    // form a single list in this same pass order.
    std::uint16_t passIndex = 0;
    for (const ZpsTechnique& t : plan.techniques)
        for (const ZpsPass& p : t.passes) {
            appendWord(out, area.offset(p.name, p.nameOffset));
            appendWord(out, p.hash ? *p.hash : zpsNameHash(p.name));
            appendWord(out, 0);
            appendWord(out, p.vertexShader);
            appendWord(out, p.pixelShader);
            appendHalf(out, 0);
            appendHalf(out, p.setupIndex ? *p.setupIndex : passIndex);
            appendWord(out, 0);
            ++passIndex;
        }

    mark(layout.passSetups);
    for (const ZpsTechnique& t : plan.techniques)
        for (const ZpsPass& p : t.passes) {
            appendWord(out, area.offset(p.functor, p.functorOffset));
            for (float a : p.arguments) appendFloat(out, a);
            appendHalf(out, p.outputKey);
            appendHalf(out, p.inputKey);
            appendWord(out, p.clearColor);
            out.push_back(p.clear);
            out.push_back(p.clearOnce);
            appendHalf(out, 0);
            // Margins may be negative; the cast keeps their two's complement bits, so -1 is
            // written as FF FF.
            for (std::int16_t m :
                 {p.targetMarginX, p.targetMarginY, p.sourceMarginX, p.sourceMarginY})
                appendHalf(out, static_cast<std::uint16_t>(m));
            appendWord(out, p.sampleOffsetParameter);
            for (std::uint8_t l : p.linked) out.push_back(l);
        }

    // One 12-byte record per pass, again in pass order.
    mark(layout.renderStates);
    for (const ZpsTechnique& t : plan.techniques)
        for (const ZpsPass& p : t.passes) {
            out.push_back(p.alphaBlend);
            out.push_back(p.alphaTest);
            out.push_back(p.alphaRef);
            out.push_back(0);
            appendWord(out, p.blendWord);
            appendWord(out, p.alphaFunc);
        }

    // Padding lies before the bodyEnd mark, so it counts in the header's data size and moves the
    // shaders back; the plan's trailing bytes do neither.
    zpsAppendBytes(out, plan.bodyPadding);
    mark(layout.bodyEnd);
    return out;
}

// Packs the first four characters with the first in the lowest byte, so that a little-endian write
// puts them in reading order: "3100" becomes 0x30303133. A shorter text leaves the upper bytes
// zero.
std::uint32_t zpsVersionWord(const std::string& version) {
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < 4 && i < version.size(); ++i)
        word |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(version[i])) << (8 * i);
    return word;
}

}  // namespace

ZpsLayout zpsLayout(const ZpsPlan& plan) {
    ZpsLayout layout{};
    const std::vector<std::uint8_t> file = zpsFile(plan);
    // Run again just for the marks, because zpsFile keeps its own layout to itself. Both runs see
    // the same plan and so agree.
    zpsBody(plan, zpsStrings(plan), layout);
    // The shaders follow the body without a gap, pixel shaders first.
    layout.shaders = layout.bodyEnd;
    // End of the last shader, which leaves the plan's trailing bytes outside.
    layout.end = file.size() - plan.trailing.size();
    return layout;
}

std::vector<std::uint8_t> zpsFile(const ZpsPlan& plan) {
    const ZpsStringArea area = zpsStrings(plan);
    ZpsLayout layout{};
    const std::vector<std::uint8_t> body = zpsBody(plan, area, layout);
    const ZpsHeaderOverrides& h = plan.header;
    const std::size_t passes = zpsPassTotal(plan);
    std::uint32_t defaults = 0;
    for (const ZpsParameter& p : plan.parameters)
        defaults += static_cast<std::uint32_t>(p.value.size());
    // One maximum over both shader kinds, taken from the code bytes and not from the stated sizes.
    // It stays 0 without shaders.
    std::uint32_t largest = 0;
    for (const ZpsPixelShader& s : plan.pixelShaders)
        largest = std::max(largest, static_cast<std::uint32_t>(s.code.size()));
    for (const ZpsVertexShader& s : plan.vertexShaders)
        largest = std::max(largest, static_cast<std::uint32_t>(s.code.size()));
    auto half = [](const std::optional<std::uint16_t>& over, std::size_t value) {
        // Computed counts are cut to 16 bits, so 65536 items would be stated as 0.
        return over ? *over : static_cast<std::uint16_t>(value);
    };

    // The header fields add up to 100 bytes: 52 before the counts, 20 for the ten halves and 28
    // after them. The marks in zpsBody take kZpsHeaderBytes for the same length, so adding or
    // removing a field here must go with a change of that constant.
    std::vector<std::uint8_t> out;
    appendWord(out, h.tag ? *h.tag : zpsVersionWord("_SPZ"));
    appendWord(out, h.version ? *h.version : zpsVersionWord(plan.version));
    zpsAppendZeros(out, 8);
    appendWord(out, h.headerSize ? *h.headerSize : static_cast<std::uint32_t>(kZpsHeaderBytes));
    zpsAppendZeros(out, 32);
    appendHalf(out, half(h.parameters, plan.parameters.size()));
    appendHalf(out, half(h.textures, plan.textures.size()));
    appendHalf(out, half(h.samplers, plan.samplers.size()));
    appendHalf(out, half(h.passes, passes));
    appendHalf(out, half(h.techniques, plan.techniques.size()));
    appendHalf(out, half(h.annotations, plan.annotations.size()));
    appendHalf(out, half(h.formats, plan.formats.size()));
    appendHalf(out, half(h.passSetups, passes));
    appendHalf(out, 0);
    appendHalf(out, half(h.renderStates, passes));
    appendWord(out, 0);
    // The vertex count comes before the pixel count, although the pixel shaders are written before
    // the vertex shaders further down.
    appendWord(out, h.vertexCount ? *h.vertexCount
                                  : static_cast<std::uint32_t>(plan.vertexShaders.size()));
    appendWord(out,
               h.pixelCount ? *h.pixelCount : static_cast<std::uint32_t>(plan.pixelShaders.size()));
    // Covers header and body and stops where the first shader record starts.
    appendWord(
        out, h.dataSize ? *h.dataSize : static_cast<std::uint32_t>(kZpsHeaderBytes + body.size()));
    appendWord(out, h.stringAreaSize ? *h.stringAreaSize : area.size());
    appendWord(out, h.defaultBlockSize ? *h.defaultBlockSize : defaults);
    appendWord(out, h.largestShader ? *h.largestShader : largest);

    zpsAppendBytes(out, body);
    for (const ZpsPixelShader& s : plan.pixelShaders) {
        // The stated size may be overridden, but the code is written whole, so a wrong size shifts
        // what a sequential reader takes for the next record.
        appendWord(out, s.size ? *s.size : static_cast<std::uint32_t>(s.code.size()));
        zpsAppendBytes(out, s.code);
    }
    for (const ZpsVertexShader& s : plan.vertexShaders) {
        // Vertex records carry two more words ahead of the size than pixel records do.
        appendWord(out, s.kind);
        appendWord(out, s.sampling);
        appendWord(out, s.size ? *s.size : static_cast<std::uint32_t>(s.code.size()));
        zpsAppendBytes(out, s.code);
    }
    zpsAppendBytes(out, plan.trailing);
    return out;
}

// 16 bytes with x first, the form in which zpsSmallPlan gives a parameter's default value.
std::vector<std::uint8_t> zpsFloat4(float x, float y, float z, float w) {
    std::vector<std::uint8_t> out;
    for (float v : {x, y, z, w}) appendFloat(out, v);
    return out;
}

std::vector<std::uint8_t> zpsPixelCode(const std::vector<std::string>& float4Constants,
                                       const std::vector<std::string>& samplers,
                                       const std::vector<std::uint32_t>& program) {
    std::vector<BlobConstant> constants;
    // Registers are handed out in list order from 0, so reordering the names moves the constants.
    std::uint16_t reg = 0;
    for (const std::string& name : float4Constants)
        constants.push_back({name, 2, 1, 3, reg++, 1, 1, 4});
    // Samplers are numbered on their own, so the first sampler gets 0 even when a constant has it
    // too.
    reg = 0;
    for (const std::string& name : samplers) constants.push_back({name, 3, 4, 10, reg++, 1, 1, 1});
    if (!program.empty()) return codeBlobWithProgram(true, 2, 0, constants, program);
    return codeBlob(true, 2, 0, constants, 4);
}

std::vector<std::uint8_t> zpsVertexCode(bool texParam, unsigned offsetRegisters,
                                        const std::vector<std::string>& float4Constants) {
    std::vector<BlobConstant> constants;
    constants.push_back({"g_vPosOffset", 2, 1, 3, 0, 1, 1, 4});
    if (texParam) constants.push_back({"g_vTexParam", 2, 1, 3, 1, 1, 1, 4});
    // Register 0 is the position offset and 1 is kept for g_vTexParam even when texParam is false,
    // so the later constants do not move with that flag.
    std::uint16_t reg = 2;
    if (offsetRegisters != 0) {
        const auto m = static_cast<std::uint16_t>(offsetRegisters);
        constants.push_back({"g_vUVOffsetSampling", 2, 1, 3, reg, m, 1, 4, m});
        // The sampling array takes one register per offset: with 3 offsets it holds 2 to 4 and the
        // first named constant gets 5. Without offsets that constant gets 2.
        reg = static_cast<std::uint16_t>(reg + m);
    }
    for (const std::string& name : float4Constants)
        constants.push_back({name, 2, 1, 3, reg++, 1, 1, 4});
    return codeBlob(false, 3, 0, constants, 6);
}

// Differs from zpsVertexCode in carrying a program, so the registers come from shared constants
// instead of being counted here.
std::vector<std::uint8_t> zpsQuadVertexCode(unsigned offsetRegisters) {
    std::vector<BlobConstant> constants = {
        {"g_vPosOffset", 2, 1, 3, kZpsCopyPosOffsetRegister, 1, 1, 4},
        {"g_vTexParam", 2, 1, 3, kZpsCopyTexParamRegister, 1, 1, 4}};
    if (offsetRegisters != 0) {
        const auto m = static_cast<std::uint16_t>(offsetRegisters);
        constants.push_back(
            {"g_vUVOffsetSampling", 2, 1, 3, zpsQuadOffsetRegister(offsetRegisters), m, 1, 4, m});
    }
    // The registers in the program words must be the same as those in the constant table above;
    // change them together.
    return codeBlobWithProgram(
        false, 3, 0, constants,
        {d3d9::kVertexScreenQuad, kZpsCopyPosOffsetRegister, kZpsCopyTexParamRegister});
}

// A minimal base plan with one parameter, texture, format, sampler, technique and pass, which
// tests can vary. The index fields set below are 0 and point at the single entry of their list, so
// removing an entry needs its users changed too.
ZpsPlan zpsSmallPlan(const std::string& version) {
    ZpsPlan plan;
    plan.version = version;
    ZpsParameter color;
    color.name = "g_vColor";
    color.value = zpsFloat4(1.0f, 1.0f, 1.0f, 1.0f);
    plan.parameters.push_back(color);
    ZpsTexture scene;
    scene.name = "SceneTex";
    scene.semantic = "INPUT_SCENE";
    scene.kind = 3;
    scene.format = 0;
    plan.textures.push_back(scene);
    plan.formats.push_back(ZpsTextureFormat{});
    ZpsSampler sampler;
    sampler.name = "s_scene";
    sampler.texture = 0;
    plan.samplers.push_back(sampler);
    ZpsPass pass;
    pass.name = "Copy";
    pass.inputKey = 0;
    // These lists hold indices into plan.parameters and plan.samplers. They feed zpsUseMask, which
    // sets bit 0 for this single pass in both tables.
    pass.parameters = {0};
    pass.samplers = {0};
    pass.blendWord = 0x554400;
    pass.alphaFunc = 7;
    ZpsTechnique technique;
    technique.name = "Main";
    technique.passes.push_back(pass);
    plan.techniques.push_back(technique);
    // The names in the shader's constant table repeat those of the parameter and the sampler
    // above, so a rename has to be made in both places. The empty size lets zpsFile state the real
    // code size.
    plan.pixelShaders.push_back({zpsPixelCode({"g_vColor"}, {"s_scene"}), std::nullopt});
    plan.vertexShaders.push_back({0, 0, zpsVertexCode(true, 0), std::nullopt});
    return plan;
}

}  // namespace z64test
