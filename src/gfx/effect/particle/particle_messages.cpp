// The particle groups' messages: dispatch by kind, control, colour and field values, parameter
// blocks.
#include "gfx/effect/particle/particle_messages.h"

#include <algorithm>
#include <cstring>

#include "gfx/effect/particle/effect_value.h"
#include "gfx/effect/particle/particle_group_kinds.h"
#include "gfx/effect/particle/particle_pool.h"

namespace mgfx {

const std::uint8_t kParticleBlendSteps[kParticleBlendStepCount] = {
    0, 12, 25, 38, 51, 64, 76, 89, 102, 115, 128, 140, 153, 166, 179, 192, 204, 217, 230, 243, 255,
};

namespace particle_messages_impl {

// Indexed by parameter id. Ids 4 and 23 both lead to field 4, and ids 30 to 33 lead straight to
// the second colour floats 51 to 54. The entries for ids 11 to 14 are visible through
// particleParameterField, but setParticleParameter takes those ids as colours before it consults
// the table.
constexpr std::int8_t kParameterFields[kParticleParameterCount] = {
    9,  7,  -1, -1, 4,  28, 29, 30, 10, 31, 32, 36, 37, 38, 39, -1, -1,
    -1, -1, -1, -1, -1, -1, 4,  43, 44, 45, 21, 46, 47, 51, 52, 53, 54,
};

// Compared with bits 8 to 15 of the message code: 0xFFFF9306 is operation 6 for target 0x93, which
// limits the write to the template.
constexpr std::uint32_t kTargetTemplate = 0x93;
// Counts of 32-bit words copied from draw header byte 16 on by operations 12 and 13, so three
// words are 12 bytes and four are 16.
constexpr std::uint32_t kSpriteKindWords = 3;
constexpr std::uint32_t kQuadKindWords = 4;
constexpr std::uint32_t kQuadKind = 2;

// The four channels: byte within the colour word and the first of each pair of float fields.
enum Channel : std::uint32_t { RED, GREEN, BLUE, ALPHA };
// Indexed by Channel. The same numbers give the shift within a loaded word (8 times the byte
// index, so red is at bit 16), which holds on a little-endian platform.
constexpr std::uint32_t kChannelByte[4] = {2, 1, 0, 3};
// The channel number is added to this base, so the four field numbers must stay consecutive in the
// order red, green, blue, alpha.
constexpr std::uint32_t kFirstFloatField = PARTICLE_FIELD_RED;    // 36 .. 39
constexpr std::uint32_t kSecondFloatField = PARTICLE_FIELD_RED2;  // 51 .. 54

// The load and store helpers go through memcpy because records and blocks are plain bytes: a cast
// pointer would break the aliasing rules and would demand an alignment that nothing here promises.
std::uint16_t loadHalf(const std::uint8_t* at) {
    std::uint16_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}
void storeHalf(std::uint8_t* at, std::uint16_t v) { std::memcpy(at, &v, sizeof v); }
std::uint32_t loadWord(const std::uint8_t* at) {
    std::uint32_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}
void storeWord(std::uint8_t* at, std::uint32_t v) { std::memcpy(at, &v, sizeof v); }
float loadFloat(const std::uint8_t* at) {
    float v;
    std::memcpy(&v, at, sizeof v);
    return v;
}
void storeFloat(std::uint8_t* at, float v) { std::memcpy(at, &v, sizeof v); }

// Every record on the used list of every block of the chain; the next link is read first.
template <class Visit>
void forEachLiveParticle(CParticleGroup* group, Visit visit) {
    // A group without blocks has a null first block, so the visit simply never runs. Records on a
    // free list are not reached, and they keep their old bytes.
    for (S_PARTICLE_BLOCK* block = group->firstBlock(); block != nullptr; block = block->next) {
        std::uint8_t* particle = block->usedList;
        while (particle != nullptr) {
            std::uint8_t* next;
            std::memcpy(&next, particle + kParticleRecordNextOffset, sizeof next);
            visit(particle);
            particle = next;
        }
    }
}

// The place of the colour depends on the group's kind, so it is asked of the kind's operations row
// for the template and for each particle alike. A null record gives null without a call, and
// callers test the result before writing.
std::uint8_t* colourOf(CParticleGroup* group, std::uint8_t* record) {
    if (record == nullptr) return nullptr;
    return opsOf(group).getColourLocation(group, record);
}

// Works in two ways. From a non-zero old byte, each particle keeps its own proportion: 100 to 50
// turns a byte of 61 into 30 and a float of 0.8 into 0.4. From zero there is no ratio, so the
// particles all take the new value. Once a channel has been at zero, the differences between
// particles are therefore gone. The template byte is the caller's business.
void rescaleChannel(CParticleGroup* group, Channel channel, std::uint8_t oldByte,
                    std::uint8_t newByte) {
    const std::int32_t first = group->fieldOffset(kFirstFloatField + channel);
    // The second float counts only when the group also has the first; a group with the second
    // alone keeps it unchanged.
    const std::int32_t second = first >= 0 ? group->fieldOffset(kSecondFloatField + channel) : -1;
    // Widened to 32 bits so the products below cannot overflow: 255 * 255 for the bytes and 255 *
    // 4096 + 254 for the fresh float.
    const std::uint32_t n = newByte;
    const std::uint32_t o = oldByte;
    const float ratio = o != 0 ? static_cast<float>(n) / static_cast<float>(o) : 0.0f;
    // The new byte over 255, rounded up to a multiple of 1/4096. 128 gives (524288 + 254) / 255 =
    // 2057, so 2057/4096; 0 gives exactly 0 and 255 exactly 1.
    const float fresh = static_cast<float>((n * 4096 + 254) / 255) / 4096.0f;
    forEachLiveParticle(group, [&](std::uint8_t* particle) {
        std::uint8_t* colour = colourOf(group, particle);
        if (colour == nullptr) return;
        std::uint8_t& byte = colour[kChannelByte[channel]];
        if (o != 0) {
            // A channel raised past full stays full instead of wrapping.
            byte = static_cast<std::uint8_t>(std::min<std::uint32_t>(byte * n / o, 255));
            // The floats get the plain ratio without the cap applied to the byte, so they can pass
            // 1.0 while the byte stops at 255.
            if (first >= 0) storeFloat(particle + first, loadFloat(particle + first) * ratio);
            if (second >= 0) storeFloat(particle + second, loadFloat(particle + second) * ratio);
        } else {
            byte = newByte;
            if (first >= 0) storeFloat(particle + first, fresh);
            if (second >= 0) storeFloat(particle + second, fresh);
        }
    });
}

// The low 32 bits of a pointer-sized slot of the value record.
std::uint32_t lowWord(const void* slot) {
    std::uint32_t v;
    std::memcpy(&v, slot, sizeof v);
    return v;
}

// The colour word read raw: the low 32 bits of the pointer reader's answer.
std::uint32_t readColourWord(S_EFFECT_VALUE* value, std::uint32_t current) {
    // Seeded with the current colour, so a reader that writes nothing leaves the colour as it was.
    const void* raw = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(current));
    readEffectValuePointer(value, &raw);
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(raw));
}

