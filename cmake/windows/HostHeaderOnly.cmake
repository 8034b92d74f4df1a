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
