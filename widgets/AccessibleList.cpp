/*
 * Gives every QTreeView marked by readAsTable an accessible table read straight from its model.
 * readAsTable installs the factory once per process and sets the mark; for a marked view the
 * factory hands Qt a ListTable. ListTable numbers its children row by row with the header row
 * first, so child index = (row + 1) × columns + column. ListTable makes ListCell objects only when
 * asked, registers them with QAccessible and caches their ids by (row, column) until modelChange
 * or its own destruction deletes them. Each ListCell keeps only a guarded pointer to the view and
 * its place, and reads text, geometry and state when asked.
 */
#include "widgets/AccessibleList.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QHeaderView>
#include <QPair>
#include <QPointer>
#include <QTreeView>

#include <algorithm>

namespace kx {

namespace {

// The dynamic property that tells the factory to build a ListTable for a view.
const char* const kReadAsTable = "kxReadAsTable";

// Only top-level rows are counted (root index), and a view without a model has none; columnsOf
// works the same way.
int rowsOf(const QTreeView* list) { return list->model() ? list->model()->rowCount() : 0; }
int columnsOf(const QTreeView* list) { return list->model() ? list->model()->columnCount() : 0; }
// Asks about a top-level row through an invalid parent index; false when the view has no selection
// model.
bool rowSelected(const QTreeView* list, int row) {
  const QItemSelectionModel* chosen = list->selectionModel();
  return chosen && chosen->isRowSelected(row, {});
}

// A cell of the list, or of its header (row -1), by its place: it reads what is there now.
class ListCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
 public:
  // A row of -1 stands for the header; any other row is a model row.
  ListCell(QTreeView* list, int row, int column) : list_(list), row_(row), column_(column) {}

  const QTreeView* list() const { return list_; }

  // The guarded pointer turns null when the view is deleted, so a cell kept by a screen reader
  // becomes invalid rather than dangling; it also turns invalid when the model is dropped or
  // shrinks below the cell's place.
  bool isValid() const override {
    return list_ && list_->model() && column_ < columnsOf(list_) && row_ < rowsOf(list_);
  }
  // A cell has no QObject of its own; the view stands for it through parent().
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(list_); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  // A header cell answers only its Name, from the model's horizontal header; a body cell gives its
  // display text as Name and its Qt::AccessibleDescriptionRole as Description.
  QString text(QAccessible::Text t) const override {
    if (!isValid()) return {};
    const QAbstractItemModel* model = list_->model();
    if (row_ < 0) return t == QAccessible::Name ? model->headerData(column_, Qt::Horizontal).toString() : QString();
    // A failed row's reason is the description of each of its cells.
    if (t == QAccessible::Name) return model->index(row_, column_).data().toString();
    if (t == QAccessible::Description)
      return model->index(row_, column_).data(Qt::AccessibleDescriptionRole).toString();
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}
  QAccessible::Role role() const override { return row_ < 0 ? QAccessible::ColumnHeader : QAccessible::Cell; }

  // Screen coordinates in both cases: a header section, e.g. at viewport x 120, 80 wide, in a
  // 24-high header, gives (120, 0, 80, 24) mapped from the header's viewport; a body cell uses the
  // view's visualRect mapped from the tree's viewport.
  QRect rect() const override {
    if (!isValid()) return {};
    if (row_ < 0) {
      const QHeaderView* header = list_->header();
      const QRect r(header->sectionViewportPosition(column_), 0, header->sectionSize(column_), header->height());
      return {header->viewport()->mapToGlobal(r.topLeft()), r.size()};
    }
    const QRect r = list_->visualRect(list_->model()->index(row_, column_));
    return {list_->viewport()->mapToGlobal(r.topLeft()), r.size()};
  }

  // A hidden column makes its cells invisible; header cells are never selectable or focusable; a
  // body cell is selected when its whole row is, and focused when the view has focus and the
  // current index is anywhere on its row.
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    s.invisible = list_->isColumnHidden(column_);
    if (row_ < 0) return s;
    s.selectable = true;
    s.selected = rowSelected(list_, row_);
    s.focusable = true;
    s.focused = list_->hasFocus() && list_->currentIndex().row() == row_;
    return s;
  }

  // Only body cells expose the table cell interface; a header cell answers nullptr.
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::TableCellInterface && row_ >= 0 ? static_cast<QAccessibleTableCellInterface*>(this)
                                                                : nullptr;
  }

  bool isSelected() const override { return isValid() && row_ >= 0 && rowSelected(list_, row_); }
  // The header row holds child indexes 0 to columns − 1, so child(column_) of the table is this
  // column's header cell.
  QList<QAccessibleInterface*> columnHeaderCells() const override {
    QAccessibleInterface* table = parent();
    QAccessibleInterface* header = table ? table->child(column_) : nullptr;
    return header ? QList<QAccessibleInterface*>{header} : QList<QAccessibleInterface*>{};
  }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return column_; }
  int rowIndex() const override { return row_; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override { return parent(); }

 private:
  QPointer<QTreeView> list_;
  int row_;
  int column_;
};

