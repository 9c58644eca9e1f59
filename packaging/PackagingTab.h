#pragma once

#include <QWidget>

#include "config/SettingsFile.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QGroupBox;
struct KorvexState;
namespace kx {
class ClickLabel;
}

// Tab 2: the packaging options, inputs and log.
class PackagingTab : public QWidget {
  Q_OBJECT
 public:
  PackagingTab(KorvexState& state, QWidget* parent);

  QLabel* lblTitle01 = nullptr;
  QPushButton* btnUsbTypeCheck = nullptr;
  QLabel* lblPVIDSerial = nullptr;
  QLabel* lblTitle02 = nullptr;
  QTabWidget* PageControl3 = nullptr;
  QWidget* pageFileSource = nullptr;
  QWidget* pageLogOutput = nullptr;
  QPlainTextEdit* mInputFiles = nullptr;
  kx::ClickLabel* lblAddInputFile = nullptr;
  kx::ClickLabel* lblClearInputFile = nullptr;
  QPlainTextEdit* mScrnmbleLog = nullptr;
  kx::ClickLabel* lblScrambleLogOutput = nullptr;
  kx::ClickLabel* lblScrambleLogClear = nullptr;
  QLabel* lblTitle03 = nullptr;
  QCheckBox* chkAutoDetection = nullptr;
  QCheckBox* chkTVStream = nullptr;
  QLabel* lblTitle04 = nullptr;
  QGroupBox* GroupBox6 = nullptr;
  QRadioButton* raContent = nullptr;
  QRadioButton* raMyContent = nullptr;
  QRadioButton* raUserSet = nullptr;
  QLineEdit* ediContent = nullptr;
  QLineEdit* ediMyContent = nullptr;
  QLineEdit* ediUserSet = nullptr;
  kx::ClickLabel* lblAddOutputFolder = nullptr;
  QPushButton* btnScrambleStart = nullptr;
  QPushButton* btnDismara = nullptr;
  QLabel* Image2 = nullptr;
  QLabel* lblMessage = nullptr;
  QLabel* lblDescriptiont01 = nullptr;
  QLabel* lblDescriptiont02 = nullptr;

  // The settings read at start put on the controls.
  void applySettings(const kx::PackagingSettings& s);
  // The controls as the settings writer sees them.
  kx::PackagingControls controls() const;
  // Appends one accepted path as a line of the input list.
  void addInputFile(const QString& path);
  void chkAutoDetectionClick();

 private:
  KorvexState& st_;
};
