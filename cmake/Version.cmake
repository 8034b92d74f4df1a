# ZrVersion.h: the project's version and the platform every program prints
# for --version, as the INTERFACE library zr_version.
include_guard(GLOBAL)
# The build number: the fourth part of the Windows files' version (a.b.c.d),
# which the installer compares to replace the files of an older build. The
# builds that are shipped set it; a developer's build is 0.
set(ZR_BUILD_NUMBER 0 CACHE STRING "Build number, the fourth part of the Windows file version")
if(NOT ZR_BUILD_NUMBER MATCHES "^[0-9]+$" OR ZR_BUILD_NUMBER GREATER 65535)
  message(FATAL_ERROR "ZR_BUILD_NUMBER must be a number from 0 to 65535, not \"${ZR_BUILD_NUMBER}\"")
endif()
set(ZR_FILE_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.${ZR_BUILD_NUMBER}")
set(ZR_BUILD_PLATFORM "${CMAKE_SYSTEM_NAME} ${CMAKE_SYSTEM_PROCESSOR}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/ZrVersion.h.in ${PROJECT_BINARY_DIR}/generated/ZrVersion.h @ONLY)
add_library(zr_version INTERFACE)
target_include_directories(zr_version INTERFACE ${PROJECT_BINARY_DIR}/generated)

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows/VersionResource.cmake)
endif()
