#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;
class TGlobalInfo;

namespace kx {

class ReportView;
class RunEngine;

// What a user does with the rows of a work list, from its context menu (also the Menu key),
// the keyboard and the mouse: remove the finished rows, retry the failed ones chosen, move the
// waiting ones chosen up or down (Alt+Up, Alt+Down) or drag one to another place, open what the
// finished ones made (also a double-click) and show it in its folder. Each is an engine
// operation; the menu offers only what the engine allows now.
class RowActions : public QObject {
  Q_OBJECT
 public:
  // Open a file or folder, show one in its folder; none: the desktop's default handler.
  using Opener = std::function<void(const QString& path)>;
  RowActions(ReportView* view, RunEngine& engine, Opener open, Opener showInFolder);
  // The language file's words for the actions.
  void applyTexts(const TGlobalInfo& texts);
  // The menu as it would show for the current row now (tests read it).
  QMenu* menuForCurrentRow();

 private:
  int currentRow() const;
  // The chosen rows, or the current one when none is chosen.
  QList<int> chosenRows() const;
  // What the finished row made, while it exists; empty otherwise.
  QString outputOf(int row) const;
  QString outputOfCurrentRow() const;
  QStringList outputsOfChosenRows() const;
  // After a move: the rows that were at `rows` are chosen at their new places, the current one
  // at `current`.
  void choose(const QList<int>& rows, int step, int current);
  void update();

  ReportView* view_;
  RunEngine& engine_;
  Opener open_;
  Opener showInFolder_;
  QAction* removeFinished_;
  QAction* retry_;
  QAction* moveUp_;
  QAction* moveDown_;
  QAction* openOutput_;
  QAction* showOutput_;
  QMenu* menu_;
};

}  // namespace kx
