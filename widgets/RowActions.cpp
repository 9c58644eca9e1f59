/*
 * Connects a ReportView to a RunEngine through six QActions, shared by the context menu, the
 * view's Alt+arrow shortcuts and a double-click. Each action works on chosenRows, which is the
 * selection or else the current row. update enables retry, the moves and the two output actions
 * from what the engine allows for those rows. It runs on every selection or model change and at
 * the start and end of a run. After a move, choose selects the moved rows at their new places.
 */
#include "widgets/RowActions.h"

#include <algorithm>

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QItemSelection>
#include <QMenu>
#include <QSet>
#include <QUrl>

#include "config/GlobalInfo.h"
#include "run/RunEngine.h"
#include "widgets/ReportList.h"

namespace kx {

namespace {
// This is the default for both openers. The folder variant opens the folder that holds the path.
void openWithDesktop(const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }
void openFolderWithDesktop(const QString& path) { openWithDesktop(QFileInfo(path).absolutePath()); }

QAction* makeAction(QObject* parent, const char* text, const char* name) {
  // Each action starts with an English caption. applyTexts replaces it.
  auto* action = new QAction(QString::fromUtf8(text), parent);
  action->setObjectName(QLatin1String(name));
  return action;
}
}  // namespace

RowActions::RowActions(ReportView* view, RunEngine& engine, Opener open, Opener showInFolder)
    : QObject(view),
      view_(view),
      engine_(engine),
      open_(open ? std::move(open) : openWithDesktop),
      showInFolder_(showInFolder ? std::move(showInFolder) : openFolderWithDesktop),
      removeFinished_(makeAction(this, "Remove finished rows", "removeFinished")),
      retry_(makeAction(this, "Retry", "retry")),
      moveUp_(makeAction(this, "Move up", "moveUp")),
      moveDown_(makeAction(this, "Move down", "moveDown")),
      openOutput_(makeAction(this, "Open", "openOutput")),
      showOutput_(makeAction(this, "Show in folder", "showOutput")),
      menu_(new QMenu(view)) {
  menu_->addActions({openOutput_, showOutput_});
  menu_->addSeparator();
  menu_->addActions({retry_, moveUp_, moveDown_});
  menu_->addSeparator();
  menu_->addAction(removeFinished_);

  moveUp_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Up));
  moveDown_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Down));
  for (QAction* a : {moveUp_, moveDown_}) {
    // Being added to the view with WidgetShortcut, the Alt+arrow keys fire only while the view has
    // focus.
    a->setShortcutContext(Qt::WidgetShortcut);
    view->addAction(a);
  }

  connect(removeFinished_, &QAction::triggered, this, [this] { engine_.removeFinished(); });
  // Every chosen row that failed is tried again.
  connect(retry_, &QAction::triggered, this, [this] {
    // canRetry is checked for each row, so rows that cannot be retried are skipped.
    for (const int row : chosenRows())
      if (engine_.canRetry(row)) engine_.retry(row);
  });
  for (const auto& [action, step] : {std::pair{moveUp_, -1}, std::pair{moveDown_, 1}})
    connect(action, &QAction::triggered, this, [this, step = step] {
      // The rows and the current row are read before the move, because moveRows changes their
      // positions.
      const QList<int> rows = chosenRows();
      const int current = currentRow();
      if (!engine_.moveRows(rows, step)) return;
      // The moved rows stay the chosen ones, so the keys move them on.
      choose(rows, step, current + step);
    });
  // A waiting row dragged in the list goes where it is put, as far as the steps could take it.
  view->setRowDragging([this](int from, int to) { return engine_.canMoveTo(from, to); },
                       [this](int from, int to) {
                         // A move from 4 to 1 gives step -3, so row 4 + (-3) = 1 is chosen and
                         // made current.
                         if (engine_.moveTo(from, to)) choose({from}, to - from, to);
                         // The drop callback reports success even when moveTo refuses the move.
                         return true;
                       });
  // Every chosen finished row's file; each folder is shown once.
  connect(openOutput_, &QAction::triggered, this, [this] {
    for (const QString& output : outputsOfChosenRows()) open_(output);
  });
  connect(showOutput_, &QAction::triggered, this, [this] {
    // Only the first output in each folder is passed to showInFolder_. Two files in one folder
    // open it once.
    QSet<QString> folders;
    for (const QString& output : outputsOfChosenRows())
      if (!folders.contains(QFileInfo(output).absolutePath())) {
        folders.insert(QFileInfo(output).absolutePath());
        showInFolder_(output);
      }
  });
  connect(view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    // The double-click acts only on the current row with an existing output. Triggering
    // openOutput_ then opens the output of every chosen row.
    if (index.row() == currentRow() && !outputOfCurrentRow().isEmpty()) openOutput_->trigger();
  });
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(view, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { menuForCurrentRow()->popup(view_->viewport()->mapToGlobal(at)); });
  // The keys work only for what the engine allows at that moment.
  connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, &RowActions::update);
  connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &RowActions::update);
  connect(&engine.list(), &QAbstractItemModel::dataChanged, this, &RowActions::update);
  connect(&engine.list(), &QAbstractItemModel::rowsMoved, this, &RowActions::update);
  connect(&engine.list(), &QAbstractItemModel::rowsRemoved, this, &RowActions::update);
  connect(&engine, &RunEngine::runStarted, this, &RowActions::update);
  connect(&engine, &RunEngine::runEnded, this, &RowActions::update);
  // The actions start in the right state before any signal arrives.
  update();
}

