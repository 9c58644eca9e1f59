#include "widgets/Widgets.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMovie>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStyleOptionTabWidgetFrame>
#include <QTabWidget>

#include <functional>
#include <utility>

namespace kx {

void nameControls(std::initializer_list<std::pair<QObject*, const char*>> controls) {
  for (const auto& [control, name] : controls) control->setObjectName(QLatin1String(name));
}

void nameForScreenReaders(std::initializer_list<std::pair<QWidget*, const char*>> controls) {
  for (const auto& [control, name] : controls) control->setAccessibleName(QString::fromUtf8(name));
}

LabelButton::LabelButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
  setText(text);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  // A label's colours, not a button's.
  setForegroundRole(QPalette::WindowText);
  setBackgroundRole(QPalette::Window);
}

QSize LabelButton::sizeHint() const {
  return fontMetrics().boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft | Qt::AlignTop, text()).size();
}

void LabelButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  style()->drawItemText(&painter, rect(), Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), text(),
                        foregroundRole());
  if (!hasFocus()) return;
  QStyleOptionFocusRect focus;
  focus.initFrom(this);
  focus.backgroundColor = palette().color(backgroundRole());
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}

void setTabOrder(std::initializer_list<QWidget*> controls) {
  QWidget* previous = nullptr;
  for (QWidget* control : controls) {
    if (previous) QWidget::setTabOrder(previous, control);
    previous = control;
  }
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

// Runs a step once, when the widget first shows.
class WhenShown : public QObject {
 public:
  WhenShown(QWidget* widget, std::function<void()> step) : QObject(widget), step_(std::move(step)) {
    widget->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      watched->removeEventFilter(this);
      step_();
      deleteLater();
    }
    return false;
  }

 private:
  std::function<void()> step_;
};

// The colour the nearest tab widget's style fills its pages with: the middle of a small pane
// drawn as the style draws it (a style that fills nothing leaves the window's colour).
QColor tabPageColour(const QWidget* inside) {
  const QTabWidget* tabs = nullptr;
  for (const QWidget* w = inside->parentWidget(); w && !tabs; w = w->parentWidget())
    tabs = qobject_cast<const QTabWidget*>(w);
  if (!tabs) return inside->palette().color(QPalette::Window);
  const QColor window = tabs->palette().color(QPalette::Window);
  QStyleOptionTabWidgetFrame pane;
  pane.initFrom(tabs);
  pane.rect = QRect(0, 0, 32, 32);
  QImage image(pane.rect.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(window);
  QPainter painter(&image);
  tabs->style()->drawPrimitive(QStyle::PE_FrameTabWidget, &pane, &painter, tabs);
  painter.end();
  return image.pixelColor(16, 16);
}
}  // namespace

namespace {
// Watches the key presses of the whole program: the buttons of tabs built later are covered too.
class EnterPressesButtons : public QObject {
 public:
  explicit EnterPressesButtons(QWidget* window) : QObject(window), window_(window) { qApp->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->isAutoRepeat() ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
      return false;
    // Check boxes and radio buttons keep Space alone.
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || button->isCheckable() || !button->isEnabled() || button->window() != window_) return false;
    button->click();
    return true;
  }

 private:
  QWidget* window_;
};
}  // namespace

void pressButtonsOnEnter(QWidget* window) { new EnterPressesButtons(window); }

void fitWhenShown(QWidget* w) {
  new WhenShown(w, [w] { w->adjustSize(); });
}

void fillLikeItsTabPage(QWidget* w) {
  new WhenShown(w, [w] {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, tabPageColour(w));
    w->setPalette(p);
    w->setAutoFillBackground(true);
  });
}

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

void setTextColour(QWidget* control, QPalette::ColorRole role, const QColor& colour, const QColor& disabled) {
  QPalette p = control->palette();
  p.setColor(QPalette::Active, role, colour);
  p.setColor(QPalette::Inactive, role, colour);
  if (disabled.isValid()) p.setColor(QPalette::Disabled, role, disabled);
  control->setPalette(p);
}

QColor color3DLight() { return QColor(227, 227, 227); }

}  // namespace kx
