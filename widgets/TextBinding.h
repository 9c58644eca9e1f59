#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "config/GlobalInfo.h"

class QAbstractButton;
class QGroupBox;
class QLabel;
class QTabWidget;
class QAbstractItemView;
class QWidget;

namespace kx {
class LabelButton;

// One text of the language file and where it goes on a control.
struct TextBinding {
  QString (TGlobalInfo::*get)() const;
  std::function<void(const QString&)> apply;
  bool asStored = false;  // put as the file holds it, blanks included; else trimmed
};

// Puts each text the language file gives on its control; a text that is blank leaves the
// control's built-in text.
void applyTexts(const TGlobalInfo& texts, const std::vector<TextBinding>& bindings);

// Where a text goes.
std::function<void(const QString&)> captionOf(QAbstractButton* button);
// The caption shown as written, "&" included.
std::function<void(const QString&)> plainCaptionOf(QAbstractButton* button);
// Radio buttons and check boxes grow to show a longer caption whole.
std::function<void(const QString&)> choiceOf(QAbstractButton* button);
std::function<void(const QString&)> labelOf(QLabel* label);
std::function<void(const QString&)> labelOf(LabelButton* label);
std::function<void(const QString&)> titleOf(QGroupBox* group);
std::function<void(const QString&)> tabOf(QTabWidget* tabs, int index);
std::function<void(const QString&)> columnOf(QAbstractItemView* list, int column);
// A menu title with an Alt-letter: the text as it is when it marks one with "&"; else its first
// letter when that is a Latin one ("&Menu"), else `letter` after it ("メニュー(&M)").
QString withAltLetter(const QString& text, QChar letter);
// A text shown as it is on a button or menu item: each "&" doubled, so none marks an Alt-letter.
QString plainCaption(const QString& text);
// The name a screen reader reads for a control that shows no caption of its own.
std::function<void(const QString&)> accessibleNameOf(QWidget* control);
// The text shown when the pointer rests on a control.
std::function<void(const QString&)> toolTipOf(QWidget* control);

}  // namespace kx
