// The current drive and directory through DOS, as the start-up, the restart, the shutdown and
// the file chooser use them. Drives are numbered from 0 (A:).
#pragma once

#include <cstddef>
#include <cstdint>

#include "vekmon/core/monitor.h"

namespace vekmon {

uint8_t CurrentDrive(Monitor& m);
// Selects `drive`; returns the number of logical drives DOS reports.
int SelectDrive(Monitor& m, uint8_t drive);
// "C:\" and the current directory of the current drive, as DOS reports them.
void CurrentDirectory(Monitor& m, char* out, size_t size);
// DOS change directory: 0, or the DOS error (3 not found, 5 access denied).
uint16_t ChangeCurrentDirectory(Monitor& m, const char* path);
// The program's installed data (language folders, default setup file) is seen from now on in
// the current directory: the start directory of this (re)start.
void AnchorInstalledData(Monitor& m);

}  // namespace vekmon
