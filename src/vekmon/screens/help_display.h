// The three help displays over the language's help and keyword files: the help pages chosen
// by letter (F1), the keyword list (Shift+F1) and the keyword search (Ctrl+F1).
#pragma once

#include "vekmon/core/monitor.h"

namespace vekmon {

void ShowHelpPages(Monitor& m);
void ShowKeywordList(Monitor& m);
void SearchKeywordHelp(Monitor& m);

}  // namespace vekmon
