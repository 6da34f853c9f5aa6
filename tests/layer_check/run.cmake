# Configures and builds the fixture's TREE in BINARY (cmake -P); the build's output is printed
# and its failure is this script's.
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${CMAKE_CURRENT_LIST_DIR}" -B "${BINARY}"
                        -G Ninja "-DVEK_ROOT=${VEK_ROOT}" "-DTREE=${TREE}"
                RESULT_VARIABLE configured)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "the fixture did not configure")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BINARY}" RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "the fixture did not build")
endif()
