// The draw callbacks of the strip kinds: each writes one primitive of its particle's draw
// record through the batcher's reservations (kind 4 a camera-facing ribbon along the trail,
// kind 5 a line strip, kind 6 a ribbon between two edges, kind 9 a subdivided quad between two
// neighbours of a chain). The strip kinds' restart binds them into the template's draw record
// with their context (effect_draw_record.h: DRAW_CALLBACK, DRAW_CALLBACK_WORD): the group of
// the particle, whose record is the draw record less 32. A chain segment's head particle (its
// look and texture frame) is named by the record itself, written there by the culling that
// registered it once it found the head alive (particle_chain.h). A record whose
// group, ring or head does not hold draws nothing; a primitive that does not fit is counted by
// the batcher and skipped. Game thread or the thread that builds the display list's frame, one
// batcher at a time.
#pragma once

#include <cstdint>

namespace mgfx {

class CEffectBatcher;

// (draw record, batcher, effect matrix or null) -> false only when a head sprite could not be
// drawn (kinds 4 and 6).
bool drawCameraFacingRibbon(std::uint8_t* record, CEffectBatcher* batcher, const float* matrix);
bool drawTrailLineStrip(std::uint8_t* record, CEffectBatcher* batcher, const float* matrix);
bool drawEdgeRibbon(std::uint8_t* record, CEffectBatcher* batcher, const float* matrix);
bool drawChainSegment(std::uint8_t* record, CEffectBatcher* batcher, const float* matrix);

}  // namespace mgfx
