/*
 * Lookups of the tabs' child controls by object name, and readers of list views through their
 * models. Each KXT_CONTROL line defines two inline overloads named after the control. One takes
 * the tab by pointer and asks kx::controlNamed for a child of the given type, whose name is the
 * stringized macro argument. The other takes a reference and forwards to it. The macro is
 * undefined at the end of the header, so it exists only for these lines. The row helpers go
 * through list->model(), so they serve any QAbstractItemView subclass, and the view must already
 * have a model set.
 */
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include "help/HelpTab.h"
#include "media/MediaTab.h"
#include "packaging/PackagingTab.h"
#include "pdf/PdfTab.h"
#include "widgets/ReportList.h"
#include "widgets/Widgets.h"

// The controls of the tabs, found by their names as a user's tools find them: kxt::ListView2(tab)
// for the media tab's waiting list. Each takes the tab by pointer or by reference.
#define KXT_CONTROL(Tab, Type, Name)                                               \
  inline Type* Name(const Tab* tab) { return kx::controlNamed<Type>(tab, #Name); } \
  inline Type* Name(const Tab& tab) { return Name(&tab); }

namespace kxt {

// KXT_CONTROL(MediaTab, QComboBox, ComboBox1) gives ComboBox1(const MediaTab*), returning
// kx::controlNamed<QComboBox>(tab, "ComboBox1"), and ComboBox1(const MediaTab&). The function name
// and the looked-up string come from one token. Renaming a control's object name therefore means
// renaming its line here and every test call that uses it.
KXT_CONTROL(MediaTab, QComboBox, ComboBox1)
KXT_CONTROL(MediaTab, QTreeWidget, ListView1)
KXT_CONTROL(MediaTab, QGroupBox, GroupBox4)
KXT_CONTROL(MediaTab, QRadioButton, raFFMSame)
KXT_CONTROL(MediaTab, QRadioButton, raFFMMyContent)
KXT_CONTROL(MediaTab, QLineEdit, ediFFMUserPath)
KXT_CONTROL(MediaTab, kx::LabelButton, Label1)
KXT_CONTROL(MediaTab, QTextEdit, mComment)
KXT_CONTROL(MediaTab, QTextEdit, mDescription)
KXT_CONTROL(MediaTab, QTabWidget, PageControl2)
KXT_CONTROL(MediaTab, QWidget, TabSheet3)
KXT_CONTROL(MediaTab, QWidget, TabSheet4)
KXT_CONTROL(MediaTab, kx::ReportView, ListView2)
KXT_CONTROL(MediaTab, QPlainTextEdit, mLog)
KXT_CONTROL(MediaTab, kx::LabelButton, lblDAndD)
KXT_CONTROL(MediaTab, QPushButton, btnFFMDelete)
KXT_CONTROL(MediaTab, QPushButton, btnFFMClear)
KXT_CONTROL(MediaTab, QPushButton, btnFFMChange)
KXT_CONTROL(MediaTab, QLabel, Image1)
KXT_CONTROL(MediaTab, QLabel, lblReason)
KXT_CONTROL(MediaTab, QProgressBar, ProgressBar1)
KXT_CONTROL(MediaTab, QLabel, lblFN)
KXT_CONTROL(MediaTab, QLabel, lblSize)
KXT_CONTROL(MediaTab, QLabel, lblPer)

KXT_CONTROL(PdfTab, QGroupBox, GroupBox1)
KXT_CONTROL(PdfTab, QRadioButton, raPdfPng)
KXT_CONTROL(PdfTab, QRadioButton, raPdfJpg)
KXT_CONTROL(PdfTab, QGroupBox, GroupBox2)
KXT_CONTROL(PdfTab, QRadioButton, raPdf600)
KXT_CONTROL(PdfTab, QRadioButton, raPdf300)
KXT_CONTROL(PdfTab, QRadioButton, raPdf150)
KXT_CONTROL(PdfTab, QRadioButton, raPdf72)
KXT_CONTROL(PdfTab, QRadioButton, raPdfNone)
KXT_CONTROL(PdfTab, kx::ReportView, pdfListView)
KXT_CONTROL(PdfTab, QGroupBox, GroupBox3)
KXT_CONTROL(PdfTab, QRadioButton, raPdfSameDirectory)
KXT_CONTROL(PdfTab, QRadioButton, raPdfUserPath)
KXT_CONTROL(PdfTab, QLineEdit, ediPdfToPngUserPath)
KXT_CONTROL(PdfTab, QPushButton, btnPdfBrowse2)
KXT_CONTROL(PdfTab, QGroupBox, GroupBox5)
KXT_CONTROL(PdfTab, QRadioButton, raFileName1)
KXT_CONTROL(PdfTab, QRadioButton, raFileName2)
KXT_CONTROL(PdfTab, QPushButton, btnPdfDelete)
KXT_CONTROL(PdfTab, QPushButton, btnPdfClear)
KXT_CONTROL(PdfTab, QPushButton, btnPdfChange)
KXT_CONTROL(PdfTab, QLabel, lblTotalProgress)
KXT_CONTROL(PdfTab, QLabel, lblPageProgress)
KXT_CONTROL(PdfTab, QPdfDocument, FCtrl)

KXT_CONTROL(PackagingTab, QLabel, lblTitle01)
KXT_CONTROL(PackagingTab, QPushButton, btnUsbTypeCheck)
KXT_CONTROL(PackagingTab, QLabel, lblPVIDSerial)
KXT_CONTROL(PackagingTab, QLabel, lblTitle02)
KXT_CONTROL(PackagingTab, QTabWidget, PageControl3)
KXT_CONTROL(PackagingTab, QWidget, pageFileSource)
KXT_CONTROL(PackagingTab, QWidget, pageLogOutput)
KXT_CONTROL(PackagingTab, QPlainTextEdit, mInputFiles)
KXT_CONTROL(PackagingTab, kx::LabelButton, lblAddInputFile)
KXT_CONTROL(PackagingTab, kx::LabelButton, lblClearInputFile)
KXT_CONTROL(PackagingTab, QPlainTextEdit, mScrnmbleLog)
KXT_CONTROL(PackagingTab, kx::LabelButton, lblScrambleLogOutput)
KXT_CONTROL(PackagingTab, kx::LabelButton, lblScrambleLogClear)
KXT_CONTROL(PackagingTab, QLabel, lblTitle03)
KXT_CONTROL(PackagingTab, QCheckBox, chkAutoDetection)
KXT_CONTROL(PackagingTab, QCheckBox, chkTVStream)
KXT_CONTROL(PackagingTab, QLabel, lblTitle04)
KXT_CONTROL(PackagingTab, QGroupBox, GroupBox6)
KXT_CONTROL(PackagingTab, QRadioButton, raContent)
KXT_CONTROL(PackagingTab, QRadioButton, raMyContent)
KXT_CONTROL(PackagingTab, QRadioButton, raUserSet)
KXT_CONTROL(PackagingTab, QLineEdit, ediContent)
KXT_CONTROL(PackagingTab, QLineEdit, ediMyContent)
KXT_CONTROL(PackagingTab, QLineEdit, ediUserSet)
KXT_CONTROL(PackagingTab, kx::LabelButton, lblAddOutputFolder)
KXT_CONTROL(PackagingTab, QPushButton, btnScrambleStart)
KXT_CONTROL(PackagingTab, QPushButton, btnDismara)
KXT_CONTROL(PackagingTab, QLabel, Image2)
KXT_CONTROL(PackagingTab, QLabel, lblMessage)
KXT_CONTROL(PackagingTab, QLabel, lblDescriptiont01)
KXT_CONTROL(PackagingTab, QLabel, lblDescriptiont02)
KXT_CONTROL(PackagingTab, QTimer, Timer2)

KXT_CONTROL(HelpTab, QWidget, WebBrowser1)
KXT_CONTROL(HelpTab, QLabel, helpMissing)

// A work list's rows as its view shows them, whatever kind of view it is.
inline int rowCount(const QAbstractItemView* list) { return list->model()->rowCount(); }
// Reads the cell's display role. With a standard model, a row or column out of range gives an
// invalid index whose data is an empty QVariant, so the text comes back empty.
inline QString cellText(const QAbstractItemView* list, int row, int column) {
  return list->model()->index(row, column).data().toString();
}
// Same lookup as cellText, but for Qt::ToolTipRole, which is empty where the model sets no tip for
// that cell.
inline QString cellTip(const QAbstractItemView* list, int row, int column) {
  return list->model()->index(row, column).data(Qt::ToolTipRole).toString();
}
// One column of every row.
inline QStringList columnTexts(const QAbstractItemView* list, int column) {
  // An empty list gives an empty QStringList. Rows come out top to bottom in the model's order.
  QStringList out;
  // The row count is read again on each pass, so the loop follows the model as it stands at that
  // moment.
  for (int row = 0; row < rowCount(list); ++row) out << cellText(list, row, column);
  return out;
}
// Makes a row the list's current (chosen) row.
inline void chooseRow(QAbstractItemView* list, int row) { list->setCurrentIndex(list->model()->index(row, 0)); }

}  // namespace kxt

#undef KXT_CONTROL
