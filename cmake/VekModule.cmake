# One static library per source folder; every .cpp in the folder belongs to it. A folder
# with no sources yet gives an interface library, so dependents link either way.
function(vek_module name dir)
  file(GLOB sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    if(ARGN)
      target_link_libraries(${name} PUBLIC ${ARGN})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
    if(ARGN)
      target_link_libraries(${name} INTERFACE ${ARGN})
    endif()
  endif()
endfunction()

# One GoogleTest program per test folder; every .cpp in the folder belongs to it.
function(vek_test_suite name dir)
  file(GLOB sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  target_link_libraries(${name} PRIVATE vek_test_support ${ARGN} GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "VEK_BIN_DIR=${VEK_OUTPUT_DIR}"
               SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
endfunction()

# The include-direction check of `layers` (folders of root/prefix, or of root when prefix is
# empty): the target `target` runs it, and reruns it whenever a file of those folders changes.
function(vek_include_check target root prefix layers)
  set(watched)
  foreach(layer IN LISTS layers)
    if(prefix)
      set(dir "${root}/${prefix}/${layer}")
    else()
      set(dir "${root}/${layer}")
    endif()
    file(GLOB files CONFIGURE_DEPENDS "${dir}/*.h" "${dir}/*.cpp")
    list(APPEND watched ${files})
  endforeach()
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}.stamp")
  string(REPLACE ";" "," layer_list "${layers}")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND "${CMAKE_COMMAND}" "-DROOT=${root}" "-DPREFIX=${prefix}" "-DLAYERS=${layer_list}"
            "-DSTAMP=${stamp}" -P "${VEK_LAYER_CHECK}"
    DEPENDS ${watched} "${VEK_LAYER_CHECK}"
    COMMENT "Checking that the folders include one way: ${layer_list}"
    VERBATIM)
  add_custom_target(${target} DEPENDS "${stamp}")
endfunction()

# Folders of one program that run one way: `layers` from the highest to the lowest, each a
# folder under ${CMAKE_CURRENT_SOURCE_DIR}/${prefix} with its own library ${prefix}_<folder>
# (made with vek_module). A file may include its own folder and the folders listed after it;
# an include of a folder listed before it fails the build, naming the file, the line and the
# include. The check runs before any of the libraries compiles and again whenever a file of
# the folders changes.
function(vek_layers prefix)
  vek_include_check(${prefix}_layers "${CMAKE_CURRENT_SOURCE_DIR}" ${prefix} "${ARGN}")
  foreach(layer IN LISTS ARGN)
    if(TARGET ${prefix}_${layer})
      add_dependencies(${prefix}_${layer} ${prefix}_layers)
    endif()
  endforeach()
endfunction()

# The same one-way rule for folders directly under src/ (highest first, after FOLDERS), checked
# before each library after LIBS builds; `name` names the check.
function(vek_folder_layers name)
  cmake_parse_arguments(arg "" "" "FOLDERS;LIBS" ${ARGN})
  vek_include_check(${name}_folders "${CMAKE_CURRENT_SOURCE_DIR}" "" "${arg_FOLDERS}")
  foreach(lib IN LISTS arg_LIBS)
    add_dependencies(${lib} ${name}_folders)
  endforeach()
endfunction()
set(VEK_LAYER_CHECK "${CMAKE_CURRENT_LIST_DIR}/VekLayerCheck.cmake" CACHE INTERNAL "")
