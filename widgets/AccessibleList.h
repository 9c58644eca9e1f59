#pragma once

#include <QString>

class QAccessibleInterface;
class QObject;

namespace kx {

// What a screen reader is told about a ReportList (an accessibility factory): a table whose
// rows and cells are read from the list's items at the moment of asking, numbered as Qt numbers
// a tree view's children (the header row first), so the view's own events point at the right
// cell. Qt's tree interface answers from the rows the view has laid out, which lag behind
// every change until the next layout, and prints a warning for each row it does not know yet.
QAccessibleInterface* accessibleReportList(const QString& className, QObject* object);

}  // namespace kx
