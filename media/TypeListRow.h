#pragma once

#include <QTreeWidgetItem>

#include <vector>

#include "media/Catalogue.h"

// One row of the type list, shown straight from the session's conversion entry: the caption
// ("No.") is the Conv_ID and the nine fields follow in column order. Nothing is copied, so a
// catalogue of any size fills the list at once and the rows always show the entries as they are.
class TypeListRow : public QTreeWidgetItem {
 public:
  TypeListRow(const std::vector<kx::ConversionEntry>& entries, size_t index)
      : QTreeWidgetItem(UserType), entries_(entries), index_(index) {}

  QVariant data(int column, int role) const override {
    if (role == Qt::DisplayRole || role == Qt::EditRole)
      if (const QString* text = field(column)) return *text;
    return QTreeWidgetItem::data(column, role);
  }

 private:
  const QString* field(int column) const {
    if (index_ >= entries_.size() || column < 0 || column >= 10) return nullptr;
    const kx::ConversionEntry& e = entries_[index_];
    const QString* const columns[] = {&e.Conv_ID,      &e.Title,  &e.Conv_Type, &e.Conv_ID,     &e.MENU,
                                      &e.Input_Format, &e.AppExe, &e.Parameter, &e.Description, &e.Comment};
    return columns[column];
  }

  const std::vector<kx::ConversionEntry>& entries_;
  size_t index_;
};
