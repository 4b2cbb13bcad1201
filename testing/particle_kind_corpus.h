// Particle-block corpus files of the group kinds 3 to 9 (nested groups, trails, mesh particles,
// chains): the sample blocks, builder-made blocks at the kinds' limits, and damaged blocks that
// the block check refuses, each one fault of a kind writer inside an otherwise valid block.
// Functions keep no state.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "testing/particle_block_writer.h"

namespace z64test {

// Appends the kinds' files (valid ones with their payloads) to a particle-block corpus.
void appendParticleKindCorpus(std::vector<ParticleBlockCorpusFile>& out);

// The sample blocks of the kinds (trails, mesh debris, fireworks, chain), by name.
std::vector<std::pair<const char*, std::vector<std::uint8_t>>> particleKindSampleBlocks();
// The damaged kind blocks of the corpus, by name.
std::vector<std::pair<const char*, std::vector<std::uint8_t>>> particleKindDamagedBlocks();

// The payload a valid block decodes to: "block SIZE groups N capacity C\n", C the records of
// every group's own pool, the children of nested groups included, read from the block's bytes.
std::string particleKindPayload(const std::vector<std::uint8_t>& block);

}  // namespace z64test
