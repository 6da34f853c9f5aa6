/*
 * Turns finished run results into text for a table, JSON lines or a JUnit document. Everything is
 * built as strings and returned; writing them out is the caller's part. The table and JUnit share
 * Message for the reason a run did not pass, while JSON and XML each have their own escaping,
 * which text taken from runs must go through. Throughout, a failedStep of 0 means that no step is
 * to blame, and the step's line and source are then left out.
 */
#include "vekrun/report/report.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace vekrun {

namespace {

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", seconds);
  return text;
}

std::string FailedStep(const RunResult& result) {
  // A run can end in an error before any step, for instance when its transcript cannot be written;
  // "(no step)" tells that from a pass.
  if (result.failedStep == 0) return result.status == RunStatus::kPassed ? "-" : "(no step)";
  return std::to_string(result.failedStep) + ": " + result.stepSource;
}

// Never shortens: text over the width comes back whole, so a column's limit must be applied
// before.
std::string Pad(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  // Unsigned matters: where char is signed, a byte such as 0xC3 would be negative, fall below 0x20
  // and be escaped as a control character.
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {  // UTF-8 (a file name's) passes as it is
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\u%04x", c);
          out += hex;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// Serves attribute values as well as element text, hence the escaped double quote. A BEL (0x07)
// comes out as "?".
std::string XmlText(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        if (c < 0x20 && c != '\n' && c != '\t') {
          out += '?';  // not allowed in XML 1.0
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

// A newline at the end adds no empty line: "a\nb\n" gives two lines, and empty text gives none. A
// carriage return stays part of its line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

std::string Message(const RunResult& result) {
  // Without a step, expected already holds the whole reason, such as the pool's text for a run
  // left without a board.
  if (result.failedStep == 0) return result.expected;
  return "step " + std::to_string(result.failedStep) + " (line " + std::to_string(result.stepLine) +
         ": " + result.stepSource + "): expected " + result.expected;
}

}  // namespace

std::string FormatTable(const std::vector<RunResult>& results) {
  // The starting widths are the lengths of the two headings, so the columns never get narrower
  // than their titles.
  size_t nameWidth = 10;
  size_t stepWidth = 11;
  for (const RunResult& result : results) {
    nameWidth = std::max(nameWidth, result.submission.size());
    // Names widen their column without limit, steps only up to 40, the length they are cut to
    // below.
    stepWidth = std::max(stepWidth, std::min<size_t>(FailedStep(result).size(), 40));
  }
  std::string out =
      Pad("SUBMISSION", nameWidth) + "  STATUS  " + Pad("FAILED STEP", stepWidth) + "  TIME\n";
  for (const RunResult& result : results) {
    std::string step = FailedStep(result);
    // A step of 45 characters keeps its first 37 and gets three dots, 40 in all.
    if (step.size() > 40) step = step.substr(0, 37) + "...";
    out += Pad(result.submission, nameWidth) + "  " + Pad(StatusName(result.status), 6) + "  " +
           Pad(step, stepWidth) + "  " + Seconds(result.seconds) +
           (result.notes.empty() ? "" : "  (board taken out)") + "\n";
  }
  for (const RunResult& result : results) {
    // A passed run is still listed when it has notes, since these tell which boards were taken out
    // on its way.
    if (result.status == RunStatus::kPassed && result.notes.empty()) continue;
    out += "\n" + result.submission + ":\n";
    if (result.status != RunStatus::kPassed) out += "  " + Message(result) + "\n";
    if (!result.lastLines.empty()) {
      out += "  the board's last lines:\n";
      for (const std::string& line : Lines(result.lastLines))
        out += "    | " + line + "\n";
    }
    for (const std::string& note : result.notes)
      out += "  " + note + "\n";
  }
  return out + "\n" + Summary(results) + "\n";
}

// Line breaks inside strings are escaped, so the object stays on one line. The step key is present
// even without a step, as null, while expected appears only for runs that did not pass.
std::string FormatJson(const RunResult& result) {
  std::string out = "{\"submission\":" + JsonString(result.submission) +
                    ",\"status\":" + JsonString(StatusName(result.status));
  if (result.failedStep > 0) {
    out += ",\"step\":" + std::to_string(result.failedStep) +
           ",\"line\":" + std::to_string(result.stepLine) +
           ",\"source\":" + JsonString(result.stepSource);
  } else {
    out += ",\"step\":null";
  }
  if (result.status != RunStatus::kPassed) out += ",\"expected\":" + JsonString(result.expected);
  out += ",\"last_lines\":[";
  const std::vector<std::string> lines = Lines(result.lastLines);
  for (size_t i = 0; i < lines.size(); ++i)
    out += (i ? "," : "") + JsonString(lines[i]);
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.3f", result.seconds);
  out += std::string("],\"seconds\":") + seconds + ",\"board\":" + JsonString(result.board) +
         ",\"notes\":[";
  for (size_t i = 0; i < result.notes.size(); ++i)
    out += (i ? "," : "") + JsonString(result.notes[i]);
  return out + "]}";
}

std::string FormatJunit(const std::vector<RunResult>& results, const std::string& suite) {
  size_t failures = 0;
  size_t errors = 0;
  double total = 0;
  // The totals stand in the suite's opening tag, ahead of the cases, so they need a pass of their
  // own. Each comparison adds 0 or 1.
  for (const RunResult& result : results) {
    failures += result.status == RunStatus::kFailed;
    errors += result.status == RunStatus::kError;
    total += result.seconds;
  }
  char head[256];
  std::snprintf(head, sizeof head,
                "<testsuite name=\"%s\" tests=\"%zu\" failures=\"%zu\" errors=\"%zu\" "
                "time=\"%.3f\">\n",
                XmlText(suite).c_str(), results.size(), failures, errors, total);
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n";
  out += head;
  for (const RunResult& result : results) {
    char time[32];
    std::snprintf(time, sizeof time, "%.3f", result.seconds);
    out += "  <testcase classname=\"" + XmlText(suite) + "\" name=\"" + XmlText(result.submission) +
           "\" time=\"" + time + "\">\n";
    if (result.status != RunStatus::kPassed) {
      // JUnit keeps failures and errors apart; the choice must agree with the two counts above.
      const char* tag = result.status == RunStatus::kFailed ? "failure" : "error";
      out += std::string("    <") + tag + " message=\"" + XmlText(Message(result)) + "\">" +
             XmlText(result.lastLines) + "</" + tag + ">\n";
    }
    if (!result.notes.empty()) {
      out += "    <system-out>";
      for (const std::string& note : result.notes)
        out += XmlText(note) + "\n";
      out += "</system-out>\n";
    }
    out += "  </testcase>\n";
  }
  return out + "</testsuite>\n</testsuites>\n";
}

std::string Summary(const std::vector<RunResult>& results) {
  size_t counts[3] = {0, 0, 0};
  for (const RunResult& result : results)
    ++counts[static_cast<int>(result.status)];
  return std::to_string(counts[0]) + " passed, " + std::to_string(counts[1]) + " failed, " +
         std::to_string(counts[2]) + (counts[2] == 1 ? " error" : " errors");
}

}  // namespace vekrun
