/*
 * A table model of a run's files. Each row is a RunItem with an id that is not reused, a shown
 * number, a path, a state, a reason, and detail values for the columns after the fixed ones. Rows
 * are added, removed, moved and changed between begin/end notifications so that attached views
 * follow, and each change of rows also emits itemsChanged. Rows are found by id with a linear
 * search, so callers keep ids rather than row indexes, which moves and removals shift.
 */
#include "run/WorkList.h"

#include "util/FileNames.h"

namespace kx {

QString rowStateText(RowState state) {
  switch (state) {
    case RowState::Waiting:
      return QStringLiteral("Waiting...");
    case RowState::Running:
      return QStringLiteral("Running...");
    case RowState::Finished:
      return QStringLiteral("Finished");
    case RowState::Skip:
      return QStringLiteral("Skip");
  }
  return {};
}

WorkList::WorkList(QObject* parent)
    : QAbstractTableModel(parent),
      headers_({QStringLiteral("No."), QStringLiteral("File Name"), QStringLiteral("State")}) {
  // Connected once for inserts, removals, moves and resets. dataChanged is not connected, so
  // update() emits itemsChanged itself.
  for (auto changed : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
    connect(this, changed, this, &WorkList::itemsChanged);
  connect(this, &QAbstractItemModel::rowsMoved, this, &WorkList::itemsChanged);
  connect(this, &QAbstractItemModel::modelReset, this, &WorkList::itemsChanged);
}

// A new row's number is the count before it is added plus one, so the fourth row gets 4.
// addRestored instead takes a given number, state and reason.
quint64 WorkList::add(const QString& path) { return addRestored(path, count() + 1, RowState::Waiting, {}); }

quint64 WorkList::addRestored(const QString& path, int number, RowState state, const QString& reason) {
  beginInsertRows({}, count(), count());
  RunItem item;
  // Ids count up from 1 and are not taken back when rows go, so an id kept by a caller never names
  // a different row later.
  item.id = ++lastId_;
  item.number = number;
  item.path = path;
  item.state = state;
  item.reason = reason;
  items_.append(item);
  endInsertRows();
  return lastId_;
}

void WorkList::removeAt(int index) {
  if (index < 0 || index >= count()) return;
  beginRemoveRows({}, index, index);
  items_.removeAt(index);
  endRemoveRows();
}

void WorkList::clear() {
  if (items_.isEmpty()) return;
  beginResetModel();
  items_.clear();
  endResetModel();
}

void WorkList::move(int from, int to) {
  if (from < 0 || from >= count() || to < 0 || to >= count() || from == to) return;
  // Qt names the place before which the row goes, counted before the move.
  beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
  items_.move(from, to);
  endMoveRows();
}

int WorkList::indexOf(quint64 id) const {
  for (int i = 0; i < count(); ++i)
    if (items_[i].id == id) return i;
  return -1;
}

bool WorkList::update(quint64 id, const std::function<void(RunItem&)>& change) {
  const int i = indexOf(id);
  if (i < 0) return false;
  change(items_[i]);
  Q_EMIT dataChanged(index(i, 0), index(i, columnCount() - 1));
  Q_EMIT itemsChanged();
  return true;
}

void WorkList::setFractionDone(quint64 id, double fraction) {
  const int i = indexOf(id);
  if (i < 0) return;
  // The percent is compared as a whole number, so views repaint only when the shown percent
  // changes. For example, going from 0.421 to 0.428 stays at 42 and emits nothing.
  const int before = int(items_[i].fractionDone * 100);
  items_[i].fractionDone = fraction;
  if (showPercent_ && int(fraction * 100) != before) Q_EMIT dataChanged(index(i, State), index(i, State));
}

void WorkList::setDetailColumns(const QStringList& captions) {
  const int from = FixedColumns;
  const int before = columnCount();
  const int after = FixedColumns + int(captions.size());
  // Columns are announced before headers_ changes and closed after it. When the count stays the
  // same, only the captions are reported as changed.
  if (after > before) beginInsertColumns({}, before, after - 1);
  if (after < before) beginRemoveColumns({}, after, before - 1);
  headers_ = headers_.mid(0, FixedColumns) + captions;
  if (after > before) endInsertColumns();
  if (after < before) endRemoveColumns();
  if (after > from) Q_EMIT headerDataChanged(Qt::Horizontal, from, after - 1);
}

void WorkList::setShowPercent(bool show) {
  if (show == showPercent_) return;
  showPercent_ = show;
  if (count() > 0) Q_EMIT dataChanged(index(0, State), index(count() - 1, State));
}

QStringList WorkList::paths() const {
  QStringList out;
  out.reserve(items_.size());
  for (const RunItem& i : items_) out << i.path;
  return out;
}

int WorkList::waiting() const {
  int n = 0;
  for (const RunItem& i : items_) n += i.state == RowState::Waiting;
  return n;
}

int WorkList::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

int WorkList::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(headers_.size()); }

QVariant WorkList::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
  const RunItem& item = items_[index.row()];
  switch (role) {
    case Qt::DisplayRole:
      switch (index.column()) {
        case Number:
          return QString::number(item.number);
        case FileName:
          return visibleName(item.path);
        case State:
          // A running row that is holding shows "Waiting...", without a percent.
          if (item.state == RowState::Running && item.holding) return rowStateText(RowState::Waiting);
          if (showPercent_ && item.state == RowState::Running)
            return QString(rowStateText(item.state) + QLatin1Char(' ') + QString::number(int(item.fractionDone * 100)) +
                           QLatin1Char('%'));
          return rowStateText(item.state);
      }
      // Detail columns read the row's details by position. A row with fewer details than columns
      // gets an empty value from value().
      return item.details.value(index.column() - FixedColumns);
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
      return item.reason;
  }
  return {};
}

QVariant WorkList::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount()) return {};
  return headers_[section];
}

bool WorkList::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
  if (orientation != Qt::Horizontal || (role != Qt::EditRole && role != Qt::DisplayRole) || section < 0 ||
      section >= columnCount())
    return false;
  headers_[section] = value.toString();
  Q_EMIT headerDataChanged(Qt::Horizontal, section, section);
  return true;
}

}  // namespace kx
