# The operating system's part of the window seam on Windows (uikit/LockedFile.h,
# uikit/LocalTime.h: a file held exclusively, the local time), with the
# UTF-8/UTF-16 conversions the Win32 shell shares.
add_library(zr_ui_platform STATIC ${CMAKE_CURRENT_LIST_DIR}/LockedFileWin.cpp
            ${CMAKE_CURRENT_LIST_DIR}/Utf.cpp ${CMAKE_CURRENT_LIST_DIR}/Utf.h)
target_include_directories(zr_ui_platform PUBLIC ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zr_ui_platform PUBLIC zr_comm)
