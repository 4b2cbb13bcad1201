// The messages of the particle groups: control operations, colour and field values written into
// the template and the live particles, and the parameter blocks of operations 12 and 13.
//
// Kinds 0, 1 and 2 keep their draw header at byte 32 of every particle and of the template, the
// colour word (D3DCOLOR order: blue, green, red, alpha bytes) where getColourLocation of their
// row says, the texture slot at byte 12 of the draw header. "Live particles" are the used lists
// of every block of the group's chain. The message handlers themselves are declared in
// particle_group_kinds.h. A null value record does nothing. Game thread only.
#pragma once

#include <cstdint>

#include "gfx/effect/particle/particle_group.h"

namespace mgfx {

// Byte offsets inside a draw header.
enum : std::uint32_t {
    PARTICLE_DRAW_HEADER = 32,  // in a particle record and in the template
    PARTICLE_DRAW_QUEUE = 8,
    PARTICLE_DRAW_RENDER_TYPE = 10,
    PARTICLE_DRAW_TEXTURE_SLOT = 12,
    PARTICLE_DRAW_BLEND = 14,
    PARTICLE_DRAW_KIND_WORDS = 16,
};

// Colour parameter ids of operation 6.
enum : std::uint32_t {
    PARTICLE_PARAMETER_RED = 11,
    PARTICLE_PARAMETER_GREEN = 12,
    PARTICLE_PARAMETER_BLUE = 13,
    PARTICLE_PARAMETER_ALPHA = 14,
    PARTICLE_PARAMETER_COLOUR = 15,
    PARTICLE_PARAMETER_TEXTURE_SLOT = 16,
};

// The parameter id → field number map (-1: ignored); ids at or past the count do nothing.
constexpr std::uint32_t kParticleParameterCount = 34;
std::int32_t particleParameterField(std::uint32_t id);

// The parameter block of operations 12 and 13 (32 bytes).
enum : std::uint32_t {
    PARTICLE_BLOCK_BLEND = 0,        // i32
    PARTICLE_BLOCK_STEPPED = 4,      // f32
    PARTICLE_BLOCK_QUEUE = 8,        // u16
    PARTICLE_BLOCK_TEXTURE = 12,     // u16
    PARTICLE_BLOCK_KIND_WORDS = 16,  // up to four u32
    PARTICLE_PARAMETER_BLOCK_BYTES = 32,
};

// The 21 blend bytes of the stepped render types (step i stands for i / 10).
constexpr std::uint32_t kParticleBlendStepCount = 21;
extern const std::uint8_t kParticleBlendSteps[kParticleBlendStepCount];

// Render types 23..25 and 48..57, or a low byte of 146..149 or 158..165.
bool isSteppedRenderType(std::uint16_t renderType);

// Operation 12: the block into the template's draw header, then 'kindWords' words (block 16..)
// to draw header 16.. .
void packParameterBlock(std::uint8_t* drawHeader, const std::uint8_t* block,
                        std::uint32_t kindWords);
// Operation 13: the template's draw header into the block, likewise.
void unpackParameterBlock(std::uint8_t* block, const std::uint8_t* drawHeader,
                          std::uint32_t kindWords);

// Operations shared by every kind: 0 updates on (value argument non-null) or off, 1
// reinitialise, 8 source target, 9 the words at 400/408/412, 10 collision selector record;
// any other does nothing. Answers 0.
std::int32_t runManagerControl(CParticleGroup* group, std::uint32_t operation,
                               S_EFFECT_VALUE* value, std::uintptr_t extra);
// Stores the callback at 384 and the two words at 392 and 396, then refreshes the source.
void setSourceTarget(CParticleGroup* group, ParticleSourceTarget callback, std::uint32_t word1,
                     std::uint32_t word2);

// Operation 6 to class 0x93: the template only (ids 11..16).
void setTemplateColour(CParticleGroup* group, S_EFFECT_VALUE* value);
// Operation 6 to any other class: the template's colour and every live particle, or one field
// of every live particle.
void setParticleParameter(CParticleGroup* group, S_EFFECT_VALUE* value);

// Every live particle's channel from the old template byte to the new one, bytes and floats.
void rescaleRed(CParticleGroup* group, std::uint8_t oldByte, std::uint8_t newByte);
void rescaleGreen(CParticleGroup* group, std::uint8_t oldByte, std::uint8_t newByte);
void rescaleBlue(CParticleGroup* group, std::uint8_t oldByte, std::uint8_t newByte);
void rescaleAlpha(CParticleGroup* group, std::uint8_t oldByte, std::uint8_t newByte);
// Adds delta (16-bit) to every live particle's texture slot.
void shiftTextureSlot(CParticleGroup* group, std::uint16_t delta);

}  // namespace mgfx
