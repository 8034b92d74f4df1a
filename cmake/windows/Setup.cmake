# The Windows build of the project, from the mingw-w64 toolchain files (the
# windows and windows-i686 presets): what every target of it shares. The top
# CMakeLists.txt includes it before the core.
if(NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|i686)$")
  message(FATAL_ERROR "Configure the Windows build with a preset: cmake --preset windows "
                      "(or windows-i686)")
endif()

# Windows 7 and later; keeps <windows.h> lean.
add_compile_definitions(_WIN32_WINNT=0x0601 WIN32_LEAN_AND_MEAN NOMINMAX)
# localtime_r and friends from mingw-w64's <time.h>.
add_compile_definitions(_POSIX_THREAD_SAFE_FUNCTIONS)

# Programs and DLLs side by side in bin/, so a bare "clsersim.dll" is found
# next to the program that loads it (and never in the folder where the boards'
# Camera Link libraries are listed).
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# CLI11 and nlohmann_json are header-only; the Windows build uses the host's
# Debian copies. Their own package files would put all of /usr/include (the
# host's C library) on the cross compiler's include path, so the headers are
# copied into the build tree and offered through package files of our own,
# which find_package() reads first (CMAKE_FIND_PACKAGE_REDIRECTS_DIR).
set(ZR_HOST_INCLUDE /usr/include)
set(ZR_HOST_PACKAGES /usr/share/cmake)
set(ZR_HEADER_COPY ${CMAKE_BINARY_DIR}/host-header-only)

function(zr_host_header_package package target dir)
  set(host_version_file ${ZR_HOST_PACKAGES}/${package}/${package}ConfigVersion.cmake)
  if(NOT EXISTS ${ZR_HOST_INCLUDE}/${dir} OR NOT EXISTS ${host_version_file})
    message(FATAL_ERROR "${package}: the Debian package with its headers is not installed")
  endif()
  file(STRINGS ${host_version_file} version_line REGEX "set\\(PACKAGE_VERSION \"[0-9.]+\"\\)")
  string(REGEX MATCH "[0-9.]+" version "${version_line}")
  file(COPY ${ZR_HOST_INCLUDE}/${dir} DESTINATION ${ZR_HEADER_COPY})
  string(TOLOWER ${package} name)
  file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/${name}-config.cmake
       "if(NOT TARGET ${target})\n"
       "  add_library(${target} INTERFACE IMPORTED)\n"
       "  set_target_properties(${target} PROPERTIES\n"
       "    INTERFACE_INCLUDE_DIRECTORIES \"${ZR_HEADER_COPY}\")\n"
       "endif()\n")
  file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/${name}-config-version.cmake
       "set(PACKAGE_VERSION ${version})\n"
       "if(PACKAGE_FIND_VERSION VERSION_GREATER PACKAGE_VERSION)\n"
       "  set(PACKAGE_VERSION_COMPATIBLE FALSE)\n"
       "else()\n"
       "  set(PACKAGE_VERSION_COMPATIBLE TRUE)\n"
       "endif()\n")
endfunction()

zr_host_header_package(CLI11 CLI11::CLI11 CLI)
zr_host_header_package(nlohmann_json nlohmann_json::nlohmann_json nlohmann)
