#include "widgets/FocusStyle.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QStyleOption>
#include <QWidget>

namespace kx {

namespace {
void drawFrame(QPainter* painter, const QRect& r) {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  QPen pen(FocusStyle::frameColour(), 2);
  pen.setJoinStyle(Qt::MiterJoin);
  painter->setPen(pen);
  painter->setBrush(Qt::NoBrush);
  painter->drawRect(QRectF(r).adjusted(1, 1, -1, -1));
  painter->restore();
}
}  // namespace

QColor FocusStyle::frameColour() { return QColor(0x00, 0x3c, 0xa0); }

void FocusStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
  if (element == PE_FrameFocusRect) {
    drawFrame(painter, option->rect);
    return;
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void FocusStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
  QProxyStyle::drawControl(element, option, painter, widget);
  // Push buttons show their focus by a faint outline of the style's own: the frame goes round
  // the whole button.
  if (element == CE_PushButton && (option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange)) {
    drawFrame(painter, option->rect);
    return;
  }
  // A focused list or text box: its frame turns into the focus frame.
  if (element == CE_ShapedFrame && widget && widget->hasFocus() && qobject_cast<const QAbstractScrollArea*>(widget))
    drawFrame(painter, option->rect);
}

}  // namespace kx
