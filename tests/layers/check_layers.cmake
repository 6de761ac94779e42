# The layer check: cmake -DROOT=<source tree> -DMANIFEST=<layer manifest> -P check_layers.cmake
#
# Reads every #include "..." of the system's libraries and executables and fails when one
#  - points up or across the layer table below (a folder includes only its own headers and
#    those of folders of a lower rank; tools/ may include what they link),
#  - names a header of a library the including target does not link, or
#  - when a target links a library of the tree none of its files include, or
#  - when a file above platform/ (primitives/, widgets/, forms/, frame/, programs/) includes
#    a header of the host system: a name ending in .h or within a folder (<unistd.h>,
#    <signal.h>, <sys/stat.h>). Only platform/ knows the host; the C++ library's own headers
#    (<string>, <cstdio>) are for everyone.
#  - when a file outside platform/dbase includes a header of the data-file library other
#    than platform/dbase/dbase.h, the one door through which the rest of the system uses it.
# A target's files are its sources and, for its folder's library, the folder's headers.

cmake_minimum_required(VERSION 3.25)

# Layers, lowest first. Folders of one rank may not include each other.
set(kLayers
    "platform/pc=0"
    "platform/dos=1" "platform/dbase=1"
    "platform/console=2"
    "platform/host=3"
    "primitives=10"
    "widgets=20"
    "forms=30"
    "frame=40"
    "programs/menu=50" "programs/masters=50" "programs/history=50"
    "programs/reports=50" "programs/utilities=50")

include(${MANIFEST})

# The folders whose code may not include a header of the host system.
set(kHostFreeFolders "^(primitives|widgets|forms|frame|programs/[^/]+)$")

# The rank of a folder, or "tool" for tools/, or "" when the table has no place for it.
function(rank_of folder out)
  set(r "")
  if(folder MATCHES "^tools(/|$)")
    set(r tool)
  endif()
  foreach(entry ${kLayers})
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 f)
    list(GET pair 1 n)
    if(folder STREQUAL f)
      set(r ${n})
    endif()
  endforeach()
  set(${out} "${r}" PARENT_SCOPE)
endfunction()

# Each folder's owner: its library, or its executable where it has no library.
foreach(t ${VELM_LAYER_TARGETS})
  set(d ${${t}_DIR})
  if(${t}_TYPE MATCHES "LIBRARY")
    set(owner_${d} ${t})
  elseif(NOT DEFINED owner_${d})
    set(owner_${d} ${t})
  endif()
endforeach()

set(problems "")
foreach(t ${VELM_LAYER_TARGETS})
  set(dir ${${t}_DIR})
  rank_of("${dir}" rank)
  if(rank STREQUAL "")
    string(APPEND problems "${dir}: ${t} has no place in the layer table\n")
    continue()
  endif()
  set(files ${${t}_SOURCES})
  if(owner_${dir} STREQUAL t)
    file(GLOB headers RELATIVE ${ROOT} ${ROOT}/${dir}/*.h)
    list(APPEND files ${headers})
  endif()
  set(used "")
  foreach(f ${files})
    if(NOT EXISTS ${ROOT}/${f})
      continue()
    endif()
    if(dir MATCHES "${kHostFreeFolders}")
      file(STRINGS ${ROOT}/${f} system REGEX "^[ \t]*#[ \t]*include[ \t]*<[^>]*(\\.h|/)[^>]*>")
      foreach(line ${system})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*(<[^>]*>).*" "\\1" inc "${line}")
        string(APPEND problems "${f}: includes ${inc}, a header of the host system, which only platform/ may use\n")
      endforeach()
    endif()
    file(STRINGS ${ROOT}/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" inc "${line}")
      if(NOT EXISTS ${ROOT}/${inc})
        continue()  # not a header of the tree
      endif()
      get_filename_component(to ${inc} DIRECTORY)
      if(to STREQUAL "platform/dbase" AND NOT dir STREQUAL "platform/dbase" AND NOT inc STREQUAL "platform/dbase/dbase.h")
        string(APPEND problems "${f}: includes ${inc}, the data-file library's own; outside it only platform/dbase/dbase.h\n")
      endif()
      set(target_of_header "${owner_${to}}")
      if(to STREQUAL dir)  # its own folder: an executable beside its folder's library
        if(NOT target_of_header STREQUAL t)
          list(APPEND used ${target_of_header})
          if(NOT target_of_header IN_LIST ${t}_LINKS)
            string(APPEND problems "${f}: includes ${inc}, but ${t} does not link ${target_of_header}\n")
          endif()
        endif()
        continue()
      endif()
      rank_of("${to}" to_rank)
      if(NOT rank STREQUAL "tool")
        if(to_rank STREQUAL "" OR to_rank STREQUAL "tool" OR NOT to_rank LESS rank)
          string(APPEND problems "${f}: includes ${inc}, which is not below ${dir}\n")
        endif()
      endif()
      if(target_of_header STREQUAL "")
        string(APPEND problems "${f}: includes ${inc}, which no library owns\n")
      elseif(NOT target_of_header IN_LIST ${t}_LINKS)
        string(APPEND problems "${f}: includes ${inc}, but ${t} does not link ${target_of_header}\n")
      endif()
      list(APPEND used ${target_of_header})
    endforeach()
  endforeach()
  foreach(l ${${t}_LINKS})
    if(NOT l IN_LIST used)
      string(APPEND problems "${dir}: ${t} links ${l} but includes none of its headers\n")
    endif()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "Layer check failed:\n${problems}")
endif()
list(LENGTH VELM_LAYER_TARGETS n)
message(STATUS "Layer check: ${n} targets, every include points down and is linked")
