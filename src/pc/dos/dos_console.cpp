// The DOS console, vector, time and version functions of int 21h. Output goes through the
// BIOS teletype (int 10h 0Eh); input comes from int 16h.
#include <ctime>

#include "pc/bios/bios_data_area.h"
#include "pc/bios/video.h"
#include "pc/dos/dos.h"
#include "pc/dos/dos_functions.h"

namespace pc {

namespace {

void Teletype(Dos& dos, uint8_t ch) {
  Regs r;
  r.set_ah(0x0E);
  r.set_al(ch);
  r.set_bh(dos.video().activePage());
  dos.machine().Int86(0x10, r);
}

// Function 01h reports an empty keyboard buffer in the zero flag and leaves a waiting key there
// for ReadKeyWord().
bool KeyWaiting(Dos& dos) {
  Regs r;
  r.set_ah(0x01);
  dos.machine().Int86(0x16, r);
  return !r.zero();
}

uint16_t ReadKeyWord(Dos& dos) {
  Regs r;
  r.set_ah(0x00);
  dos.machine().Int86(0x16, r);
  return r.ax;
}

// Time of day from the BIOS tick count, as DOS computes it.
void TimeOfDay(Dos& dos, Regs& r) {
  const uint64_t ticks = dos.machine().memory().ReadDword(bda::kSegment, bda::kTickCount);
  // One tick is 65536 PIT clocks. Multiplying before dividing, in 64 bits, keeps the fraction:
  // 1092 ticks give 5997 hundredths, which the lines below split into 00:00:59.97.
  const uint64_t hundredths = ticks * 65536 * 100 / kPitHz;
  r.set_ch(static_cast<uint8_t>(hundredths / 360000 % 24));
  r.set_cl(static_cast<uint8_t>(hundredths / 6000 % 60));
  r.set_dh(static_cast<uint8_t>(hundredths / 100 % 60));
  r.set_dl(static_cast<uint8_t>(hundredths % 100));
}

void Date(Regs& r) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  r.cx = static_cast<uint16_t>(local.tm_year + 1900);
  r.set_dh(static_cast<uint8_t>(local.tm_mon + 1));
  r.set_dl(static_cast<uint8_t>(local.tm_mday));
  r.set_al(static_cast<uint8_t>(local.tm_wday));
}

}  // namespace

