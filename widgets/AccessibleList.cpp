#include "widgets/AccessibleList.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QHeaderView>
#include <QPair>
#include <QPointer>
#include <QTreeWidget>

#include <algorithm>

#include "widgets/Widgets.h"

namespace kx {

namespace {

// A cell of the list, or of its header (row -1), by its place: it reads what is there now.
class ListCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
 public:
  ListCell(QTreeWidget* list, int row, int column) : list_(list), row_(row), column_(column) {}

  const QTreeWidget* list() const { return list_; }

  bool isValid() const override {
    return list_ && column_ < list_->columnCount() && row_ < list_->topLevelItemCount();
  }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(list_); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name || !isValid()) return {};
    return row_ < 0 ? list_->headerItem()->text(column_) : list_->topLevelItem(row_)->text(column_);
  }
  void setText(QAccessible::Text, const QString&) override {}
  QAccessible::Role role() const override { return row_ < 0 ? QAccessible::ColumnHeader : QAccessible::Cell; }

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

  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    s.invisible = list_->isColumnHidden(column_);
    if (row_ < 0) return s;
    const QTreeWidgetItem* item = list_->topLevelItem(row_);
    s.selectable = true;
    s.selected = item->isSelected();
    s.focusable = true;
    s.focused = list_->hasFocus() && list_->currentItem() == item;
    return s;
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::TableCellInterface && row_ >= 0 ? static_cast<QAccessibleTableCellInterface*>(this)
                                                                : nullptr;
  }

  bool isSelected() const override { return isValid() && row_ >= 0 && list_->topLevelItem(row_)->isSelected(); }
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
  QPointer<QTreeWidget> list_;
  int row_;
  int column_;
};

class ListTable : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit ListTable(QTreeWidget* list) : QAccessibleWidget(list, QAccessible::Table) {}
  ~ListTable() override { forgetCells(); }

  QTreeWidget* list() const { return static_cast<QTreeWidget*>(widget()); }

  int childCount() const override { return (rowCount() + 1) * columnCount(); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    return cell(index / columnCount() - 1, index % columnCount());
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const auto* c = dynamic_cast<const ListCell*>(child);
    if (!c || c->list() != list() || !c->isValid()) return -1;
    const int row = c->role() == QAccessible::ColumnHeader ? -1 : c->rowIndex();
    return (row + 1) * columnCount() + c->columnIndex();
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    const QPoint at = list()->viewport()->mapFromGlobal(QPoint(x, y));
    QTreeWidgetItem* item = list()->itemAt(at);
    const int column = list()->header()->logicalIndexAt(at.x());
    if (!item || column < 0) return nullptr;
    return cell(list()->indexOfTopLevelItem(item), column);
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return nullptr;
    return cell(row, column);
  }
  int selectedCellCount() const override { return selectedRowCount() * columnCount(); }
  QList<QAccessibleInterface*> selectedCells() const override {
    QList<QAccessibleInterface*> cells;
    for (const int row : selectedRows())
      for (int column = 0; column < columnCount(); ++column) cells << cell(row, column);
    return cells;
  }
  QString columnDescription(int column) const override { return list()->headerItem()->text(column); }
  QString rowDescription(int) const override { return {}; }
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return int(selectedRows().size()); }
  int columnCount() const override { return list()->columnCount(); }
  int rowCount() const override { return list()->topLevelItemCount(); }
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override {
    QList<int> rows;
    for (QTreeWidgetItem* item : list()->selectedItems()) rows << list()->indexOfTopLevelItem(item);
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int row) const override {
    const QTreeWidgetItem* item = list()->topLevelItem(row);
    return item && item->isSelected();
  }
  bool selectRow(int row) override {
    QTreeWidgetItem* item = list()->topLevelItem(row);
    if (!item) return false;
    list()->setCurrentItem(item);
    return true;
  }
  bool unselectRow(int row) override {
    QTreeWidgetItem* item = list()->topLevelItem(row);
    if (!item) return false;
    item->setSelected(false);
    return true;
  }
  bool selectColumn(int) override { return false; }
  bool unselectColumn(int) override { return false; }
  // Rows came or went: the cells handed out so far may stand for other rows now.
  void modelChange(QAccessibleTableModelChangeEvent*) override { forgetCells(); }

 private:
  QAccessibleInterface* cell(int row, int column) const {
    const QPair<int, int> place(row, column);
    if (const auto found = cells_.constFind(place); found != cells_.cend())
      return QAccessible::accessibleInterface(*found);
    auto* made = new ListCell(list(), row, column);
    cells_.insert(place, QAccessible::registerAccessibleInterface(made));
    return made;
  }
  void forgetCells() {
    for (const QAccessible::Id id : std::as_const(cells_)) QAccessible::deleteAccessibleInterface(id);
    cells_.clear();
  }

  mutable QHash<QPair<int, int>, QAccessible::Id> cells_;
};

}  // namespace

QAccessibleInterface* accessibleReportList(const QString& className, QObject* object) {
  if (className != QLatin1String(ReportList::staticMetaObject.className())) return nullptr;
  auto* list = qobject_cast<ReportList*>(object);
  return list ? new ListTable(list) : nullptr;
}

}  // namespace kx
