# The terminal front end: the PC in real time drawn with escape sequences
# into the terminal it runs in, its run(). It shares the window's POSIX
# clock and stop signals (vgademo_posix) and the DAC-to-host colours.
file(GLOB TERM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/host/term/*.cpp)
add_library(vgademo_term STATIC ${TERM_SOURCES})
# The screenshot key writes the capture tool's indexed PNG, as the window's does.
target_link_libraries(vgademo_term PUBLIC vgademo_posix vgademo_host Threads::Threads PRIVATE vgademo_capture)
target_include_directories(vgademo_term BEFORE PRIVATE ${CMAKE_SOURCE_DIR}/cmake/system_only)

set(LINK_test_term_render vgademo_term)
set(LINK_test_term_pty vgademo_term PNG::PNG)
set(LINK_test_term_keys vgademo_term)
