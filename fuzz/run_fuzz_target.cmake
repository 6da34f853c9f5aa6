# Runs one fuzz target (cmake -P) for $ENV{FUZZ_SECONDS} (30 unless set); a crash or a broken
# check fails it. Its corpus grows in WORK/corpus/NAME, seeded from SEEDS/corpus/NAME and
# guided by SEEDS/NAME.dict where those exist; a crash leaves its input in WORK.
set(seconds "$ENV{FUZZ_SECONDS}")
if(NOT seconds)
  set(seconds 30)
endif()
set(corpus "${WORK}/corpus/${NAME}")
file(MAKE_DIRECTORY "${corpus}")
set(arguments -max_total_time=${seconds} -timeout=10 -print_final_stats=1
              "-artifact_prefix=${WORK}/")
if(EXISTS "${SEEDS}/${NAME}.dict")
  list(APPEND arguments "-dict=${SEEDS}/${NAME}.dict")
endif()
list(APPEND arguments "${corpus}")
if(IS_DIRECTORY "${SEEDS}/corpus/${NAME}")
  list(APPEND arguments "${SEEDS}/corpus/${NAME}")
endif()
message(STATUS "${NAME} for ${seconds} s")
execute_process(COMMAND "${TARGET}" ${arguments} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NAME} failed (${result})")
endif()
