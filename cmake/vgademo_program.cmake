# vgademo_add_program(NAME SOURCES... [DATA files...] [TITLE text] [DESCRIPTION text]
#                     [HINT text] [ICON file.svg])
#
# Builds a program, a function that plays on the PC called from a main of
#
#   int main(int argc, char** argv) { return vgademo::run(program, argc, argv); }
#
# in every front end:
#   NAME          the window (links vgademo::window)
#   NAME-capture  the capture tool, the same options and trace (vgademo::capture)
#   NAME-FRONT    for each other front end in VGADEMO_FRONT_ENDS (vgademo::FRONT)
#   NAME.html     the web page, in ${VGADEMO_WEB_BINARY_DIR} (default
#                 ${CMAKE_BINARY_DIR}/web), when VGADEMO_WEB is on: by default
#                 where Emscripten's emcmake is found.
# DATA files are what the program opens from its current directory: they are
# copied into ${CMAKE_CURRENT_BINARY_DIR}/NAME-data/ (run the programs from
# there; the targets' property VGADEMO_DATA_DIR names it) and embedded at the
# root of the page's file system. TITLE, DESCRIPTION, HINT (shown over the
# picture at the start and while paused: what moves the program on; the page
# adds how to pause and go full screen on the device at hand) and ICON (the
# tab's, an SVG file) are what the page says of its program; without them it
# uses the toolkit's words with the program's name.
#
# The pages are built by one nested Emscripten build of the page's project
# (VGADEMO_WEB_SOURCE_DIR) for all the programs of the project, configured
# once the project's CMakeLists.txt has been read; its target is
# vgademo_pages; it builds on as many cores as the build it is part of.
include_guard(GLOBAL)

if(NOT DEFINED VGADEMO_WEB)
  find_program(VGADEMO_EMCMAKE emcmake)
  if(VGADEMO_EMCMAKE)
    set(VGADEMO_WEB ON)
  else()
    set(VGADEMO_WEB OFF)
  endif()
endif()
set(VGADEMO_WEB_BINARY_DIR ${CMAKE_BINARY_DIR}/web CACHE PATH "where the programs' web pages are built")

