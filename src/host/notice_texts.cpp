/*
 * Builds the notice texts about COM ports and the terminal's size, in German or English. Each
 * function joins its arguments into a new string and keeps no state, so calls need no order. The
 * port notices start with the port's name and a colon, which tells apart messages that share one
 * row.
 */
#include "host/notice_texts.h"

#include <cctype>

namespace host {

namespace {

// An exact match: "de_DE" or "DE" gets English, so callers pass the short code that LocaleLanguage
// returns.
bool German(const std::string& language) {
  return language == "de";
}

}  // namespace

std::string ConnectionLostText(const std::string& language, const std::string& port,
                               const std::string& where) {
  // + binds tighter than ?:, so each branch is a whole sentence and has to repeat the prefix.
  return German(language) ? port + ": " + where + " Verbindung verloren, verbinde neu"
                          : port + ": " + where + " connection lost, connecting again";
}

std::string NotReadingText(const std::string& language, const std::string& port,
                           const std::string& where) {
  return German(language)
             ? port + ": " + where + " liest nicht, was gesendet wird: getrennt, verbinde neu"
             : port + ": " + where +
                   " does not read what is sent: connection dropped, connecting again";
}

std::string TakenOverText(const std::string& language, const std::string& port, TakeBack how) {
  if (German(language)) {
    // The last branch takes every value but the two named, so a new TakeBack value would get its
    // text unnoticed. The English chain below must tell the same cases apart.
    const char* back = how == TakeBack::kRestartKey     ? "F6 holt den Port zurück"
                       : how == TakeBack::kNextTransfer ? "nächste Übertragung holt ihn zurück"
                                                        : "Benutzen holt ihn zurück";
    return port + ": von anderer Verbindung übernommen; " + back;
  }
  const char* back = how == TakeBack::kRestartKey     ? "F6 takes it back"
                     : how == TakeBack::kNextTransfer ? "a transfer takes it back"
                                                      : "using the port takes it back";
  return port + ": the port was taken over by another connection; " + back;
}

std::string ConnectingAgainText(const std::string& language, const std::string& port,
                                const std::string& where) {
  return German(language) ? port + ": " + where + " verbinde neu"
                          : port + ": " + where + " connecting again";
}

std::string ConnectedAgainText(const std::string& language, const std::string& port,
                               const std::string& where) {
  return German(language) ? port + ": " + where + " wieder verbunden"
                          : port + ": " + where + " connected again";
}

std::string DeviceGoneText(const std::string& language, const std::string& port,
                           const std::string& path) {
  return German(language) ? port + ": " + path + " getrennt, warte auf seine Rückkehr"
                          : port + ": " + path + " disconnected, waiting for it to return";
}

std::string DeviceBusyText(const std::string& language, const std::string& port,
                           const std::string& reason) {
  // `reason` goes in as the caller worded it; only the words after it follow `language`.
  return German(language) ? port + ": " + reason + ", warte, bis es frei wird"
                          : port + ": " + reason + ", waiting for it to be free";
}

std::string CtsOffText(const std::string& language, const std::string& port) {
  std::string option = port;
  // Without the cast a negative char would be outside what tolower accepts.
  for (char& c : option)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // "COM1" gives "--com1=...,no-modem-lines". With it both languages come to 78 characters, within
  // a row of 80; the port's name appears twice, so each further letter in it costs two.
  const std::string fix = "--" + option + "=...,no-modem-lines";
  return German(language) ? port + ": CTS aus: Platine belegt, kein Handshake? Tipp: " + fix
                          : port + ": CTS off: board busy or no handshake lines? Try " + fix;
}

std::string HiddenRowText(const std::string& language, int hidden, int screenRows,
                          int screenColumns) {
  // `hidden` counts from 0: 24 on an 80 by 25 screen reads "row 25 of 25" and asks for 80x25,
  // columns first.
  const std::string row = std::to_string(hidden + 1);
  const std::string rows = std::to_string(screenRows);
  const std::string size = std::to_string(screenColumns) + "x" + rows;
  return German(language) ? "Zeile " + row + " von " + rows + " ausgeblendet: das Terminal auf " +
                                size + " vergrößern, um alles zu sehen"
                          : "row " + row + " of " + rows + " hidden: enlarge the terminal to " +
                                size + " to see all";
}

}  // namespace host
