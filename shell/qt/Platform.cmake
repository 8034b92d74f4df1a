# The operating system's part of the window seam on Linux (uikit/LockedFile.h,
# uikit/LocalTime.h: a file held exclusively, the local time), in POSIX. Built
# with or without the toolkit, since the rules' tests on the recording fake use
# it too.
add_library(zr_ui_platform STATIC ${CMAKE_CURRENT_LIST_DIR}/LockedFilePosix.cpp)
target_include_directories(zr_ui_platform PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(zr_ui_platform PUBLIC zr_comm)
