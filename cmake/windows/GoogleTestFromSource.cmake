# GoogleTest for the Windows tests, built with the cross compiler from Debian's
# source package (googletest); the host's libgtest is a Linux library.
set(ZR_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source tree")
if(NOT EXISTS ${ZR_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${ZR_GOOGLETEST_SOURCE} "
                      "(Debian package googletest)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(${ZR_GOOGLETEST_SOURCE} googletest EXCLUDE_FROM_ALL SYSTEM)
# Test code needs no optimisation beyond -O1, which compiles it much faster.
set(ZR_TEST_OPTIMIZATION -O1)
target_compile_options(gtest PRIVATE ${ZR_TEST_OPTIMIZATION})
target_compile_options(gtest_main PRIVATE ${ZR_TEST_OPTIMIZATION})
include(GoogleTest)
