// The value classes scripts see: Vector3, Vector4 and Matrix4 over the engine's types, each with
// its getters and `equal`, which copies every float of the other and answers the receiver.
#pragma once

#include "gfx/model/gfx_math.h"
#include "scene/curve/envelope.h"

namespace nspSQ {

struct ScriptVector3 : vantor::Vector3 {
    ScriptVector3() : vantor::Vector3{0.0f, 0.0f, 0.0f, 0.0f} {}
    explicit ScriptVector3(const Vector4& v) : vantor::Vector3{v.x, v.y, v.z, v.w} {}

    float getX() const { return x; }
    float getY() const { return y; }
    float getZ() const { return z; }
    ScriptVector3& equal(const ScriptVector3& other) {
        x = other.x;
        y = other.y;
        z = other.z;
        w = other.w;
        return *this;
    }
    Vector4 toVector4() const { return {x, y, z, w}; }
};

struct ScriptVector4 : ::Vector4 {
    ScriptVector4() : ::Vector4{0.0f, 0.0f, 0.0f, 0.0f} {}
    explicit ScriptVector4(const ::Vector4& v) : ::Vector4(v) {}

    float getX() const { return x; }
    float getY() const { return y; }
    float getZ() const { return z; }
    ScriptVector4& equal(const ScriptVector4& other) {
        static_cast<::Vector4&>(*this) = other;
        return *this;
    }
};

struct ScriptMatrix4 : ::Matrix4 {
    ScriptMatrix4() : ::Matrix4{} {}
    explicit ScriptMatrix4(const ::Matrix4& m) : ::Matrix4(m) {}

    ScriptMatrix4& equal(const ScriptMatrix4& other) {
        static_cast<::Matrix4&>(*this) = other;
        return *this;
    }
};

}  // namespace nspSQ
