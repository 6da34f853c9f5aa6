// Reading the installed language files for the language tests: the converted bytes, split
// into lines the way the monitor reads them, and the message, help and keyword structure.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace lang_test {

inline constexpr const char* kLanguages[] = {"deutsch", "english"};

// The bytes of a file below the data folder ("deutsch/deutsch.msg"); throws when missing.
std::string ReadDataFile(const std::string& relativePath);
bool DataFileExists(const std::string& relativePath);
// "deutsch" -> "deutsch/deutsch.msg".
std::string LanguageFile(const std::string& language, const char* extension);

// Lines without their CR LF.
std::vector<std::string> SplitLines(const std::string& bytes);

// The numbered lines of a message file, by number; comment and empty lines skipped. A line
// that does not parse or repeats a number throws, since the monitor would silently miss it.
std::map<int, std::string> ReadMessages(const std::string& language);

// The conversions a format text asks for, in order ("%d", "%s"); "%%" is none, and a lone
// "%" that starts no conversion is listed as "%".
std::vector<std::string> Conversions(const std::string& text);

struct Topic {
  std::string heading;  // the whole heading line, "$" included
  std::vector<std::string> lines;
};
// Topics of a help or keyword file; `endedByHash` tells whether a "#" line follows the last.
std::vector<Topic> ReadTopics(const std::string& bytes, bool* endedByHash);

}  // namespace lang_test
