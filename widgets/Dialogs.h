#pragma once

#include <functional>

#include <QString>
#include <QStringList>

class QWidget;
class TGlobalInfo;

namespace kx {

// The modal parts of the window: message boxes and file pickers. Tests answer them in advance.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A plain box with an OK button.
  virtual void message(QWidget* parent, const QString& text);
  // A Yes/No box with a warning icon; true for Yes.
  virtual bool askYesNo(QWidget* parent, const QString& caption, const QString& text);
  // A folder picker; empty when cancelled.
  virtual QString pickFolder(QWidget* parent, const QString& start);
  // Several files at once, under a title, offering the name filters in order (the first
  // chosen) and opening in `folder`; empty when cancelled.
  virtual QStringList openFiles(QWidget* parent, const QString& title, const QStringList& filters,
                                const QString& folder);
  // A file to save to, proposing a name, with a name filter such as "*.txt"; empty when
  // cancelled. An existing file is replaced without asking.
  virtual QString saveFile(QWidget* parent, const QString& proposedName, const QString& filter);
};

// A tab's add-files dialog: under `title`, filtered by the accepted extensions with a choice of
// every file, opening in the folder the tab took files from last (the store's setting, else
// `home`); the folder of the chosen files becomes that tab's last one, and `folderChanged` is
// told when it is another than before.
QStringList chooseFiles(Dialogs& dialogs, QWidget* parent, const QString& title, const QStringList& accepted,
                        TGlobalInfo& store, QString (TGlobalInfo::*lastFolder)() const,
                        void (TGlobalInfo::*setLastFolder)(const QString&), const QString& home,
                        const std::function<void()>& folderChanged = {});

}  // namespace kx
