// Shared between the SDL-based backends only (window_sdl.cpp, gpu_gl.cpp, ...); the core never
// includes this header.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window.h"

struct SDL_Window;

namespace platform::sdl {

// The SDL window behind one of our windows.
SDL_Window* nativeWindow(Window* window);

enum class GlRenderer {
  Any,       // whatever the system gives first
  Software,  // Mesa's software rasterizer (llvmpipe), also on machines with a GPU
};

// The window's OpenGL 4.5 core context, made current. Created on the first call; later calls
// return the same context whatever they ask for. Null on failure, with the reason in *error.
void* glContext(Window* window, GlRenderer renderer, std::string* error);

// True when the current context renders in software (llvmpipe, softpipe, swrast).
bool glContextIsSoftware();

// The virtual-key code for an SDL key code (SDL_Keycode), 0 for keys the show has no code for.
// Letters give their upper-case code whatever the Shift state.
std::uintptr_t virtualKeyFromSdlKey(std::int32_t sdlKey);

}  // namespace platform::sdl
