/*
 * Serves the DOS file calls of int 21h from host files, the console and the printer, over one
 * table of handles. Install() binds each function number to a method, which takes its arguments
 * from the registers and ends in Fail() or Succeed(). Calls that take a name go through
 * ResolveName() to find the host path, and calls on an open file go through HandleFor(). Most host
 * calls then run under the critical-error object, so that a disk fault reaches the program's int
 * 24h handler before the call returns. Names found in the installed data can be read but not
 * changed.
 */
#include "pc/dos/dos_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "pc/core/machine_services.h"
#include "pc/dos/dos.h"
#include "pc/dos/dos_error_codes.h"
#include "pc/dos/dos_functions.h"
#include "pc/dos/dos_names.h"

namespace pc {

namespace {

// Device names are found in any directory and with any extension, as on DOS.
struct DeviceName {
  const char* name;
  int kind;  // 0 console, 1 printer, 2 null
  int printer;
};
// PRN and LPT1 are the same printer, number 0, and AUX acts as NUL. WritePrinter() uses the
// printer number as an index into its three LPT names, so it must stay within 0 to 2.
constexpr DeviceName kDevices[] = {
    {"CON", 0, 0},  {"PRN", 1, 0}, {"LPT1", 1, 0}, {"LPT2", 1, 1},
    {"LPT3", 1, 2}, {"NUL", 2, 0}, {"AUX", 2, 0},
};

// Strips everything up to the last separator or drive colon, then everything from the first dot:
// "C:\TEXT\PRN.DOC" becomes "PRN.DOC", then "PRN", and matches. The directory is never looked up,
// so a device name works even below a path that does not exist.
const DeviceName* DeviceFor(const char* path) {
  std::string_view text(path);
  const size_t slash = text.find_last_of("\\/:");
  if (slash != std::string_view::npos) text.remove_prefix(slash + 1);
  text = text.substr(0, text.find('.'));
  for (const DeviceName& device : kDevices) {
    if (DosEqual(text, device.name)) return &device;
  }
  return nullptr;
}

}  // namespace

DosFileSystem::DosFileSystem(Dos& dos, DriveTable& drives, HostFileIo& io,
                             CommandInterpreter* shell)
    : dos_(dos),
      machine_(dos.machine()),
      drives_(drives),
      io_(io),
      shell_(shell),
      names_(drives, io_),
      critical_(machine_) {
  // A program starts with these five handles open: input, output and error on the console, a null
  // device, and the printer. FreeHandle() therefore gives 5 to the first file, unless the program
  // has closed one of these.
  handles_[0] = Handle{Kind::Console, -1, 0, 0, true, false};
  handles_[1] = Handle{Kind::Console, -1, 0, 0, false, true};
  handles_[2] = Handle{Kind::Console, -1, 0, 0, false, true};
  handles_[3] = Handle{Kind::Null, -1, 0, 0, true, true};
  handles_[4] = Handle{Kind::Printer, -1, 0, 0, false, true};
}

DosFileSystem::~DosFileSystem() {
  for (Handle& h : handles_) {
    if (h.kind == Kind::File) io_.Close(h.fd);
  }
}

void DosFileSystem::Install() {
  // The order matters: AnchorInstalledData() copies the current directory as the place where the
  // installed data appears, and that must already hold DOS names rather than host names.
  NormaliseCurrentDirectories();
  AnchorInstalledData();
  Dos& dos = dos_;
  dos.SetDataAnchor([this] { AnchorInstalledData(); });
  dos.SetHostPlaces([this](const std::string& path) { return HostPlacesOf(path); });
  auto bind = [this, &dos](uint8_t ah, void (DosFileSystem::*fn)(Regs&)) {
    // The handlers keep `this`, so this object must live for as long as they can be called.
    dos.Register(ah, [this, fn](Regs& r) { (this->*fn)(r); });
  };
  // A call that may wait on the host (a slow drive, a network file system, a command) shows
  // what the program drew before it first. Reads and writes do so for files only.
  auto bindHost = [this, &dos](uint8_t ah, void (DosFileSystem::*fn)(Regs&)) {
    dos.Register(ah, [this, fn](Regs& r) {
      machine_.ShowPendingFrame();
      (this->*fn)(r);
    });
  };
  bind(0x0E, &DosFileSystem::SelectDrive);
  bind(kDosGetCurrentDrive, &DosFileSystem::CurrentDrive);
  bind(kDosSetTransferArea, &DosFileSystem::SetTransferArea);
  bind(0x2F, &DosFileSystem::GetTransferArea);
  bindHost(0x39, &DosFileSystem::MakeDirectory);
  bindHost(0x3A, &DosFileSystem::RemoveDirectory);
  bindHost(0x3B, &DosFileSystem::ChangeDirectory);
  bindHost(0x3C, &DosFileSystem::Create);
  bindHost(0x3D, &DosFileSystem::Open);
  bind(0x3E, &DosFileSystem::Close);
  bind(0x3F, &DosFileSystem::Read);
  bind(0x40, &DosFileSystem::Write);
  bindHost(0x41, &DosFileSystem::Delete);
  bind(0x42, &DosFileSystem::Seek);
  bindHost(0x43, &DosFileSystem::Attributes);
  bind(kDosIoctl, &DosFileSystem::Ioctl);
  bind(kDosGetCurrentDirectory, &DosFileSystem::CurrentDirectory);
  bindHost(0x4B, &DosFileSystem::Execute);
  bind(0x4D, &DosFileSystem::ReturnCode);
  bindHost(kDosFindFirst, &DosFileSystem::FindFirst);
  bind(kDosFindNext, &DosFileSystem::FindNext);
  bindHost(0x56, &DosFileSystem::Rename);
}

void DosFileSystem::Fail(Regs& r, uint16_t error) {
  r.ax = error;
  r.set_carry(true);
}

void DosFileSystem::Succeed(Regs& r) {
  r.set_carry(false);
}

uint16_t DosFileSystem::ResolveName(const char* name, ResolvedPath& resolved,
                                    CriticalPlace& place) {
  DosPath path;
  if (!name) return kDosPathNotFound;
  uint16_t error = ParseDosPath(name, drives_, path);
  if (error) return error;
  // Set before the loop because both the not-ready error below and the caller's later host call
  // report this drive.
  place.drive = path.drive;
  // A drive whose directory went away is a medium that was taken out.
  while (names_.DriveMissing(path.drive)) {
    // A copy, so that the caller's own area and write flag are still in place for its host call. A
    // retry answer tests the drive again, so the loop ends when the directory is back or the
    // handler answers otherwise.
    CriticalPlace notReady = place;
    notReady.area = kAreaDirectory;
    notReady.write = false;
    const CriticalErrors::Answer answer = critical_.Raise(notReady, kCriticalNotReady, error);
    if (answer == CriticalErrors::Answer::Fail) return error;
    if (answer == CriticalErrors::Answer::Ignore) return kDosPathNotFound;
  }
  return names_.Resolve(path, resolved);
}

int DosFileSystem::FreeHandle() const {
  for (int i = 0; i < kHandles; ++i) {
    if (handles_[i].kind == Kind::Free) return i;
  }
  return -1;
}

DosFileSystem::Handle* DosFileSystem::HandleFor(uint16_t number) {
  if (number >= kHandles || handles_[number].kind == Kind::Free) return nullptr;
  return &handles_[number];
}

uint16_t DosFileSystem::OpenHandle(const char* name, int flags, bool read, bool write,
                                   uint16_t& handle) {
  // The slot is found before the host is touched: with a full table, a create must not leave a new
  // or emptied file behind.
  const int slot = FreeHandle();
  if (slot < 0) return kDosTooManyOpenFiles;
  // Devices come before path lookup, so creating "NUL" or "CON.TXT" opens the device and makes no
  // host file.
  if (const DeviceName* device = name ? DeviceFor(name) : nullptr) {
    const Kind kind = device->kind == 0   ? Kind::Console
                      : device->kind == 1 ? Kind::Printer
                                          : Kind::Null;
    handles_[slot] = Handle{kind, -1, 0, device->printer, read, write};
    handle = static_cast<uint16_t>(slot);
    return 0;
  }
  ResolvedPath resolved;
  CriticalPlace place{0, write, kAreaDirectory, nullptr};
  uint16_t error = ResolveName(name, resolved, place);
  if (error) return error;
  const bool creating = flags & kOpenCreate;
  if (!resolved.exists && !creating) return kDosFileNotFound;
  // A directory, and a FIFO, socket or device, which a DOS program could wait on for ever.
  if (resolved.exists && !resolved.entry.info.IsFile()) return kDosAccessDenied;
  // A file to be created may have no entry yet, so its root comes from the parent directory. Its
  // path is the real one even when the name was found in the installed data: the new file goes
  // into the real directory, where it hides the installed one.
  const std::string root = creating ? resolved.parent.root : resolved.Root();
  std::string hostPath;
  if (creating) {
    hostPath = resolved.RealPath();
  } else if (resolved.entry.fromOverlay) {
    if (write) return kDosAccessDenied;  // the installed data is read-only
    hostPath = resolved.entry.hostPath;
  } else {
    hostPath = resolved.entry.hostPath;
  }
  const long fd =
      critical_.Attempt([&] { return io_.Open(root, hostPath, flags, 0666); }, place, error, -1);
  if (fd < 0) return error ? error : kDosAccessDenied;
  handles_[slot] = Handle{Kind::File, static_cast<int>(fd), place.drive, 0, read, write};
  handle = static_cast<uint16_t>(slot);
  return 0;
}

void DosFileSystem::Create(Regs& r) {
  uint16_t handle = 0;
  const uint16_t error =
      OpenHandle(static_cast<const char*>(r.data),
                 kOpenRead | kOpenWrite | kOpenCreate | kOpenTruncate, true, true, handle);
  if (error) return Fail(r, error);
  r.ax = handle;
  Succeed(r);
}

void DosFileSystem::Open(Regs& r) {
  // Indexed by the access code: 0 reads, 1 writes, 2 does both. Only the low three bits of AL are
  // looked at, so 0x42 opens like 2.
  static constexpr int kFlags[] = {kOpenRead, kOpenWrite, kOpenRead | kOpenWrite};
  const int access = r.al() & 0x07;
  if (access > 2) return Fail(r, kDosInvalidAccessCode);
  uint16_t handle = 0;
  const uint16_t error = OpenHandle(static_cast<const char*>(r.data), kFlags[access], access != 1,
                                    access != 0, handle);
  if (error) return Fail(r, error);
  r.ax = handle;
  Succeed(r);
}

void DosFileSystem::Close(Regs& r) {
  Handle* h = HandleFor(r.bx);
  if (!h) return Fail(r, kDosInvalidHandle);
  // Copied first, because the next step resets the table entry and the descriptor, drive and write
  // flag are still needed for the host close.
  const Handle closing = *h;
  *h = Handle{};
  if (closing.kind != Kind::File) return Succeed(r);
  // The handle is gone either way; a close that lost data on the way to the disk is an error
  // of the call, through int 24h when it is a disk fault.
  const CriticalPlace place{closing.drive, closing.canWrite, kAreaData, nullptr};
  uint16_t error = 0;
  if (critical_.ReportOnce(io_.Close(closing.fd), place, error) < 0) return Fail(r, error);
  Succeed(r);
}

void DosFileSystem::Read(Regs& r) {
  Handle* h = HandleFor(r.bx);
  if (!h || !h->canRead) return Fail(r, !h ? kDosInvalidHandle : kDosAccessDenied);
  uint8_t* buffer = static_cast<uint8_t*>(r.data);
  long n = 0;
  uint16_t error = 0;
  switch (h->kind) {
    case Kind::File: {
      machine_.ShowPendingFrame();
      const CriticalPlace place{h->drive, false, kAreaData, nullptr};
      const int fd = h->fd;
      const uint16_t count = r.cx;
      // One host read is enough: a short count goes back to the program as it is, and 0 means the
      // end of the file. An ignored error also gives 0 bytes.
      n = critical_.Attempt([&] { return io_.Read(fd, buffer, count); }, place, error, 0);
      break;
    }
    case Kind::Console:
      n = ReadConsole(buffer, r.cx);
      break;
    // The null device and a printer opened for reading have nothing to give, so they report the
    // end of the file at once.
    default:
      n = 0;
  }
  if (n < 0) return Fail(r, error);
  r.ax = static_cast<uint16_t>(n);
  Succeed(r);
}

void DosFileSystem::Write(Regs& r) {
  Handle* h = HandleFor(r.bx);
  if (!h || !h->canWrite) return Fail(r, !h ? kDosInvalidHandle : kDosAccessDenied);
  const uint8_t* buffer = static_cast<const uint8_t*>(r.data);
  uint16_t error = 0;
  // Starting with the full count lets the null device report everything as written without doing
  // anything.
  long n = r.cx;
  switch (h->kind) {
    case Kind::File: {
      machine_.ShowPendingFrame();
      const CriticalPlace place{h->drive, true, kAreaData, nullptr};
      const int fd = h->fd;
      // With the position at 100, a write of 0 bytes cuts a longer file to 100 bytes or extends a
      // shorter one to that length.
      if (r.cx == 0) {
        // A write of nothing sets the file's end at the position.
        n = critical_.Attempt(
            [&]() -> long {
              const int64_t at = io_.Seek(fd, 0, SEEK_CUR);
              return at < 0 ? at : io_.Truncate(fd, at);
            },
            place, error, 0);
        break;
      }
      n = WriteFile(fd, buffer, r.cx, place, error);
      break;
    }
    case Kind::Console:
      n = WriteConsole(buffer, r.cx);
      break;
    case Kind::Printer:
      n = WritePrinter(*h, buffer, r.cx, error);
      break;
    default:
      break;
  }
  if (n < 0) return Fail(r, error);
  r.ax = static_cast<uint16_t>(n);
  Succeed(r);
}

// The first host write meets an error through int 24h. Once some bytes are in, a later failure
// (the disk filled up) ends the call with the count written: a short write, as DOS reports it.
long DosFileSystem::WriteFile(int fd, const uint8_t* buffer, uint16_t count,
                              const CriticalPlace& place, uint16_t& error) {
  // `count` is the ignored result, so after an ignore answer the whole block counts as written and
  // the loop below does not run. The caller deals with a count of 0 itself.
  long done = critical_.Attempt([&] { return io_.Write(fd, buffer, count); }, place, error, count);
  if (done <= 0) return done;
  while (done < count) {
    // Called directly, not through Attempt(): the handler is not asked once part of the block is
    // written. If 300 of 512 bytes went in and this fails, the program gets AX = 300 and no carry.
    const long part = io_.Write(fd, buffer + done, count - done);
    if (part <= 0) break;
    done += part;
  }
  return done;
}

void DosFileSystem::Seek(Regs& r) {
  Handle* h = HandleFor(r.bx);
  if (!h) return Fail(r, kDosInvalidHandle);
  if (r.al() > 2) return Fail(r, kDosInvalidFunction);
  if (h->kind != Kind::File) {
    r.ax = 0;
    r.dx = 0;
    return Succeed(r);
  }
  static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  // CX:DX is one signed 32-bit offset: CX = 0xFFFF with DX = 0xFFFE is -2, two bytes back from the
  // current position or the end.
  const int32_t offset = static_cast<int32_t>((static_cast<uint32_t>(r.cx) << 16) | r.dx);
  const int64_t at = io_.Seek(h->fd, offset, kWhence[r.al()]);
  // A failed seek, such as one to before the start of the file, becomes a plain DOS error and
  // never goes through int 24h.
  if (at < 0) return Fail(r, DosErrorForErrno(static_cast<int>(-at)));
  // The new position returns in DX:AX, so 0x12345 gives AX = 0x2345 and DX = 1. Bits above 32 are
  // dropped.
  r.ax = static_cast<uint16_t>(at & 0xFFFF);
  r.dx = static_cast<uint16_t>((at >> 16) & 0xFFFF);
  Succeed(r);
}

void DosFileSystem::Delete(Regs& r) {
  ResolvedPath resolved;
  CriticalPlace place{0, true, kAreaDirectory, nullptr};
  uint16_t error = ResolveName(static_cast<const char*>(r.data), resolved, place);
  if (error) return Fail(r, error);
  if (!resolved.exists) return Fail(r, kDosFileNotFound);
  if (resolved.entry.info.IsDirectory() || resolved.entry.fromOverlay)
    return Fail(r, kDosAccessDenied);
  const std::string path = resolved.entry.hostPath;
  if (critical_.Attempt([&] { return io_.Unlink(resolved.Root(), path); }, place, error) < 0)
    return Fail(r, error);
  Succeed(r);
}

void DosFileSystem::Rename(Regs& r) {
  const auto* request = static_cast<const DosRenameRequest*>(r.data);
  if (!request) return Fail(r, kDosPathNotFound);
  ResolvedPath from, to;
  CriticalPlace place{0, true, kAreaDirectory, nullptr};
  // Each name needs its own place, since ResolveName() writes the drive it found there and the two
  // drives are compared below.
  CriticalPlace toPlace = place;
  uint16_t error = ResolveName(request->from, from, place);
  if (!error) error = ResolveName(request->to, to, toPlace);
  if (error) return Fail(r, error);
  if (!from.exists) return Fail(r, kDosFileNotFound);
  if (place.drive != toPlace.drive) return Fail(r, kDosNotSameDevice);
  // An existing target is refused before the host is asked, because a host rename could silently
  // replace it. Renaming a file to its own name fails here too.
  if (to.exists || from.entry.fromOverlay) return Fail(r, kDosAccessDenied);
  const std::string source = from.entry.hostPath;
  const std::string target = to.RealPath();
  if (critical_.Attempt([&] { return io_.Rename(from.Root(), source, target); }, place, error) < 0)
    return Fail(r, error);
  Succeed(r);
}

void DosFileSystem::Attributes(Regs& r) {
  ResolvedPath resolved;
  // Only setting attributes counts as a write in the error word; for a query the flag stays false.
  CriticalPlace place{0, r.al() == 1, kAreaDirectory, nullptr};
  uint16_t error = ResolveName(static_cast<const char*>(r.data), resolved, place);
  if (error) return Fail(r, error);
  if (!resolved.exists) return Fail(r, kDosFileNotFound);
  if (r.al() == 0) {
    r.cx = resolved.entry.Attributes();
    return Succeed(r);
  }
  if (r.al() != 1) return Fail(r, kDosInvalidFunction);
  if (resolved.entry.fromOverlay) return Fail(r, kDosAccessDenied);
  // Only the read-only bit has a host meaning: the write permissions.
  uint32_t mode = resolved.entry.info.permissions;
  // Setting read-only removes all the kAnyWrite bits, but clearing it adds only kOwnerWrite.
  // Setting and then clearing it may therefore leave fewer write permissions than the file had.
  // The other attribute bits in CX are accepted and have no effect.
  mode = (r.cx & kAttrReadOnly) ? (mode & ~kAnyWrite) : (mode | kOwnerWrite);
  const std::string path = resolved.entry.hostPath;
  if (critical_.Attempt([&] { return io_.Chmod(resolved.Root(), path, mode); }, place, error) < 0)
    return Fail(r, error);
  Succeed(r);
}

}  // namespace pc
