// The shader program's text, embedded at build time from shaders/intro.hlsl.
#pragma once

#include <cstddef>

extern const char* const shaderSource;
extern const std::size_t shaderSourceLength;  // bytes, without the terminating zero
