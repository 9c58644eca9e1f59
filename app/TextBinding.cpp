// Putting the language file's texts on the window.
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUrl>
#include <functional>
#include <iterator>
#include <vector>

#include "app/TForm4.h"
#include "config/HelpAddress.h"
#include "config/HelpTab.h"
#include "media/MediaTab.h"
#include "packaging/PackagingTab.h"
#include "pdf/PdfTab.h"
#include "util/TextRules.h"
#include "widgets/Widgets.h"

void TForm4::setLableInfo(TextsFor part) {
  const TGlobalInfo& g = *st.GlobalInf;
  MediaTab* m = TabSheet1;
  PdfTab* p = TabSheet2;
  PackagingTab* k = TabSheet6;
  using Apply = std::function<void(const QString&)>;
  struct Binding {
    QString (TGlobalInfo::*get)() const;
    Apply apply;
    bool asStored;
  };
  auto caption = [](auto* w) { return [w](const QString& t) { w->setText(t); }; };
  // Radio buttons and check boxes grow to show a longer caption whole.
  auto choice = [](QAbstractButton* b) {
    return [b](const QString& t) {
      b->setText(t);
      b->resize(qMax(b->width(), b->sizeHint().width()), b->height());
    };
  };
  auto label = [](QLabel* l) { return [l](const QString& t) { kx::setLabelText(l, t); }; };
  auto group = [](QGroupBox* b) { return [b](const QString& t) { b->setTitle(t); }; };
  auto tab = [](QTabWidget* tabs, int i) { return [tabs, i](const QString& t) { tabs->setTabText(i, t); }; };
  auto column = [](QTreeWidget* v, int c) { return [v, c](const QString& t) { v->headerItem()->setText(c, t); }; };
  const QString configDir = st.configDir();
  HelpTab* help = TabSheet5;

  std::vector<Binding> bindings;
  if (part == TextsFor::Window) {
    bindings = {
        {&TGlobalInfo::GetCV_title, [this](const QString& t) { setWindowTitle(t); }, false},
        {&TGlobalInfo::GetCV_M_Tilte, [this](const QString& t) { mMenu->setTitle(t); }, false},
        {&TGlobalInfo::GetCV_M_Scramble, caption(mScramble), false},
        {&TGlobalInfo::GetCV_M_Exit, caption(mExit), false},
        {&TGlobalInfo::GetCV_Tab1_Title, tab(PageControl1, 0), true},
        {&TGlobalInfo::GetCV_Tab1_lv1_Col01, column(m->ListView1, 0), false},
        {&TGlobalInfo::GetCV_Tab1_lv1_Col02, column(m->ListView1, 4), false},
        {&TGlobalInfo::GetCV_Tab1_lv1_Col03, column(m->ListView1, 2), false},
        {&TGlobalInfo::GetCV_Tab1_gr1_Title, group(m->GroupBox4), false},
        {&TGlobalInfo::GetCV_Tab1_ra_Same, choice(m->raFFMSame), false},
        {&TGlobalInfo::GetCV_Tab1_lv2_Col01, column(m->ListView2, 0), false},
        {&TGlobalInfo::GetCV_Tab1_lv2_Col02, column(m->ListView2, 1), false},
        {&TGlobalInfo::GetCV_Tab1_lv2_Col03, column(m->ListView2, 2), false},
        {&TGlobalInfo::GetCV_Tab1_lbl_DAndD, label(m->lblDAndD), false},
        {&TGlobalInfo::GetCV_Tab1_Tab3_Tetile, tab(m->PageControl2, 0), false},
        {&TGlobalInfo::GetCV_Tab1_Tab4_Tetile, tab(m->PageControl2, 1), false},
        {&TGlobalInfo::GetCV_Tab1_btn_Delete, caption(m->btnFFMDelete), false},
        {&TGlobalInfo::GetCV_Tab1_btn_Clear, caption(m->btnFFMClear), false},
        {&TGlobalInfo::GetCV_Tab1_btn_Change, caption(m->btnFFMChange), false},
        {&TGlobalInfo::GetCV_Tab2_Title, tab(PageControl1, 1), true},
        {&TGlobalInfo::GetCV_Tab3_Title, tab(PageControl1, 3), true},
        // A relative address names a page shipped in ConvertConfig.
        {&TGlobalInfo::GetCV_Tab3_HelpUrl,
         [help, configDir](const QString& t) { help->navigate(kx::helpAddress(t, configDir)); }, false},
        {&TGlobalInfo::GetCV_Tab4_Title, tab(PageControl1, 2), true},
    };
  }
  // The PDF and packaging tabs take their texts when they are built.
  if (p->built()) {
    const Binding pdf[] = {
        {&TGlobalInfo::GetCV_Tab2_gr1_Title, group(p->GroupBox1), false},
        {&TGlobalInfo::GetCV_Tab2_ra_Jpeg, choice(p->raPdfJpg), false},
        {&TGlobalInfo::GetCV_Tab2_ra_Png, choice(p->raPdfPng), false},
        {&TGlobalInfo::GetCV_Tab2_gr2_Title, group(p->GroupBox2), false},
        {&TGlobalInfo::GetCV_Tab2_ra_Dpi1, choice(p->raPdf72), false},
        {&TGlobalInfo::GetCV_Tab2_ra_Dpi2, choice(p->raPdf150), false},
        {&TGlobalInfo::GetCV_Tab2_ra_Dpi3, choice(p->raPdf300), false},
        {&TGlobalInfo::GetCV_Tab2_ra_Dpi4, choice(p->raPdf600), false},
        {&TGlobalInfo::GetCV_Tab2_ra_Default, choice(p->raPdfNone), false},
        {&TGlobalInfo::GetCV_Tab2_lv1_Col01, column(p->pdfListView, 0), false},
        {&TGlobalInfo::GetCV_Tab2_lv1_Col02, column(p->pdfListView, 1), false},
        {&TGlobalInfo::GetCV_Tab2_lv1_Col03, column(p->pdfListView, 2), false},
        {&TGlobalInfo::GetCV_Tab2_ra_Same, choice(p->raPdfSameDirectory), false},
        {&TGlobalInfo::GetCV_Tab2_ra_UserPath, choice(p->raPdfUserPath), false},
        {&TGlobalInfo::GetCV_Tab2_btn_Delete, caption(p->btnPdfDelete), false},
        {&TGlobalInfo::GetCV_Tab2_btn_Clear, caption(p->btnPdfClear), false},
        {&TGlobalInfo::GetCV_Tab2_btn_Change, caption(p->btnPdfChange), false},
    };
    bindings.insert(bindings.end(), std::begin(pdf), std::end(pdf));
  }
  if (k->built()) {
    const Binding packaging[] = {
        {&TGlobalInfo::GetCV_Tab4_lbl_Title01, label(k->lblTitle01), false},
        {&TGlobalInfo::GetCV_Tab4_btn_UsbCheck, caption(k->btnUsbTypeCheck), false},
        {&TGlobalInfo::GetCV_Tab4_lbl_Title02, label(k->lblTitle02), true},
        {&TGlobalInfo::GetCV_Tab4_tab1_Title, tab(k->PageControl3, 0), true},
        {&TGlobalInfo::GetCV_Tab4_tab2_Title, tab(k->PageControl3, 1), true},
        {&TGlobalInfo::GetCV_Tab4_lbl_Title03, label(k->lblTitle03), false},
        {&TGlobalInfo::GetCV_Tab4_chk_AutoDetection, choice(k->chkAutoDetection), false},
        {&TGlobalInfo::GetCV_Tab4_chk_Stream_Protection, choice(k->chkTVStream), false},
        {&TGlobalInfo::GetCV_Tab4_lbl_Title04, label(k->lblTitle04), false},
        {&TGlobalInfo::GetCV_Tab4_ra_Content, choice(k->raContent), false},
        {&TGlobalInfo::GetCV_Tab4_ra_MyContent, choice(k->raMyContent), false},
        {&TGlobalInfo::GetCV_Tab4_ra_UserSet, choice(k->raUserSet), false},
        {&TGlobalInfo::GetCV_Tab4_lbl_Descriptiont01, label(k->lblDescriptiont01), false},
        {&TGlobalInfo::GetCV_Tab4_lbl_Descriptiont02, label(k->lblDescriptiont02), false},
        {&TGlobalInfo::GetCV_Tab4_btn_Start, caption(k->btnScrambleStart), false},
    };
    bindings.insert(bindings.end(), std::begin(packaging), std::end(packaging));
  }
  for (const Binding& b : bindings) {
    const QString text = (g.*b.get)();
    const QString trimmed = kx::trimText(text);
    if (trimmed.isEmpty()) continue;
    b.apply(b.asStored ? text : trimmed);
  }
}
