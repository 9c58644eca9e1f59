#pragma once

#include <QString>
#include <QStringList>

#include "widgets/Dialogs.h"

namespace kxt {

// Answers the window's modal parts in advance and records the messages shown.
class ScriptedDialogs : public kx::Dialogs {
 public:
  void message(QWidget*, const QString& text) override { messages << text; }
  bool askYesNo(QWidget*, const QString&, const QString& text) override {
    messages << text;
    return yes;
  }
  QString pickFolder(QWidget*, const QString&) override { return folders.isEmpty() ? QString() : folders.takeFirst(); }
  QStringList openFiles(QWidget*, const QString& title, const QStringList& filters, const QString& folder) override {
    ++filesAsked;
    filesTitle = title;
    filesFilters = filters;
    filesFolder = folder;
    return files;
  }
  // saveTo, or the proposed name in saveFolder when saveTo is empty.
  QString saveFile(QWidget*, const QString& proposedName, const QString& filter) override {
    proposedSaveName = proposedName;
    saveFilter = filter;
    if (saveTo.isEmpty() && !saveFolder.isEmpty()) return saveFolder + proposedName;
    return saveTo;
  }

  QStringList messages;
  QStringList folders;
  QStringList files;
  int filesAsked = 0;
  // What the last file dialog was opened with.
  QString filesTitle;
  QStringList filesFilters;
  QString filesFolder;
  QString saveTo;
  QString saveFolder;
  QString proposedSaveName;
  QString saveFilter;
  bool yes = true;
};

}  // namespace kxt
