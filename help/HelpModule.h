#pragma once

class QWidget;

// The help page's browser lives in a module of its own, libkorvex-help.so (found by
// Platform::helpModuleFile), which the help tab
// loads when it is first shown: the browser engine and Qt Quick behind it cost start time and
// memory only in the sessions that show help. The module names no Korvex type; the tab sets
// the address through the view's "url" property.
namespace kx {

// extern "C" QWidget* korvexMakeHelpBrowser(QWidget* parent): a new browser view.
inline constexpr char kHelpModuleEntry[] = "korvexMakeHelpBrowser";
using MakeHelpBrowser = QWidget* (*)(QWidget* parent);

}  // namespace kx
