#pragma once

#include <QLabel>

class QAbstractItemView;

namespace kx {

// One line under a work list with why its current row failed, so that the reason is seen
// without a mouse: it follows the row the keyboard or the mouse chose, and the row's changes.
// The whole reason is its tooltip and, for a screen reader, its name.
class ReasonLine : public QLabel {
  Q_OBJECT
 public:
  ReasonLine(QAbstractItemView* list, QWidget* parent);
  bool hasReason() const { return !reason_.isEmpty(); }

 Q_SIGNALS:
  // The line began or ceased to show a reason.
  void shownChanged();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void follow();
  void showReason(const QString& reason);

  QAbstractItemView* list_;
  QString reason_;
};

}  // namespace kx
