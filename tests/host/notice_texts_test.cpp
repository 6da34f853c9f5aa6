/*
 * Checks the wording of the connection notices by calling each text function with fixed arguments
 * and comparing the whole string it returns. A table row pairs the expected German and English
 * strings with a small function that takes just the language, and a single loop runs the rows. The
 * comparison is exact, so a change in wording, punctuation or umlaut encoding must be made here
 * too.
 */
#include "host/notice_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace host {
namespace {

// Every notice in both languages: German for "de", English for anything else.
TEST(NoticeTexts, EachNoticeSpeaksTheProgramsLanguage) {
  const struct {
    std::string german;
    std::string english;
    // The text functions take different arguments, so each row's lambda fixes its own and leaves
    // the language open. The lambdas must capture nothing, or they would not convert to this plain
    // function pointer.
    std::string (*text)(const std::string& language);
  } cases[] = {
      {"COM1: rfc2217://lab:7000 Verbindung verloren, verbinde neu",
       "COM1: rfc2217://lab:7000 connection lost, connecting again",
       [](const std::string& l) { return ConnectionLostText(l, "COM1", "rfc2217://lab:7000"); }},
      {"COM2: /dev/ttyUSB0 wieder verbunden", "COM2: /dev/ttyUSB0 connected again",
       [](const std::string& l) { return ConnectedAgainText(l, "COM2", "/dev/ttyUSB0"); }},
      {"COM1: /dev/ttyUSB0 getrennt, warte auf seine Rückkehr",
       "COM1: /dev/ttyUSB0 disconnected, waiting for it to return",
       [](const std::string& l) { return DeviceGoneText(l, "COM1", "/dev/ttyUSB0"); }},
      {"COM1: /dev/ttyS0: in use by process 7, warte, bis es frei wird",
       "COM1: /dev/ttyS0: in use by process 7, waiting for it to be free",
       [](const std::string& l) {
         // The second argument is a finished message with path and reason, and it stays in English
         // inside the German notice.
         return DeviceBusyText(l, "COM1", "/dev/ttyS0: in use by process 7");
       }},
      {"COM3: CTS aus: Platine belegt, kein Handshake? Tipp: --com3=...,no-modem-lines",
       "COM3: CTS off: board busy or no handshake lines? Try --com3=...,no-modem-lines",
       [](const std::string& l) { return CtsOffText(l, "COM3"); }},
      {"COM1: von anderer Verbindung übernommen; F6 holt den Port zurück",
       "COM1: the port was taken over by another connection; F6 takes it back",
       [](const std::string& l) { return TakenOverText(l, "COM1", TakeBack::kRestartKey); }},
      {"COM1: von anderer Verbindung übernommen; nächste Übertragung holt ihn zurück",
       "COM1: the port was taken over by another connection; a transfer takes it back",
       [](const std::string& l) { return TakenOverText(l, "COM1", TakeBack::kNextTransfer); }},
      {"COM1: rfc2217://lab:7000 verbinde neu", "COM1: rfc2217://lab:7000 connecting again",
       [](const std::string& l) { return ConnectingAgainText(l, "COM1", "rfc2217://lab:7000"); }},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.text("de"), c.german);
    EXPECT_EQ(c.text("en"), c.english);
    EXPECT_EQ(c.text(""), c.english);
  }
}

}  // namespace
}  // namespace host
