#pragma once

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>

#include "packaging/MediumInfo.h"
#include "packaging/PackagingTab.h"
#include "support/TabControls.h"
#include "support/WindowHarness.h"

namespace kxt {

// The main window with a fake removable drive "STICK" that the scan finds, a recording
// packaging tool on it, and the shipped configuration (English texts, settings).
struct PackWindow : Window {
  explicit PackWindow(const QString& language = QStringLiteral("ENU")) : Window(true, language) {
    stick = platform.addDrive(folder.root() + QStringLiteral("media/STICK"));
    records = folder.root() + QStringLiteral("records");
    QDir().mkpath(records);
  }

  PackagingTab& tab() { return *form->TabSheet6; }

  // Writes the stick's information file with korvex-medium.
  void writeMedium(const QStringList& extra = {}) { writeTestMedium(stick, table(), extra); }
  QString table() const { return kx::xorKeyFilePath(folder.configDir()); }
  // A medium with a recording tool at tools/Scramble.
  void prepareMedium() {
    writeMedium();
    writeRecordingTool(stick + QStringLiteral("tools/Scramble"), records);
  }
  void setExitCodes(const QByteArray& codes) { writeFile(records + QStringLiteral("/exit-codes"), codes); }
  QList<QStringList> calls() const { return recordedCalls(records); }

  // An input file that exists, under in/.
  QString input(const QString& name) {
    const QString p = folder.root() + QStringLiteral("in/") + name;
    writeFile(p, "data");
    return p;
  }
  QString log() { return PackagingTab::memoText(kxt::mScrnmbleLog(tab())); }

  QString stick;
  QString records;
};

}  // namespace kxt
