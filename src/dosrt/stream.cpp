/*
 * Implements buffered reading and writing on a DOS handle. Getc takes a pushed-back character
 * first, then bytes from in_, which Fill reloads; Gets and Read are built on it, so line-end
 * translation and the Ctrl+Z end apply to them as well. Output collects in out_ through Write
 * until Flush passes it to Emit. Bytes still in out_ reach DOS only by a flush, which Close, and
 * so the destructor, performs.
 */
#include "dosrt/stream.h"

#include <cstring>

#include "pc/dos/dos_error_codes.h"
#include "pc/machine/machine.h"

namespace dosrt {

namespace {

constexpr uint8_t kCtrlZ = 0x1A;

// On failure DOS sets carry and leaves the error code in AX, which Open hands to its caller.
bool DosCall(pc::Machine& machine, pc::Regs& r) {
  machine.Int86(0x21, r);
  return !r.carry();
}

}  // namespace

std::unique_ptr<Stream> Stream::Open(pc::Machine& machine, std::string_view name,
                                     std::string_view mode, uint16_t* dosError) {
  const std::string path(name);
  const char kind = mode.empty() ? 'r' : mode[0];
  const bool plus = mode.find('+') != std::string_view::npos;
  const bool text = mode.find('b') == std::string_view::npos;
  pc::Regs r;
  r.data = const_cast<char*>(path.c_str());
  bool ok = false;
  if (kind == 'w') {
    r.set_ah(0x3C);
    r.cx = 0;
    ok = DosCall(machine, r);
  } else if (kind == 'r' || kind == 'a') {
    r.set_ah(0x3D);
    r.set_al(kind == 'r' ? (plus ? 2 : 0) : (plus ? 2 : 1));
    ok = DosCall(machine, r);
    // Append creates the file only when it does not exist; after another failure, such as denied
    // access, a create could empty a file that is there.
    if (!ok && kind == 'a' && r.ax == pc::kDosFileNotFound) {
      r = pc::Regs{};
      r.set_ah(0x3C);
      r.data = const_cast<char*>(path.c_str());
      ok = DosCall(machine, r);
    }
  } else {
    r.ax = pc::kDosInvalidAccessCode;
  }
  if (!ok) {
    if (dosError) *dosError = r.ax;
    return nullptr;
  }
  const uint16_t handle = r.ax;
  if (kind == 'a') {
    pc::Regs seek;
    seek.set_ah(0x42);
    seek.set_al(2);
    seek.bx = handle;
    DosCall(machine, seek);
  }
  const bool canRead = kind == 'r' || plus;
  const bool canWrite = kind != 'r' || plus;
  return std::make_unique<Stream>(machine, handle, text, canRead, canWrite, true);
}

Stream::Stream(pc::Machine& machine, uint16_t handle, bool text, bool canRead, bool canWrite,
               bool owns, bool buffered)
    : machine_(machine),
      handle_(handle),
      text_(text),
      canRead_(canRead),
      canWrite_(canWrite),
      owns_(owns),
      buffered_(buffered) {}

Stream::~Stream() {
  Close();
}

bool Stream::Fill() {
  pc::Regs r;
  r.set_ah(0x3F);
  r.bx = handle_;
  r.cx = static_cast<uint16_t>(in_.size());
  r.data = in_.data();
  if (!DosCall(machine_, r)) {
    error_ = true;
    return false;
  }
  inPos_ = 0;
  inLen_ = r.ax;
  // A successful read of zero bytes is the end of the file; a failed read sets only error_.
  if (inLen_ == 0) eof_ = true;
  return inLen_ > 0;
}

int Stream::RawGet() {
  if (inPos_ >= inLen_ && !Fill()) return kEof;
  return in_[inPos_++];
}

int Stream::Getc() {
  if (!open_ || !canRead_) return kEof;
  if (pushedBack_ != kEof) {
    const int ch = pushedBack_;
    pushedBack_ = kEof;
    return ch;
  }
  if (eof_) return kEof;
  int ch = RawGet();
  if (!text_ || ch == kEof) return ch;
  if (ch == kCtrlZ) {
    eof_ = true;
    return kEof;
  }
  if (ch == '\r') {
    const int next = RawGet();
    if (next == '\n') return '\n';
    // A CR that no LF follows stays as it is.
    if (next != kEof) {
      // Works even if the look-ahead refilled the buffer: inPos_ is then 1 and goes back to 0.
      --inPos_;
    } else {
      eof_ = false;  // the CR is still to be read; the end comes with the next call
    }
  }
  return ch;
}

int Stream::Ungetc(int ch) {
  // There is room for one character, and kEof is refused without clearing eof_.
  if (ch == kEof || pushedBack_ != kEof) return kEof;
  pushedBack_ = ch & 0xFF;
  eof_ = false;
  return pushedBack_;
}

char* Stream::Gets(char* buffer, int n) {
  if (n <= 0) return nullptr;
  int count = 0;
  while (count < n - 1) {
    const int ch = Getc();
    if (ch == kEof) break;
    buffer[count++] = static_cast<char>(ch);
    if (ch == '\n') break;
  }
  buffer[count] = 0;
  // With n of 1 only the null fits, so reading nothing is not taken as the end of the file.
  if (count == 0 && n > 1) return nullptr;
  return error_ ? nullptr : buffer;
}

size_t Stream::Read(void* buffer, size_t count) {
  uint8_t* out = static_cast<uint8_t*>(buffer);
  size_t n = 0;
  for (; n < count; ++n) {
    const int ch = Getc();
    if (ch == kEof) break;
    out[n] = static_cast<uint8_t>(ch);
  }
  return n;
}

bool Stream::Emit(const uint8_t* bytes, size_t count) {
  while (count > 0) {
    pc::Regs r;
    r.set_ah(0x40);
    r.bx = handle_;
    r.cx = static_cast<uint16_t>(count > 0xFFFF ? 0xFFFF : count);
    r.data = const_cast<uint8_t*>(bytes);
    // DOS may accept fewer bytes than asked, so the loop goes on from there; zero accepted, as on
    // a full disk, counts as an error and ends it.
    if (!DosCall(machine_, r) || r.ax == 0) {
      error_ = true;
      return false;
    }
    bytes += r.ax;
    count -= r.ax;
  }
  return true;
}

int Stream::Putc(int ch) {
  const uint8_t byte = static_cast<uint8_t>(ch);
  return Write(&byte, 1) == 1 ? byte : kEof;
}

int Stream::Puts(std::string_view text) {
  return Write(text.data(), text.size()) == text.size() ? static_cast<int>(text.size()) : kEof;
}

size_t Stream::Write(const void* buffer, size_t count) {
  if (!open_ || !canWrite_) return 0;
  const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
  for (size_t i = 0; i < count; ++i) {
    if (text_ && bytes[i] == '\n') out_ += '\r';
    out_ += static_cast<char>(bytes[i]);
  }
  if (!buffered_ || out_.size() >= 512) {
    if (Flush() != 0) return 0;
  }
  // Counts the caller's bytes, not the added CRs: "ab" and a line end in text mode put four bytes
  // out and return 3.
  return count;
}

int Stream::Flush() {
  if (out_.empty()) return 0;
  const bool ok = Emit(reinterpret_cast<const uint8_t*>(out_.data()), out_.size());
  // Cleared even after a failure, so a later flush does not send the same bytes again.
  out_.clear();
  return ok ? 0 : kEof;
}

int Stream::Close() {
  if (!open_) return kEof;
  int result = Flush();
  // Once this is false, the destructor's call after an explicit Close does nothing. An owned
  // handle is closed even when the flush failed.
  open_ = false;
  if (owns_) {
    pc::Regs r;
    r.set_ah(0x3E);
    r.bx = handle_;
    if (!DosCall(machine_, r)) result = kEof;
  }
  return result;
}

}  // namespace dosrt
