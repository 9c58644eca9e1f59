#pragma once

// What the whole-run benchmarks share: a platform over one temporary folder and a median
// (the processor times come from the platform layer).
#include <QString>

#include <algorithm>
#include <utility>
#include <vector>

#include "util/platform/ChildProcess.h"
#include "util/platform/Platform.h"

namespace kxb {

class BenchPlatform : public kx::Platform {
 public:
  explicit BenchPlatform(QString dir) : dir_(std::move(dir)) {}
  QString programDir() const override { return dir_; }
  QString driveRoot() const override { return dir_; }
  QString languageName() const override { return QStringLiteral("ENU"); }
  bool findProcess(const QString&) const override { return false; }
  QString showRequestSocket() const override { return dir_ + QStringLiteral("korvex.show"); }
  void exitNow(int) override {}

 private:
  QString dir_;
};

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace kxb
