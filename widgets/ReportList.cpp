/*
 * Gives Qt item views the report look and behaviour, used by a list that holds its own rows and by
 * a view of an outside model. A shared setUp applies flat rows, whole-row single selection, a grid
 * delegate and a palette whose highlight stays the same when unfocused. ReportView also lets a
 * user drag one row inside the view. It marks the drag data with its own address, and draggedRow
 * checks that mark and the callback canMoveRow_ before each move and each drop. Tooltips go
 * through plainToolTip.
 */
#include "widgets/ReportList.h"

#include <algorithm>

#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

#include "widgets/AccessibleList.h"
#include "widgets/LogReasons.h"

namespace kx {

namespace {
// The grid of a report-style list: a line right of and below every cell.
class GridDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The base paint runs first, so the grid lines lie over the cell's background and selection.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    const QRect r = option.rect;
    painter->save();
    painter->setPen(QColor(0xd4, 0xd4, 0xd4));
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The extra pixel each way leaves room for the right and bottom grid lines.
    return QStyledItemDelegate::sizeHint(option, index) + QSize(1, 1);
  }
};

// Scrolls to a row without moving sideways.
void scrollVertically(QTreeView* view, const std::function<void()>& scroll) {
  // The horizontal position is saved before the scroll and restored after it, so only the vertical
  // scroll remains.
  const int left = view->horizontalScrollBar()->value();
  scroll();
  view->horizontalScrollBar()->setValue(left);
}

void setUp(QTreeView* view) {
  readAsTable(view);
  view->setRootIsDecorated(false);
  view->setUniformRowHeights(true);
  view->setItemsExpandable(false);
  view->setAllColumnsShowFocus(true);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->header()->setStretchLastSection(false);
  view->header()->setSectionsMovable(false);
  view->setItemDelegate(new GridDelegate(view));
  // The chosen row keeps its colours when the list is not the focus.
  QPalette p = view->palette();
  // Copies the Active highlight brushes into the Inactive group.
  for (const auto role : {QPalette::Highlight, QPalette::HighlightedText})
    p.setBrush(QPalette::Inactive, role, p.brush(QPalette::Active, role));
  view->setPalette(p);
}

void setWidths(QTreeView* view, const QList<int>& widths) {
  for (int i = 0; i < widths.size(); ++i) {
    // A zero width hides the column. Columns past the end of widths keep their default widths.
    if (widths[i] == 0)
      view->setColumnHidden(i, true);
    else
      view->setColumnWidth(i, widths[i]);
  }
}
}  // namespace

ReportList::ReportList(QWidget* parent) : QTreeWidget(parent) { setUp(this); }

void ReportList::scrollTo(const QModelIndex& index, ScrollHint hint) {
  scrollVertically(this, [&] { QTreeWidget::scrollTo(index, hint); });
}

ReportView::ReportView(QWidget* parent) : QTreeView(parent) {
  setUp(this);
  // Shift, Ctrl and Ctrl+A choose several files, which Delete removes together.
  setSelectionMode(QAbstractItemView::ExtendedSelection);
}

QList<int> ReportView::chosenRows() const {
  QList<int> rows;
  for (const QModelIndex& index : selectionModel()->selectedRows()) rows << index.row();
  // selectedRows lists rows in the order they were chosen, so they are sorted here. A choice of 5,
  // then 2, returns {2, 5}.
  std::sort(rows.begin(), rows.end());
  return rows;
}

void ReportView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  scrollVertically(this, [&] { QTreeView::scrollTo(index, hint); });
}

namespace {
const QString kRowDragType = QStringLiteral("application/x-korvex-row");
}

void ReportView::setRowDragging(RowMove canMove, RowMove move) {
  canMoveRow_ = std::move(canMove);
  moveRow_ = std::move(move);
  // An empty move callback switches off both dragging and dropping.
  setDragEnabled(bool(moveRow_));
  setAcceptDrops(bool(moveRow_));
  setDropIndicatorShown(true);
}

QMimeData* ReportView::rowDragData(int row) const {
  auto* data = new QMimeData;
  // The view's own address marks a drag from this very view; the row follows it.
  data->setData(kRowDragType, QByteArray::number(quintptr(this)) + ' ' + QByteArray::number(row));
  return data;
}

