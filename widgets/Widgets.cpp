#include "widgets/Widgets.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QMovie>
#include <QScrollBar>
#include <QTabWidget>

namespace kx {

void ClickLabel::mouseReleaseEvent(QMouseEvent* e) {
  QLabel::mouseReleaseEvent(e);
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) Q_EMIT clicked();
}

void ReportList::scrollTo(const QModelIndex& index, ScrollHint hint) {
  const int left = horizontalScrollBar()->value();
  QTreeWidget::scrollTo(index, hint);
  horizontalScrollBar()->setValue(left);
}

namespace {
class PauseWhileHidden : public QObject {
 public:
  PauseWhileHidden(QLabel* label, QMovie* movie) : QObject(movie), movie_(movie) { label->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    // Only what was paused here plays on: a finished animation stays on its last frame.
    if (event->type() == QEvent::Show && movie_->state() == QMovie::Paused) movie_->setPaused(false);
    if (event->type() == QEvent::Hide) movie_->setPaused(true);
    return false;
  }

 private:
  QMovie* movie_;
};

class FitWhenShown : public QObject {
 public:
  explicit FitWhenShown(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      static_cast<QWidget*>(watched)->adjustSize();
      watched->removeEventFilter(this);
      deleteLater();
    }
    return false;
  }
};
}  // namespace

void fitWhenShown(QWidget* w) { new FitWhenShown(w); }

void addTabs(QTabWidget* tabs, std::initializer_list<std::pair<QWidget*, QString>> pages) {
  const int first = tabs->count();
  for (const auto& page : pages) tabs->addTab(page.first, QString());
  int index = first;
  for (const auto& page : pages) tabs->setTabText(index++, page.second);
}

void playWhileVisible(QLabel* label, QMovie* movie) {
  // Owned by the movie: a movie that replaces it brings its own.
  new PauseWhileHidden(label, movie);
  if (!label->isVisible()) movie->setPaused(true);
}

void setLabelText(QLabel* label, const QString& text) {
  // Progress labels are set many times a second; an unchanged text costs no layout or repaint.
  if (label->text() == text) return;
  label->setText(text);
  label->adjustSize();
}

QFont pixelFont(int pixels, bool bold) {
  QFont f = QApplication::font();
  f.setPixelSize(pixels);
  f.setBold(bold);
  return f;
}

QString listViewStyleSheet(const QColor& background) {
  QString sheet = QStringLiteral(
      "QTreeView::item { border-right: 1px solid #d4d4d4; border-bottom: 1px solid #d4d4d4; }"
      "QTreeView::item:selected { background: palette(highlight); color: palette(highlighted-text); }");
  if (background.isValid())
    sheet += QStringLiteral("QTreeView { background-color: ") + background.name() + QStringLiteral("; }");
  return sheet;
}

QTreeWidget* makeListView(QWidget* parent, const QList<QPair<QString, int>>& columns) {
  auto* view = new ReportList(parent);
  view->setRootIsDecorated(false);
  view->setUniformRowHeights(true);
  view->setItemsExpandable(false);
  view->setAllColumnsShowFocus(true);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->header()->setStretchLastSection(false);
  view->header()->setSectionsMovable(false);
  view->setStyleSheet(listViewStyleSheet());
  QStringList captions;
  for (const auto& c : columns) captions << c.first;
  view->setHeaderLabels(captions);
  for (int i = 0; i < columns.size(); ++i) {
    if (columns[i].second == 0)
      view->setColumnHidden(i, true);
    else
      view->setColumnWidth(i, columns[i].second);
  }
  return view;
}

QColor color3DLight() { return QColor(227, 227, 227); }

}  // namespace kx
