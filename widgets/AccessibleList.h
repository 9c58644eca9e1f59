#pragma once

class QTreeView;

namespace kx {

// A screen reader reads the list as a table whose rows and cells are read from its model at the
// moment of asking, numbered as Qt numbers a tree view's children (the header row first), so
// the view's own events point at the right cell; a cell's description is its row's
// Qt::AccessibleDescriptionRole. Qt's tree interface answers from the rows the view has laid
// out, which lag behind every change until the next layout, and prints a warning for each row
// it does not know yet.
void readAsTable(QTreeView* list);

}  // namespace kx
