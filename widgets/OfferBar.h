#pragma once

#include <QToolBar>

class QLabel;
class QPushButton;

namespace kx {

// The bar under the menu that offers last time's lists back, without a box in the user's way:
// a line saying how many files were not converted, and Restore and Dismiss.
class OfferBar : public QToolBar {
  Q_OBJECT
 public:
  explicit OfferBar(QWidget* parent = nullptr);
  // The line ("%1" the count) and the buttons' captions.
  void setTexts(const QString& line, const QString& restore, const QString& dismiss);
  void setCount(int files);
  QString line() const;
  QPushButton* restoreButton() const { return restore_; }
  QPushButton* dismissButton() const { return dismiss_; }

 Q_SIGNALS:
  void restoreClicked();
  void dismissClicked();

 private:
  void showLine();

  QLabel* label_;
  QPushButton* restore_;
  QPushButton* dismiss_;
  QString text_;
  int files_ = 0;
};

}  // namespace kx
