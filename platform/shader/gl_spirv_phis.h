// A rewrite of SPIR-V before it is turned into GLSL: every phi becomes a function variable,
// stored at the end of each predecessor block and loaded where the phi stood.
//
// shaderc legalises HLSL even with optimisation off, which puts the variables that loops hand on
// into phis. The SPIR-V to GLSL translator we link loses a phi's value on the edge where a loop
// ends by its own condition while it also has a break (the value is then left unset in GLSL).
// With plain variables, as an unoptimised GLSL front end would have produced them, the
// translation is exact.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::gl {

// Rewrites words (a whole SPIR-V module) in place. Phis of pointer type stay as they are.
// False, with words unchanged, when the module is not well formed enough to rewrite.
bool demotePhisToVariables(std::vector<std::uint32_t>* words);

}  // namespace platform::gl
