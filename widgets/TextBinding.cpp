/*
 * Moves texts from a TGlobalInfo onto controls through a list of bindings. Each binding pairs a
 * getter on TGlobalInfo with a setter closure made by one of the helpers below. applyTexts calls
 * the getter and skips texts that trim to empty. It passes the raw or the trimmed text to the
 * setter, as asStored says. The helpers also build Alt-letter and "&"-free captions.
 */
#include "widgets/TextBinding.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

#include "util/TextRules.h"
#include "widgets/Widgets.h"

namespace kx {

void applyTexts(const TGlobalInfo& texts, const std::vector<TextBinding>& bindings) {
  for (const TextBinding& b : bindings) {
    const QString text = (texts.*b.get)();
    const QString trimmed = trimText(text);
    // A blank text leaves the control's current text, whatever asStored says.
    if (trimmed.isEmpty()) continue;
    b.apply(b.asStored ? text : trimmed);
  }
}

QString withAltLetter(const QString& text, QChar letter) {
  if (text.contains(QLatin1Char('&'))) return text;
  // Only an ASCII letter can lead the caption. "File" becomes "&File", and "ファイル" with letter 'F'
  // becomes "ファイル(&F)".
  if (!text.isEmpty() && text.at(0).unicode() < 128 && text.at(0).isLetter()) return QLatin1Char('&') + text;
  return text + QStringLiteral("(&") + letter + QLatin1Char(')');
}

// "A&B" becomes "A&&B", which Qt shows as "A&B" with no Alt-letter.
QString plainCaption(const QString& text) { return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")); }

std::function<void(const QString&)> captionOf(QAbstractButton* button) {
  return [button](const QString& t) { button->setText(t); };
}

std::function<void(const QString&)> plainCaptionOf(QAbstractButton* button) {
  return [button](const QString& t) { button->setText(plainCaption(t)); };
}

std::function<void(const QString&)> choiceOf(QAbstractButton* button) {
  return [button](const QString& t) {
    button->setText(t);
    // The button only grows, never shrinks: a shorter caption keeps the larger width.
    button->resize(qMax(button->width(), button->sizeHint().width()), button->height());
  };
}

std::function<void(const QString&)> labelOf(QLabel* label) {
  return [label](const QString& t) { setLabelText(label, t); };
}

std::function<void(const QString&)> labelOf(LabelButton* label) {
  return [label](const QString& t) {
    label->setText(t);
    // adjustSize fits the widget to the new text through LabelButton's sizeHint.
    label->adjustSize();
  };
}

std::function<void(const QString&)> titleOf(QGroupBox* group) {
  return [group](const QString& t) { group->setTitle(t); };
}

std::function<void(const QString&)> tabOf(QTabWidget* tabs, int index) {
  return [tabs, index](const QString& t) { tabs->setTabText(index, t); };
}

std::function<void(const QString&)> accessibleNameOf(QWidget* control) {
  return [control](const QString& t) { control->setAccessibleName(t); };
}

std::function<void(const QString&)> toolTipOf(QWidget* control) {
  return [control](const QString& t) { control->setToolTip(t); };
}

std::function<void(const QString&)> columnOf(QAbstractItemView* list, int column) {
  // The caption is set on the list's model, so this needs a model that keeps horizontal header
  // data.
  return [list, column](const QString& t) { list->model()->setHeaderData(column, Qt::Horizontal, t); };
}

}  // namespace kx
