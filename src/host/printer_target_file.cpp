#include "host/printer_target_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/printer_target.h"

namespace host {

// The file is created with the first byte printed, so that a program that never prints
// leaves no empty file behind; until then the status says whether it could be written.
FilePrinterTarget::FilePrinterTarget(std::string path, PrinterNotice notice)
    : path_(std::move(path)), notice_(std::move(notice)) {
  Probe();
}

FilePrinterTarget::~FilePrinterTarget() {
  if (fd_ >= 0) close(fd_);
}

void FilePrinterTarget::Probe() {
  const size_t slash = path_.rfind('/');
  const std::string directory = slash == std::string::npos ? "."
                                : slash == 0               ? "/"
                                                           : path_.substr(0, slash);
  const bool writable = access(path_.c_str(), F_OK) == 0
                            ? access(path_.c_str(), W_OK) == 0
                            : access(directory.c_str(), W_OK | X_OK) == 0;
  status_ = writable ? kPrinterReady : pc::kPrinterIoError;
}

// Opened without waiting: a FIFO without a reader is a printer that is not ready (it is tried
// again at the next byte), and its writes never wait for a reader that is slow or gone. A
// device (a printer's own) is written as it expects, waiting.
void FilePrinterTarget::OpenFile() {
  fd_ = open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd_ < 0) return Failed(errno, pc::kPrinterIoError);
  struct stat info {};
  if (fd_ >= 0 && fstat(fd_, &info) == 0 && !S_ISFIFO(info.st_mode) && !S_ISSOCK(info.st_mode))
    fcntl(fd_, F_SETFL, O_APPEND);
  if (fd_ >= 0 && S_ISFIFO(info.st_mode)) {
    // A reader that has gone must give an I/O error (EPIPE), not end this program.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, nullptr);
  }
  status_ = kPrinterReady;
}

// The program sees only a status byte; where the bytes were to go and why the host refused
// them is told once in the host's notice row, until the printer works again.
void FilePrinterTarget::Failed(int error, uint8_t status) {
  status_ = status;
  if (told_ || !notice_) return;
  told_ = true;
  notice_(path_ + ": " + (error == ENXIO ? "no program reads it" : std::strerror(error)));
}

uint8_t FilePrinterTarget::Print(uint8_t byte) {
  if (fd_ < 0) OpenFile();
  if (fd_ < 0) return status_;
  ssize_t written;
  do {
    written = write(fd_, &byte, 1);
  } while (written < 0 && errno == EINTR);
  if (written == 1) {
    status_ = kPrinterReady;
    told_ = false;
    return status_;
  }
  const int error = errno;
  const bool full = error == EAGAIN || error == EWOULDBLOCK;
  Failed(error, full ? pc::kPrinterTimeout : pc::kPrinterIoError);
  // A reader that went away: a later reader gets what is printed after it came.
  if (error == EPIPE) {
    close(fd_);
    fd_ = -1;
  }
  return status_;
}

uint8_t FilePrinterTarget::Initialise() {
  if (fd_ < 0) Probe();
  return status_;
}

uint8_t FilePrinterTarget::Status() {
  return status_;
}

}  // namespace host