// Operations 12 and 13 take the parameter block from the record's value field (a pointer on
// 64 bits, where word 1 cannot hold one).
std::uint8_t* parameterBlockOf(S_EFFECT_VALUE* value) {
    if (value == nullptr) return nullptr;
    // The const is cast away because operation 13 writes its answer into the caller's block;
    // operation 12 only reads it.
    return static_cast<std::uint8_t*>(const_cast<void*>(value->value.pointer));
}

// Only the low 16 bits of the code matter: the low byte is the operation, the next one the target.
// 0xFFFF950C is operation 12 for target 0x95. The target is looked at for operation 6 alone.
std::int32_t handleDrawnKindMessage(CParticleGroup* group, std::uint32_t code,
                                    S_EFFECT_VALUE* value, std::uintptr_t extra,
                                    std::uint32_t kindWords) {
    const std::uint32_t operation = code & 0xFF;
    const std::uint32_t target = (code >> 8) & 0xFF;
    std::uint8_t* templ = group->renderDescription();
    switch (operation) {
        case 6:
            if (value == nullptr) return 0;
            if (target == kTargetTemplate) {
                setTemplateColour(group, value);
            } else {
                setParticleParameter(group, value);
            }
            return 0;
        case 12:
            // The block goes into the template only. Particles already live keep their draw
            // headers, unlike with operation 6, which reaches them too.
            if (std::uint8_t* block = parameterBlockOf(value); block != nullptr && templ != nullptr)
                packParameterBlock(templ + PARTICLE_DRAW_HEADER, block, kindWords);
            return 0;
        case 13:
            if (std::uint8_t* block = parameterBlockOf(value); block != nullptr && templ != nullptr)
                unpackParameterBlock(block, templ + PARTICLE_DRAW_HEADER, kindWords);
            return 0;
        default:
            return runManagerControl(group, operation, value, extra);
    }
}

