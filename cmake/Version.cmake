# ZrVersion.h: the project's version and the platform every program prints
# for --version, as the INTERFACE library zr_version.
include_guard(GLOBAL)
set(ZR_BUILD_PLATFORM "${CMAKE_SYSTEM_NAME} ${CMAKE_SYSTEM_PROCESSOR}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/ZrVersion.h.in ${PROJECT_BINARY_DIR}/generated/ZrVersion.h @ONLY)
add_library(zr_version INTERFACE)
target_include_directories(zr_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
