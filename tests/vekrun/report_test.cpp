// The reports carry what the board sent, whatever bytes those are, without breaking their
// format: JSON strings and XML attributes escape them.
#include "vekrun/report/report.h"

#include <gtest/gtest.h>

namespace {

// A failed run whose texts hold what the two formats must escape: quotes, a backslash, markup, and
// a control byte, next to UTF-8 that must pass unchanged. Both tests expect its exact output, so a
// change here changes their strings too.
vekrun::RunResult Odd() {
  vekrun::RunResult result;
  result.submission = "a\"b<c>&\xC3\xA4.hex";  // a file name in UTF-8
  result.status = vekrun::RunStatus::kFailed;
  result.failedStep = 2;
  result.stepLine = 5;
  result.stepSource = "expect \"X\\d\"";
  result.expected = "/X\\d/; nothing matched in time";
  result.lastLines = "KMD ><01>\x02\n";  // as the runner shows them, and a stray byte
  result.seconds = 1.25;
  result.board = "simulated board";
  return result;
}

TEST(Report, JsonEscapesQuotesBackslashesAndControlBytes) {
  EXPECT_EQ(
      vekrun::FormatJson(Odd()),
      "{\"submission\":\"a\\\"b<c>&\xC3\xA4.hex\",\"status\":\"failed\",\"step\":2,\"line\":5,"
      "\"source\":\"expect \\\"X\\\\d\\\"\",\"expected\":\"/X\\\\d/; nothing matched in "
      "time\",\"last_lines\":[\"KMD ><01>\\u0002\"],\"seconds\":1.250,\"board\":"
      "\"simulated board\",\"notes\":[]}");
}

TEST(Report, JunitEscapesMarkupAndCountsFailuresAndErrors) {
  vekrun::RunResult lost;
  lost.submission = "b.hex";
  lost.status = vekrun::RunStatus::kError;
  lost.expected = "a board to run on; every board was taken out";
  lost.notes = {"board 1 (rfc2217://127.0.0.1:7001) stopped answering"};
  const std::string xml = vekrun::FormatJunit({Odd(), lost}, "sum");
  EXPECT_NE(xml.find("<testsuite name=\"sum\" tests=\"2\" failures=\"1\" errors=\"1\""),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<testcase classname=\"sum\" name=\"a&quot;b&lt;c&gt;&amp;\xC3\xA4.hex\" "
                     "time=\"1.250\">\n    <failure message=\"step 2 (line 5: expect "
                     "&quot;X\\d&quot;): expected /X\\d/; nothing matched in time\">KMD "
                     "&gt;&lt;01&gt;?\n</failure>"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<error message=\"a board to run on; every board was taken out\">"),
            std::string::npos)
      << xml;
  // Notes go to system-out, each ended by a line feed.
  EXPECT_NE(xml.find("<system-out>board 1 (rfc2217://127.0.0.1:7001) stopped answering\n"),
            std::string::npos)
      << xml;
}

}  // namespace