// The handlers live in the table of `dos` and most capture it by reference, so the object must
// stay at the same address once they are installed.
void InstallDosConsole(Dos& dos) {
  // Character input: a key without a character gives 0 first, its scan code on the next call.
  auto readChar = [&dos]() -> uint8_t {
    if (dos.pendingScan_ >= 0) {
      const uint8_t scan = static_cast<uint8_t>(dos.pendingScan_);
      dos.pendingScan_ = -1;
      return scan;
    }
    const uint16_t word = ReadKeyWord(dos);
    const uint8_t ch = word & 0xFF;
    // A key word of 0x3B00 returns 0 now and keeps 0x3B for the next call; the field's -1 means
    // that nothing is pending.
    if (ch == 0 && word != 0) dos.pendingScan_ = word >> 8;
    return ch;
  };
  auto readEcho = [&dos, readChar](Regs& r) {
    const uint8_t ch = readChar();
    if (ch) Teletype(dos, ch);
    r.set_al(ch);
  };

  dos.Register(0x01, readEcho);
  dos.Register(0x02, [&dos](Regs& r) {
    Teletype(dos, r.dl());
    r.set_al(r.dl());
  });
  dos.Register(0x06, [&dos, readChar](Regs& r) {
    if (r.dl() != 0xFF) {
      Teletype(dos, r.dl());
      r.set_al(r.dl());
      return;
    }
    // The pending scan code is checked first because no key needs to be waiting for it. With
    // neither, the call returns at once with the zero flag set, where readChar() would wait.
    if (dos.pendingScan_ < 0 && !KeyWaiting(dos)) {
      r.set_zero(true);
      r.set_al(0);
      return;
    }
    r.set_zero(false);
    r.set_al(readChar());
  });
  auto readNoEcho = [readChar](Regs& r) { r.set_al(readChar()); };
  dos.Register(0x07, readNoEcho);
  dos.Register(0x08, readNoEcho);
  dos.Register(0x09, [&dos](Regs& r) {
    const char* text = static_cast<const char*>(r.data);
    // A null pointer prints nothing.
    for (; text && *text != '$'; ++text)
      Teletype(dos, static_cast<uint8_t>(*text));
    r.set_al('$');
  });
  // Buffered line input: byte 0 the room including the CR, byte 1 the count typed.
  dos.Register(0x0A, [&dos, readChar](Regs& r) {
    uint8_t* buffer = static_cast<uint8_t*>(r.data);
    if (!buffer || buffer[0] == 0) return;
    const int room = buffer[0];
    int count = 0;
    for (;;) {
      const uint8_t ch = readChar();
      if (ch == 0) {
        readChar();  // an extended key: its scan code is dropped
        continue;
      }
      if (ch == 0x0D) break;
      if (ch == 0x08) {
        if (count > 0) {
          --count;
          // Teletype backspace only moves the cursor, so a space wipes the character and a second
          // backspace steps back over it.
          Teletype(dos, 0x08);
          Teletype(dos, ' ');
          Teletype(dos, 0x08);
        }
        continue;
      }
      // One place is held back for the CR. With room 5, four characters fill buffer[2] to
      // buffer[5] and the CR lands in buffer[6], so the caller's buffer needs room + 2 bytes.
      if (count >= room - 1) {
        Teletype(dos, 0x07);
        continue;
      }
      buffer[2 + count++] = ch;
      Teletype(dos, ch);
    }
    buffer[2 + count] = 0x0D;
    // The count leaves out the CR.
    buffer[1] = static_cast<uint8_t>(count);
    Teletype(dos, 0x0D);
  });
  dos.Register(
      0x0B, [&dos](Regs& r) { r.set_al(dos.pendingScan_ >= 0 || KeyWaiting(dos) ? 0xFF : 0x00); });
  dos.Register(0x0C, [&dos](Regs& r) {
    // The second half of a split key is input as well; left pending, it would be the first
    // character read after the flush.
    dos.pendingScan_ = -1;
    while (KeyWaiting(dos))
      ReadKeyWord(dos);
    const uint8_t function = r.al();
    if (function == 0x01 || function == 0x06 || function == 0x07 || function == 0x08 ||
        function == 0x0A) {
      // Dispatching again with the same registers lets the chosen function see the caller's DL or
      // data pointer. Any other AL only flushes.
      r.set_ah(function);
      dos.Int21(r);
    }
  });
  dos.Register(0x25, [&dos](Regs& r) {
    // The handler is what runs; the segment and offset are kept apart, for function 35h to read
    // back.
    dos.machine().SetVector(r.al(), r.code);
    dos.machine().SetVectorAddress(r.al(), r.ds, r.dx);
  });
  dos.Register(kDosGetVector, [&dos](Regs& r) {
    r.code = dos.machine().GetVector(r.al());
    r.es = dos.machine().VectorSegment(r.al());
    r.bx = dos.machine().VectorOffset(r.al());
  });
  dos.Register(0x2A, [](Regs& r) { Date(r); });
  dos.Register(kDosGetTime, [&dos](Regs& r) { TimeOfDay(dos, r); });
  dos.Register(kDosVersion, [](Regs& r) {
    r.set_al(6);  // DOS 6.22
    r.set_ah(22);
    r.bx = 0;
    r.cx = 0;
  });
  // Only the status is recorded here, and the handler then returns to its caller like the others.
  dos.Register(0x4C, [&dos](Regs& r) { dos.exitStatus_ = r.al(); });
}

}  // namespace pc
