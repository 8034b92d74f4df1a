# What only the Windows build has, after the core, the simulated camera's DLL
# and zrctl: the desktop program (shell/win32, once it is in the tree), the
# tests that run under Wine and the installer.
if(EXISTS ${PROJECT_SOURCE_DIR}/shell/win32/CMakeLists.txt)
  add_subdirectory(shell/win32)
endif()

add_subdirectory(packaging/windows)

if(ZR_BUILD_TESTS)
  include(${CMAKE_CURRENT_LIST_DIR}/GoogleTestFromSource.cmake)
  add_subdirectory(tests/windows)
endif()

