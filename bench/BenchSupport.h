#pragma once

// What the whole-run benchmarks share: a platform over one temporary folder, the process's
// CPU time and a median.
#include <QString>

#include <sys/resource.h>
#include <algorithm>
#include <utility>
#include <vector>

#include "util/platform/Platform.h"

namespace kxb {

class BenchPlatform : public kx::Platform {
 public:
  explicit BenchPlatform(QString dir) : dir_(std::move(dir)) {}
  QString programDir() const override { return dir_; }
  QString driveRoot() const override { return dir_; }
  QString languageName() const override { return QStringLiteral("ENU"); }
  bool findProcess(const QString&) const override { return false; }
  void exitNow(int) override {}

 private:
  QString dir_;
};

// User and system time of RUSAGE_SELF or RUSAGE_CHILDREN, in seconds.
inline double cpuSeconds(int who) {
  rusage u{};
  getrusage(who, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace kxb
