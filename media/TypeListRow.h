#pragma once

#include <QTreeWidgetItem>

#include "media/Catalogue.h"

// One row of the type list, shown straight from its conversion entry: the caption ("No.") is
// the Conv_ID and the nine fields follow in column order. The entry's texts are shared, not
// copied into per-column cells, so a catalogue of any size fills the list at once.
class TypeListRow : public QTreeWidgetItem {
 public:
  explicit TypeListRow(kx::ConversionEntry entry) : QTreeWidgetItem(UserType), entry_(std::move(entry)) {}

  QVariant data(int column, int role) const override {
    const QString* text = field(column);
    if (text && (role == Qt::DisplayRole || role == Qt::EditRole)) return *text;
    return QTreeWidgetItem::data(column, role);
  }
  void setData(int column, int role, const QVariant& value) override {
    if (QString* text = field(column); text && (role == Qt::DisplayRole || role == Qt::EditRole))
      *text = value.toString();
    // The base class tells the view; what it keeps is never read back for these columns.
    QTreeWidgetItem::setData(column, role, value);
  }

 private:
  const QString* field(int column) const { return const_cast<TypeListRow*>(this)->field(column); }
  QString* field(int column) {
    kx::ConversionEntry& e = entry_;
    QString* const columns[] = {&e.Conv_ID,      &e.Title,  &e.Conv_Type, &e.Conv_ID,     &e.MENU,
                                &e.Input_Format, &e.AppExe, &e.Parameter, &e.Description, &e.Comment};
    return column >= 0 && column < 10 ? columns[column] : nullptr;
  }

  kx::ConversionEntry entry_;
};
