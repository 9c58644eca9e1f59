#pragma once

#include <QString>

namespace kx {

// The launcher's single-copy guard: an flock on a file named by the own name, opened with
// O_CLOEXEC so a program the launcher starts does not inherit it. Held until the process
// ends (or the object goes).
class SingleCopyLock {
 public:
  ~SingleCopyLock();
  // False when another process holds the lock; true when we hold it or could not make it.
  bool acquire(const QString& ownName);
  static QString lockPath(const QString& ownName);

 private:
  int fd_ = -1;
};

}  // namespace kx
