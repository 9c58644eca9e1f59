#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QList>
#include <QPair>
#include <QString>

#include <initializer_list>
#include <utility>

class QMovie;
class QTabWidget;
class QWidget;

namespace kx {

// A button that looks like a label, with a hand cursor: the "+" pickers, the "Clear" and
// "Output" links, the drop hint. Tab reaches it and a screen reader reads it as a button; a
// mouse click leaves the focus where it was, as clicking a label did.
class LabelButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit LabelButton(const QString& text, QWidget* parent = nullptr);
  // The size a label of this text would have.
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// Tab goes through these controls in this order.
void setTabOrder(std::initializer_list<QWidget*> controls);
// Enter and Return press the focused button of this window, as Space does: a main window has
// no default button to take them.
void pressButtonsOnEnter(QWidget* window);

// Gives controls that show no caption of their own the name a screen reader reads, in English
// until the language file gives one.
void nameForScreenReaders(std::initializer_list<std::pair<QWidget*, const char*>> controls);

// Gives each control its name as its object name: tests, benchmarks and accessibility tools find
// a tab's controls by it.
void nameControls(std::initializer_list<std::pair<QObject*, const char*>> controls);
// The control of that name inside a tab, or null.
template <typename C>
C* controlNamed(const QObject* owner, const char* name) {
  return owner->findChild<C*>(QLatin1String(name));
}

// Sizes the control to its contents when it first shows.
void fitWhenShown(QWidget* w);
// Adds pages to a tab widget with their captions measured only when the tab bar shows (adding
// a tab lays out the bar at once with the captions it has); placeCaption says why.
void addTabs(QTabWidget* tabs, std::initializer_list<std::pair<QWidget*, QString>> pages);

// Places a control at left,top with the given size (a size of 0 keeps the control's own).
template <typename W>
W* place(W* w, int x, int y, int width = 0, int height = 0) {
  if (width == 0 || height == 0) {
    w->adjustSize();
    if (width == 0) width = w->width();
    if (height == 0) height = w->height();
  }
  w->setGeometry(x, y, width, height);
  return w;
}

// Places a control with a caption at left,top and sizes it to its caption when it first
// shows: a built-in caption that the language file replaces before then is never measured,
// nor its font loaded (a Japanese one would load a CJK font into every window).
template <typename W>
W* placeCaption(W* w, int x, int y) {
  w->move(x, y);
  fitWhenShown(w);
  return w;
}

// Fills the widget, when it first shows, with the colour its tab page is drawn in. An animation
// on a transparent background then repaints itself alone, not the tab frame and window behind
// it at every frame.
void fillLikeItsTabPage(QWidget* w);

// Plays the label's animation only while the label can be seen: on another tab, minimised or
// hidden between runs it is paused, so it decodes and repaints nothing.
void playWhileVisible(QLabel* label, QMovie* movie);

// Sets a label's text and fits the label to it, as a self-sizing label does.
void setLabelText(QLabel* label, const QString& text);
// A font of the window's family at this pixel height.
QFont pixelFont(int pixels, bool bold = false);

// Sets the colour of a control's text; the disabled control keeps the style's colour unless
// one is given.
void setTextColour(QWidget* control, QPalette::ColorRole role, const QColor& colour, const QColor& disabled = QColor());
// The colours of the waiting list.
QColor color3DLight();

}  // namespace kx
