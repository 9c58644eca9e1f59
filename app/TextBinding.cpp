// Putting the language file's texts on the window; each tab puts its own.
#include <QAction>
#include <QMenu>
#include <QTabWidget>

#include "app/TForm4.h"
#include "help/HelpTab.h"
#include "media/MediaTab.h"
#include "packaging/PackagingTab.h"
#include "pdf/PdfTab.h"
#include "widgets/TextBinding.h"

// Window sets the window title, menu texts, tab titles, and the texts of the media and help tabs.
// LaterTabs skips all of that. Either way, the PDF and packaging tabs get texts only once they are
// built, so finishTabs can call this after building them without setting the window's texts again.
void TForm4::setLableInfo(TextsFor part) {
  // Dereferenced without a check, so GlobalInf must hold the language file's texts; both callers
  // run only when textsRead_ is set.
  const TGlobalInfo& g = *st.GlobalInf;
  if (part == TextsFor::Window) {
    // The tab titles do not follow tab order: Tab3_Title goes to index 3, the help tab, and
    // Tab4_Title to index 2, the packaging tab.
    kx::applyTexts(
        g, {
               {&TGlobalInfo::GetCV_title, [this](const QString& t) { setWindowTitle(t); }, false},
               {&TGlobalInfo::GetCV_M_Tilte,
                [this](const QString& t) { mMenu->setTitle(kx::withAltLetter(t, QLatin1Char('M'))); }, false},
               {&TGlobalInfo::GetCV_M_Scramble, [this](const QString& t) { mScramble->setText(t); }, false},
               {&TGlobalInfo::GetCV_M_Exit, [this](const QString& t) { mExit->setText(t); }, false},
               {&TGlobalInfo::GetCV_M_Dismara, [this](const QString& t) { mDismara->setText(kx::plainCaption(t)); },
                false},
               {&TGlobalInfo::GetCV_M_AddFiles, [this](const QString& t) { mAddFiles->setText(t); }, false},
               {&TGlobalInfo::GetCV_Tab1_Title, kx::tabOf(PageControl1, 0), true},
               {&TGlobalInfo::GetCV_Tab2_Title, kx::tabOf(PageControl1, 1), true},
               {&TGlobalInfo::GetCV_Tab3_Title, kx::tabOf(PageControl1, 3), true},
               {&TGlobalInfo::GetCV_Tab4_Title, kx::tabOf(PageControl1, 2), true},
           });
    TabSheet1->applyTexts(g);
    TabSheet5->applyTexts(g);
  }
  // The PDF and packaging tabs take their texts when they are built.
  if (TabSheet2->built()) TabSheet2->applyTexts(g);
  if (TabSheet6->built()) TabSheet6->applyTexts(g);
}
