# Runs the layer check on fixture/, a tree with one fault of each kind, and fails unless the
# check fails and names every one of them.
execute_process(
    COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_CURRENT_LIST_DIR}/fixture
            -DMANIFEST=${CMAKE_CURRENT_LIST_DIR}/fixture/layer_manifest.cmake
            -P ${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(APPEND out "${err}")
string(REGEX REPLACE "[ \t\r\n]+" " " out "${out}")  # the message wraps its lines
if(rc EQUAL 0)
  message(FATAL_ERROR "the layer check passed a faulty tree:\n${out}")
endif()
set(expected
    "primitives/prim.h: includes widgets/wid.h, which is not below primitives"
    "platform/dos/dos.h: includes platform/dbase/db.h, which is not below platform/dos"
    "widgets/wid.h: includes platform/pc/pc.h, but wid does not link pc"
    "forms: form links wid but includes none of its headers"
    "extras: extra has no place in the layer table"
    "forms/form.h: includes <signal.h>, a header of the host system"
    "forms/form.h: includes <sys/stat.h>, a header of the host system"
    "forms/form.h: includes platform/dbase/db.h, the data-file library's own")
foreach(e ${expected})
  string(FIND "${out}" "${e}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the layer check did not report \"${e}\":\n${out}")
  endif()
endforeach()
set(unexpected "includes platform/pc/pc.h, but prim" "includes platform/dbase/dbase.h" "includes primitives/prim.h, which" "includes <string>"
    "includes <unistd.h>")
foreach(e ${unexpected})
  string(FIND "${out}" "${e}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the layer check reported a sound include (\"${e}\"):\n${out}")
  endif()
endforeach()
