// A C runtime stream over DOS handles (int 21h): text mode writes LF as CR LF, reads CR LF as
// LF and ends at Ctrl+Z; binary mode passes bytes as they are. The programs' file and console
// I/O goes through it. A stream closes its handle when it is destroyed, on every path.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dosrt/format.h"

namespace pc {
class Machine;
}

namespace dosrt {

constexpr int kEof = -1;

class Stream {
 public:
  // fopen: "r", "w", "a", with "+" and "b" or "t". Null when DOS refuses; `dosError` gets why.
  static std::unique_ptr<Stream> Open(pc::Machine& machine, std::string_view name,
                                      std::string_view mode, uint16_t* dosError = nullptr);
  // A stream on a handle that is already open (the standard handles). `owns`: close it at the
  // end. A stream that is not buffered writes each call through at once (the console).
  Stream(pc::Machine& machine, uint16_t handle, bool text, bool canRead, bool canWrite, bool owns,
         bool buffered = true);
  ~Stream();
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  int Getc();
  int Ungetc(int ch);
  // fgets: at most n - 1 characters, up to and including the line end; null when the end of
  // the file (or an error) came before any character.
  char* Gets(char* buffer, int n);
  size_t Read(void* buffer, size_t count);

  int Putc(int ch);
  int Puts(std::string_view text);
  size_t Write(const void* buffer, size_t count);
  template <class... A>
  int Printf(std::string_view format, const A&... args) {
    return Puts(Format(format, {Arg(args)...}));
  }

  bool Eof() const { return eof_; }
  bool Error() const { return error_; }
  int Flush();
  // fclose: flushes and closes; 0, or kEof when either failed.
  int Close();
  uint16_t handle() const { return handle_; }

 private:
  int RawGet();
  bool Fill();
  bool Emit(const uint8_t* bytes, size_t count);

  pc::Machine& machine_;
  uint16_t handle_;
  bool text_;
  bool canRead_;
  bool canWrite_;
  bool owns_;
  bool buffered_;
  bool open_ = true;
  bool eof_ = false;
  bool error_ = false;
  int pushedBack_ = kEof;
  std::array<uint8_t, 512> in_{};
  size_t inPos_ = 0;
  size_t inLen_ = 0;
  std::string out_;
};

}  // namespace dosrt
