// Particle-block corpus files of the record families the groups, emitters and forces reach
// (attribute operators, forces, vector sources, motions and acceleration terms, rotation modules
// and torque terms, region tests, collision settings): builder-made blocks that together use every
// kind, each with particles fed to its groups, and damaged blocks that the block check refuses.
// Functions keep no state.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "testing/particle_block_writer.h"

namespace z64test {

// Appends the families' files (valid ones with their payloads) to a particle-block corpus.
void appendParticleFamilyCorpus(std::vector<ParticleBlockCorpusFile>& out);

// The valid family blocks, by name.
std::vector<std::pair<const char*, std::vector<std::uint8_t>>> particleFamilyBlocks();

}  // namespace z64test
