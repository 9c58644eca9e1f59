#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QTreeView>
#include <QTreeWidget>

#include <functional>
#include <utility>

class QAbstractItemModel;
class QMimeData;

namespace kx {

// A report-style list that holds its own rows: the conversion types. Making a row current
// scrolls it into view vertically only: a click on a wide column must not push the first
// columns ("No.") out of sight. A screen reader reads it as a table (readAsTable).
class ReportList : public QTreeWidget {
  Q_OBJECT
 public:
  explicit ReportList(QWidget* parent = nullptr);
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
};

// A report-style view of a list that lives elsewhere (a work list of the run engine), with
// the same looks and behaviour as ReportList. A tooltip shows its text as written.
class ReportView : public QTreeView {
  Q_OBJECT
 public:
  explicit ReportView(QWidget* parent = nullptr);
  // The rows chosen now, top to bottom.
  QList<int> chosenRows() const;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

  // Rows dragged to another place in the view: `canMove(from, to)` says whether the row may go
  // there, `move(from, to)` puts it there. Without them no row is dragged.
  using RowMove = std::function<bool(int from, int to)>;
  void setRowDragging(RowMove canMove, RowMove move);
  // What a drag of the row carries; only this view takes it.
  QMimeData* rowDragData(int row) const;

 protected:
  bool viewportEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void startDrag(Qt::DropActions supportedActions) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // The row a drag event would move and the place it would take, or {-1, -1}.
  std::pair<int, int> draggedRow(const QDropEvent* event) const;

  RowMove canMoveRow_;
  RowMove moveRow_;
};

// A report-style list with grid lines and whole-row selection; a width of 0 hides a column.
// Drawn through the palette and an item delegate, never a style sheet: the first style sheet
// of a window puts every widget through a slower style, and makes the start slower.
QTreeWidget* makeListView(QWidget* parent, const QList<QPair<QString, int>>& columns);
// The same for a model's rows, with the columns' widths (0 hides one).
ReportView* makeListView(QWidget* parent, QAbstractItemModel* model, const QList<int>& widths);
// Colours the area of a list made by makeListView.
void setListBackground(QAbstractItemView* list, const QColor& colour);

}  // namespace kx