void RowActions::applyTexts(const TGlobalInfo& g) {
  const std::pair<QAction*, QString> texts[] = {
      {removeFinished_, g.GetCV_Row_RemoveFinished()},
      {retry_, g.GetCV_Row_Retry()},
      {moveUp_, g.GetCV_Row_MoveUp()},
      {moveDown_, g.GetCV_Row_MoveDown()},
      {openOutput_, g.GetCV_Row_Open()},
      {showOutput_, g.GetCV_Row_ShowInFolder()},
  };
  for (const auto& [action, text] : texts)
    if (!text.trimmed().isEmpty()) action->setText(text);
}

QMenu* RowActions::menuForCurrentRow() {
  update();
  bool anyFinished = false;
  // Remove finished rows is enabled only here, from a scan that stops at the first finished row.
  // update never changes it.
  for (int i = 0; i < engine_.count() && !anyFinished; ++i) anyFinished = engine_.at(i).state == RowState::Finished;
  removeFinished_->setEnabled(anyFinished);
  return menu_;
}

QList<int> RowActions::chosenRows() const {
  const QList<int> chosen = view_->chosenRows();
  // With nothing selected this gives the current row, or {-1} when there is none. outputOf treats
  // -1 as no output.
  return chosen.isEmpty() ? QList<int>{currentRow()} : chosen;
}

int RowActions::currentRow() const {
  const QModelIndex current = view_->currentIndex();
  return current.isValid() ? current.row() : -1;
}

QString RowActions::outputOf(int row) const {
  // Only a Finished row within range can have an output.
  if (row < 0 || row >= engine_.count() || engine_.at(row).state != RowState::Finished) return {};
  const QString output = engine_.at(row).output;
  // The file's existence is checked each time, so a file deleted since the run counts as no
  // output.
  return QFileInfo::exists(output) ? output : QString();
}

QString RowActions::outputOfCurrentRow() const { return outputOf(currentRow()); }

QStringList RowActions::outputsOfChosenRows() const {
  QStringList outputs;
  for (const int row : chosenRows())
    if (const QString output = outputOf(row); !output.isEmpty()) outputs << output;
  return outputs;
}

void RowActions::choose(const QList<int>& rows, int step, int current) {
  QItemSelection chosen;
  for (const int row : rows) {
    const QModelIndex at = engine_.list().index(row + step, 0);
    chosen.select(at, at);
  }
  // NoUpdate moves the current index without touching the selection. The next line then replaces
  // the selection with whole rows.
  view_->selectionModel()->setCurrentIndex(engine_.list().index(current, 0), QItemSelectionModel::NoUpdate);
  view_->selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void RowActions::update() {
  const QList<int> rows = chosenRows();
  const auto any = [&rows](const auto& holds) { return std::any_of(rows.begin(), rows.end(), holds); };
  // Each action is enabled if any one chosen row allows it. The moves ask the engine about the
  // whole set at once.
  retry_->setEnabled(any([this](int row) { return engine_.canRetry(row); }));
  moveUp_->setEnabled(engine_.canMoveRows(rows, -1));
  moveDown_->setEnabled(engine_.canMoveRows(rows, 1));
  const bool made = any([this](int row) { return !outputOf(row).isEmpty(); });
  openOutput_->setEnabled(made);
  showOutput_->setEnabled(made);
}

}  // namespace kx
