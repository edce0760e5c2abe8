# What `cmake --install` (make install PREFIX=...) puts where (GNUInstallDirs):
#   lib/                      the libraries libvgademo_{system,host,posix,window,capture,term}.a
#   include/vgademo/          the public headers
#   lib/cmake/vgademo/        the CMake package: vgademo::system, ::host and one
#                             target per front end, and vgademo_add_program
#   lib/pkgconfig/            vgademo (the system) and vgademo-FRONT for each
#                             front end (cmake/package/vgademo-FRONT.pc.in)
#   share/vgademo/            the toolkit's sources, the page's scripts and its
#                             CMake project, for the programs' web pages
# Included by CMakeLists.txt after the libraries and VGADEMO_FRONT_ENDS.
include(CMakePackageConfigHelpers)
set(VGADEMO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/vgademo)
set(VGADEMO_DATA_DIR ${CMAKE_INSTALL_DATADIR}/vgademo)

# The target toolkit builds what is installed and nothing else (make install
# builds it, not the programs, tests and benchmarks).
add_custom_target(toolkit)
foreach(lib ${VGADEMO_LIBRARIES})
  install(TARGETS vgademo_${lib} EXPORT vgademoTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  add_dependencies(toolkit vgademo_${lib})
endforeach()
install(EXPORT vgademoTargets NAMESPACE vgademo:: DESTINATION ${VGADEMO_CMAKE_DIR})

# The public headers, the folder whole: all a program includes.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/vgademo DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# The page's project with what it compiles, laid out as in the repository
# (share/vgademo/src/host/web finds the toolkit two folders up).
foreach(dir ${VGADEMO_SYSTEM_DIRS} ${VGADEMO_HOST_DIRS})
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/src/${dir}/ DESTINATION ${VGADEMO_DATA_DIR}/src/${dir}
          FILES_MATCHING PATTERN "*.h" PATTERN "*.cpp")
endforeach()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/src/host/web/ DESTINATION ${VGADEMO_DATA_DIR}/src/host/web
        FILES_MATCHING PATTERN "*.h" PATTERN "*.cpp" PATTERN "*.js" PATTERN "*.html" PATTERN "*.cmake"
                       PATTERN "*.svg" PATTERN "CMakeLists.txt")
install(FILES ${CMAKE_SOURCE_DIR}/cmake/system_sources.cmake DESTINATION ${VGADEMO_DATA_DIR}/cmake)
install(FILES ${CMAKE_SOURCE_DIR}/tools/gen_key_codes.cpp DESTINATION ${VGADEMO_DATA_DIR}/tools)

# The CMake package.
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/package/vgademoConfig.cmake.in
  ${CMAKE_BINARY_DIR}/package/vgademoConfig.cmake
  INSTALL_DESTINATION ${VGADEMO_CMAKE_DIR}
  PATH_VARS CMAKE_INSTALL_INCLUDEDIR VGADEMO_DATA_DIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/vgademoConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/vgademoConfig.cmake ${CMAKE_BINARY_DIR}/package/vgademoConfigVersion.cmake
              ${CMAKE_SOURCE_DIR}/cmake/vgademo_program.cmake
        DESTINATION ${VGADEMO_CMAKE_DIR})

# pkg-config modules, relocatable: the prefix is found from the file's own
# place.
set(VGADEMO_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH VGADEMO_PC_TO_PREFIX /prefix/${VGADEMO_PKGCONFIG_DIR} /prefix)
string(REGEX REPLACE "/$" "" VGADEMO_PC_TO_PREFIX "${VGADEMO_PC_TO_PREFIX}")
set(modules vgademo)
foreach(front ${VGADEMO_FRONT_ENDS})
  list(APPEND modules vgademo-${front})
endforeach()
foreach(module ${modules})
  configure_file(${CMAKE_SOURCE_DIR}/cmake/package/${module}.pc.in ${CMAKE_BINARY_DIR}/package/${module}.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/package/${module}.pc DESTINATION ${VGADEMO_PKGCONFIG_DIR})
endforeach()

# A project inside the tree (examples/, added with add_subdirectory) calls
# find_package(vgademo) as a user's does, and finds the targets and
# vgademo_add_program already there.
file(WRITE ${CMAKE_BINARY_DIR}/package/in-tree/vgademoConfig.cmake
     "# The build tree's vgademo: its targets and vgademo_add_program are defined by the project itself.\n")
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/in-tree/vgademoConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
set(vgademo_DIR ${CMAKE_BINARY_DIR}/package/in-tree)
