# Copies the help pages that both editions share (folder FROM) into the book
# of one edition (folder TO), run as
#   cmake -DFROM=... -DTO=... -DEDITION=minor-planets|comets -P edition_help.cmake
# A page may hold passages of one edition only, each between two marks:
#   <!--minor-planets--> ... <!--/minor-planets-->   the minor planets' edition
#   <!--comets--> ... <!--/comets-->                 the comets edition
# The passages of the other edition are left out with their marks, those of
# this edition stay without theirs. A mark left open is an error: no page is
# copied half.
cmake_minimum_required(VERSION 3.22)
foreach(var FROM TO EDITION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "edition_help.cmake: ${var} is not given")
  endif()
endforeach()
if(EDITION STREQUAL "comets")
  set(other "minor-planets")
elseif(EDITION STREQUAL "minor-planets")
  set(other "comets")
else()
  message(FATAL_ERROR "edition_help.cmake: EDITION is minor-planets or comets, not ${EDITION}")
endif()

file(MAKE_DIRECTORY "${TO}")
file(GLOB pages RELATIVE "${FROM}" "${FROM}/*")
foreach(page IN LISTS pages)
  if(IS_DIRECTORY "${FROM}/${page}")
    continue()
  endif()
  if(NOT page MATCHES "\\.html$")
    file(COPY_FILE "${FROM}/${page}" "${TO}/${page}" ONLY_IF_DIFFERENT)
    continue()
  endif()
  file(READ "${FROM}/${page}" text)
  # The other edition's passages go, with their marks.
  set(open "<!--${other}-->")
  set(close "<!--/${other}-->")
  string(LENGTH "${close}" closeLength)
  while(TRUE)
    string(FIND "${text}" "${open}" start)
    if(start EQUAL -1)
      break()
    endif()
    string(SUBSTRING "${text}" ${start} -1 rest)
    string(FIND "${rest}" "${close}" length)
    if(length EQUAL -1)
      message(FATAL_ERROR "${FROM}/${page}: ${open} is not closed")
    endif()
    math(EXPR end "${start} + ${length} + ${closeLength}")
    string(SUBSTRING "${text}" 0 ${start} before)
    string(SUBSTRING "${text}" ${end} -1 after)
    set(text "${before}${after}")
  endwhile()
  # This edition's passages stay, without their marks.
  string(REPLACE "<!--${EDITION}-->" "" text "${text}")
  string(REPLACE "<!--/${EDITION}-->" "" text "${text}")
  file(WRITE "${TO}/${page}.part" "${text}")
  file(COPY_FILE "${TO}/${page}.part" "${TO}/${page}" ONLY_IF_DIFFERENT)
  file(REMOVE "${TO}/${page}.part")
endforeach()
