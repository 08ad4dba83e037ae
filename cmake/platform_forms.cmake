# The platform layer's sources for one target, chosen by file name.
#
# A service with more than one form keeps each in a file of its own beside the others:
# SERVICE_FORM.cpp, or SERVICE_FORM_PART.cpp for a form in several files (window_sdl_messages.cpp).
# The forms are posix, win, web, sdl and native. A file without a form in its name serves every
# target. A target names the forms it takes, in order of preference: of each service it takes
# the first of them that exists, every file of it, and nothing of the other forms.
#
# platform_sources(OUT FORMS form... [WITHOUT service...])
#   OUT      the variable that receives the list
#   FORMS    the forms this target takes, the preferred first
#   WITHOUT  services this target leaves out on purpose, whatever forms they have
# A service that has forms, none of them one the target takes, and is not listed in WITHOUT,
# stops the configuration with a message that names it: a new form belongs beside it.
set(PLATFORM_FORMS posix win web sdl native)

function(platform_sources out)
  cmake_parse_arguments(ARG "" "" "FORMS;WITHOUT" ${ARGN})
  set(depends CONFIGURE_DEPENDS)
  if(CMAKE_SCRIPT_MODE_FILE)
    set(depends)  # its test runs it as a script, which reads the folder once anyway
  endif()
  file(GLOB all ${depends} ${CMAKE_SOURCE_DIR}/platform/*/*.cpp)
  # The shader compiler's forms are libraries of their own: a program links one.
  list(FILTER all EXCLUDE REGEX ".*/shader_compiler_[a-z]+\\.cpp$")
  string(JOIN "|" form_pattern ${PLATFORM_FORMS})
  set(chosen)
  set(services)
  foreach(source ${all})
    get_filename_component(name ${source} NAME_WE)
    get_filename_component(folder ${source} DIRECTORY)
    if(name MATCHES "^(.+)_(${form_pattern})(_[a-z]+)?$")
      set(service ${folder}/${CMAKE_MATCH_1})
      list(APPEND services ${service})
      list(APPEND forms_of_${service} ${CMAKE_MATCH_2})
      list(APPEND files_of_${service}_${CMAKE_MATCH_2} ${source})
    else()
      list(APPEND chosen ${source})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES services)
  foreach(service ${services})
    get_filename_component(service_name ${service} NAME)
    if(service_name IN_LIST ARG_WITHOUT)
      continue()
    endif()
    set(picked)
    foreach(form ${ARG_FORMS})
      if(form IN_LIST forms_of_${service})
        set(picked ${form})
        break()
      endif()
    endforeach()
    if(picked)
      list(APPEND chosen ${files_of_${service}_${picked}})
    else()
      set(has ${forms_of_${service}})
      list(REMOVE_DUPLICATES has)
      string(REPLACE ";" ", " has "${has}")
      string(REPLACE ";" ", " wanted "${ARG_FORMS}")
      file(RELATIVE_PATH where ${CMAKE_SOURCE_DIR} ${service})
      message(FATAL_ERROR
              "The platform service ${where} has no form for this build: it has ${has}, the "
              "build takes ${wanted}. Add ${where}_<form>.cpp for one of them, or list "
              "${service_name} among the services this build does without.")
    endif()
  endforeach()
  set(${out} ${chosen} PARENT_SCOPE)
endfunction()