// Plain kinds have no colour handling: operation 6 falls through to runManagerControl, which
// ignores it, and the target byte of the code is not looked at.
std::int32_t handlePlainKindMessage(CParticleGroup* group, std::uint32_t code,
                                    S_EFFECT_VALUE* value, std::uintptr_t extra) {
    const std::uint32_t operation = code & 0xFF;
    switch (operation) {
        case 12:
            if (std::uint8_t* block = parameterBlockOf(value)) setPlainParameterBlock(group, block);
            return 0;
        case 13:
            if (std::uint8_t* block = parameterBlockOf(value)) getPlainParameterBlock(group, block);
            return 0;
        default:
            return runManagerControl(group, operation, value, extra);
    }
}

}  // namespace particle_messages_impl

std::int32_t particleParameterField(std::uint32_t id) {
    using namespace particle_messages_impl;
    // The id is unsigned, so this one comparison also turns away 0xFFFFFFFF before it can index
    // the table.
    return id < kParticleParameterCount ? kParameterFields[id] : -1;
}

bool isSteppedRenderType(std::uint16_t renderType) {
    // The first two ranges test the whole value, the last two only its low byte. 0x0192 has low
    // byte 146 and is stepped, while 0x0117 has low byte 23 and is not.
    const std::uint8_t low = static_cast<std::uint8_t>(renderType);
    return (renderType >= 23 && renderType <= 25) || (renderType >= 48 && renderType <= 57) ||
           (low >= 146 && low <= 149) || (low >= 158 && low <= 165);
}

// The render type already in the draw header decides which of the block's two blend inputs is
// read; the other is ignored. The type itself is never written here, so it must be in place before
// the call.
void packParameterBlock(std::uint8_t* drawHeader, const std::uint8_t* block,
                        std::uint32_t kindWords) {
    using namespace particle_messages_impl;
    std::uint8_t& blend = drawHeader[PARTICLE_DRAW_BLEND];
    if (isSteppedRenderType(loadHalf(drawHeader + PARTICLE_DRAW_RENDER_TYPE))) {
        // Compared as a float: a NaN or a huge value has no integer step to truncate to.
        const float tenths = loadFloat(block + PARTICLE_BLOCK_STEPPED) * 10.0f;
        // The order of the tests bounds the index: from 20 up the answer is fixed, so the cast
        // sees 1 to 19. NaN fails both comparisons and ends at step 0 together with negatives and
        // fractions below one step.
        if (tenths >= 20.0f) {
            blend = 255;
        } else if (tenths >= 1.0f) {
            // The cast truncates: 1.95 becomes 19.5, index 19 and byte 243.
            blend = kParticleBlendSteps[static_cast<std::uint32_t>(tenths)];
        } else {
            blend = kParticleBlendSteps[0];
        }
    } else {
        // Unsigned: the unpacked value 0x7FFFFFFF plus 16 must not overflow.
        blend = static_cast<std::uint8_t>(loadWord(block + PARTICLE_BLOCK_BLEND) + 16u);
    }
    storeHalf(drawHeader + PARTICLE_DRAW_QUEUE, loadHalf(block + PARTICLE_BLOCK_QUEUE));
    storeHalf(drawHeader + PARTICLE_DRAW_TEXTURE_SLOT, loadHalf(block + PARTICLE_BLOCK_TEXTURE));
    // Capped at four words because the block has room for just 16 bytes after offset 16; a larger
    // count would run past its end.
    std::memcpy(drawHeader + PARTICLE_DRAW_KIND_WORDS, block + PARTICLE_BLOCK_KIND_WORDS,
                4 * std::min<std::uint32_t>(kindWords, 4));
}