function(vgademo_add_program NAME)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "TITLE;DESCRIPTION;HINT;ICON" "SOURCES;DATA")
  set(sources)
  foreach(file ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
    get_filename_component(file ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND sources ${file})
  endforeach()
  if(NOT sources)
    message(FATAL_ERROR "vgademo_add_program(${NAME}): no source files")
  endif()
  set(data)
  set(names)
  foreach(file ${ARG_DATA})
    get_filename_component(file ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_filename_component(name ${file} NAME)
    # Every file lands in one directory and at the root of the page's files.
    if(name IN_LIST names)
      message(FATAL_ERROR "vgademo_add_program(${NAME}): two DATA files are named ${name}")
    endif()
    list(APPEND names ${name})
    list(APPEND data ${file})
  endforeach()
  if(NOT DEFINED ARG_TITLE)
    set(ARG_TITLE ${NAME})
  endif()

  # The program's NAME, compiled into each of its executables: the input
  # files and records made for it carry it (host::builtProgramName).
  set(name_source ${CMAKE_CURRENT_BINARY_DIR}/${NAME}-program-name.cpp)
  file(CONFIGURE OUTPUT ${name_source} CONTENT
       "// Written by vgademo_add_program.\nextern \"C\" const char* vgademo_program_name() { return \"${NAME}\"; }\n")

  add_executable(${NAME} ${sources} ${name_source})
  target_link_libraries(${NAME} PRIVATE vgademo::window)
  set(programs ${NAME})
  foreach(front ${VGADEMO_FRONT_ENDS})
    if(NOT front STREQUAL "window")
      add_executable(${NAME}-${front} ${sources} ${name_source})
      target_link_libraries(${NAME}-${front} PRIVATE vgademo::${front})
      list(APPEND programs ${NAME}-${front})
    endif()
  endforeach()
  # A program calls the PC's ports and the pixel routines millions of times
  # per run: it is optimised across modules with the toolkit, whose
  # libraries carry the intermediate code beside the machine code.
  if(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT VGADEMO_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    foreach(program ${programs})
      target_compile_options(${program} PRIVATE -flto=auto)
      target_link_options(${program} PRIVATE -flto=auto)
    endforeach()
  endif()

  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${NAME}-data)
  file(MAKE_DIRECTORY ${dir})
  set(copies)
  foreach(file ${data})
    get_filename_component(name ${file} NAME)
    add_custom_command(OUTPUT ${dir}/${name}
                       COMMAND ${CMAKE_COMMAND} -E copy_if_different ${file} ${dir}/${name}
                       DEPENDS ${file} VERBATIM)
    list(APPEND copies ${dir}/${name})
  endforeach()
  add_custom_target(${NAME}-data ALL DEPENDS ${copies})
  foreach(program ${programs})
    add_dependencies(${program} ${NAME}-data)
  endforeach()
  set_target_properties(${programs} PROPERTIES VGADEMO_DATA_DIR ${dir})

  if(VGADEMO_WEB)
    set_property(GLOBAL APPEND PROPERTY VGADEMO_PAGES ${NAME})
    set_property(GLOBAL PROPERTY VGADEMO_PAGE_${NAME}_SOURCES ${sources})
    set_property(GLOBAL PROPERTY VGADEMO_PAGE_${NAME}_DATA ${data})
    set_property(GLOBAL PROPERTY VGADEMO_PAGE_${NAME}_TITLE "${ARG_TITLE}")
    set_property(GLOBAL PROPERTY VGADEMO_PAGE_${NAME}_DESCRIPTION "${ARG_DESCRIPTION}")
    set_property(GLOBAL PROPERTY VGADEMO_PAGE_${NAME}_HINT "${ARG_HINT}")
    if(ARG_ICON)
      get_filename_component(ARG_ICON ${ARG_ICON} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    set_property(GLOBAL PROPERTY VGADEMO_PAGE_${NAME}_ICON "${ARG_ICON}")
    get_property(deferred GLOBAL PROPERTY VGADEMO_PAGES_DEFERRED)
    if(NOT deferred)
      # Where the page's project is, as the caller's scope knows it: the
      # deferred call runs in the top directory's.
      set_property(GLOBAL PROPERTY VGADEMO_PAGES_DEFERRED TRUE)
      set_property(GLOBAL PROPERTY VGADEMO_WEB_SOURCE_DIR "${VGADEMO_WEB_SOURCE_DIR}")
      set_property(GLOBAL PROPERTY VGADEMO_WEB_INCLUDE_DIRS "${VGADEMO_WEB_INCLUDE_DIRS}")
      cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _vgademo_add_pages)
    endif()
  endif()
endfunction()

# A CMake string as a bracket argument, whatever it holds.
function(_vgademo_quote out text)
  set(eq "=")
  while(text MATCHES "\\]${eq}\\]")
    string(APPEND eq "=")
  endwhile()
  set(${out} "[${eq}[${text}]${eq}]" PARENT_SCOPE)
endfunction()

# The nested Emscripten build of every program's page.
function(_vgademo_add_pages)
  get_property(VGADEMO_WEB_SOURCE_DIR GLOBAL PROPERTY VGADEMO_WEB_SOURCE_DIR)
  get_property(VGADEMO_WEB_INCLUDE_DIRS GLOBAL PROPERTY VGADEMO_WEB_INCLUDE_DIRS)
  if(NOT VGADEMO_WEB_SOURCE_DIR OR NOT EXISTS ${VGADEMO_WEB_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR "vgademo: no page project at '${VGADEMO_WEB_SOURCE_DIR}'")
  endif()
  find_program(VGADEMO_EMCMAKE emcmake)
  if(NOT VGADEMO_EMCMAKE)
    message(FATAL_ERROR "vgademo: VGADEMO_WEB is on but emcmake (Emscripten) is not found")
  endif()
  get_property(pages GLOBAL PROPERTY VGADEMO_PAGES)
  set(text "# Written by vgademo_add_program: the programs whose pages this build makes.\n")
  string(APPEND text "set(VGADEMO_PAGES ${pages})\n")
  foreach(page ${pages})
    foreach(field SOURCES DATA TITLE DESCRIPTION HINT ICON)
      get_property(value GLOBAL PROPERTY VGADEMO_PAGE_${page}_${field})
      _vgademo_quote(value "${value}")
      string(APPEND text "set(VGADEMO_PAGE_${page}_${field} ${value})\n")
    endforeach()
  endforeach()
  set(programs ${CMAKE_BINARY_DIR}/vgademo_pages/programs.cmake)
  # Rewritten only when it changes, so that the page build reconfigures
  # only then.
  file(WRITE ${programs}.new "${text}")
  configure_file(${programs}.new ${programs} COPYONLY)

  # Debian's Emscripten finds its Node.js modules (acorn) on NODE_PATH.
  set(node_path "$ENV{NODE_PATH}")
  if(EXISTS /usr/share/nodejs)
    if(node_path)
      set(node_path "/usr/share/nodejs:${node_path}")
    else()
      set(node_path /usr/share/nodejs)
    endif()
  endif()
  set(env ${CMAKE_COMMAND} -E env "NODE_PATH=${node_path}")
  string(REPLACE ";" "|" includes "${VGADEMO_WEB_INCLUDE_DIRS}")
  # Under make the page build is a make of its own: called as $(MAKE) it
  # shares the outer build's jobserver (its -j) instead of warning that it
  # cannot; under another generator it is a cmake --build.
  if(CMAKE_GENERATOR MATCHES "Makefiles")
    set(build_pages $(MAKE) -C <BINARY_DIR>)
    set(page_generator -G "Unix Makefiles")
  else()
    set(build_pages ${CMAKE_COMMAND} --build <BINARY_DIR>)
    set(page_generator)
  endif()
  include(ExternalProject)
  ExternalProject_Add(vgademo_pages
    SOURCE_DIR ${VGADEMO_WEB_SOURCE_DIR}
    BINARY_DIR ${VGADEMO_WEB_BINARY_DIR}
    PREFIX ${CMAKE_BINARY_DIR}/vgademo_pages
    CONFIGURE_COMMAND ${env} ${VGADEMO_EMCMAKE} ${CMAKE_COMMAND} ${page_generator} -S <SOURCE_DIR> -B <BINARY_DIR>
                      -DCMAKE_BUILD_TYPE=Release -DVGADEMO_PROGRAMS_FILE=${programs}
                      "-DVGADEMO_INCLUDE_DIRS=${includes}"
    # The page build follows its own sources and the programs file.
    BUILD_COMMAND ${env} ${build_pages}
    BUILD_ALWAYS TRUE
    INSTALL_COMMAND ""
    LIST_SEPARATOR |
    USES_TERMINAL_CONFIGURE TRUE
    USES_TERMINAL_BUILD TRUE)
endfunction()
