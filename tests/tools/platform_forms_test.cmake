# The choice of the platform services' forms by file name (cmake/platform_forms.cmake), on a
# small tree of its own. Run as: cmake -DSOURCE=<checkout> -DWORK=<empty folder> -P this file.
# A case whose service has no form for the build runs in a cmake of its own, since the stop it
# asks for ends the script.
cmake_minimum_required(VERSION 3.20)
include(${SOURCE}/cmake/platform_forms.cmake)

set(CMAKE_SOURCE_DIR ${WORK})
file(REMOVE_RECURSE ${WORK}/platform)
foreach(file
    window/window_sdl.cpp window/window_sdl_messages.cpp window/window_web.cpp
    window/message_queue.cpp window/window_lost_posix.cpp window/window_lost_win.cpp
    os/clock_posix.cpp os/clock_win.cpp os/only_win.cpp
    gpu/gl_form_native.cpp gpu/gl_form_web.cpp
    shader/shader_compiler_shaderc.cpp shader/shader_compiler_embedded.cpp)
  file(WRITE ${WORK}/platform/${file} "")
endforeach()

set(failures 0)
# expect(CASE FORMS...|WITHOUT...|EXPECTED FILES...): the files chosen, as platform/... names.
function(expect what forms without expected)
  platform_sources(chosen FORMS ${forms} WITHOUT ${without})
  set(names)
  foreach(file ${chosen})
    file(RELATIVE_PATH name ${WORK}/platform ${file})
    list(APPEND names ${name})
  endforeach()
  list(SORT names)
  list(SORT expected)
  if(NOT names STREQUAL expected)
    message(SEND_ERROR "${what}: chose ${names}\n  expected ${expected}")
  endif()
endfunction()

expect("a desktop on SDL" "posix;sdl;native" "only"
  "gpu/gl_form_native.cpp;os/clock_posix.cpp;window/message_queue.cpp;window/window_lost_posix.cpp;window/window_sdl.cpp;window/window_sdl_messages.cpp")
expect("Windows" "win;sdl;native" ""
  "gpu/gl_form_native.cpp;os/clock_win.cpp;os/only_win.cpp;window/message_queue.cpp;window/window_lost_win.cpp;window/window_sdl.cpp;window/window_sdl_messages.cpp")
# The web form first, the POSIX one where there is none; a service left out goes with all its
# forms, the POSIX one included.
expect("a page" "web;posix" "window_lost;only"
  "gpu/gl_form_web.cpp;os/clock_posix.cpp;window/message_queue.cpp;window/window_web.cpp")

# A service without a form for the build stops the configuration, naming it.
file(WRITE ${WORK}/missing.cmake "
cmake_minimum_required(VERSION 3.20)
include(${SOURCE}/cmake/platform_forms.cmake)
set(CMAKE_SOURCE_DIR ${WORK})
platform_sources(chosen FORMS posix sdl native)
")
execute_process(COMMAND ${CMAKE_COMMAND} -P ${WORK}/missing.cmake
                RESULT_VARIABLE result ERROR_VARIABLE error OUTPUT_QUIET)
string(REPLACE "\n" " " error "${error}")
string(REGEX REPLACE " +" " " error "${error}")
if(result EQUAL 0)
  message(SEND_ERROR "a service without a form for the build passed")
elseif(NOT error MATCHES "platform/os/only has no form for this build: it has win")
  message(SEND_ERROR "the stop does not name the service: ${error}")
endif()
