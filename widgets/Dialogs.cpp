/*
 * The real Dialogs, each call a static QMessageBox or QFileDialog function, and chooseFiles, which
 * opens the file picker in a tab's remembered folder and stores the folder of the choice back
 * through the member pointers it is given.
 */
#include "widgets/Dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "config/GlobalInfo.h"
#include "util/DropRules.h"
#include "util/TextRules.h"

namespace kx {

void Dialogs::message(QWidget* parent, const QString& text) {
  // The box takes its title from the parent's window; with no parent it has none.
  QMessageBox::information(parent, parent ? parent->window()->windowTitle() : QString(), text);
}

bool Dialogs::askYesNo(QWidget* parent, const QString& caption, const QString& text) {
  return QMessageBox::warning(parent, caption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

QString Dialogs::pickFolder(QWidget* parent, const QString& start) {
  return QFileDialog::getExistingDirectory(parent, QString(), start);
}

QStringList Dialogs::openFiles(QWidget* parent, const QString& title, const QStringList& filters,
                               const QString& folder) {
  // QFileDialog wants filters as one string joined by ";;": {"Images (*.png)", "All (*)"} becomes
  // "Images (*.png);;All (*)".
  return QFileDialog::getOpenFileNames(parent, title, folder, filters.join(QStringLiteral(";;")));
}

QString Dialogs::saveFile(QWidget* parent, const QString& proposedName, const QString& filter) {
  return QFileDialog::getSaveFileName(parent, QString(), proposedName, filter, nullptr,
                                      QFileDialog::DontConfirmOverwrite);
}

// The getter and setter come as member pointers, so each tab keeps its own last folder in the same
// store.
QStringList chooseFiles(Dialogs& dialogs, QWidget* parent, const QString& title, const QStringList& accepted,
                        TGlobalInfo& store, QString (TGlobalInfo::*lastFolder)() const,
                        void (TGlobalInfo::*setLastFolder)(const QString&), const QString& home,
                        const std::function<void()>& folderChanged) {
  // The stored folder is trimmed before use, and an empty one falls back to home as well.
  QString folder = trimText((store.*lastFolder)());
  // A folder that went (a stick pulled out) is not offered.
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = home;
  const QStringList filters = openFileFilters(accepted, store.GetCV_Dlg_Accepted(), store.GetCV_Dlg_AllFiles());
  const QStringList files = dialogs.openFiles(parent, title, filters, folder);
  // Only the first file whose name is not blank decides the folder; the comparison is with the
  // value as stored, and an equal folder is neither stored again nor reported.
  for (const QString& file : files)
    if (!trimText(file).isEmpty()) {
      const QString chosenFolder = QFileInfo(file).absolutePath();
      if (chosenFolder == (store.*lastFolder)()) break;
      (store.*setLastFolder)(chosenFolder);
      if (folderChanged) folderChanged();
      break;
    }
  // The files go back exactly as the dialog gave them, whatever was stored.
  return files;
}

}  // namespace kx
