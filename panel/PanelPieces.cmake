# Pieces of the control panel that stand on their own: the scan-area picture
# and the START/WIDTH coupling, the serial-number rules, the adjustment-data
# log, the camera-character rule and the backup offered before a factory
# set. Included by the panel and by its tests.
include_guard(GLOBAL)

add_library(zr_panel_extras STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ScanAreaGeometry.cpp ${CMAKE_CURRENT_LIST_DIR}/ScanAreaGeometry.h
  ${CMAKE_CURRENT_LIST_DIR}/ScanAreaCoupling.cpp ${CMAKE_CURRENT_LIST_DIR}/ScanAreaCoupling.h
  ${CMAKE_CURRENT_LIST_DIR}/ScanAreaPreview.cpp ${CMAKE_CURRENT_LIST_DIR}/ScanAreaPreview.h
  ${CMAKE_CURRENT_LIST_DIR}/SerialNumber.cpp ${CMAKE_CURRENT_LIST_DIR}/SerialNumber.h
  ${CMAKE_CURRENT_LIST_DIR}/AdjustLog.cpp ${CMAKE_CURRENT_LIST_DIR}/AdjustLog.h
  ${CMAKE_CURRENT_LIST_DIR}/CameraCharEdit.cpp ${CMAKE_CURRENT_LIST_DIR}/CameraCharEdit.h
  ${CMAKE_CURRENT_LIST_DIR}/FactorySetBackup.cpp ${CMAKE_CURRENT_LIST_DIR}/FactorySetBackup.h)
target_include_directories(zr_panel_extras PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zr_panel_extras PUBLIC zr_ui zr_camera zr_platform)