void ReportView::keyPressEvent(QKeyEvent* event) {
  // Alt with an arrow moves rows; where they cannot move, the choice stays as it is.
  if (event->modifiers() & Qt::AltModifier && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down))
    return event->ignore();
  QTreeView::keyPressEvent(event);
}

void ReportView::startDrag(Qt::DropActions) {
  const QModelIndex current = currentIndex();
  if (!moveRow_ || !current.isValid()) return;
  // A row that may go nowhere does not leave its place at all; any place starts with a step.
  const int row = current.row();
  // The drag uses the current row. It starts only if that row may move at least one step up or
  // down.
  if (!canMoveRow_(row, row - 1) && !canMoveRow_(row, row + 1)) return;
  auto* drag = new QDrag(this);
  drag->setMimeData(rowDragData(row));
  drag->exec(Qt::MoveAction);
}

std::pair<int, int> ReportView::draggedRow(const QDropEvent* event) const {
  const QList<QByteArray> parts = event->mimeData()->data(kRowDragType).split(' ');
  // Drags from another view, or data with no row part, give {-1, -1}.
  if (!moveRow_ || parts.size() != 2 || parts[0] != QByteArray::number(quintptr(this))) return {-1, -1};
  const int from = parts[1].toInt();
  const QModelIndex at = indexAt(event->position().toPoint());
  // Below the last row is the end of the list.
  const int to = at.isValid() ? at.row() : model()->rowCount() - 1;
  if (!canMoveRow_(from, to)) return {-1, -1};
  return {from, to};
}

void ReportView::dragEnterEvent(QDragEnterEvent* event) {
  // Any drag with the row format is accepted here, even one from another view. dragMoveEvent then
  // refuses it through draggedRow.
  if (event->mimeData()->hasFormat(kRowDragType))
    event->acceptProposedAction();
  else
    QTreeView::dragEnterEvent(event);
}

void ReportView::dragMoveEvent(QDragMoveEvent* event) {
  if (!event->mimeData()->hasFormat(kRowDragType)) return QTreeView::dragMoveEvent(event);
  if (draggedRow(event).first < 0) {
    event->ignore();
  } else {
    event->setDropAction(Qt::MoveAction);
    event->accept();
  }
}

void ReportView::dropEvent(QDropEvent* event) {
  if (!event->mimeData()->hasFormat(kRowDragType)) return QTreeView::dropEvent(event);
  const auto [from, to] = draggedRow(event);
  if (from < 0) return event->ignore();
  event->setDropAction(Qt::MoveAction);
  event->accept();
  // The move runs after the event is accepted, so the model changes only for a drop that
  // draggedRow allowed.
  moveRow_(from, to);
}

bool ReportView::viewportEvent(QEvent* event) {
  // Only tooltip events are handled here.
  if (event->type() != QEvent::ToolTip) return QTreeView::viewportEvent(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const QString tip = indexAt(help->pos()).data(Qt::ToolTipRole).toString();
  if (tip.isEmpty())
    QToolTip::hideText();
  else
    QToolTip::showText(help->globalPos(), plainToolTip(tip), viewport(), visualRect(indexAt(help->pos())));
  // Returning true keeps QTreeView from showing the tip a second time in its own way.
  return true;
}

QTreeWidget* makeListView(QWidget* parent, const QList<QPair<QString, int>>& columns) {
  auto* view = new ReportList(parent);
  QStringList captions;
  QList<int> widths;
  for (const auto& c : columns) {
    captions << c.first;
    widths << c.second;
  }
  view->setHeaderLabels(captions);
  // The captions set the column count, so setWidths can then hide or size each column.
  setWidths(view, widths);
  return view;
}

ReportView* makeListView(QWidget* parent, QAbstractItemModel* model, const QList<int>& widths) {
  auto* view = new ReportView(parent);
  view->setModel(model);
  setWidths(view, widths);
  return view;
}

void setListBackground(QAbstractItemView* list, const QColor& colour) {
  QPalette p = list->palette();
  // Changes only the Base role, which fills the area behind the rows.
  p.setColor(QPalette::Base, colour);
  list->setPalette(p);
}

}  // namespace kx