// Fills both blend fields, and the one that does not apply gets a marker: 0x7FFFFFFF in the
// integer for stepped types, -1.0 in the float for the others. Block bytes 10, 11, 14 and 15 are
// left as the caller had them.
void unpackParameterBlock(std::uint8_t* block, const std::uint8_t* drawHeader,
                          std::uint32_t kindWords) {
    using namespace particle_messages_impl;
    const std::uint8_t blend = drawHeader[PARTICLE_DRAW_BLEND];
    if (isSteppedRenderType(loadHalf(drawHeader + PARTICLE_DRAW_RENDER_TYPE))) {
        // Stays 0.0 when the byte matches no step, as with 100, so that answer does not prove the
        // byte was 0.
        float stepped = 0.0f;
        for (std::uint32_t i = 0; i < kParticleBlendStepCount; ++i) {
            if (kParticleBlendSteps[i] == blend) {
                stepped = static_cast<float>(i) / 10.0f;
                break;
            }
        }
        storeWord(block + PARTICLE_BLOCK_BLEND, 0x7FFFFFFFu);
        storeFloat(block + PARTICLE_BLOCK_STEPPED, stepped);
    } else {
        // The subtraction is signed because bytes under 16 give negative values: 5 becomes -11,
        // stored as its two's complement word.
        storeWord(block + PARTICLE_BLOCK_BLEND,
                  static_cast<std::uint32_t>(static_cast<std::int32_t>(blend) - 16));
        storeFloat(block + PARTICLE_BLOCK_STEPPED, -1.0f);
    }
    storeHalf(block + PARTICLE_BLOCK_QUEUE, loadHalf(drawHeader + PARTICLE_DRAW_QUEUE));
    storeHalf(block + PARTICLE_BLOCK_TEXTURE, loadHalf(drawHeader + PARTICLE_DRAW_TEXTURE_SLOT));
    std::memcpy(block + PARTICLE_BLOCK_KIND_WORDS, drawHeader + PARTICLE_DRAW_KIND_WORDS,
                4 * std::min<std::uint32_t>(kindWords, 4));
}

void setSourceTarget(CParticleGroup* group, ParticleSourceTarget callback, std::uint32_t word1,
                     std::uint32_t word2) {
    std::memcpy(group->bytes() + CParticleGroup::SOURCE_TARGET, &callback, sizeof callback);
    group->setWord(CParticleGroup::SOURCE_TARGET_WORD1, word1);
    group->setWord(CParticleGroup::SOURCE_TARGET_WORD2, word2);
    // Comes last, so the refresh finds the callback and both words already in place.
    opsOf(group).refreshSource(group);
}

std::int32_t runManagerControl(CParticleGroup* group, std::uint32_t operation,
                               S_EFFECT_VALUE* value, std::uintptr_t) {
    using namespace particle_messages_impl;
    switch (operation) {
        case 0: {
            // The value argument itself, as a plain word: non-null switches updates on.
            const std::uint32_t flags = group->flags();
            // Only the pointer is tested, never what it points to: a record holding 0 still
            // switches updates on. The other flag bits are kept.
            group->setFlags(value != nullptr ? flags | PARTICLE_GROUP_UPDATES
                                             : flags & ~std::uint32_t{PARTICLE_GROUP_UPDATES});
            return 0;
        }
        case 1:
            reinitialiseGroup(group);
            return 0;
        case 8: {
            if (value == nullptr) return 0;
            // On 64 bits the callback travels in the value field and the word it displaces in
            // word 0; word 3 is the getter slot's low half.
            ParticleSourceTarget callback;
            static_assert(sizeof callback <= sizeof value->value);
            std::memcpy(&callback, &value->value, sizeof callback);
            setSourceTarget(group, callback, value->id, lowWord(&value->getter));
            return 0;
        }
        case 9:
            if (value == nullptr) return 0;
            group->setWord(CParticleGroup::CONTROL_WORDS, value->id);
            // The word at offset 4 of this area is skipped and keeps its value.
            group->setWord(CParticleGroup::CONTROL_WORDS + 8, lowWord(&value->value));
            group->setWord(CParticleGroup::CONTROL_WORDS + 12, lowWord(&value->getter));
            return 0;
        case 10: {
            if (value == nullptr) return 0;
            const auto* record = reinterpret_cast<const S_EFFECT_SELECTOR_RECORD*>(value);
            // The object slot is read in two ways: as a pointer for selector 0, or as a signed
            // number in its low 32 bits for selectors 1 and 2, so -5 sent as a pointer arrives as
            // -5.
            const auto word = static_cast<std::int32_t>(
                static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(record->object)));
            const S_PARTICLE_GROUP_OPS& ops = opsOf(group);
            switch (record->selector) {
                case 0:
                    ops.setCollision(group, static_cast<CResource*>(record->object));
                    break;
                case 1:
                    ops.setCollisionGroup(group, word);
                    break;
                case 2:
                    ops.setCollisionMask(group, word);
                    break;
                default:
                    break;
            }
            return 0;
        }
        default:
            return 0;
    }
}

