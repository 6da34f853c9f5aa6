// The far ends of the transfer bench's COM1: the board in this process on the virtual clock,
// or vekboard on a pty in a process of its own on the real clock; and between the UART and
// either, a link that counts the bytes each way.
#pragma once

#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "board/hex_file.h"
#include "board/in_process_link.h"
#include "host/serial_link_factory.h"
#include "pc/chips/serial_link.h"
#include "pc/machine/machine.h"
#include "support/vekboard_process.h"

namespace bench {

// Between the UART and the board: counts the bytes each way, so a transfer's floor is the
// line time of what really crossed.
class CountingLink final : public pc::SerialLink, public pc::SerialPort {
 public:
  explicit CountingLink(pc::SerialLink& inner) : inner_(inner) {}

  uint64_t toPc = 0;
  uint64_t toBoard = 0;
  const pc::LineFormat& format() const { return format_; }

  void Connect(pc::SerialPort* port) override {
    port_ = port;
    inner_.Connect(port ? this : nullptr);
  }
  void SetLineFormat(const pc::LineFormat& format) override {
    format_ = format;
    inner_.SetLineFormat(format);
  }
  void SetModemOutputs(const pc::ModemOutputs& outputs) override {
    inner_.SetModemOutputs(outputs);
  }
  void Transmit(uint8_t byte) override {
    ++toBoard;
    inner_.Transmit(byte);
  }
  bool TimesItsOwnCharacters() const override { return inner_.TimesItsOwnCharacters(); }
  void RefreshModemInputs() override { inner_.RefreshModemInputs(); }
  void RoomAvailable() override { inner_.RoomAvailable(); }
  void Drain(pc::Nanos deadline) override { inner_.Drain(deadline); }
  bool ReceiveByte(uint8_t byte) override {
    if (!port_ || !port_->ReceiveByte(byte)) return false;
    ++toPc;
    return true;
  }
  void SetModemInputs(const pc::ModemInputs& inputs) override {
    if (port_) port_->SetModemInputs(inputs);
  }

 private:
  pc::SerialLink& inner_;
  pc::SerialPort* port_ = nullptr;
  pc::LineFormat format_;
};

// Where the board runs: the far end of COM1, and its memory once the program has ended.
class BoardEnd {
 public:
  virtual ~BoardEnd() = default;
  virtual const char* what() const = 0;
  virtual pc::SerialLink& link() = 0;
  // An error text when the memory cannot be had.
  virtual std::string MemoryAfter(board::BoardMemory& memory) = 0;
  // What the board logged, to see where a failed run stopped.
  virtual void PrintLog() const {}
};

class InProcessEnd final : public BoardEnd {
 public:
  InProcessEnd(pc::Machine& machine, const board::BoardMemory& memory)
      : link_(machine.clock(), machine.scheduler(), {}) {
    link_.board().memory() = memory;
  }
  const char* what() const override { return "the virtual clock, the board in this process"; }
  pc::SerialLink& link() override { return link_; }
  std::string MemoryAfter(board::BoardMemory& memory) override {
    memory = link_.board().memory();
    return {};
  }

 private:
  board::InProcessLink link_;
};

// vekboard on a pty (or on the line its arguments `line` name, such as --rfc2217 0), given its
// memory by --memory and giving it back by --dump when it ends; COM1's line to it is the one
// `vekmon --com1=ADDRESS` opens, the address vekboard prints.
class VekboardEnd final : public BoardEnd {
 public:
  VekboardEnd(pc::Machine& machine, const board::BoardMemory& memory, const std::string& dir,
              std::vector<std::string> line = {"--pty"})
      : dumpPath_(dir + "/board-after.hex"), logPath_(dir + "/vekboard.log") {
    const std::string memoryPath = dir + "/board-before.hex";
    error_ = board::SaveHexFile(memoryPath, memory);
    if (!error_.empty()) return;
    const std::string lineText = line.front();
    line.insert(line.end(), {"--memory=" + memoryPath, "--dump=" + dumpPath_});
    board_ = std::make_unique<vek::testing::VekboardProcess>(line, logPath_);
    if (board_->address().empty()) {
      error_ = "vekboard " + lineText + " did not start (is it built?)";
      return;
    }
    what_ = "the real clock, vekboard " + lineText + " on " + board_->address();
    host::ComSetting setting;
    if (!host::ParseComSetting(board_->address(), setting, error_)) return;
    const host::ComLinkContext context{
        machine, 1, [](const std::string& text) { std::printf("notice: %s\n", text.c_str()); },
        nullptr};
    host::ComLinkResult result = host::OpenComLink(setting, context);
    link_ = std::move(result.link);
    error_ = result.error;
  }
  const std::string& error() const { return error_; }
  const char* what() const override { return what_.c_str(); }
  pc::SerialLink& link() override { return *link_; }
  // The board dumps its memory as it ends. Its own CPU time is told beside the program's.
  std::string MemoryAfter(board::BoardMemory& memory) override {
    const int status = board_->Stop();
    if (status != 0) return "vekboard ended with status " + std::to_string(status);
    std::printf("  vekboard's own CPU time over the whole run: %.3f s\n",
                bench::CpuSeconds(RUSAGE_CHILDREN));
    return board::LoadHexFile(dumpPath_, memory);
  }
  void PrintLog() const override {
    std::ifstream in(logPath_);
    for (std::string line; std::getline(in, line);)
      std::printf("  vekboard: %s\n", line.c_str());
  }

 private:
  std::string dumpPath_;
  std::string logPath_;
  std::string what_;
  std::string error_;
  std::unique_ptr<vek::testing::VekboardProcess> board_;
  std::unique_ptr<pc::SerialLink> link_;
};

}  // namespace bench
