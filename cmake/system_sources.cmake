# The sources of the system (the demo and its toolkit, src/shell down to
# src/pc) and of the host core (src/host/common: the runner and the keys;
# src/host/present: a frame on a host's screen; src/host/script: the
# scripted run, its options, trace and input files), listed once for the
# native build and the web page. VGADEMO_ROOT is the repository's root.
set(VGADEMO_SYSTEM_DIRS shell scenes effects text palette pcx gfx pc)
set(VGADEMO_SYSTEM_SOURCES)
foreach(dir ${VGADEMO_SYSTEM_DIRS})
  file(GLOB dir_sources CONFIGURE_DEPENDS ${VGADEMO_ROOT}/src/${dir}/*.cpp)
  list(APPEND VGADEMO_SYSTEM_SOURCES ${dir_sources})
endforeach()
set(VGADEMO_HOST_DIRS host/common host/present host/script)
set(VGADEMO_HOST_SOURCES)
foreach(dir ${VGADEMO_HOST_DIRS})
  file(GLOB dir_sources CONFIGURE_DEPENDS ${VGADEMO_ROOT}/src/${dir}/*.cpp)
  list(APPEND VGADEMO_HOST_SOURCES ${dir_sources})
endforeach()

# The toolkit's version, which the input format's files name: the
# project's VERSION (the web page's build reads it from the top
# CMakeLists.txt).
if(NOT vgademo_VERSION AND EXISTS ${VGADEMO_ROOT}/CMakeLists.txt)
  file(STRINGS ${VGADEMO_ROOT}/CMakeLists.txt project_line REGEX "^project\\(vgademo VERSION ")
  string(REGEX REPLACE "^project\\(vgademo VERSION ([0-9.]+).*" "\\1" vgademo_VERSION "${project_line}")
endif()
if(vgademo_VERSION)
  set_source_files_properties(${VGADEMO_ROOT}/src/host/script/input_script.cpp PROPERTIES
    COMPILE_DEFINITIONS "VGADEMO_VERSION=\"${vgademo_VERSION}\"")
endif()
