// A node-matrix attachment whose matrices tests set, recording which nodes were asked for.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "gfx/model/gfx_math.h"
#include "gfx/model/model_attachment.h"

namespace z64test {

// Queries answer from one map through matrixOf; those that fill a caller's buffer also log the
// node, so a test sets matrices, runs the code and then reads the log.
class RecordingAttachment : public mgfx::IModelAttachment {
public:
    // Nodes never set answer the identity.
    void setNode(std::uint32_t node, const Matrix4& m) { m_nodes[node] = m; }
    // While off, getNodeMatrixPointer answers null.
    bool livePointers = true;
    // In call order with repeats kept; getNodeMatrixPointer adds nothing here.
    std::vector<std::uint32_t> asked;

    void getNodeMatrix(std::uint32_t node, float* out) override {
        asked.push_back(node);
        std::memcpy(out, matrixOf(node).m, sizeof(float) * 16);
    }
    void getNodeInverseMatrix(std::uint32_t node, float* out) override {
        asked.push_back(node);
        mgfx::invertAffine(out, matrixOf(node).m);
    }
    void multiplyNodeMatrix(std::uint32_t node, float* out, const float* in) override {
        asked.push_back(node);
        mgfx::multiplyMatrix(out, in, matrixOf(node).m);
    }
    // Logs once, through getNodeMatrix, and answers the same matrix: there is no separate bind
    // pose.
    void getNodeBindMatrix(std::uint32_t node, float* out) override { getNodeMatrix(node, out); }
    // Points into the map, whose entries stay put as others are added, so a later setNode of this
    // node shows through a pointer already handed out.
    const float* getNodeMatrixPointer(std::uint32_t node) override {
        return livePointers ? matrixOf(node).m : nullptr;
    }

private:
    const Matrix4& matrixOf(std::uint32_t node) {
        auto it = m_nodes.find(node);
        if (it == m_nodes.end()) it = m_nodes.emplace(node, kIdentity).first;
        return it->second;
    }
    static constexpr Matrix4 kIdentity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    std::map<std::uint32_t, Matrix4> m_nodes;
};

}  // namespace z64test
