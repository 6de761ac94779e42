# velm_scoped_include(TARGET SCOPE): lets TARGET and what links it include the headers of
# TARGET's own folder, by their root-relative names ("primitives/video.h"), and no other
# folder's. Each target gets an include directory of its own holding one link to its folder,
# so a library reaches a header only through a library it links.
function(velm_scoped_include target scope)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  get_filename_component(parent ${root}/${rel} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${rel} SYMBOLIC)
  target_include_directories(${target} ${scope} ${root})
endfunction()

# velm_library(NAME DEPS...): one static library from the *.cpp files of the current folder,
# linking exactly the libraries its code includes. A folder with no sources yet becomes an
# interface library, so the tree always configures.
function(velm_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    velm_scoped_include(${name} PUBLIC)
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    velm_scoped_include(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# velm_program_library(NAME DEPS...): the library of a programs/ folder, from its *.cpp files
# but the NAME_main.cpp of each executable.
function(velm_program_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "_main\\.cpp$")
  add_library(${name} STATIC ${sources})
  velm_scoped_include(${name} PUBLIC)
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# velm_program(NAME SOURCES... LIBS libs...): one of the system's executables, named as delivered.
function(velm_program name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${P_SOURCES})
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
  add_dependencies(velm_system ${name})
endfunction()

# velm_tests(DIR LIBS...): one GoogleTest executable from tests/DIR/*_test.cpp.
function(velm_tests dir)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*_test.cpp
                                      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*_fixture.cpp)
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" target "${dir}_tests")
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE
      VELM_BIN_DIR="${PROJECT_BINARY_DIR}/bin" VELM_DATA_DIR="${PROJECT_BINARY_DIR}/data"
      VELM_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} PROPERTIES TIMEOUT 300 ENVIRONMENT "${VELM_TEST_ENVIRONMENT}")
endfunction()

# The tests ask no print system of the machine's: a print command named lp finds none to ask
# (the print system tests start their own and point CUPS_SERVER at it).
set(VELM_TEST_ENVIRONMENT "CUPS_SERVER=/nonexistent/velm-tests/cups.sock")

# velm_fuzz(NAME SOURCE LIBS...): a libFuzzer target.
function(velm_fuzz name source)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
endfunction()

# velm_write_layer_manifest(FILE): writes, for the layer check, every library and executable
# of the system and its tools (not of tests/, bench/ or fuzz/) with its folder, its sources
# and the libraries it links directly. Called once the whole tree is read.
function(velm_write_layer_manifest file)
  set(dirs ${PROJECT_SOURCE_DIR})
  set(targets)
  while(dirs)
    list(POP_FRONT dirs dir)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
    if(rel MATCHES "^(tests|bench|fuzz)(/|$)")
      continue()
    endif()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(dir_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t ${dir_targets})
      get_target_property(type ${t} TYPE)
      if(type MATCHES "^(STATIC_LIBRARY|INTERFACE_LIBRARY|EXECUTABLE)$")
        list(APPEND targets ${t})
      endif()
    endforeach()
  endwhile()
  set(text "set(VELM_LAYER_TARGETS \"${targets}\")\n")
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    get_target_property(dir ${t} SOURCE_DIR)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
    set(sources)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(listed ${t} SOURCES)
      foreach(s ${listed})
        cmake_path(ABSOLUTE_PATH s BASE_DIRECTORY ${dir})
        file(RELATIVE_PATH s ${PROJECT_SOURCE_DIR} ${s})
        list(APPEND sources ${s})
      endforeach()
      get_target_property(links ${t} LINK_LIBRARIES)
    else()
      get_target_property(links ${t} INTERFACE_LINK_LIBRARIES)
    endif()
    set(own)
    foreach(l ${links})
      if(l IN_LIST targets)
        list(APPEND own ${l})
      endif()
    endforeach()
    string(APPEND text "set(${t}_TYPE ${type})\nset(${t}_DIR \"${rel}\")\n"
                       "set(${t}_SOURCES \"${sources}\")\nset(${t}_LINKS \"${own}\")\n")
  endforeach()
  file(WRITE ${file} "${text}")
endfunction()
