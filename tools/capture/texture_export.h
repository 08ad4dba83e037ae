// The show's generated textures written out as PNG files, one per texture index.
#pragma once

#include <string>

// Generates the textures in the order the show asks for them and writes DIR/<index>.png for
// each. "" or what went wrong.
std::string exportTextures(const std::string& folder);
