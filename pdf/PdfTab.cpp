#include "pdf/PdfTab.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "app/KorvexState.h"
#include "app/Widgets.h"

using kx::place;

PdfTab::PdfTab(KorvexState& state, QWidget* parent) : QWidget(parent), st_(state) {
  GroupBox1 = place(new QGroupBox(QStringLiteral("Type"), this), 26, 19, 384, 65);
  raPdfPng = place(new QRadioButton(QStringLiteral("Png"), GroupBox1), 24, 28);
  raPdfJpg = place(new QRadioButton(QStringLiteral("Jpeg"), GroupBox1), 150, 28);
  raPdfPng->setChecked(true);

  GroupBox2 = place(new QGroupBox(QStringLiteral("Dpi"), this), 416, 19, 379, 65);
  raPdf600 = place(new QRadioButton(QStringLiteral("600(x8)"), GroupBox2), 16, 28);
  raPdf300 = place(new QRadioButton(QStringLiteral("300(x4)"), GroupBox2), 106, 28);
  raPdf150 = place(new QRadioButton(QStringLiteral("150(x2)"), GroupBox2), 196, 28);
  raPdf72 = place(new QRadioButton(QStringLiteral("75(x1)"), GroupBox2), 286, 28);
  raPdfNone = place(new QRadioButton(QStringLiteral("Default"), GroupBox2), 300, 44);
  raPdfNone->hide();
  raPdf300->setChecked(true);

  pdfListView = kx::makeListView(
      this, {{QStringLiteral("ID"), 100}, {QStringLiteral("FileName"), 530}, {QStringLiteral("State"), 120}});
  place(pdfListView, 26, 93, 769, 249);

  GroupBox3 = place(new QGroupBox(this), 26, 352, 769, 117);
  raPdfSameDirectory = place(new QRadioButton(QStringLiteral("Same Directory"), GroupBox3), 16, 16);
  raPdfSameDirectory->setChecked(true);
  raPdfUserPath = place(new QRadioButton(QStringLiteral("User Path"), GroupBox3), 16, 48);
  ediPdfToPngUserPath = place(new QLineEdit(GroupBox3), 130, 46, 420, 21);
  btnPdfBrowse2 = place(new QPushButton(QStringLiteral("+"), GroupBox3), 556, 45, 25, 23);
  GroupBox5 = place(new QGroupBox(QStringLiteral("File Name"), GroupBox3), 596, 8, 160, 100);
  raFileName1 = place(new QRadioButton(QStringLiteral("001～999"), GroupBox5), 12, 28);
  raFileName1->setChecked(true);
  raFileName2 = place(new QRadioButton(QStringLiteral("FileName + 001～999"), GroupBox5), 12, 60);

  btnPdfDelete = place(new QPushButton(QStringLiteral("Delete"), this), 329, 475, 75, 30);
  btnPdfClear = place(new QPushButton(QStringLiteral("Clear"), this), 475, 475, 75, 30);
  btnPdfChange = place(new QPushButton(QStringLiteral("Change"), this), 645, 472, 150, 60);
  btnPdfChange->setFont(kx::pixelFont(21, true));
  lblTotalProgress = place(new QLabel(QStringLiteral("Total Progress"), this), 26, 509, 613, 18);
  lblPageProgress = place(new QLabel(QStringLiteral("Page Progress"), this), 26, 530);
}

void PdfTab::addPdf(const QString& path) {
  const int number = pdfListView->topLevelItemCount() + 1;
  new QTreeWidgetItem(pdfListView, {QString::number(number), path, QStringLiteral("Waiting...")});
  st_.pdfList << path;
}
