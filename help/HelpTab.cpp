/*
 * Shows the help page in a tab whose browser view is made by a module loaded the first time the
 * tab is shown. Addresses from the language texts reach navigate, which stores the latest one in
 * pending_ and forwards it only once the view exists; createBrowser sends it after making the
 * view. If the module cannot be loaded, a selectable label giving the reason takes the view's
 * place, and placeBrowser sizes whichever of the two exists.
 */
#include "help/HelpTab.h"

#include <cerrno>
#include <cstring>

#include <QFileInfo>
#include <QLabel>
#include <QLibrary>

#include "config/HelpAddress.h"
#include "help/HelpModule.h"
#include "config/KorvexState.h"
#include "widgets/TextBinding.h"

HelpTab::HelpTab(KorvexState& state, const QString& modulePath, QWidget* parent)
    : QWidget(parent), st_(state), modulePath_(modulePath) {}

void HelpTab::applyTexts(const TGlobalInfo& g) {
  kx::applyTexts(g, {{&TGlobalInfo::GetCV_Tab3_HelpUrl,
                      [this](const QString& t) { navigate(kx::helpAddress(t, st_.configDir())); }}});
}

void HelpTab::navigate(const QUrl& url) {
  // Stored even without a view, so that createBrowser can send it later and address() can report
  // it.
  pending_ = url;
  if (WebBrowser1) WebBrowser1->setProperty("url", url);
}

void HelpTab::createBrowser() {
  // Runs at most once: after success or failure one of the two pointers is set, so later shows
  // return here and a failed load is never retried.
  if (WebBrowser1 || helpMissing) return;
  // Never unloaded: the view and the engine behind it live as long as the window.
  QLibrary module(modulePath_);
  const bool present = QFileInfo::exists(modulePath_);
  const auto make = present ? reinterpret_cast<kx::MakeHelpBrowser>(module.resolve(kx::kHelpModuleEntry)) : nullptr;
  if (!make) {
    // The loader's own message for a missing file names the variants of the name it tried.
    const QString reason =
        present ? module.errorString() : modulePath_ + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(ENOENT));
    const TGlobalInfo* texts = st_.GlobalInf.get();
    QString text = texts ? texts->GetCV_Help_Missing() : QString();
    // A blank language text falls back to the built-in message; in both cases %1 receives the
    // reason.
    if (text.trimmed().isEmpty()) text = QStringLiteral("The help page cannot be shown: %1");
    helpMissing = new QLabel(text.arg(reason), this);
    helpMissing->setObjectName(QStringLiteral("helpMissing"));
    helpMissing->setWordWrap(true);
    helpMissing->setAlignment(Qt::AlignCenter);
    helpMissing->setTextInteractionFlags(Qt::TextSelectableByMouse);
    placeBrowser();
    helpMissing->show();
    return;
  }
  WebBrowser1 = make(this);
  WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
  // Files dropped here go to the window's drop handling, not into the browser.
  WebBrowser1->setAcceptDrops(false);
  placeBrowser();
  WebBrowser1->show();
  if (pending_.isValid()) WebBrowser1->setProperty("url", pending_);
}

void HelpTab::placeBrowser() {
  // Leaves 2 px at each side and 3 px at top and bottom: a 400 x 300 tab gives the view (2, 3,
  // 396, 294), and the label, 20 px further in, (22, 23, 356, 254).
  const QRect area(2, 3, width() - 4, height() - 6);
  if (WebBrowser1) WebBrowser1->setGeometry(area);
  if (helpMissing) helpMissing->setGeometry(area.adjusted(20, 20, -20, -20));
}

void HelpTab::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Each show calls this; the guard in createBrowser makes every call after the first do nothing.
  createBrowser();
}

void HelpTab::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  placeBrowser();
}
