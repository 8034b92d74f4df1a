# The simulated camera's Camera Link serial library as a Windows DLL, from the
# simulator's own sources. Only the Camera Link entry points are exported
# (.def files); clsersim_noclose stands for a board library that lacks
# clSerialClose.
set(ZR_SIM_DIR ${ZR_ROOT}/sim)

add_library(zrsim_core STATIC ${ZR_SIM_DIR}/CameraModel.cpp ${ZR_SIM_DIR}/ProtocolEngine.cpp)
target_include_directories(zrsim_core PUBLIC ${ZR_SIM_DIR})

foreach(lib clsersim clsersim_noclose)
  add_library(${lib} SHARED ${ZR_SIM_DIR}/clsersim.cpp ${CMAKE_CURRENT_LIST_DIR}/${lib}.def)
  target_link_libraries(${lib} PRIVATE zrsim_core Threads::Threads)
  # clsersim.dll, not libclsersim.dll: the name a user types in the selection.
  set_target_properties(${lib} PROPERTIES PREFIX "" OUTPUT_NAME ${lib})
endforeach()
target_compile_definitions(clsersim_noclose PRIVATE ZRSIM_NO_CLOSE)
