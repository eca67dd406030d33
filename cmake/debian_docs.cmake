# The copyright file and the changelog of the Debian package, made from LICENSE and
# CHANGELOG.md when the build is configured: the copyright in Debian's machine-readable
# format, the changelog in Debian's own, an entry for each release of CHANGELOG.md. A
# CHANGELOG.md whose newest release is not the project's version, or that holds a line of no
# known shape under a release, fails the configuration, so that the two are kept together.

# Lines of text as a list: their semicolons and brackets kept aside as control characters.
function(zuv_lines_of file out)
  file(READ "${file}" text)
  string(ASCII 26 semicolon)
  string(ASCII 28 open)
  string(ASCII 29 close)
  string(REPLACE ";" "${semicolon}" text "${text}")
  string(REPLACE "[" "${open}" text "${text}")
  string(REPLACE "]" "${close}" text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(zuv_write_text file text)
  string(ASCII 26 semicolon)
  string(ASCII 28 open)
  string(ASCII 29 close)
  string(REPLACE "${semicolon}" ";" text "${text}")
  string(REPLACE "${open}" "[" text "${text}")
  string(REPLACE "${close}" "]" text "${text}")
  file(WRITE "${file}" "${text}")
endfunction()

# LICENSE's notice as the copyright's Files paragraph: its "Copyright (c)" line as the
# Copyright field, the text from "Permission" on as the Expat licence, one space in.
function(zuv_debian_copyright license maintainer out)
  zuv_lines_of("${license}" lines)
  set(holder "")
  set(body "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^Copyright \\(c\\) (.+)$")
      set(holder "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^Permission" OR NOT body STREQUAL "")
      if(line STREQUAL "")
        string(APPEND body " .\n")
      else()
        string(APPEND body " ${line}\n")
      endif()
    endif()
  endforeach()
  string(REGEX REPLACE "( \\.\n)+$" "" body "${body}")
  if(holder STREQUAL "" OR body STREQUAL "")
    message(FATAL_ERROR "${license}: no \"Copyright (c)\" line, or no text from \"Permission\" on")
  endif()
  string(CONCAT text "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
         "Upstream-Name: ${PROJECT_NAME}\nUpstream-Contact: ${maintainer}\n\n"
         "Files: *\nCopyright: ${holder}\nLicense: Expat\n${body}")
  zuv_write_text("${out}" "${text}")
endfunction()

# The closing line of a changelog entry: who, and the day in RFC 5322 form.
function(zuv_entry_trailer day maintainer out)
  execute_process(COMMAND date -u -R -d "${day}" OUTPUT_VARIABLE date RESULT_VARIABLE status
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "CHANGELOG.md: ${day} is no date")
  endif()
  set(${out} "\n -- ${maintainer}  ${date}\n" PARENT_SCOPE)
endfunction()

# "## VERSION (YYYY-MM-DD)" opens an entry; "- " starts an item, two spaces go on with it.
function(zuv_debian_changelog changelog maintainer out)
  zuv_lines_of("${changelog}" lines)
  set(text "")
  set(trailer "")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "^## ([^ ]+) \\(([0-9]+-[0-9]+-[0-9]+)\\)$")
      if(text STREQUAL "" AND NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
        message(FATAL_ERROR "${changelog}:${number}: the newest release is ${CMAKE_MATCH_1}, "
                            "the project's version ${PROJECT_VERSION}")
      endif()
      if(NOT trailer STREQUAL "")
        string(APPEND text "${trailer}\n")
      endif()
      string(APPEND text "${PROJECT_NAME} (${CMAKE_MATCH_1}) unstable; urgency=medium\n\n")
      zuv_entry_trailer("${CMAKE_MATCH_2}" "${maintainer}" trailer)
    elseif(text STREQUAL "" OR line STREQUAL "")
      continue()
    elseif(line MATCHES "^- (.+)$")
      string(APPEND text "  * ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^  ([^ ].*)$")
      string(APPEND text "    ${CMAKE_MATCH_1}\n")
    else()
      message(FATAL_ERROR "${changelog}:${number}: neither a release, an item nor its next line")
    endif()
  endforeach()
  if(text STREQUAL "")
    message(FATAL_ERROR "${changelog}: no release")
  endif()
  zuv_write_text("${out}" "${text}${trailer}")
endfunction()
