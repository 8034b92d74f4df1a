# What the two mingw-w64 toolchain files share; they set ZR_MINGW_TRIPLET and
# CMAKE_SYSTEM_PROCESSOR, then include this. Debian's mingw-w64 with the posix
# thread model, so std::thread and std::mutex work. Programs built here run
# under Wine.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${ZR_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZR_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ZR_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ZR_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The runtime (libstdc++, libgcc, winpthread) is linked in, so an .exe or .dll
# runs on its own, on Windows and under Wine alike.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# ctest and test discovery run the Windows programs through Wine.
find_program(ZR_WINE_PROGRAM NAMES wine)
if(ZR_WINE_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZR_WINE_PROGRAM})
endif()
