// Gives the embedded bytes of shaders/intro.hlsl their name as a text.
#include "shaders/shader_source.h"

extern const unsigned char kShaderSourceText[];
extern const std::size_t kShaderSourceTextSize;

const char* const shaderSource = reinterpret_cast<const char*>(kShaderSourceText);
const std::size_t shaderSourceLength = kShaderSourceTextSize;
