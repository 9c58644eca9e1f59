#pragma once

#include <QProxyStyle>

namespace kx {

// The application's style with a keyboard focus frame that is plainly seen: a 2-pixel frame in
// a dark blue (over 7:1 against the light backgrounds) around the focused button, choice or
// list item, and over the frame of a focused list or text box.
class FocusStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  static QColor frameColour();

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
};

}  // namespace kx
