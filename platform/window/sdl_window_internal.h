// Shared between the SDL-based backends only (window_sdl.cpp, gpu_gl.cpp, ...); the core never
// includes this header.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/window.h"

struct SDL_Window;

namespace platform::sdl {

// The SDL window behind one of our windows.
SDL_Window* nativeWindow(Window* window);

// Starts SDL's video part as createWindow does (headless fallback, no-display advice). False
// when no display can be had; windowSystemError() then says why.
bool startVideo();

// Another program may destroy one of our windows (xdotool windowclose, a crashed window
// manager). The window system then reports errors about it, which by default end the process;
// instead they are noted, and the window gets a close message as if the viewer had closed it.
// Forms: window_lost_posix.cpp (X11), window_lost_win.cpp.
void watchForWindowsDestroyedFromOutside();
// True once the window system has reported this window gone.
bool destroyedFromOutside(SDL_Window* window);

// Sets what windowSystemError() reports.
void setWindowSystemError(const std::string& error);

// Makes an SDL window that a backend created itself one of ours: its events enter the queue and
// its messages reach the procedure. With paintMessages it also gets kMessagePaint whenever the
// window system has lost its contents. The record stays ours until the process ends.
Window* adoptWindow(SDL_Window* sdlWindow, WindowProcedure procedure, bool paintMessages);

// Whether Shift was held when the key behind the last message taken from the queue was pressed
// or released: the keyboard state in step with the queue, as dialog keys need it.
bool shiftHeldForLastMessage();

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
