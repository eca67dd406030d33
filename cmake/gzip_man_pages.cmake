# Run by cpack on its staging folder before the package is made. gzip -n leaves out the
# time, so that the same sources give the same package.
file(GLOB_RECURSE files "${CPACK_TEMPORARY_DIRECTORY}/*.[1-9]")
list(FILTER files INCLUDE REGEX "/man/man[1-9]/[^/]+$")
foreach(page ${files})
  execute_process(COMMAND gzip -9nf "${page}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${page} failed")
  endif()
endforeach()
