#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace kx {

// The states of a work-list row; rowStateText gives the list's texts.
enum class RowState { Waiting, Running, Finished, Skip };
QString rowStateText(RowState state);

// One file of a work list. Its id is its own for the life of the list, so a run finds it again
// whatever happened to the list meanwhile.
struct RunItem {
  quint64 id = 0;
  // The row count when the file was added; rows are never numbered anew.
  int number = 0;
  QString path;
  RowState state = RowState::Waiting;
  QString reason;           // why it was skipped
  QString output;           // what it made, once finished
  QStringList details;      // what is known of the file before its run, one text per column
  double units = -1;        // the file's amount of work once known (RunJob::sized); -1 unknown
  double unitLoad = 0;      // how heavy one unit of it is, known before its run (RunningWork)
  double fractionDone = 0;  // the part (0 to 1) of its work done, as last reported
  bool holding = false;     // running, but its job waits for what its work needs: shown waiting
};

// The files of a work list as a table: the number, the file's name and its state, then the
// columns of the file's details, with the reason a file failed as the tooltip and accessible
// description of each of its cells. The run engine owns it and changes it; views only show it.
class WorkList : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { Number, FileName, State, FixedColumns };

  explicit WorkList(QObject* parent = nullptr);
  // The captions of the detail columns that follow the state.
  void setDetailColumns(const QStringList& captions);
  // A running file's state shows its percentage ("Running... 42%"): for files side by side.
  void setShowPercent(bool show);

  quint64 add(const QString& path);
  // A row from last time's list, with the number, state and reason it had then.
  quint64 addRestored(const QString& path, int number, RowState state, const QString& reason);
  void removeAt(int index);
  void clear();
  // Moves the row at `from` so that it stands at `to`.
  void move(int from, int to);
  int count() const { return int(items_.size()); }
  const RunItem& at(int index) const { return items_.at(index); }
  // -1 when the item has left the list.
  int indexOf(quint64 id) const;
  // Changes the item in place and tells the views; false when it has left the list.
  bool update(quint64 id, const std::function<void(RunItem&)>& change);
  // Changes an item's progress without telling the views: the list shows no progress, and
  // a tick per file many times a second would only make them lay out again.
  void setFractionDone(quint64 id, double fraction);
  QStringList paths() const;
  // Items in the state "Waiting...".
  int waiting() const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  // A column's caption, from the language file.
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role = Qt::EditRole) override;

 Q_SIGNALS:
  // Files joined or left, moved, or a file's state, details or reason changed: what a kept
  // list or the totals follow. A running file's percentage alone is progress, told by
  // dataChanged only.
  void itemsChanged();

 private:
  QList<RunItem> items_;
  quint64 lastId_ = 0;
  QStringList headers_;
  bool showPercent_ = false;
};

}  // namespace kx
