# Converts one UTF-8 text file to code page 437 with CR LF line ends:
#   cmake -DICONV=iconv -DINPUT=in -DOUTPUT=out -P convert_text.cmake
# A character without a code page 437 form (a typographic dash or quote, a BOM) fails the
# build instead of reaching the monitor's screen as something else.
get_filename_component(output_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${output_dir}")
set(converted "${OUTPUT}.cp437")
execute_process(COMMAND "${ICONV}" -f UTF-8 -t CP437 "${INPUT}"
                OUTPUT_FILE "${converted}" ERROR_VARIABLE failure RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${converted}")
  string(STRIP "${failure}" failure)
  message(FATAL_ERROR "${INPUT}: not convertible to code page 437 (${failure}; the position "
                      "is a byte offset)")
endif()
file(READ "${converted}" text)
file(REMOVE "${converted}")
# The monitor drops the last character of every line it reads, taking it for the line end, so
# the last line needs one as well.
string(REPLACE "\r\n" "\n" text "${text}")
if(NOT text MATCHES "\n$")
  string(APPEND text "\n")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
