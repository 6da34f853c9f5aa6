#include "host/logged_link.h"

#include <cstdio>

namespace host {

namespace {

// Printable ASCII as it is, every other byte as \xNN, so the log stays one line per line.
void AppendShown(std::string& text, uint8_t byte) {
  if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
    text += static_cast<char>(byte);
    return;
  }
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
  text += escaped;
}

}  // namespace

LoggedLink::LoggedLink(std::unique_ptr<pc::SerialLink> inner, RunLog& log, std::string port)
    : inner_(std::move(inner)), log_(log), port_(std::move(port)) {}

LoggedLink::~LoggedLink() {
  Finish(received_, '<');
  Finish(sent_, '>');
}

void LoggedLink::Connect(pc::SerialPort* port) {
  uart_ = port;
  inner_->Connect(port ? this : nullptr);
}

void LoggedLink::Transmit(uint8_t byte) {
  Take(sent_, '>', byte, '\r');
  inner_->Transmit(byte);
}

// A byte the UART refuses comes again later; only the one it takes is logged.
bool LoggedLink::ReceiveByte(uint8_t byte) {
  if (uart_ == nullptr || !uart_->ReceiveByte(byte)) return false;
  Take(received_, '<', byte, '\n');
  return true;
}

void LoggedLink::SetModemInputs(const pc::ModemInputs& inputs) {
  if (uart_) uart_->SetModemInputs(inputs);
}

// The line end ends the line; CR and LF are not shown, so CR LF and LF CR end one line. A line
// carries the time it ended, so the file stays in time order while the board echoes a line
// that is being typed.
void LoggedLink::Take(Line& line, char mark, uint8_t byte, uint8_t lineEnd) {
  line.open = true;
  if (byte == lineEnd) {
    Finish(line, mark);
  } else if (byte != '\r' && byte != '\n') {
    AppendShown(line.text, byte);
  }
}

void LoggedLink::Finish(Line& line, char mark) {
  if (!line.open) return;
  log_.WriteLine(log_.Now(), port_, mark, line.text);
  line = Line{};
}

}  // namespace host