void setTemplateColour(CParticleGroup* group, S_EFFECT_VALUE* value) {
    using namespace particle_messages_impl;
    if (value == nullptr) return;
    std::uint8_t* templ = group->renderDescription();
    std::uint8_t* colour = colourOf(group, templ);
    // Also covers a null template, since colourOf answers null for it; the texture branch below
    // relies on that.
    if (colour == nullptr) return;
    const std::uint32_t id = value->id;
    if (id >= PARTICLE_PARAMETER_RED && id <= PARTICLE_PARAMETER_ALPHA) {
        readEffectValueByte(value, &colour[kChannelByte[id - PARTICLE_PARAMETER_RED]]);
    } else if (id == PARTICLE_PARAMETER_COLOUR) {
        storeWord(colour, readColourWord(value, loadWord(colour)));
    } else if (id == PARTICLE_PARAMETER_TEXTURE_SLOT) {
        std::uint8_t* at = templ + PARTICLE_DRAW_HEADER + PARTICLE_DRAW_TEXTURE_SLOT;
        std::uint16_t slot = loadHalf(at);
        readEffectValueUShort(value, &slot);
        storeHalf(at, slot);
    }
}

// Changes the template first, then carries the change to the live particles: by ratio for colours,
// by difference for the texture slot. Other ids write one value straight into a particle field and
// leave the template alone.
void setParticleParameter(CParticleGroup* group, S_EFFECT_VALUE* value) {
    using namespace particle_messages_impl;
    if (value == nullptr) return;
    std::uint8_t* templ = group->renderDescription();
    const std::uint32_t id = value->id;
    if (id >= PARTICLE_PARAMETER_RED && id <= PARTICLE_PARAMETER_ALPHA) {
        std::uint8_t* colour = colourOf(group, templ);
        if (colour == nullptr) return;
        const auto channel = static_cast<Channel>(id - PARTICLE_PARAMETER_RED);
        std::uint8_t& byte = colour[kChannelByte[channel]];
        // The old byte must be saved before the store, because rescaleChannel needs both ends of
        // the change.
        const std::uint8_t oldByte = byte;
        std::uint8_t newByte = oldByte;
        readEffectValueColourByte(value, &newByte);
        byte = newByte;
        rescaleChannel(group, channel, oldByte, newByte);
    } else if (id == PARTICLE_PARAMETER_COLOUR) {
        std::uint8_t* colour = colourOf(group, templ);
        if (colour == nullptr) return;
        const std::uint32_t oldWord = loadWord(colour);
        const std::uint32_t newWord = readColourWord(value, oldWord);
        storeWord(colour, newWord);
        // Each channel has its own old and new byte, so one may be scaled while another, coming
        // from zero, is set outright.
        for (const Channel channel : {RED, GREEN, BLUE, ALPHA}) {
            const std::uint32_t shift = 8 * kChannelByte[channel];
            rescaleChannel(group, channel, static_cast<std::uint8_t>(oldWord >> shift),
                           static_cast<std::uint8_t>(newWord >> shift));
        }
    } else if (id == PARTICLE_PARAMETER_TEXTURE_SLOT) {
        if (templ == nullptr) return;
        std::uint8_t* at = templ + PARTICLE_DRAW_HEADER + PARTICLE_DRAW_TEXTURE_SLOT;
        const std::uint16_t oldSlot = loadHalf(at);
        std::uint16_t newSlot = oldSlot;
        readEffectValueUShort(value, &newSlot);
        storeHalf(at, newSlot);
        // The difference is taken modulo 65536, so a lower slot works as well: 5 to 1 gives
        // 0xFFFC, and a particle at 12 ends at 8.
        shiftTextureSlot(group, static_cast<std::uint16_t>(newSlot - oldSlot));
    } else {
        const std::int32_t field = particleParameterField(id);
        if (field < 0) return;
        // A field number can be valid and still be absent from this group's records; the negative
        // offset then ends the call before the value is read.
        const std::int32_t offset = group->fieldOffset(static_cast<std::uint32_t>(field));
        if (offset < 0) return;
        float f = 0.0f;
        readEffectValueFloat(value, &f);
        forEachLiveParticle(group,
                            [&](std::uint8_t* particle) { storeFloat(particle + offset, f); });
    }
}

