#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QTreeView>
#include <QTreeWidget>

class QAbstractItemModel;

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

 protected:
  bool viewportEvent(QEvent* event) override;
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
