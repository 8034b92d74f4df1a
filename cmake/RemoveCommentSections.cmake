# CPack runs this on the staged files before it packs them: every ELF file
# loses its .comment section (the compilers' version notes), as Debian's own
# packages do.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS staged)
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    execute_process(COMMAND "${CPACK_ZR_OBJCOPY}" --remove-section=.comment "${file}"
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "cannot remove .comment from ${file}")
    endif()
  endif()
endforeach()
