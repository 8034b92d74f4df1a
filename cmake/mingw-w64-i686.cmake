# Cross-compiles for 32-bit Windows with mingw-w64 (the windows-i686 preset):
# the build that can load a frame grabber's 32-bit-only serial library.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ZR_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
