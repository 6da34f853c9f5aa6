// The texts of one edition of xfer, German or English, in code page 437. The two editions
// differ only in these texts and in what the A86 button runs; each program is built with one.
#pragma once

namespace xfer {

// What the A86 button does: read a command line and wait for a key after it (German), or
// show a fixed text and run "idi2" (English).
enum class AssemblerButton { kTypedCommand, kFixedCommand };

struct Edition {
  // Start screen: the credit box's line and the header's credit line with its column.
  const char* programCredit;
  const char* setUpCredit;
  int setUpCreditColumn;
  const char* title;
  const char* portQuestion;
  const char* baudPrompt;
  // Transfer button and menu.
  const char* transferButton;
  const char* longTransferTitle;
  const char* shortTransferTitle;
  const char* currentFileButton;
  const char* newFileButton;
  // The transfer's texts; the progress text takes the 32-bit count.
  const char* filePrompt;
  const char* waitText;
  const char* notReadyText;
  const char* noAnswerText;
  const char* readErrorText;
  const char* progressText;
  const char* acknowledgedText;
  // Listing, file manager, A86.
  const char* printPrompt;
  // The end of a listing of more bytes than were recorded (the count not recorded), and the
  // report of a printout whose writes failed (their count).
  const char* notRecordedText;
  const char* printFailedText;
  const char* fileManagerTitle;
  AssemblerButton assembler;
};

extern const Edition kGermanEdition;
extern const Edition kEnglishEdition;

// Texts of both editions.
inline constexpr char kNoSuchFileText[] = "  keine Datei mit dem Namen \n\r  %s";
inline constexpr char kNoAcknowledgementText[] = "keine Empfangsbest\x84tigung";
inline constexpr char kAssemblerCommand[] = "idi2";

}  // namespace xfer
