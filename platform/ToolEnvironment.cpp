#include "platform/ToolEnvironment.h"

extern char** environ;

namespace kx {

namespace {

QByteArray nameOf(const QByteArray& entry) {
  const qsizetype equals = entry.indexOf('=');
  return equals < 0 ? entry : entry.left(equals);
}

QByteArrayList currentEnvironment() {
  QByteArrayList entries;
  for (char** e = environ; e && *e; ++e) entries << QByteArray(*e);
  return entries;
}

}  // namespace

const QByteArrayList& portableStartVariables() {
  // Keep in step with the starter: the C library's character set modules of the folder, the
  // software drawing its browser view needs without an OpenGL driver of its own, and the
  // starter of the folder's browser helper.
  static const QByteArrayList variables{"GCONV_PATH", "QT_QUICK_BACKEND", "QTWEBENGINEPROCESS_PATH"};
  return variables;
}

QByteArrayList toolEnvironment(const QByteArrayList& environment) {
  QByteArrayList kept;
  for (const QByteArray& entry : environment)
    if (!portableStartVariables().contains(nameOf(entry))) kept << entry;
  return kept;
}

QProcessEnvironment toolProcessEnvironment() {
  // Removing names leaves the other values as the bytes the system gave them.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  const QByteArrayList all = currentEnvironment();
  const QByteArrayList kept = toolEnvironment(all);
  for (const QByteArray& entry : all)
    if (!kept.contains(entry)) env.remove(QString::fromLocal8Bit(nameOf(entry)));
  return env;
}

ToolEnvironmentBlock::ToolEnvironmentBlock() : entries_(toolEnvironment(currentEnvironment())) {
  for (QByteArray& entry : entries_) pointers_.push_back(entry.data());
  pointers_.push_back(nullptr);
}

}  // namespace kx
