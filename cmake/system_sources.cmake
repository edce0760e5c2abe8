# The sources of the system (the demo and its toolkit, src/shell down to
# src/pc) and of the host core (src/host/common), listed once for the native
# build and the web page. VGADEMO_ROOT is the repository's root.
set(VGADEMO_SYSTEM_DIRS shell scenes effects text palette pcx gfx pc)
set(VGADEMO_SYSTEM_SOURCES)
foreach(dir ${VGADEMO_SYSTEM_DIRS})
  file(GLOB dir_sources CONFIGURE_DEPENDS ${VGADEMO_ROOT}/src/${dir}/*.cpp)
  list(APPEND VGADEMO_SYSTEM_SOURCES ${dir_sources})
endforeach()
file(GLOB VGADEMO_HOST_SOURCES CONFIGURE_DEPENDS ${VGADEMO_ROOT}/src/host/common/*.cpp)