// These four wrappers fix the channel and touch live particles only, so the caller has to store
// the new byte in the template itself.
void rescaleRed(CParticleGroup* group, std::uint8_t oldByte, std::uint8_t newByte) {
    using namespace particle_messages_impl;
    rescaleChannel(group, RED, oldByte, newByte);
}
void rescaleGreen(CParticleGroup* group, std::uint8_t oldByte, std::uint8_t newByte) {
    using namespace particle_messages_impl;
    rescaleChannel(group, GREEN, oldByte, newByte);
}
void rescaleBlue(CParticleGroup* group, std::uint8_t oldByte, std::uint8_t newByte) {
    using namespace particle_messages_impl;
    rescaleChannel(group, BLUE, oldByte, newByte);
}
void rescaleAlpha(CParticleGroup* group, std::uint8_t oldByte, std::uint8_t newByte) {
    using namespace particle_messages_impl;
    rescaleChannel(group, ALPHA, oldByte, newByte);
}

// Adds rather than sets, so particles on different slots keep their distance from each other.
void shiftTextureSlot(CParticleGroup* group, std::uint16_t delta) {
    using namespace particle_messages_impl;
    forEachLiveParticle(group, [&](std::uint8_t* particle) {
        std::uint8_t* at = particle + PARTICLE_DRAW_HEADER + PARTICLE_DRAW_TEXTURE_SLOT;
        storeHalf(at, static_cast<std::uint16_t>(loadHalf(at) + delta));
    });
}

std::int32_t handleSpriteMessage(CParticleGroup* group, std::uint32_t code, S_EFFECT_VALUE* value,
                                 std::uintptr_t extra) {
    using namespace particle_messages_impl;
    // One handler serves several kinds, so the word count is chosen at each call from the group's
    // kind.
    const std::uint32_t words = group->kind() == kQuadKind ? kQuadKindWords : kSpriteKindWords;
    return handleDrawnKindMessage(group, code, value, extra, words);
}

std::int32_t handleSpriteMessage1(CParticleGroup* group, std::uint32_t code, S_EFFECT_VALUE* value,
                                  std::uintptr_t extra) {
    using namespace particle_messages_impl;
    return handleDrawnKindMessage(group, code, value, extra, kSpriteKindWords);
}

std::int32_t handlePlainMessage10(CParticleGroup* group, std::uint32_t code, S_EFFECT_VALUE* value,
                                  std::uintptr_t extra) {
    using namespace particle_messages_impl;
    return handlePlainKindMessage(group, code, value, extra);
}

std::int32_t handlePlainMessage11(CParticleGroup* group, std::uint32_t code, S_EFFECT_VALUE* value,
                                  std::uintptr_t extra) {
    using namespace particle_messages_impl;
    return handlePlainKindMessage(group, code, value, extra);
}

}  // namespace mgfx
