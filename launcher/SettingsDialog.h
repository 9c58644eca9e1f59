#pragma once

#include <QDialog>

class QLineEdit;

// The launcher's settings dialog: what to open ("AutoRunFile") and its parameters.
class SettingsDialog : public QDialog {
  Q_OBJECT
 public:
  SettingsDialog(const QString& ownName, const QString& file, const QString& parameter);
  QString file() const;
  QString parameter() const;

  QLineEdit* editFile = nullptr;       // 1001
  QLineEdit* editParameter = nullptr;  // 1002
};
