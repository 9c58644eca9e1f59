/*
 * Shows the current row's Qt::AccessibleDescriptionRole text as one elided line. It reads the text
 * again when the current index changes and when the model changes data, resets, removes rows or
 * moves rows. showReason does nothing for an unchanged reason. It emits shownChanged only when the
 * line goes between empty and non-empty.
 */
#include "widgets/ReasonLine.h"

#include <QAbstractItemView>

#include <utility>

#include "widgets/LogReasons.h"

namespace kx {

ReasonLine::ReasonLine(QAbstractItemView* list, QWidget* parent) : QLabel(parent), list_(list) {
  setTextFormat(Qt::PlainText);
  QAbstractItemModel* model = list->model();
  connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this, &ReasonLine::follow);
  connect(model, &QAbstractItemModel::dataChanged, this, &ReasonLine::follow);
  connect(model, &QAbstractItemModel::modelReset, this, &ReasonLine::follow);
  connect(model, &QAbstractItemModel::rowsRemoved, this, &ReasonLine::follow);
  connect(model, &QAbstractItemModel::rowsMoved, this, &ReasonLine::follow);
}

void ReasonLine::follow() {
  const QModelIndex current = list_->currentIndex();
  // With no current row the reason is empty, which clears the text, the tooltip and the name.
  showReason(current.isValid() ? current.data(Qt::AccessibleDescriptionRole).toString() : QString());
}

void ReasonLine::showReason(const QString& reason) {
  if (reason == reason_) return;
  const bool wasShown = hasReason();
  reason_ = reason;
  // The sentence and the tool's line on one line, cut to the width with "…".
  QString line = reason;
  line.replace(QLatin1Char('\n'), QStringLiteral(" — "));
  // The elision depends on the width at this moment, so it must be redone whenever the label is
  // resized.
  setText(fontMetrics().elidedText(line, Qt::ElideRight, width()));
  setToolTip(reason.isEmpty() ? QString() : plainToolTip(reason));
  setAccessibleName(reason);
  if (hasReason() != wasShown) Q_EMIT shownChanged();
}

void ReasonLine::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  // Putting "\n" into reason_ makes the equality test in showReason fail, so the same reason is
  // elided again for the new width.
  const QString reason = std::exchange(reason_, QStringLiteral("\n"));
  showReason(reason);
}

}  // namespace kx
