// Host paths walked beneath a drive's directory, one component at a time with O_NOFOLLOW: a
// symbolic link is followed only while its target stays beneath that directory, so nothing a
// program opens, creates, renames or deletes can lie outside its drive. Used by PosixFileIo.
#pragma once

#include <string>

namespace host {

// The directory that holds a path's last component, open as a descriptor, and that
// component's name ("." for the directory itself). The caller acts on it with the *at calls
// and O_NOFOLLOW, so a link put in its place meanwhile is refused, never followed.
class BeneathPlace {
 public:
  BeneathPlace() = default;
  ~BeneathPlace();
  BeneathPlace(BeneathPlace&& other) noexcept;
  BeneathPlace& operator=(BeneathPlace&& other) noexcept;
  BeneathPlace(const BeneathPlace&) = delete;
  BeneathPlace& operator=(const BeneathPlace&) = delete;

  int dir() const { return dir_; }
  const std::string& name() const { return name_; }

 private:
  friend int WalkBeneath(const std::string&, const std::string&, bool, BeneathPlace&);
  int dir_ = -1;
  std::string name_;
};

// Walks `path` (an absolute host path that begins with `root`) beneath `root`. Links on the way
// are followed while they stay beneath it, the last one too when `followLast`. 0, -EACCES for
// a path that leads out of `root`, or another negative errno.
int WalkBeneath(const std::string& root, const std::string& path, bool followLast,
                BeneathPlace& place);

}  // namespace host
