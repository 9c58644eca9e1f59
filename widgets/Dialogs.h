#pragma once

#include <QString>
#include <QStringList>

class QWidget;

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
  // Several files at once; empty when cancelled.
  virtual QStringList openFiles(QWidget* parent);
  // A file to save to, proposing a name, with a name filter such as "*.txt"; empty when
  // cancelled. An existing file is replaced without asking.
  virtual QString saveFile(QWidget* parent, const QString& proposedName, const QString& filter);
};

}  // namespace kx
