/*
 * Loads language files whole and takes them apart by string scanning, with no state kept between
 * calls. The message and topic readers work on the lines SplitLines cuts at CR LF, so a lone LF
 * stays inside its line. Bad message lines throw, while the topic and conversion scanners return
 * what they found for the caller to judge.
 */
#include "lang_files.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace lang_test {

namespace {

std::string DataPath(const std::string& relativePath) {
  return std::string(VEK_DATA_DIR) + "/" + relativePath;
}

}  // namespace

std::string ReadDataFile(const std::string& relativePath) {
  std::ifstream in(DataPath(relativePath), std::ios::binary);
  if (!in) throw std::runtime_error("missing data file " + DataPath(relativePath));
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool DataFileExists(const std::string& relativePath) {
  return std::ifstream(DataPath(relativePath)).good();
}

std::string LanguageFile(const std::string& language, const char* extension) {
  return language + "/" + language + extension;
}

std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(bytes.substr(start, end - start));
  // Text behind the last CR LF still counts as a line, but a closing CR LF adds no empty one.
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

std::map<int, std::string> ReadMessages(const std::string& language) {
  std::map<int, std::string> messages;
  for (const std::string& line : SplitLines(ReadDataFile(LanguageFile(language, ".msg")))) {
    if (line.empty() || line[0] == '#') continue;
    const size_t space = line.find(' ');
    const size_t text = line.find_first_not_of(' ', space);
    const std::string field = line.substr(0, space);
    // At most seven digits keep std::stoi in range. A leading space leaves an empty field, which
    // the digit check alone would let through.
    if (space == 0 || space > 7 || text == std::string::npos ||
        field.find_first_not_of("0123456789") != std::string::npos)
      throw std::runtime_error(language + ": not a message line: " + line);
    // Keys are compared by value, so "7" and "007" collide.
    if (!messages.emplace(std::stoi(field), line.substr(text)).second)
      throw std::runtime_error(language + ": number given twice: " + field);
  }
  return messages;
}

std::vector<std::string> Conversions(const std::string& text) {
  std::vector<std::string> found;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    if (i + 1 < text.size() && text[i + 1] == '%') {
      ++i;
      continue;
    }
    const size_t end = text.find_first_of("diouxXcsfeEgGp", i + 1);
    const size_t flags = text.find_first_not_of("-+ #0123456789.hl", i + 1);
    // The two positions meet only when nothing but flags, width, precision or length precedes the
    // letter: "%-5ld" gives "%d", while "%y d" stops at y and gives "%".
    if (end == std::string::npos || flags != end) {
      found.push_back("%");
      continue;
    }
    found.push_back("%" + text.substr(end, 1));
    i = end;
  }
  return found;
}

std::vector<Topic> ReadTopics(const std::string& bytes, bool* endedByHash) {
  std::vector<Topic> topics;
  bool inTopic = false;
  *endedByHash = false;
  for (const std::string& line : SplitLines(bytes)) {
    if (!line.empty() && line[0] == '$') {
      topics.push_back({line, {}});
      inTopic = true;
      *endedByHash = false;
    } else if (!line.empty() && line[0] == '#') {
      // Lines from here to the next "$" heading belong to no topic and are dropped.
      if (inTopic) *endedByHash = true;
      inTopic = false;
    } else if (inTopic) {
      topics.back().lines.push_back(line);
    }
  }
  return topics;
}

}  // namespace lang_test
