# The Debian packages: `cpack -G DEB` in the build directory makes
# zr-vt300dlc_VERSION_ARCH.deb with the programs, the simulated camera, the
# manual pages, the bash completion, the desktop entry, the MIME type, the
# icons, the AppStream metainfo, the copyright file, the changelog and the
# keeper's systemd unit; and
# python3-zrcam_VERSION_ARCH.deb with the Python module zrcam (where Debian's
# python3 finds it), tied to the Python version it was built for.
include_guard(GLOBAL)

set(ZR_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/zr-vt300dlc)
set(ZR_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(ZR_PACKAGING_BINARY_DIR ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${ZR_PACKAGING_BINARY_DIR})

# Debian wants the changelog compressed, reproducibly (no name, no time stamp).
find_program(ZR_GZIP gzip)
if(ZR_GZIP)
  add_custom_command(
    OUTPUT ${ZR_PACKAGING_BINARY_DIR}/changelog.gz
    COMMAND ${ZR_GZIP} -9 -n -c ${ZR_PACKAGING_DIR}/changelog > ${ZR_PACKAGING_BINARY_DIR}/changelog.gz
    DEPENDS ${ZR_PACKAGING_DIR}/changelog
    VERBATIM)
  add_custom_target(zr_changelog ALL DEPENDS ${ZR_PACKAGING_BINARY_DIR}/changelog.gz)
  install(FILES ${ZR_PACKAGING_BINARY_DIR}/changelog.gz DESTINATION ${ZR_DOC_DIR})
  if(TARGET zrcam)
    install(FILES ${ZR_PACKAGING_BINARY_DIR}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/python3-zrcam COMPONENT python)
  endif()
endif()
install(FILES ${ZR_PACKAGING_DIR}/copyright DESTINATION ${ZR_DOC_DIR})
if(TARGET zrcam)
  install(FILES ${ZR_PACKAGING_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/python3-zrcam
          COMPONENT python)
endif()

# The manual pages, written for scdoc (docs/man).
find_program(ZR_SCDOC scdoc)
if(ZR_SCDOC AND ZR_GZIP)
  set(manuals zrctl zrsim)
  if(ZR_BUILD_GUI)
    list(APPEND manuals zr-vt300dlc)
  endif()
  set(manual_files)
  foreach(page ${manuals})
    set(source ${PROJECT_SOURCE_DIR}/docs/man/${page}.1.scd)
    set(output ${ZR_PACKAGING_BINARY_DIR}/${page}.1.gz)
    add_custom_command(
      OUTPUT ${output}
      COMMAND sh -c "${ZR_SCDOC} < '${source}' | ${ZR_GZIP} -9 -n > '${output}'"
      DEPENDS ${source}
      VERBATIM)
    list(APPEND manual_files ${output})
  endforeach()
  add_custom_target(zr_manuals ALL DEPENDS ${manual_files})
  install(FILES ${manual_files} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "scdoc not found: no manual pages (the Debian package needs them)")
endif()
install(FILES ${ZR_PACKAGING_DIR}/zr-vt300dlc.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/cli/completion/zrctl ${PROJECT_SOURCE_DIR}/sim/completion/zrsim
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

set(CPACK_PACKAGE_NAME zr-vt300dlc)
set(CPACK_PACKAGE_VENDOR "Morvale Ltd.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The synopsis goes into each package's own description (below): CPack would
# put a package-wide summary before every component's synopsis.
set(ZR_PACKAGE_SUMMARY "control program for the ZR-VT300DLC industrial camera")
set(CPACK_PACKAGE_DESCRIPTION
    "Sets up the ZR-VT300DLC area-scan camera over its serial line (RS-232C or\n"
    "a Camera Link frame grabber's serial library): trigger, shutter, gain,\n"
    "black level, binning, data bit width, flip and scan area. Settings are\n"
    "read back, written in bulk and kept in .zr files.\n"
    "\n"
    "The package holds the desktop program zr-vt300dlc, the command-line tool\n"
    "zrctl for scripts and production lines, and the simulated camera zrsim\n"
    "with its Camera Link serial library, for trying everything without\n"
    "hardware. The Python module zrcam is in python3-zrcam.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "ZR-VT300DLC maintainers <zr-vt300dlc@morvale.example>")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
# Stripped as Debian strips: without the compilers' .comment notes either.
set(CPACK_ZR_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/RemoveCommentSections.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The register editor's captions and messages are Japanese.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic")
# One package per component: the programs ("main", every install() that
# names no component) and the Python module ("python").
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING IGNORE)
set(CPACK_DEBIAN_MAIN_PACKAGE_NAME zr-vt300dlc)
# Each package's description: its synopsis line, then the long text.
set(CPACK_DEBIAN_MAIN_DESCRIPTION
    "${ZR_PACKAGE_SUMMARY}\n${CPACK_PACKAGE_DESCRIPTION}")
# The keeper as a system service, where systemd keeps its units; the
# package's scripts make its user and restart it on upgrade.
if(NOT WIN32)
  find_package(PkgConfig REQUIRED)
  pkg_get_variable(ZR_SYSTEMD_UNIT_DIR systemd systemdsystemunitdir)
  if(NOT ZR_SYSTEMD_UNIT_DIR)
    set(ZR_SYSTEMD_UNIT_DIR /lib/systemd/system)
  endif()
  install(FILES ${ZR_PACKAGING_DIR}/zr-keeper.service DESTINATION ${ZR_SYSTEMD_UNIT_DIR})
  install(FILES ${ZR_PACKAGING_DIR}/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME zr-vt300dlc)
  set(CPACK_DEBIAN_MAIN_PACKAGE_CONTROL_EXTRA
      ${ZR_PACKAGING_DIR}/debian/postinst ${ZR_PACKAGING_DIR}/debian/prerm
      ${ZR_PACKAGING_DIR}/debian/postrm)
  set(CPACK_DEBIAN_MAIN_PACKAGE_DEPENDS "adduser")
endif()

if(TARGET zrcam)
  set(CPACK_COMPONENTS_ALL main python)
  set(CPACK_DEBIAN_MAIN_PACKAGE_SUGGESTS python3-zrcam)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-zrcam)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  # An extension module loads only in the Python it was built for.
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
      "python3 (>= ${ZR_PYTHON_VERSION}~), python3 (<< ${ZR_PYTHON_NEXT_VERSION})")
  set(CPACK_DEBIAN_PYTHON_DESCRIPTION
      "Python module for the ZR-VT300DLC industrial camera\n"
      "zrcam drives the ZR-VT300DLC area-scan camera from Python scripts over\n"
      "its serial line (RS-232C or a Camera Link frame grabber's serial\n"
      "library): read and write settings, keep them in .zr files, verify a\n"
      "camera against a file and restore its factory settings.")
  string(REPLACE ";" "" CPACK_DEBIAN_PYTHON_DESCRIPTION "${CPACK_DEBIAN_PYTHON_DESCRIPTION}")
else()
  set(CPACK_COMPONENTS_ALL main)
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Only the programs' own files: the test programs and benchmarks install nothing.
include(CPack)
