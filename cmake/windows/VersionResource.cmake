# The version resource (VS_VERSION_INFO) of the Windows programs and DLLs,
# from the project's one version (Version.cmake): what Explorer shows under
# Properties > Details and what installers and deployment tools compare.
#   zr_version_resource(TARGET DESCRIPTION)
include_guard(GLOBAL)
enable_language(RC)

set(ZR_COMPANY "Morvale Ltd.")
set(ZR_PRODUCT "ZR-VT300DLC")
# As packaging/copyright has it.
set(ZR_COPYRIGHT "Copyright © 2026 Morvale Ltd.")
string(REPLACE "." "," ZR_FILE_VERSION_COMMAS "${ZR_FILE_VERSION}")

function(zr_version_resource target description)
  set(ZR_FILE_DESCRIPTION "${description}")
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(ZR_FILE_TYPE VFT_APP)
  else()
    set(ZR_FILE_TYPE VFT_DLL)
  endif()
  set(configured ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc.in)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/VersionInfo.rc.in ${configured} @ONLY)
  # The built name (OriginalFilename) is known when the build is generated.
  file(GENERATE OUTPUT ${rc} INPUT ${configured})
  target_sources(${target} PRIVATE ${rc})
endfunction()
