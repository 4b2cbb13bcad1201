// The sound calls' pure helpers: pan values, distance attenuation, the low-pass cut-off and the
// line sound sources the field's ambient sound places (a source at the listener's side of a set
// of segments). Vectors are four floats; points are written with w = 1. Any thread.
#pragma once

#include <cstdint>

#include "sound/msnd/msnd_listener.h"

// -1 below 0, 1 above 128, else (v / 128 - 0.5) x 2 (64 is the centre).
float panFrom128(float value);
// 1 when rolloff <= 0 or distance < near; else near / ((min(distance, far) - near) x rolloff +
// near).
float distanceAttenuation(float distance, float nearDistance, float farDistance, float rolloff);
// 0 when y <= 0; else with w = (x z - 2) (0.3 y) + 2: the integer part of 16000 / w (at least
// 1) when w > 0.67, else 23880.
std::int32_t lowPassCutoff(float x, float y, float z);

// The point of segment a..b nearest to p (a for a zero-length segment).
msnd::SVector4 nearestPointOnSegment(const msnd::SVector4& p, const msnd::SVector4& a,
                                     const msnd::SVector4& b);
// a + b f, a - b f (four components) and a - b f keeping a's w.
msnd::SVector4 addScaled(const msnd::SVector4& a, const msnd::SVector4& b, float f);
msnd::SVector4 subScaled(const msnd::SVector4& a, const msnd::SVector4& b, float f);
msnd::SVector4 subScaled3(const msnd::SVector4& a, const msnd::SVector4& b, float f);

// Segments are pairs of indices into points (2 x count ints). From *sum, subtracts r / (|r|^2 +
// 1) per segment, r = listener - the segment's nearest point; answers the least |r|^2, or -1
// without segments.
float accumulateLineSource(msnd::SVector4* sum, const msnd::SVector4& listener,
                           const msnd::SVector4* points, const std::int32_t* segments,
                           std::int32_t count);
// The source position from the weighted direction s and the least squared distance d2; false
// when d2 < 0. With v = s (d2 + 1) and e = |v|^2: listener + v when e equals d2 (within a
// relative 1e-5, for rounding), v scaled to length sqrt d2 when e is larger, else listener + v
// + t front with t = sqrt (d2 - e + m^2) - m, m = front . v.
bool lineSourcePosition(msnd::SVector4* out, const msnd::SVector4& listener,
                        const msnd::SVector4& front, const msnd::SVector4& s, float d2);
// Both of the above from a zero sum; false without segments.
bool placeLineSource(msnd::SVector4* out, const msnd::SVector4& listener,
                     const msnd::SVector4& front, const msnd::SVector4* points,
                     const std::int32_t* segments, std::int32_t count);
// Least distance from the point to the segments (-1 without segments); the second form also
// writes the nearest point (w = 1).
float polylineDistance(const msnd::SVector4& point, const msnd::SVector4* points,
                       const std::int32_t* segments, std::int32_t count);
float polylineNearestPoint(msnd::SVector4* out, const msnd::SVector4& point,
                           const msnd::SVector4* points, const std::int32_t* segments,
                           std::int32_t count);
