// What this GL has. The OpenGL device is written once against what OpenGL 4.5 core and
// OpenGL ES 3.0 (WebGL 2) share: objects are bound, then set (no direct state access), vertex
// formats are given per draw with glVertexAttribPointer, draws use glDrawElements. The few
// things only one of them has are the flags below, read in the device wherever they matter:
//  - clip control: desktop GL takes Direct3D's clip space as it is (upper-left origin, z in
//    [0, 1]). ES has neither: its vertex stages end by flipping y and mapping z from [0, 1] to
//    [-1, 1] (the shader translator writes that), which puts the top of the picture in memory
//    row 0 and gives gl_FragCoord the same pixel positions; the flip turns the on-screen winding
//    round, so the front face is the other one.
//  - depth clamp, polygon mode (wireframe), lines' polygon offset, a sampler's border colour,
//    level-of-detail bias, clamp-to-border and mirror-once: desktop only; a state that needs one
//    is refused on ES rather than drawn differently.
//  - texture swizzle: desktop and native ES; WebGL 2 has none, so a grey picture keeps all four
//    channels there.
//  - uniform block and sampler bindings: GLSL ES 3.00 cannot say them in the text, so the
//    device sets them on each program after linking (on both, from the compiled code's table).
//  - parallel shader compiles (KHR_parallel_shader_compile): where offered, compile and link
//    status are read at the first draw instead of at creation, so compiles overlap loading.
#pragma once

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>

// Desktop GL's names that the device uses only where caps() says the GL has them: here, never.
// They are spelt out so that the one backend compiles against WebGL 2's header as well.
#define GL_LINE 0x1B01
#define GL_FILL 0x1B02
#define GL_DEPTH_CLAMP 0x864F
#define GL_POLYGON_OFFSET_LINE 0x2A02
#define GL_UPPER_LEFT 0x8CA2
#define GL_ZERO_TO_ONE 0x935F
inline void glClipControl(GLenum, GLenum) {}
inline void glPolygonMode(GLenum, GLenum) {}
#else
#include <epoxy/gl.h>
#endif

namespace platform::gl {

enum class GlForm {
  Desktop,  // OpenGL 4.5 core
  Es,       // OpenGL ES 3.0 or WebGL 2
};

// The form the device asks for: ES in a browser; natively desktop GL, or ES 3.0 when the
// environment says VANTOR_GL=es (the same backend on an ES context, without a browser).
GlForm requestedForm();

// Waits until every command given so far has been carried out: glFinish natively; in a browser,
// whose finish only flushes, a read of one pixel of the bound framebuffer, which has to wait.
void waitForCommands();

struct GlCaps {
  GlForm form = GlForm::Desktop;
  int major = 0;  // the context's version
  int minor = 0;
  bool clipControl = false;
  bool depthClamp = false;
  bool polygonMode = false;
  bool samplerBorderAndBias = false;
  bool textureSwizzle = false;
  bool parallelShaderCompile = false;
};

// What the current context has. Read from the context on the first call and kept: one
// context serves the whole process.
const GlCaps& caps();

// True when the current context is of the requested form and at least its version (4.5 core,
// or ES 3.0).
bool contextSuffices(const GlCaps& caps);

}  // namespace platform::gl
