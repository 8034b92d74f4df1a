# How the Windows build's tests run: through Wine (the toolchain's
# CMAKE_CROSSCOMPILING_EMULATOR) in a Wine session of the build's own, which
# the wine_session fixture sets up and ends (wine-session.sh: prefix, COM port
# mapping, null-modem cables, warmed server). COM1..COM10 are for simulated
# cameras (zrsim), COM11 and up are null-modem pairs (COM11-COM12,
# COM13-COM14, ...), one for each test that asks for a cable.
set(ZR_WINE_DIR ${CMAKE_BINARY_DIR}/wine)
set(ZR_WINE_PORTS ${ZR_WINE_DIR}/ports)
set(ZR_WINE ${CMAKE_CROSSCOMPILING_EMULATOR})
if(NOT ZR_WINE)
  message(FATAL_ERROR "Wine is needed to run the Windows tests (Debian packages wine, wine64)")
endif()
set(ZR_WINE_FIRST_CABLE_PORT 11)
set(ZR_WINE_CABLES 10)

# The simulated camera the tests serve on Wine COM ports is the Linux zrsim:
# built from this tree with the host's compiler (host-zrsim/), unless
# ZR_ZRSIM names one built already, such as that of the Linux build.
set(ZR_ZRSIM "" CACHE FILEPATH
    "A Linux zrsim to serve on the Wine COM ports; empty: build one from this tree")
# The builds of this tree that the tests need beside this one (the host's
# zrsim, the other width's clsersim.dll) use this build's compiler launcher.
set(ZR_EXTERNAL_LAUNCHER "")
if(CMAKE_CXX_COMPILER_LAUNCHER)
  set(ZR_EXTERNAL_LAUNCHER -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER})
endif()
if(ZR_ZRSIM)
  set(ZR_TEST_ZRSIM ${ZR_ZRSIM})
else()
  include(ExternalProject)
  set(host_dir ${CMAKE_BINARY_DIR}/host-zrsim)
  set(ZR_TEST_ZRSIM ${host_dir}/sim/zrsim)
  ExternalProject_Add(host_zrsim
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${host_dir}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG"
               -DZR_BUILD_GUI=OFF -DZR_BUILD_TESTS=OFF -DZR_BUILD_PYTHON=OFF ${ZR_EXTERNAL_LAUNCHER}
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target zrsim
    BUILD_BYPRODUCTS ${ZR_TEST_ZRSIM}
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")
endif()

add_test(NAME wine_session_start
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/wine-session.sh start ${ZR_WINE_DIR})
add_test(NAME wine_session_stop
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/wine-session.sh stop ${ZR_WINE_DIR})
math(EXPR ports "${ZR_WINE_FIRST_CABLE_PORT} - 1 + 2 * ${ZR_WINE_CABLES}")
set_tests_properties(wine_session_start PROPERTIES FIXTURES_SETUP wine_session
  ENVIRONMENT "ZR_WINE_TEST_PORTS=${ports};ZR_NULL_MODEM_FIRST=${ZR_WINE_FIRST_CABLE_PORT};ZR_NULL_MODEM_PAIRS=${ZR_WINE_CABLES}")
set_tests_properties(wine_session_stop PROPERTIES FIXTURES_CLEANUP wine_session)
set_property(GLOBAL PROPERTY ZR_WINE_CABLES_TAKEN 0)

# A test run under Wine in the build's session. Every Windows test goes
# through here: outside the session's prefix a COM port could lead to a real
# serial device. COMMAND is a Windows program target, run through Wine, or a
# script that runs Wine itself ($ZR_WINE). CABLE gives the test a null-modem
# pair of its own (ZR_TEST_NULL_MODEM=host,peer) for a camera played by the
# test, and the directory where it can ask for a cable to be replugged
# (ZR_TEST_CABLE_DIR, see null-modem.py); SIM_PORT serves zrsim on COM n
# (ZR_TEST_SIM_PORT=n).
#   zr_wine_test(NAME name [SIM_PORT n [SIM_OPTIONS ...]] [CABLE]
#                [ENVIRONMENT VAR=value...] COMMAND target-or-script args...)
function(zr_wine_test)
  cmake_parse_arguments(T "CABLE" "NAME;SIM_PORT" "SIM_OPTIONS;COMMAND;ENVIRONMENT" ${ARGN})
  list(POP_FRONT T_COMMAND program)
  if(TARGET ${program})
    set(command ${ZR_WINE} $<TARGET_FILE:${program}> ${T_COMMAND})
  else()
    set(command ${program} ${T_COMMAND})
  endif()
  set(env WINEPREFIX=${ZR_WINE_DIR}/prefix WINEDEBUG=-all ZR_WINE=${ZR_WINE}
          "WINEDLLOVERRIDES=mscoree=\;mshtml=\;winemenubuilder.exe=" ${T_ENVIRONMENT})
  if(T_SIM_PORT)
    set(command ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/with-zrsim.sh ${ZR_TEST_ZRSIM}
                ${ZR_WINE_PORTS}/COM${T_SIM_PORT} ${T_SIM_OPTIONS} -- ${command})
    list(APPEND env ZR_TEST_SIM_PORT=${T_SIM_PORT})
  endif()
  if(T_CABLE)
    get_property(taken GLOBAL PROPERTY ZR_WINE_CABLES_TAKEN)
    if(taken EQUAL ZR_WINE_CABLES)
      message(FATAL_ERROR "${T_NAME}: all ${ZR_WINE_CABLES} null-modem cables are taken "
                          "(ZR_WINE_CABLES in ${CMAKE_CURRENT_FUNCTION_LIST_FILE})")
    endif()
    math(EXPR host "${ZR_WINE_FIRST_CABLE_PORT} + 2 * ${taken}")
    math(EXPR peer "${host} + 1")
    math(EXPR taken "${taken} + 1")
    set_property(GLOBAL PROPERTY ZR_WINE_CABLES_TAKEN ${taken})
    # The cables' ports directory as the test sees it: drive Z: is the
    # build directory (wine-session.sh).
    file(RELATIVE_PATH ports_in_build ${CMAKE_BINARY_DIR} ${ZR_WINE_PORTS})
    list(APPEND env ZR_TEST_NULL_MODEM=${host},${peer} ZR_TEST_CABLE_DIR=Z:/${ports_in_build})
  endif()
  # The simulated board's ports are locked across processes: each test keeps
  # its locks apart from the tests running beside it (drive Z: is the build
  # directory).
  set(locks ${ZR_WINE_DIR}/cl-locks/${T_NAME})
  file(MAKE_DIRECTORY ${locks})
  file(RELATIVE_PATH locks_on_z ${CMAKE_BINARY_DIR} ${locks})
  list(APPEND env "ZRSIM_CL_LOCK_DIR=Z:/${locks_on_z}")
  add_test(NAME ${T_NAME} COMMAND ${command} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  set_tests_properties(${T_NAME} PROPERTIES
    FIXTURES_REQUIRED wine_session
    ENVIRONMENT "${env}"
    ENVIRONMENT_MODIFICATION "DISPLAY=unset:;WAYLAND_DISPLAY=unset:"
    TIMEOUT 300)
endfunction()
