#pragma once

#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
struct KorvexState;

// Tab 1: the PDF list and its options.
class PdfTab : public QWidget {
  Q_OBJECT
 public:
  PdfTab(KorvexState& state, QWidget* parent);

  QGroupBox* GroupBox1 = nullptr;
  QRadioButton* raPdfPng = nullptr;
  QRadioButton* raPdfJpg = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  QRadioButton* raPdf600 = nullptr;
  QRadioButton* raPdf300 = nullptr;
  QRadioButton* raPdf150 = nullptr;
  QRadioButton* raPdf72 = nullptr;
  QRadioButton* raPdfNone = nullptr;
  QTreeWidget* pdfListView = nullptr;
  QGroupBox* GroupBox3 = nullptr;
  QRadioButton* raPdfSameDirectory = nullptr;
  QRadioButton* raPdfUserPath = nullptr;
  QLineEdit* ediPdfToPngUserPath = nullptr;
  QPushButton* btnPdfBrowse2 = nullptr;
  QGroupBox* GroupBox5 = nullptr;
  QRadioButton* raFileName1 = nullptr;
  QRadioButton* raFileName2 = nullptr;
  QPushButton* btnPdfDelete = nullptr;
  QPushButton* btnPdfClear = nullptr;
  QPushButton* btnPdfChange = nullptr;
  QLabel* lblTotalProgress = nullptr;
  QLabel* lblPageProgress = nullptr;

  // A row numbered by the row count, the full path and "Waiting...", and the path in pdfList.
  void addPdf(const QString& path);

 private:
  KorvexState& st_;
};
