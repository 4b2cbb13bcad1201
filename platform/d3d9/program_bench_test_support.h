// Register files and bound programs for the program tests: one vertex or pixel stage call on a
// Shading the bench owns.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "platform/d3d9/programs.h"
#include "platform/d3d9/raster.h"

namespace d3d9::testing {

// Owns the register files and program words that its Shading points at, so a test can fill
// registers, bind a program and hand shading to a stage. Both stages share the int and bool files,
// while floats are separate. The pointers refer to this bench's vectors: keep it alive while
// shading is used, do not resize them, and note that a copy's shading still points into the
// original.
struct ProgramBench {
    std::vector<float> vertexF = std::vector<float>(4096, 0.0f);
    std::vector<float> pixelF = std::vector<float>(4096, 0.0f);
    std::vector<int> ints = std::vector<int>(128, 0);
    std::vector<BOOL> bools = std::vector<BOOL>(32, 0);
    std::vector<DWORD> vertexWords, pixelWords;
    raster::Shading shading;
    ProgramBench() {
        shading.vertexF = vertexF.data();
        shading.pixelF = pixelF.data();
        shading.vertexI = shading.pixelI = ints.data();
        shading.vertexB = shading.pixelB = bools.data();
    }
    void vertexProgram(std::vector<DWORD> words) {
        // The words are stored before their address is taken; binding again replaces the earlier
        // program.
        vertexWords = std::move(words);
        shading.vertexProgram = vertexWords.data();
        shading.vertexProgramWords = vertexWords.size();
    }
    void pixelProgram(std::vector<DWORD> words) {
        pixelWords = std::move(words);
        shading.pixelProgram = pixelWords.data();
        shading.pixelProgramWords = pixelWords.size();
    }
    // Vertex and pixel float register r.
    void vc(std::size_t r, float x, float y, float z, float w) { set(vertexF, r, x, y, z, w); }
    void pc(std::size_t r, float x, float y, float z, float w) { set(pixelF, r, x, y, z, w); }

private:
    // Register r fills floats 4r to 4r + 3, so r must stay below 1024.
    static void set(std::vector<float>& f, std::size_t r, float x, float y, float z, float w) {
        f[r * 4] = x;
        f[r * 4 + 1] = y;
        f[r * 4 + 2] = z;
        f[r * 4 + 3] = w;
    }
};

}  // namespace d3d9::testing
