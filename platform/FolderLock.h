#pragma once

#include <QString>
#include <memory>

namespace kx {

// An exclusive advisory lock on a folder, held as long as the object lives. It ends with the
// process in any way, so a copy of Korvex that was killed never leaves a lock behind; a
// started tool does not inherit it.
class FolderLock {
 public:
  enum class Result { Locked, HeldByOther, Failed };

  FolderLock();
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Creates the folder when missing and locks it without waiting. A symbolic link is
  // refused. On Failed, error holds the path and the system's reason.
  Result lock(const QString& folder, QString* error);
  void unlock();
  bool locked() const { return held_ != nullptr; }
  // The name of the file the lock keeps inside the folder, when it keeps one (else empty): the
  // folder holds it besides what its owner put there.
  static QString fileInside();

 private:
  struct Held;  // what the system keeps for a held lock
  std::unique_ptr<Held> held_;
};

}  // namespace kx
