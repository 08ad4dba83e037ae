// The window side of the OpenGL device: the context it draws with and the surface it presents
// to. Forms: gl_surface_sdl.cpp (SDL's GL context on the window) and, in a browser, the page's
// WebGL 2 canvas. Used by gpu_gl.cpp only.
#pragma once

#include <string>

#include "platform/window/window.h"

namespace platform::gl {

// Makes the window's context (of requestedForm(), created on first use) current. With
// softwareOnly the context must come from the software renderer. False with the reason in
// *error when no context can be had.
bool makeContextCurrent(Window* window, bool softwareOnly, std::string* error);

// True when the current context renders in software.
bool contextIsSoftware();

// The window's drawable size in pixels.
void drawableSize(Window* window, int* width, int* height);

// Shows what was drawn into the window's default framebuffer.
void swapBuffers(Window* window);

// 0: presenting never waits for the vertical blank; 1: it does.
void setSwapInterval(int interval);

}  // namespace platform::gl