// The accessible interface of a marked view, with the Table role.
class ListTable : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit ListTable(QTreeView* list) : QAccessibleWidget(list, QAccessible::Table) {}
  // Cells registered with QAccessible outlive nothing: they are deleted together with the table.
  ~ListTable() override { forgetCells(); }

  QTreeView* list() const { return static_cast<QTreeView*>(widget()); }

  // The header row is counted even with no model rows: 3 rows and 4 columns give (3 + 1) × 4 = 16
  // children; no columns give none.
  int childCount() const override { return (rowCount() + 1) * columnCount(); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    // With 4 columns, index 5 gives row 5 / 4 − 1 = 0, column 1; index 2 gives row −1, the header
    // cell of column 2.
    return cell(index / columnCount() - 1, index % columnCount());
  }
  // The inverse of child(): only valid cells of this same view are found, header cells mapping
  // back to row −1.
  int indexOfChild(const QAccessibleInterface* child) const override {
    const auto* c = dynamic_cast<const ListCell*>(child);
    if (!c || c->list() != list() || !c->isValid()) return -1;
    const int row = c->role() == QAccessible::ColumnHeader ? -1 : c->rowIndex();
    return (row + 1) * columnCount() + c->columnIndex();
  }
  // The screen point is mapped into the tree's viewport; a point on no model index gives nullptr.
  QAccessibleInterface* childAt(int x, int y) const override {
    const QPoint at = list()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = list()->indexAt(at);
    if (!index.isValid()) return nullptr;
    return cell(index.row(), index.column());
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  // Unlike child(), cellAt knows no header row: row −1 is refused.
  QAccessibleInterface* cellAt(int row, int column) const override {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return nullptr;
    return cell(row, column);
  }
  // Selection goes by whole rows, so each selected row counts all its columns.
  int selectedCellCount() const override { return selectedRowCount() * columnCount(); }
  QList<QAccessibleInterface*> selectedCells() const override {
    QList<QAccessibleInterface*> cells;
    for (const int row : selectedRows())
      for (int column = 0; column < columnCount(); ++column) cells << cell(row, column);
    return cells;
  }
  QString columnDescription(int column) const override {
    return list()->model()->headerData(column, Qt::Horizontal).toString();
  }
  QString rowDescription(int) const override { return {}; }
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return int(selectedRows().size()); }
  int columnCount() const override { return columnsOf(list()); }
  int rowCount() const override { return rowsOf(list()); }
  QList<int> selectedColumns() const override { return {}; }
  // The selection model lists rows in selection order; they are sorted so they come back
  // ascending.
  QList<int> selectedRows() const override {
    QList<int> rows;
    if (const QItemSelectionModel* chosen = list()->selectionModel())
      for (const QModelIndex& index : chosen->selectedRows()) rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int row) const override { return row >= 0 && row < rowCount() && rowSelected(list(), row); }
  // Moves the current index to column 0 of the row, so the view's own selection settings decide
  // what becomes selected.
  bool selectRow(int row) override {
    if (row < 0 || row >= rowCount()) return false;
    list()->setCurrentIndex(list()->model()->index(row, 0));
    return true;
  }
  // Deselects every column of the row; false when out of range or with no selection model.
  bool unselectRow(int row) override {
    if (row < 0 || row >= rowCount() || !list()->selectionModel()) return false;
    list()->selectionModel()->select(list()->model()->index(row, 0),
                                     QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    return true;
  }
  bool selectColumn(int) override { return false; }
  bool unselectColumn(int) override { return false; }
  // Rows came or went: the cells handed out so far may stand for other rows now.
  void modelChange(QAccessibleTableModelChangeEvent*) override { forgetCells(); }

 private:
  // Hands out the same interface for a place until the cache is cleared, so a screen reader sees
  // one object per cell; QAccessible owns each registered cell and is asked for it again by id.
  QAccessibleInterface* cell(int row, int column) const {
    const QPair<int, int> place(row, column);
    if (const auto found = cells_.constFind(place); found != cells_.cend())
      return QAccessible::accessibleInterface(*found);
    auto* made = new ListCell(list(), row, column);
    cells_.insert(place, QAccessible::registerAccessibleInterface(made));
    return made;
  }
  // Deletes each registered cell through QAccessible, then empties the cache so later requests
  // build fresh cells.
  void forgetCells() {
    for (const QAccessible::Id id : std::as_const(cells_)) QAccessible::deleteAccessibleInterface(id);
    cells_.clear();
  }

  // Mutable because cells are made inside const getters such as child() and cellAt().
  mutable QHash<QPair<int, int>, QAccessible::Id> cells_;
};

// Qt calls this for objects that still lack an interface; the class name is ignored, and returning
// nullptr for unmarked objects leaves them to Qt's other factories.
QAccessibleInterface* accessibleReportList(const QString&, QObject* object) {
  auto* list = qobject_cast<QTreeView*>(object);
  return list && list->property(kReadAsTable).toBool() ? new ListTable(list) : nullptr;
}

}  // namespace

// The static's initialisation runs once per process, so the factory is installed only once however
// many views are marked.
void readAsTable(QTreeView* list) {
  static const bool installed = [] {
    QAccessible::installFactory(accessibleReportList);
    return true;
  }();
  Q_UNUSED(installed);
  list->setProperty(kReadAsTable, true);
}

}  // namespace kx
