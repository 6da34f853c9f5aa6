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

# Folders of one program that run one way: `layers` from the highest to the lowest, each a
# folder under ${CMAKE_CURRENT_SOURCE_DIR}/${prefix} with its own library ${prefix}_<folder>
# (made with vek_module). A file may include its own folder and the folders listed after it;
# an include of a folder listed before it fails the build, naming the file, the line and the
# include. The check runs before any of the libraries compiles and again whenever a file of
# the folders changes.
function(vek_layers prefix)
  set(layers ${ARGN})
  set(root "${CMAKE_CURRENT_SOURCE_DIR}")
  set(watched)
  foreach(layer IN LISTS layers)
    file(GLOB files CONFIGURE_DEPENDS "${root}/${prefix}/${layer}/*.h" "${root}/${prefix}/${layer}/*.cpp")
    list(APPEND watched ${files})
  endforeach()
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${prefix}_layers.stamp")
  string(REPLACE ";" "," layer_list "${layers}")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND "${CMAKE_COMMAND}" "-DROOT=${root}" "-DPREFIX=${prefix}" "-DLAYERS=${layer_list}"
            "-DSTAMP=${stamp}" -P "${VEK_LAYER_CHECK}"
    DEPENDS ${watched} "${VEK_LAYER_CHECK}"
    COMMENT "Checking that ${prefix}'s folders include one way: ${layer_list}"
    VERBATIM)
  add_custom_target(${prefix}_layers DEPENDS "${stamp}")
  foreach(layer IN LISTS layers)
    if(TARGET ${prefix}_${layer})
      add_dependencies(${prefix}_${layer} ${prefix}_layers)
    endif()
  endforeach()
endfunction()
# The same one-way rule for folders directly under src/ (highest first, after FOLDERS), checked
# before each library after LIBS builds; `name` names the check.
function(vek_folder_layers name)
  cmake_parse_arguments(arg "" "" "FOLDERS;LIBS" ${ARGN})
  set(root "${CMAKE_CURRENT_SOURCE_DIR}")
  set(watched)
  foreach(folder IN LISTS arg_FOLDERS)
    file(GLOB files CONFIGURE_DEPENDS "${root}/${folder}/*.h" "${root}/${folder}/*.cpp")
    list(APPEND watched ${files})
  endforeach()
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${name}_folders.stamp")
  string(REPLACE ";" "," folder_list "${arg_FOLDERS}")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND "${CMAKE_COMMAND}" "-DROOT=${root}" "-DPREFIX=" "-DLAYERS=${folder_list}"
            "-DSTAMP=${stamp}" -P "${VEK_LAYER_CHECK}"
    DEPENDS ${watched} "${VEK_LAYER_CHECK}"
    COMMENT "Checking that ${name}'s folders include one way: ${folder_list}"
    VERBATIM)
  add_custom_target(${name}_folders DEPENDS "${stamp}")
  foreach(lib IN LISTS arg_LIBS)
    add_dependencies(${lib} ${name}_folders)
  endforeach()
endfunction()
set(VEK_LAYER_CHECK "${CMAKE_CURRENT_LIST_DIR}/VekLayerCheck.cmake" CACHE INTERNAL "")
