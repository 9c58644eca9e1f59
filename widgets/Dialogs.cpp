#include "widgets/Dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace kx {

void Dialogs::message(QWidget* parent, const QString& text) {
  QMessageBox::information(parent, parent ? parent->window()->windowTitle() : QString(), text);
}

bool Dialogs::askYesNo(QWidget* parent, const QString& caption, const QString& text) {
  return QMessageBox::warning(parent, caption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

QString Dialogs::pickFolder(QWidget* parent, const QString& start) {
  return QFileDialog::getExistingDirectory(parent, QString(), start);
}

QStringList Dialogs::openFiles(QWidget* parent) { return QFileDialog::getOpenFileNames(parent); }

QString Dialogs::saveFile(QWidget* parent, const QString& proposedName, const QString& filter) {
  return QFileDialog::getSaveFileName(parent, QString(), proposedName, filter, nullptr,
                                      QFileDialog::DontConfirmOverwrite);
}

}  // namespace kx
