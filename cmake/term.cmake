# The terminal front end: the PC in real time drawn with escape sequences
# into the terminal it runs in. It shares the window's POSIX clock and stop
# signals (no SDL in either) and the DAC-to-host colours.
file(GLOB TERM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/host/term/*.cpp)
list(FILTER TERM_SOURCES EXCLUDE REGEX ".*_main\\.cpp$")
add_library(vgademo_term STATIC ${TERM_SOURCES}
            ${CMAKE_SOURCE_DIR}/src/host/window/host_clock.cpp
            ${CMAKE_SOURCE_DIR}/src/host/window/stop_signals.cpp)
target_link_libraries(vgademo_term PUBLIC vgademo_host Threads::Threads)

add_executable(vgademo-term ${CMAKE_SOURCE_DIR}/src/host/term/term_main.cpp)
target_link_libraries(vgademo-term PRIVATE vgademo_term)
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT VGADEMO_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(vgademo_term PRIVATE -flto=auto -ffat-lto-objects)
  target_compile_options(vgademo-term PRIVATE -flto=auto)
  target_link_options(vgademo-term PRIVATE -flto=auto)
endif()

set(LINK_test_term_render vgademo_term)
set(LINK_test_term_pty vgademo_term)
list(APPEND TOOLS vgademo-term)
