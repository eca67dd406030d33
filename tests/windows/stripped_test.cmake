# A Release zuvcfg.exe is stripped: no debug section and no symbol table, which would more than
# double its size. Usage: cmake -DOBJDUMP=PATH -DEXE=PATH -P stripped_test.cmake
execute_process(COMMAND ${OBJDUMP} -h -t ${EXE} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT dump MATCHES " \\.text ")
  message(FATAL_ERROR "${OBJDUMP} -h -t ${EXE} failed, or shows no .text section:\n${dump}")
endif()
if(dump MATCHES " (\\.debug_[a-z_]+) ")
  message(FATAL_ERROR "${EXE} holds debug sections (${CMAKE_MATCH_1} among them)")
endif()
if(NOT dump MATCHES "SYMBOL TABLE:\nno symbols")
  message(FATAL_ERROR "${EXE} holds a symbol table")
endif()
