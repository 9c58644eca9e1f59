/*
 * Makes the help browser only on the tab's first show and keeps the last address asked for, so a
 * navigate() made before then is applied when the browser appears.
 */
#include "config/HelpTab.h"

#include <QWebEngineView>

HelpTab::HelpTab(QWidget* parent) : QWidget(parent) {}

void HelpTab::navigate(const QUrl& url) {
  pending_ = url;
  if (WebBrowser1) WebBrowser1->setUrl(url);
}

void HelpTab::createBrowser() {
  if (WebBrowser1) return;
  WebBrowser1 = new QWebEngineView(this);
  // Files dropped here go to the window's drop handling, not into the browser.
  WebBrowser1->setAcceptDrops(false);
  // A small margin on each side; resizeEvent keeps the same margins.
  WebBrowser1->setGeometry(2, 3, width() - 4, height() - 6);
  WebBrowser1->show();
  if (pending_.isValid()) WebBrowser1->setUrl(pending_);
}

void HelpTab::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  createBrowser();
}

void HelpTab::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (WebBrowser1) WebBrowser1->setGeometry(2, 3, width() - 4, height() - 6);
}
