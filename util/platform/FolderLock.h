#pragma once

#include <QString>

namespace kx {

// An exclusive advisory lock on a folder, held as long as the object lives. The kernel frees
// it when the process ends in any way, so a copy of Korvex that was killed never leaves a
// lock behind; a started tool does not inherit it.
class FolderLock {
 public:
  enum class Result { Locked, HeldByOther, Failed };

  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Creates the folder when missing and locks it without waiting. A symbolic link is
  // refused. On Failed, error holds the path and the system's reason.
  Result lock(const QString& folder, QString* error);
  void unlock();
  bool locked() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace kx
