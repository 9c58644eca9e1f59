#include "packaging/PackagingTab.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "app/KorvexState.h"
#include "app/Widgets.h"

using kx::place;

namespace {
kx::ClickLabel* linkLabel(const QString& text, QWidget* parent, bool underline) {
  auto* l = new kx::ClickLabel(text, parent);
  l->setCursor(Qt::PointingHandCursor);
  if (underline) {
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
  }
  return l;
}
}  // namespace

PackagingTab::PackagingTab(KorvexState& state, QWidget* parent) : QWidget(parent), st_(state) {
  const QFont font13 = kx::pixelFont(13);
  lblTitle01 = new QLabel(QStringLiteral("1.特定のUSBメモリで再生できるコンテンツを作成します。"), this);
  btnUsbTypeCheck = place(new QPushButton(QStringLiteral("再生するUSBメモリの認識"), this), 70, 44, 233, 25);
  lblPVIDSerial = place(new QLabel(this), 336, 50);
  lblTitle02 = new QLabel(QStringLiteral("2.変換する元ファイルをドラッグ＆ドロップで追加して下さい。"), this);

  PageControl3 = place(new QTabWidget(this), 70, 103, 571, 130);
  pageFileSource = new QWidget;
  pageLogOutput = new QWidget;
  PageControl3->addTab(pageFileSource, QStringLiteral("    元ファイル    "));
  PageControl3->addTab(pageLogOutput, QStringLiteral("    変換履歴    "));
  mInputFiles = place(new QPlainTextEdit(pageFileSource), 0, 0, 500, 96);
  lblAddInputFile = place(linkLabel(QStringLiteral("+ "), pageFileSource, false), 512, 8);
  lblClearInputFile = place(linkLabel(QStringLiteral("Clear"), pageFileSource, true), 512, 40);
  mScrnmbleLog = place(new QPlainTextEdit(pageLogOutput), 0, 0, 500, 96);
  lblScrambleLogOutput = place(linkLabel(QStringLiteral("Output"), pageLogOutput, true), 512, 8);
  lblScrambleLogClear = place(linkLabel(QStringLiteral("Clear"), pageLogOutput, true), 512, 40);
  for (QPlainTextEdit* memo : {mInputFiles, mScrnmbleLog}) {
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  }

  lblTitle03 = new QLabel(QStringLiteral("3.暗号化処理"), this);
  chkAutoDetection = place(new QCheckBox(QStringLiteral("自動判別"), this), 70, 278, 537, 20);
  chkAutoDetection->setChecked(true);
  chkTVStream =
      place(new QCheckBox(QStringLiteral("non-stop video　(映像の停止・先送り等の禁止)"), this), 70, 308, 537, 20);
  lblTitle04 = new QLabel(QStringLiteral("4.変換ファイルの出力先選択"), this);
  for (QLabel* l : {lblTitle01, lblTitle02, lblTitle03, lblTitle04}) l->setFont(font13);
  place(lblTitle01, 56, 21);
  place(lblTitle02, 56, 81);
  place(lblTitle03, 56, 250);
  place(lblTitle04, 56, 346);

  GroupBox6 = place(new QGroupBox(this), 70, 368, 537, 113);
  raContent = place(new QRadioButton(QStringLiteral("USB標準フォルダ　　"), GroupBox6), 12, 14);
  raContent->setChecked(true);
  raMyContent = place(new QRadioButton(QStringLiteral("USB作業フォルダ "), GroupBox6), 12, 46);
  raUserSet = place(new QRadioButton(GroupBox6), 12, 80, 16, 17);
  ediContent = place(new QLineEdit(GroupBox6), 150, 12, 370, 21);
  ediMyContent = place(new QLineEdit(GroupBox6), 150, 44, 370, 21);
  for (QLineEdit* e : {ediContent, ediMyContent}) {
    e->setReadOnly(true);
    e->setFrame(false);
  }
  ediUserSet = place(new QLineEdit(GroupBox6), 32, 78, 460, 21);
  lblAddOutputFolder = place(linkLabel(QStringLiteral(" + "), GroupBox6, false), 498, 80);

  btnScrambleStart = place(new QPushButton(QStringLiteral("Convert"), this), 662, 370, 137, 47);
  btnDismara = place(new QPushButton(QStringLiteral("Exit && Dismara"), this), 662, 435, 137, 47);
  Image2 = place(new QLabel(this), 683, 126, 101, 101);
  Image2->setScaledContents(true);
  Image2->hide();
  lblMessage = place(new QLabel(this), 781, 252);
  lblMessage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lblDescriptiont01 = place(new QLabel(QStringLiteral("変換されたファイルはLumatoで再生して下さい。"), this), 56, 498);
  lblDescriptiont02 = place(new QLabel(QStringLiteral("LumatoはContentフォルダを再生します。"), this), 56, 522);
  for (QLabel* l : {lblDescriptiont01, lblDescriptiont02}) {
    l->setFont(kx::pixelFont(11));
    l->adjustSize();
  }

  connect(chkAutoDetection, &QCheckBox::clicked, this, [this] { chkAutoDetectionClick(); });
}

void PackagingTab::chkAutoDetectionClick() {
  // Non-stop video is only offered while automatic detection is on.
  chkTVStream->setEnabled(chkAutoDetection->isChecked());
  if (!chkAutoDetection->isChecked()) chkTVStream->setChecked(false);
}

void PackagingTab::applySettings(const kx::PackagingSettings& s) {
  st_.Encryption_name_extensionList = s.nameExtensions;
  st_.Encryption_body_extensionList = s.bodyExtensions;
  st_.Stream_extensionList = s.streamExtensions;
  chkAutoDetection->setChecked(s.autoDetection);
  chkTVStream->setEnabled(s.tvStreamEnabled);
  chkTVStream->setChecked(s.tvStreamChecked);
  if (s.savePathType == 2) {
    raMyContent->setChecked(true);
  } else if (s.savePathType == 3) {
    raUserSet->setChecked(true);
    ediUserSet->setText(s.userFolder);
  } else {
    raContent->setChecked(true);
  }
}

kx::PackagingControls PackagingTab::controls() const {
  kx::PackagingControls c;
  c.autoDetection = chkAutoDetection->isChecked();
  c.tvStream = chkTVStream->isChecked();
  c.savePathType = raContent->isChecked() ? 1 : raMyContent->isChecked() ? 2 : raUserSet->isChecked() ? 3 : 0;
  c.userFolder = ediUserSet->text();
  return c;
}

void PackagingTab::addInputFile(const QString& path) { mInputFiles->appendPlainText(path); }
