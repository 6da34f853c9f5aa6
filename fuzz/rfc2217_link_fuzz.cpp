// The RFC 2217 link as a whole, fed arbitrary server bytes through a socket pair: the input,
// repeated as its first byte says, is what the server sends, while the program sends bytes
// and moves RTS and the UART's FIFO fills and empties. After every wake-up: the link read no
// more than its share, and what it holds for the port and for the server stays under its
// bounds. A server that reads nothing must end with the connection dropped, not with memory
// grown.
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/rfc2217_link.h"
#include "pc/core/clock.h"
#include "pc/machine/machine.h"
#include "session/pc_assembly.h"

namespace {

using host::Rfc2217Link;

// A UART that takes `room` bytes, then refuses until the program reads.
struct Port : pc::SerialPort {
  size_t room = 0;
  size_t taken = 0;
  bool ReceiveByte(uint8_t) override {
    if (room == 0) return false;
    --room;
    ++taken;
    return true;
  }
  void SetModemInputs(const pc::ModemInputs&) override {}
};

size_t Waiting(int fd) {
  int count = 0;
  ioctl(fd, FIONREAD, &count);
  return static_cast<size_t>(count);
}

constexpr size_t kTransmitLimit = 64 * 1024;  // smaller than the programs', for quick runs

void Check(const Rfc2217Link& link, size_t readNow) {
  // One wake-up stops at its share, give or take the read that crossed it.
  if (readNow > Rfc2217Link::kReceivePerWake + 4096) __builtin_trap();
  if (link.queuedBytes() > kTransmitLimit + Rfc2217Link::kTransmitBatch) __builtin_trap();
  if (link.receivedBytes() > Rfc2217Link::kReceiveHighWater + 4096) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t setup = data[0];
  const std::vector<uint8_t> once(data + 1, data + size);
  const size_t repeats = 1 + (setup & 0x3F);
  const bool serverReads = (setup & 0x40) == 0;
  const bool programSends = (setup & 0x80) != 0;
  // Against a server that does not read, the program sends a little, or with one value of the
  // set-up byte (a costly run, so a rare one) enough to cross the bound.
  const bool flood = setup == 0xC1;
  const int sendsPerRound = !programSends ? 0 : flood ? 4096 : 64;

  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0) return 0;
  const int server = ends[1];
  // A small socket buffer: a server that does not read fills it after a few kilobytes.
  const int small = 4096;
  setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  session::Pc virtualPc({.clock = session::PcClock::kVirtual});
  pc::Machine& machine = virtualPc.machine();
  Port port;
  host::Rfc2217Options options{"127.0.0.1", 7000, "COM1", {}};
  options.transmitLimit = kTransmitLimit;
  auto link = Rfc2217Link::OnSocket(machine, options, ends[0]);
  link->Connect(&port);

  size_t sent = 0;  // of the server's bytes
  const size_t total = once.size() * repeats;
  for (int round = 0; round < 1024 && link->connected(); ++round) {
    while (sent < total) {
      const size_t at = sent % once.size();
      const ssize_t n = send(server, once.data() + at, once.size() - at, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    if (serverReads) {
      uint8_t sink[4096];
      while (recv(server, sink, sizeof sink, 0) > 0) {
      }
    }
    if (programSends) {
      for (int i = 0; i < sendsPerRound; ++i)
        link->Transmit(once[(round + i) % once.size()]);
      link->SetModemOutputs({true, (round & 1) != 0});
    }
    port.room = once[round % once.size()];
    link->RoomAvailable();
    const size_t before = Waiting(link->PollFd());
    pollfd ready{link->PollFd(), link->PollEvents(), 0};
    if (ready.events != 0 && poll(&ready, 1, 0) > 0) link->OnPollReady(ready.revents);
    Check(*link, link->connected() ? before - Waiting(link->PollFd()) : 0);
    link->BeforeWait();
    machine.scheduler().RunDue(machine.Now());
    Check(*link, 0);
    const bool served = sent >= total && Waiting(link->PollFd()) == 0;
    if (served && !flood && (!programSends || round >= 32)) break;
  }
  // A program that kept sending to a server that never read: the link let go.
  if (flood && link->connected()) __builtin_trap();
  link.reset();
  close(server);
  return 0;
}
