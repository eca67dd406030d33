# Run by cpack on its staging folder before the package is made: the man pages and the
# changelog gzipped as Debian's policy has them (gzip -n leaves out the time, so that the same
# sources give the same package), and the compiler's notes taken out of the programs, which
# cpack's strip leaves in.
file(GLOB_RECURSE files "${CPACK_TEMPORARY_DIRECTORY}/*")
list(FILTER files INCLUDE REGEX "/man/man[1-9]/[^/]+\\.[1-9]$|/doc/[^/]+/changelog$")
foreach(file ${files})
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${file} failed")
  endif()
endforeach()

file(GLOB programs "${CPACK_TEMPORARY_DIRECTORY}/usr/bin/*")
foreach(program ${programs})
  execute_process(
    COMMAND "${CPACK_ZUV_OBJCOPY}" --remove-section=.comment --remove-section=.note "${program}"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CPACK_ZUV_OBJCOPY} on ${program} failed")
  endif()
endforeach()
