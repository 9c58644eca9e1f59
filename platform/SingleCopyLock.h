#pragma once

#include <QString>
#include <memory>

namespace kx {

// The launcher's single-copy guard: a lock on a file named by the own name, which a program
// the launcher starts does not inherit. Held until the process ends (or the object goes).
class SingleCopyLock {
 public:
  SingleCopyLock();
  ~SingleCopyLock();
  // False when another process holds the lock; true when we hold it or could not make it.
  bool acquire(const QString& ownName);
  static QString lockPath(const QString& ownName);

 private:
  struct Held;  // what the system keeps for a held lock
  std::unique_ptr<Held> held_;
};

}  // namespace kx
