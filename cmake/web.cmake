# The web build: the show as a page (WebAssembly through Emscripten, WebGL 2, Web Audio), from
# the same sources as the desktop builds. Included by CMakeLists.txt when the toolchain is
# Emscripten's (tools/web/build.sh configures it through emcmake).
#
# FreeType comes from VANTOR_WEB_DEPS (tools/web/deps.sh). No threads: the page needs no
# cross-origin isolation, so it works from any static host.

set(VANTOR_WEB_DEPS "" CACHE PATH "Prefix of the web build's libraries (tools/web/deps.sh)")
find_path(FREETYPE_WEB_INCLUDE ft2build.h PATHS ${VANTOR_WEB_DEPS}/include/freetype2
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_library(FREETYPE_WEB_LIBRARY freetype PATHS ${VANTOR_WEB_DEPS}/lib NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)

# Start-up failures are thrown and caught (host/show_options.cpp), as is a thread that cannot
# be started: exceptions stay on.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
add_compile_options(-include ${CMAKE_SOURCE_DIR}/platform/os/cxx_library_web.h)

# --- Platform layer: the web form of a service where it has one, else the POSIX form that
# Emscripten's C library serves as well (cmake/platform_forms.cmake). The page does without the
# X11 error handler of the SDL window system and without Windows' error texts.
platform_sources(PLATFORM_SOURCES FORMS web posix WITHOUT window_lost windows_error)
# The page carries no shader compiler: the shader compiler's embedded form answers from the table
# of GLSL ES translations that a native build wrote (INTRO_SHADER_TRANSLATIONS, see
# CMakeLists.txt and tools/web/build.sh).
set(INTRO_SHADER_TRANSLATIONS "" CACHE FILEPATH
    "The table of shader translations written by a native build's translate_shaders")
if(NOT EXISTS "${INTRO_SHADER_TRANSLATIONS}")
  message(FATAL_ERROR "INTRO_SHADER_TRANSLATIONS must name the table a native build wrote "
                      "(cmake --build build --target shader_translations)")
endif()
list(FILTER PLATFORM_SOURCES EXCLUDE REGEX ".*/platform/shader/gl_spirv_phis\\.cpp$")
list(APPEND PLATFORM_SOURCES ${CMAKE_SOURCE_DIR}/platform/shader/shader_compiler_embedded.cpp
     ${INTRO_SHADER_TRANSLATIONS})
add_library(intro_platform STATIC ${PLATFORM_SOURCES} ${PLATFORM_EMBEDDED_SOURCES})
target_include_directories(intro_platform PUBLIC ${CMAKE_SOURCE_DIR})
target_include_directories(intro_platform SYSTEM PRIVATE ${FREETYPE_WEB_INCLUDE})
target_link_libraries(intro_platform PRIVATE ${FREETYPE_WEB_LIBRARY})
add_intro_core()

# --- The pages' programs ---------------------------------------------------------------------------
# The core's start-up and main loop run as they are: the page returns to the browser whenever the
# program waits (for the next animation frame after each picture, for a message in the setup
# screen's loop), by Asyncify unwinding and later rewinding the stack (README.md, "Web").
set(WEB_LINK_OPTIONS
    -sENVIRONMENT=web
    -sASYNCIFY
    "-sASYNCIFY_IMPORTS=['web_wait_for_frame','web_wait_for_message']"
    -sASYNCIFY_STACK_SIZE=65536
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sINITIAL_MEMORY=268435456 -sALLOW_MEMORY_GROWTH=1
    -sEXIT_RUNTIME=1
    -sTOTAL_STACK=1048576
    "-sEXPORTED_RUNTIME_METHODS=['HEAPF32','HEAPU8','ENV']")
# The page's side of each web form sits beside it as NAME_web.js.
file(GLOB WEB_LIBRARIES CONFIGURE_DEPENDS platform/*/*_web.js)
foreach(library ${WEB_LIBRARIES})
  list(APPEND WEB_LINK_OPTIONS "SHELL:--js-library ${library}")
endforeach()

# intro: the page's show, with the setup screen.
add_executable(intro host/main_intro.cpp)
target_link_libraries(intro PRIVATE intro_core)
target_link_options(intro PRIVATE ${WEB_LINK_OPTIONS})
set_target_properties(intro PROPERTIES SUFFIX ".js")
set_property(TARGET intro APPEND PROPERTY LINK_DEPENDS ${WEB_LIBRARIES})

# intro_frame: the test-only page program of the web pass (tools/web/frame.html): one frame at a
# fixed show time, through the capture tool's own start-up and stepping.
add_executable(intro_frame tools/web/intro_frame.cpp tools/capture/show_capture.cpp
                           tools/capture/capture_options.cpp)
target_link_libraries(intro_frame PRIVATE intro_core)
target_link_options(intro_frame PRIVATE ${WEB_LINK_OPTIONS})
set_target_properties(intro_frame PROPERTIES SUFFIX ".js")
set_property(TARGET intro_frame APPEND PROPERTY LINK_DEPENDS ${WEB_LIBRARIES})
