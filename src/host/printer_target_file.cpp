#include "host/printer_target_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "host/printer_target.h"

namespace host {

FilePrinterTarget::FilePrinterTarget(std::string path) : path_(std::move(path)) {
  OpenFile();
}

FilePrinterTarget::~FilePrinterTarget() {
  if (fd_ >= 0) close(fd_);
}

void FilePrinterTarget::OpenFile() {
  fd_ = open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  status_ = fd_ >= 0 ? kPrinterReady : pc::kPrinterIoError;
}

uint8_t FilePrinterTarget::Print(uint8_t byte) {
  if (fd_ < 0) return status_;
  ssize_t written;
  do {
    written = write(fd_, &byte, 1);
  } while (written < 0 && errno == EINTR);
  status_ = written == 1 ? kPrinterReady : pc::kPrinterIoError;
  return status_;
}

uint8_t FilePrinterTarget::Initialise() {
  if (fd_ < 0) OpenFile();
  return status_;
}

uint8_t FilePrinterTarget::Status() {
  return status_;
}

}  // namespace host
