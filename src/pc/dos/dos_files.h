// The DOS file services of int 21h over the drives' host directories: handles (create, open,
// read, write, seek, close), delete, rename, attributes, drives and directories, find first
// and next, IOCTL, the devices CON, PRN and NUL, and running a command. A program's main (or
// a test) creates one with the machine and the drive table and calls Install().
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pc/core/regs.h"
#include "pc/dos/command_interpreter.h"
#include "pc/dos/dos_critical_error.h"
#include "pc/dos/dos_drives.h"
#include "pc/dos/dos_host_io.h"
#include "pc/dos/dos_namespace.h"

namespace pc {

class Dos;
class MachineServices;

// 4Bh: `data` points to this (the program's name and its command tail, "/C EDIT" for
// COMMAND.COM).
struct DosExecRequest {
  const char* program = nullptr;
  const char* commandTail = nullptr;
};

// 56h: `data` points to this (DS:DX and ES:DI of the call).
struct DosRenameRequest {
  const char* from = nullptr;
  const char* to = nullptr;
};

// The 43-byte find record that 4Eh and 4Fh fill in the transfer area.
constexpr size_t kFindRecordSize = 43;
constexpr size_t kFindAttribute = 21;
constexpr size_t kFindTime = 22;
constexpr size_t kFindDate = 24;
constexpr size_t kFindSize = 26;
constexpr size_t kFindName = 30;

class DosFileSystem {
 public:
  // `io` is the host's file system (host::PosixFileIo, or a test's); `shell` may be null
  // (4Bh then fails).
  DosFileSystem(Dos& dos, DriveTable& drives, HostFileIo& io, CommandInterpreter* shell = nullptr);
  ~DosFileSystem();
  DosFileSystem(const DosFileSystem&) = delete;
  DosFileSystem& operator=(const DosFileSystem&) = delete;

  // Registers the functions with the machine's int 21h.
  void Install();
  void SetCommandInterpreter(CommandInterpreter* shell) { shell_ = shell; }

  DosNamespace& names() { return names_; }
  CriticalErrors& critical() { return critical_; }
  // The host directory of the current drive's current directory.
  std::string CurrentHostDirectory();

 private:
  enum class Kind { Free, File, Console, Printer, Null };
  struct Handle {
    Kind kind = Kind::Free;
    int fd = -1;
    int drive = 0;
    int printer = 0;
    bool canRead = false;
    bool canWrite = false;
  };
  struct Search {
    std::vector<DosDirEntry> matches;
    size_t next = 0;
  };
  static constexpr int kHandles = 20;

  // Handles (dos_files.cpp).
  void Create(Regs& r);
  void Open(Regs& r);
  void Close(Regs& r);
  void Read(Regs& r);
  void Write(Regs& r);
  void Seek(Regs& r);
  void Delete(Regs& r);
  void Rename(Regs& r);
  void Attributes(Regs& r);
  uint16_t OpenHandle(const char* name, int flags, bool read, bool write, uint16_t& handle);
  long WriteFile(int fd, const uint8_t* buffer, uint16_t count, const CriticalPlace& place,
                 uint16_t& error);
  int FreeHandle() const;
  Handle* HandleFor(uint16_t number);
  // Drives and directories (dos_directories.cpp).
  void SelectDrive(Regs& r);
  void CurrentDrive(Regs& r);
  void CurrentDirectory(Regs& r);
  void ChangeDirectory(Regs& r);
  void MakeDirectory(Regs& r);
  void RemoveDirectory(Regs& r);
  void NormaliseCurrentDirectories();
  void AnchorInstalledData();
  std::vector<std::string> HostPlacesOf(const std::string& dosPath);
  // Find first and next (dos_find.cpp).
  void SetTransferArea(Regs& r);
  void GetTransferArea(Regs& r);
  void FindFirst(Regs& r);
  void FindNext(Regs& r);
  void FillFindRecord(Search& search, uint8_t* record);
  // Devices and IOCTL (dos_devices.cpp).
  void Ioctl(Regs& r);
  long ReadConsole(uint8_t* buffer, uint16_t count);
  long WriteConsole(const uint8_t* buffer, uint16_t count);
  long WritePrinter(Handle& handle, const uint8_t* buffer, uint16_t count, uint16_t& error);
  // Running a command (dos_exec.cpp).
  void Execute(Regs& r);
  void ReturnCode(Regs& r);

  // Common steps: parse and resolve a path, and check that its drive is there.
  uint16_t ResolveName(const char* name, ResolvedPath& resolved, CriticalPlace& place);
  static void Fail(Regs& r, uint16_t error);
  static void Succeed(Regs& r);

  Dos& dos_;
  MachineServices& machine_;
  DriveTable& drives_;
  HostFileIo& io_;
  CommandInterpreter* shell_;
  DosNamespace names_;
  CriticalErrors critical_;
  std::array<Handle, kHandles> handles_;
  std::array<uint8_t, 128> defaultTransferArea_{};
  uint8_t* transferArea_ = defaultTransferArea_.data();
  std::map<uint32_t, Search> searches_;
  uint32_t nextSearch_ = 1;
  std::string consoleInput_;
  uint8_t lastReturnCode_ = 0;
};

}  // namespace pc
