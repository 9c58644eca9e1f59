/*
 * Builds a fixed toolbar with a count line and Restore and Dismiss buttons, and re-emits each
 * button's click as the bar's own signal. The line is kept as a template in text_ and the count in
 * files_. setTexts and setCount each store their part and then call showLine, which rebuilds the
 * label from both.
 */
#include "widgets/OfferBar.h"

#include <QLabel>
#include <QPushButton>

namespace kx {

// The label stays empty until setTexts or setCount first calls showLine.
OfferBar::OfferBar(QWidget* parent)
    : QToolBar(parent),
      label_(new QLabel(this)),
      restore_(new QPushButton(QStringLiteral("Restore"), this)),
      dismiss_(new QPushButton(QStringLiteral("Dismiss"), this)),
      text_(QStringLiteral("%1 files from last time were not converted.")) {
  setObjectName(QStringLiteral("OfferBar"));
  setMovable(false);
  setFloatable(false);
  // The bar is there until the user chooses; it has no menu to hide it by.
  toggleViewAction()->setEnabled(false);
  setContextMenuPolicy(Qt::PreventContextMenu);
  label_->setObjectName(QStringLiteral("lblOffer"));
  restore_->setObjectName(QStringLiteral("btnOfferRestore"));
  dismiss_->setObjectName(QStringLiteral("btnOfferDismiss"));
  label_->setContentsMargins(6, 0, 12, 0);
  addWidget(label_);
  addWidget(restore_);
  addWidget(dismiss_);
  connect(restore_, &QPushButton::clicked, this, &OfferBar::restoreClicked);
  connect(dismiss_, &QPushButton::clicked, this, &OfferBar::dismissClicked);
}

void OfferBar::setTexts(const QString& line, const QString& restore, const QString& dismiss) {
  text_ = line;
  restore_->setText(restore);
  dismiss_->setText(dismiss);
  showLine();
}

void OfferBar::setCount(int files) {
  files_ = files;
  showLine();
}

QString OfferBar::line() const { return label_->text(); }

// Uses replace rather than arg, so every "%1" gets the count and a template without one shows
// unchanged. With files_ at 3, the default reads "3 files from last time were not converted."
void OfferBar::showLine() { label_->setText(QString(text_).replace(QStringLiteral("%1"), QString::number(files_))); }

}  // namespace kx
