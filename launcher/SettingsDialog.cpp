/*
 * Builds the launcher's fixed-size settings dialog, with one edit line for the file to open and
 * one for its parameters. Positions are given in dialog units and converted to pixels by du, and
 * the dialog is centred on the primary screen. The caller runs it with exec and reads file() and
 * parameter() once it is accepted.
 */
#include "launcher/SettingsDialog.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {
// The layout is kept in dialog units at 10 points: one unit is about 1.75 px across and
// 2 px down.
QRect du(int x, int y, int w, int h) { return QRect(qRound(x * 1.75), y * 2, qRound(w * 1.75), h * 2); }
}  // namespace

SettingsDialog::SettingsDialog(const QString& ownName, const QString& file, const QString& parameter) {
  setWindowTitle(ownName);
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  const QRect size = du(0, 0, 258, 117);
  setFixedSize(size.width(), size.height());

  auto* fileLabel = new QLabel(QStringLiteral("AutoRunFile"), this);
  fileLabel->setGeometry(du(0, 19, 57, 12));
  fileLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* parameterLabel = new QLabel(QStringLiteral("Parameter"), this);
  parameterLabel->setGeometry(du(0, 48, 57, 12));
  parameterLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  editFile = new QLineEdit(file, this);
  editFile->setGeometry(du(60, 18, 180, 12));
  // Matches the 1023 characters the launcher keeps when reading and saving.
  editFile->setMaxLength(1023);
  editParameter = new QLineEdit(parameter, this);
  editParameter->setGeometry(du(60, 48, 180, 12));
  editParameter->setMaxLength(1023);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setGeometry(du(72, 84, 50, 14));
  // Pressing Enter in either edit line accepts the dialog.
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setGeometry(du(138, 84, 50, 14));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

// Returns the current text of each edit line, so it is read after exec returns.
QString SettingsDialog::file() const { return editFile->text(); }
QString SettingsDialog::parameter() const { return editParameter->text(); }
