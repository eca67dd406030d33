# Checks the include rules of the source tree; run as cmake -DSRC=<source dir> -DRULE=<rule>
# [-DCXX=<compiler>] -P include_rules.cmake. Each rule prints every breach and fails on any.
#
#   layering     no folder includes a higher one: platform/ below config/, below link/ and
#                screen/ (side by side), below files/, below console/, below cli/; outside
#                platform/ nothing includes a system's own set (platform/posix/, ...);
#   os_headers   the sources at the top of platform/ (its interfaces and the code that is the
#                same on every system) include only standard headers and platform/ interfaces;
#   ring         the ring buffer needs the word types and nothing else of ours.

set(ranks platform=0 config=1 link=2 screen=2 files=3 console=4 cli=5)

function(rank_of folder out)
  set(rank "")
  foreach(pair IN LISTS ranks)
    if(pair MATCHES "^${folder}=(.*)$")
      set(rank ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(${out} "${rank}" PARENT_SCOPE)
endfunction()

# The include lines of file, as "quoted:path" or "angled:path".
function(includes_of file out)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
  set(found "")
  foreach(line IN LISTS lines)
    if(line MATCHES "include[ \t]*\"([^\"]+)\"")
      list(APPEND found "quoted:${CMAKE_MATCH_1}")
    elseif(line MATCHES "include[ \t]*<([^>]+)>")
      list(APPEND found "angled:${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(breaches "")

if(RULE STREQUAL "layering")
  file(GLOB_RECURSE files RELATIVE ${SRC}
       ${SRC}/platform/*.h ${SRC}/platform/*.cpp ${SRC}/config/*.h ${SRC}/config/*.cpp
       ${SRC}/link/*.h ${SRC}/link/*.cpp ${SRC}/screen/*.h ${SRC}/screen/*.cpp
       ${SRC}/console/*.h ${SRC}/console/*.cpp ${SRC}/cli/*.h ${SRC}/cli/*.cpp)
  foreach(file IN LISTS files)
    string(REGEX MATCH "^[^/]+" own ${file})
    rank_of(${own} own_rank)
    includes_of(${SRC}/${file} incs)
    foreach(inc IN LISTS incs)
      if(NOT inc MATCHES "^quoted:(([^/]+)/.*)$")
        continue()
      endif()
      set(path ${CMAKE_MATCH_1})
      set(target ${CMAKE_MATCH_2})
      if(target STREQUAL own)
        continue()
      endif()
      rank_of(${target} target_rank)
      if(target_rank STREQUAL "" OR NOT target_rank LESS own_rank)
        list(APPEND breaches "${file} includes ${path}, which is not below ${own}/")
      elseif(path MATCHES "^platform/[^/]+/")
        list(APPEND breaches "${file} includes ${path}, a system's own part of platform/")
      endif()
    endforeach()
  endforeach()

elseif(RULE STREQUAL "os_headers")
  file(GLOB files RELATIVE ${SRC} ${SRC}/platform/*.h ${SRC}/platform/*.cpp)
  foreach(file IN LISTS files)
    includes_of(${SRC}/${file} incs)
    foreach(inc IN LISTS incs)
      string(REGEX REPLACE "^[a-z]+:" "" path ${inc})
      # Standard headers have plain names (<cstdint>); OS headers have a suffix or a folder.
      if(inc MATCHES "^angled:" AND NOT path MATCHES "^[a-z_0-9]+$")
        list(APPEND breaches "${file} includes <${path}>")
      elseif(inc MATCHES "^quoted:" AND NOT path MATCHES "^platform/[^/]+\\.h$")
        list(APPEND breaches "${file} includes \"${path}\"")
      endif()
    endforeach()
  endforeach()

elseif(RULE STREQUAL "ring")
  # The headers of ours that the ring pulls in, through every level.
  execute_process(COMMAND ${CXX} -std=c++20 -MM -I. -x c++ link/ring.h
                  WORKING_DIRECTORY ${SRC} OUTPUT_VARIABLE deps RESULT_VARIABLE rc)
  string(STRIP "${deps}" deps)
  string(REGEX REPLACE "[ \t\r\n\\\\]+" ";" deps "${deps}")
  list(REMOVE_AT deps 0)  # the target name
  if(NOT rc EQUAL 0 OR NOT deps STREQUAL "link/ring.h;platform/types.h")
    list(JOIN deps " " deps)
    list(APPEND breaches "link/ring.h needs: ${deps} (compiler status ${rc})")
  endif()

else()
  message(FATAL_ERROR "unknown RULE '${RULE}'")
endif()

if(breaches)
  list(JOIN breaches "\n  " text)
  message(FATAL_ERROR "Include rule '${RULE}' broken:\n  ${text}")
endif()
