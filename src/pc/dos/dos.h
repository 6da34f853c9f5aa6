// int 21h: a dispatcher on AH to the DOS services. The console, vector, time and version
// functions are built in (dos_console.cpp); file services register their own functions.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/core/machine_services.h"
#include "pc/core/regs.h"

namespace pc {

class VideoAdapter;

// DOS error codes that several services return.
constexpr uint16_t kDosInvalidFunction = 1;

class Dos {
 public:
  using Function = std::function<void(Regs&)>;

  // The console functions write through the video BIOS on the adapter's active page.
  Dos(MachineServices& machine, const VideoAdapter& video);

  MachineServices& machine() { return machine_; }
  const VideoAdapter& video() const { return video_; }

  void Register(uint8_t ah, Function function) { functions_[ah] = std::move(function); }
  void Int21(Regs& r);

  // Exit status of a program that called function 4Ch, or -1.
  int exitStatus() const { return exitStatus_; }

  // The program's installed data (language folders, its default setup file) appears from now
  // on in the current directory of the current drive: the program's start directory, at its
  // start and after a restart. The file services provide it.
  void AnchorInstalledData() {
    if (anchorData_) anchorData_();
  }
  void SetDataAnchor(std::function<void()> anchor) { anchorData_ = std::move(anchor); }

  // Where on the host a DOS path is looked for: its real place and its places in the
  // installed data, for a message that names what was missing. Empty without file services.
  std::vector<std::string> HostPlacesOf(const std::string& dosPath) const {
    return hostPlaces_ ? hostPlaces_(dosPath) : std::vector<std::string>{};
  }
  void SetHostPlaces(std::function<std::vector<std::string>(const std::string&)> places) {
    hostPlaces_ = std::move(places);
  }

 private:
  friend void InstallDosConsole(Dos& dos);

  MachineServices& machine_;
  const VideoAdapter& video_;
  std::array<Function, 256> functions_;
  int exitStatus_ = -1;
  std::function<void()> anchorData_;
  std::function<std::vector<std::string>(const std::string&)> hostPlaces_;
  // The scan code that follows a 0 from the character input functions.
  int pendingScan_ = -1;
};

void InstallDosConsole(Dos& dos);

}  // namespace pc
