/*
 * Drives the window's PDF tab through its own buttons, radio buttons and list view, using PDFs
 * made on the fly under docs/, and checks each row's state and tooltip, the labels, the page
 * images, and that the shared working folder is gone once a run ends. PdfWindow opens the window
 * on the PDF tab at 72 dpi with one PDF at a time. Each test drops files, then kxt::runToEnd runs
 * the tab and waits for it to finish. Renderer behaviour is varied by writing a shell script named
 * pdftocairo into ConvertConfig, which is found before the one on the PATH. Helpers read /proc to
 * count live renderer children and hash folders to compare outputs across runs.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <signal.h>
#include <unistd.h>
#include <algorithm>

#include "support/WindowHarness.h"
#include "pdf/PdfTab.h"
#include "support/TabControls.h"

namespace {

// No page count goes on after the run: the label stays as it is.
bool pageLabelStaysStill(PdfTab& tab) {
  // QTest::qWait keeps the event loop turning, so a page count still queued by the run would land
  // within these 300 ms and change the text.
  const QString before = kxt::lblPageProgress(tab)->text();
  QTest::qWait(300);
  return !tab.running() && kxt::lblPageProgress(tab)->text() == before;
}

// Processes whose parent is this test process, running pdftocairo, zombies left out.
int pdftocairoChildren() {
  // Each /proc/<pid>/stat reads like "1234 (pdftocairo) S 987 ...". The name sits in parentheses
  // and may itself hold ')', so the last ')' is taken. Two characters later comes the state, then
  // the parent pid: f[0] = "S", f[1] = "987". Anything without a ')' is skipped. Only direct
  // children of this test are counted; grandchildren are not.
  int n = 0;
  const QString self = QString::number(::getpid());
  for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    const QByteArray stat = kxt::readAll(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0 || !stat.contains("(pdftocairo)")) continue;
    const QList<QByteArray> f = stat.mid(close + 2).split(' ');
    if (f.size() > 1 && f[0] != "Z" && QString::fromLatin1(f[1]) == self) ++n;
  }
  return n;
}

// Plain files only, sorted by name, so a list of expected names can be compared as a whole;
// subfolders do not appear.
QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

// The width of 3 is a minimum. numbered(3, "Report-", ".jpg") gives Report-001.jpg to
// Report-003.jpg, and 120 gives "120" unpadded.
QStringList numbered(int n, const QString& prefix, const QString& ext) {
  QStringList out;
  for (int i = 1; i <= n; ++i) out << prefix + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')) + ext;
  return out;
}

// Each file's name and then its bytes go in, in name order, so equal digests mean the same names
// holding the same contents. Subfolders are left out.
QByteArray treeDigest(const QString& folder) {
  QCryptographicHash h(QCryptographicHash::Sha256);
  for (const QString& f : filesIn(folder)) {
    h.addData(f.toUtf8());
    h.addData(kxt::readAll(folder + QLatin1Char('/') + f));
  }
  return h.result();
}

// The entries of a folder, hidden ones too.
QStringList entriesIn(const QString& folder) {
  // Unlike filesIn, this also lists folders and hidden entries, so a leftover output or partial
  // folder of any kind breaks an exact comparison.
  return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// The window on its PDF tab at "75(x1)" to keep renders small.
struct PdfWindow : kxt::Window {
  // start() comes from kxt::Window and must run before form is used.
  PdfWindow() {
    start();
    // Index 1 of the page control is the PDF tab, and TabSheet2 is the sheet kept in tab.
    form->PageControl1->setCurrentIndex(1);
    tab = form->TabSheet2;
    // At 72 dpi one point is one pixel, so the 200 x 100 point pages made by makePdf are checked
    // as 200 x 100 images.
    kxt::raPdf72(tab)->setChecked(true);
    // One PDF after the other, the rhythm most of these tests follow; side by side is chosen
    // where a test says so.
    form->st.GlobalInf->SetPDF_Files_At_Once(QStringLiteral("1"));
  }
  // A PDF that cannot be made is reported with its name, but the test goes on.
  QString pdf(const QString& name, int pages) {
    const QString path = folder.path(QStringLiteral("docs/") + name);
    EXPECT_TRUE(kxt::makePdf(path, pages)) << name.toStdString();
    return path;
  }
  // Files are dropped onto the list view's viewport, not onto the view itself.
  void dropPdfs(const QStringList& paths) { drop(kxt::pdfListView(tab)->viewport(), paths); }
  // Column 2 holds each row's state text, such as "Waiting...", "Running...", "Finished" or
  // "Skip".
  QStringList states() const {
    QStringList out;
    for (int i = 0; i < kxt::rowCount(kxt::pdfListView(tab)); ++i) out << kxt::cellText(kxt::pdfListView(tab), i, 2);
    return out;
  }
  // Column 0 holds each row's ID, which the list operations test shows may repeat.
  QStringList ids() const {
    QStringList out;
    for (int i = 0; i < kxt::rowCount(kxt::pdfListView(tab)); ++i) out << kxt::cellText(kxt::pdfListView(tab), i, 0);
    return out;
  }
  // Every run shares this place under the drive root. The renderer arguments checked below show
  // that the run's copy, PDFToImageTmp.pdf, and the PDFToImageTmp page folder both sit in it.
  QString workFolder() const { return folder.driveRoot() + QStringLiteral("ConvertPDFToImageTmpFolder132"); }
  // The tooltip of the state cell says why a row ended in "Skip", and is empty for a finished row.
  QStringList tips() const {
    QStringList out;
    for (int i = 0; i < kxt::rowCount(kxt::pdfListView(tab)); ++i) out << kxt::cellTip(kxt::pdfListView(tab), i, 2);
    return out;
  }
  // A renderer in ConvertConfig, which goes before the one on the PATH: a shell script.
  void useTool(const QByteArray& script) {
    // Writing the whole file replaces any earlier script, which the case loop in
    // OnlyEveryPageWholeIsFinished relies on.
    const QString tool = folder.configDir() + QStringLiteral("pdftocairo/pdftocairo");
    kxt::writeFile(tool, "#!/bin/sh\n" + script);
    // Without the owner's exec bit the script could not be started as a program.
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // True only when Change, Delete and Clear are all enabled, as they should be once no run is
  // going.
  bool buttonsEnabled() const {
    return kxt::btnPdfChange(tab)->isEnabled() && kxt::btnPdfDelete(tab)->isEnabled() &&
           kxt::btnPdfClear(tab)->isEnabled();
  }
  // Null until the constructor sets it to the form's TabSheet2.
  PdfTab* tab = nullptr;
};

// The folder must hold exactly these names, each must load as an image, and each must have exactly
// this pixel size.
void expectImages(const QString& folder, const QStringList& names, QSize size) {
  EXPECT_EQ(filesIn(folder), names) << folder.toStdString();
  for (const QString& n : names) {
    const QImage image(folder + QLatin1Char('/') + n);
    EXPECT_FALSE(image.isNull()) << n.toStdString();
    EXPECT_EQ(image.size(), size) << n.toStdString();
  }
}

}  // namespace

TEST(PdfRun, PagesNumberedToThreeDigitsWhateverThePadding) {
  PdfWindow w;
  // A drop lists its files by name, so the rows come out as Long, Nine, Twelve. That puts
  // Twelve.pdf third in the progress label checked below.
  const QStringList pdfs = {w.pdf(QStringLiteral("Nine.pdf"), 9), w.pdf(QStringLiteral("Twelve.pdf"), 12),
                            w.pdf(QStringLiteral("Long.pdf"), 120)};
  w.dropPdfs(pdfs);
  bool disabledDuringRun = false;
  QStringList totals;
  QTimer probe;
  // Every 5 ms: during a run the Change button must read "Stop" and stay enabled, while Delete and
  // Clear are disabled. Each distinct "[ n / m ]" total label seen is kept.
  QObject::connect(&probe, &QTimer::timeout, [&] {
    disabledDuringRun |= kxt::btnPdfChange(w.tab)->isEnabled() &&
                         kxt::btnPdfChange(w.tab)->text() == QLatin1String("Stop") &&
                         !kxt::btnPdfDelete(w.tab)->isEnabled() && !kxt::btnPdfClear(w.tab)->isEnabled();
    const QString t = kxt::lblTotalProgress(w.tab)->text();
    if (t.startsWith(QLatin1Char('[')) && !totals.contains(t)) totals << t;
  });
  probe.start(5);
  kxt::runToEnd(*w.tab);
  probe.stop();

  EXPECT_EQ(w.states(), QStringList({"Finished", "Finished", "Finished"}));
  const QString docs = w.folder.root() + QStringLiteral("docs/");
  // 200 x 100 points at 72 dpi.
  expectImages(docs + QStringLiteral("Long"), numbered(120, QString(), QStringLiteral(".png")), QSize(200, 100));
  expectImages(docs + QStringLiteral("Nine"), numbered(9, QString(), QStringLiteral(".png")), QSize(200, 100));
  expectImages(docs + QStringLiteral("Twelve"), numbered(12, QString(), QStringLiteral(".png")), QSize(200, 100));
  EXPECT_TRUE(disabledDuringRun);
  EXPECT_TRUE(totals.contains(QStringLiteral("[ 3 / 3 ] : Twelve.pdf"))) << totals.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(w.buttonsEnabled());
  EXPECT_EQ(kxt::lblTotalProgress(w.tab)->text(), QStringLiteral("PDF Convert Over. 3 finished, 0 failed"));
  // At the end the page label is empty and must stay so, with no late page count arriving after
  // the run.
  EXPECT_TRUE(kxt::lblPageProgress(w.tab)->text().isEmpty());
  EXPECT_TRUE(pageLabelStaysStill(*w.tab));
  // No row failed and no dialog was needed, yet the working folder must still be removed.
  EXPECT_FALSE(QFileInfo::exists(w.workFolder()));
  EXPECT_TRUE(w.dialogs.messages.isEmpty());
}

TEST(PdfRun, JpegWithPdfNameAndDefaultResolution) {
  PdfWindow w;
  // A tool in ConvertConfig goes first; this one notes its arguments and renders for real.
  const QString argvFile = w.folder.root() + QStringLiteral("argv.txt");
  const QString tool = w.folder.configDir() + QStringLiteral("pdftocairo/pdftocairo");
  // The script writes one argument per line into argv.txt, then hands over to the real renderer so
  // the pages are still made.
  kxt::writeFile(tool,
                 "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + argvFile.toUtf8() + "'\nexec /usr/bin/pdftocairo \"$@\"\n");
  QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // With one process no page range is passed, so only the three arguments below are expected.
  w.tab->session().renderProcesses = 1;
  w.dropPdfs({w.pdf(QStringLiteral("Report.pdf"), 2)});
  kxt::raPdfJpg(w.tab)->setChecked(true);
  // "None" passes no resolution, so the renderer's own default is used.
  kxt::raPdfNone(w.tab)->setChecked(true);
  // The PDF's name goes in front of each page number: Report-001.jpg.
  kxt::raFileName2(w.tab)->setChecked(true);
  kxt::runToEnd(*w.tab);

  EXPECT_EQ(w.states(), QStringList({"Finished"}));
  const QString work = w.workFolder();
  EXPECT_EQ(QString::fromUtf8(kxt::readAll(argvFile)).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
            QStringList({"-jpeg", work + "/PDFToImageTmp.pdf", work + "/PDFToImageTmp/PDFToImageTmp"}));
  // The tool's own default is 150 dpi: 200 x 100 points become 417 x 209 pixels.
  expectImages(w.folder.root() + QStringLiteral("docs/Report"), {"Report-001.jpg", "Report-002.jpg"}, QSize(417, 209));
}

TEST(PdfRun, LaterRunsNeverOverwriteEarlierOutput) {
  PdfWindow w;
  const QString report = w.pdf(QStringLiteral("Report.pdf"), 2);
  w.dropPdfs({report});
  kxt::runToEnd(*w.tab);
  const QString docs = w.folder.root() + QStringLiteral("docs/");
  const QByteArray first = treeDigest(docs + QStringLiteral("Report"));
  ASSERT_EQ(filesIn(docs + QStringLiteral("Report")).size(), 2);

  // The same PDF twice more; the first row stays Finished and is not run again.
  w.dropPdfs({report});
  w.dropPdfs({report});
  kxt::runToEnd(*w.tab);
  EXPECT_EQ(w.states(), QStringList({"Finished", "Finished", "Finished"}));
  // The earlier output is left byte for byte as it was. The new runs take Report_1 and Report_2,
  // in drop order.
  EXPECT_EQ(treeDigest(docs + QStringLiteral("Report")), first);
  EXPECT_EQ(filesIn(docs + QStringLiteral("Report_1")), QStringList({"001.png", "002.png"}));
  EXPECT_EQ(filesIn(docs + QStringLiteral("Report_2")), QStringList({"001.png", "002.png"}));
}

TEST(PdfRun, UnreadablePdfsSkippedAndTheRunGoesOn) {
  PdfWindow w;
  const QString good1 = w.pdf(QStringLiteral("a-good.pdf"), 1);
  const QString damaged = w.folder.path(QStringLiteral("docs/b-damaged.pdf"));
  // It begins like a PDF but has no body, so it reads as damaged rather than as a missing file.
  kxt::writeFile(damaged, "%PDF-1.4\nthis is no PDF at all\n%%EOF\n");
  const QString plain = w.pdf(QStringLiteral("plain.pdf"), 1);
  const QString locked = w.folder.path(QStringLiteral("docs/c-locked.pdf"));
  // qpdf writes an AES-256 encrypted copy with a user password, so the PDF cannot be opened
  // without one. The unencrypted source is removed at once so it is never dropped.
  ASSERT_EQ(QProcess::execute(QStringLiteral("qpdf"),
                              {"--encrypt", "user-secret", "owner-secret", "256", "--", plain, locked}),
            0);
  QFile::remove(plain);
  const QString gone = w.pdf(QStringLiteral("c-gone.pdf"), 1);
  const QString good2 = w.pdf(QStringLiteral("d-good.pdf"), 1);
  w.dropPdfs({good1, damaged, locked, gone, good2});
  // It was listed while it existed; the run must find it gone and skip it without stopping the
  // rest.
  QFile::remove(gone);  // gone since it was dropped
  kxt::runToEnd(*w.tab);

  // Rows by name: a-good, b-damaged, c-gone, c-locked, d-good. Each of the three bad rows ends
  // "Skip", and the good ones around them still finish.
  EXPECT_EQ(w.states(), QStringList({"Finished", "Skip", "Skip", "Skip", "Finished"}));
  // A skipped row says why (a drop lists its files by name).
  EXPECT_EQ(w.tips(), QStringList({QString(), QStringLiteral("The PDF is damaged or is not a PDF.\n") + damaged,
                                   gone + QStringLiteral("\nNo such file or directory"),
                                   QStringLiteral("The PDF is protected by a password.\n") + locked, QString()}))
      << w.tips().join(QLatin1Char('|')).toStdString();
  const QString docs = w.folder.root() + QStringLiteral("docs/");
  EXPECT_EQ(filesIn(docs + QStringLiteral("a-good")), QStringList({"001.png"}));
  EXPECT_EQ(filesIn(docs + QStringLiteral("d-good")), QStringList({"001.png"}));
  EXPECT_FALSE(QFileInfo::exists(docs + QStringLiteral("b-damaged")));
  EXPECT_FALSE(QFileInfo::exists(docs + QStringLiteral("c-locked")));
  EXPECT_TRUE(w.buttonsEnabled());
  // Skipped rows count as failed: 2 finished and 3 failed, out of 5.
  EXPECT_EQ(kxt::lblTotalProgress(w.tab)->text(), QStringLiteral("PDF Convert Over. 2 finished, 3 failed"));
  EXPECT_FALSE(QFileInfo::exists(w.workFolder()));
  // A row that ended in "Skip" is not tried again.
  kxt::runToEnd(*w.tab);
  EXPECT_EQ(w.states(), QStringList({"Finished", "Skip", "Skip", "Skip", "Finished"}));
}

TEST(PdfRun, OddNamesReachTheirOwnFolders) {
  PdfWindow w;
  // A leading dash, both kinds of quote, an apostrophe, a space and non-ASCII letters all make up
  // one name.
  const QString odd = w.pdf(QStringLiteral("-Ann's \"Bericht\" Größe.pdf"), 1);
  const QString pdfs = w.pdf(QStringLiteral("x.pdfs.pdf"), 1);
  const QString out = w.folder.root() + QStringLiteral("my output");
  // The folder is typed before User Path is chosen, so the radio button finds a non-blank edit and
  // keeps it.
  kxt::ediPdfToPngUserPath(w.tab)->setText(out);
  kxt::raPdfUserPath(w.tab)->setChecked(true);
  EXPECT_EQ(kxt::ediPdfToPngUserPath(w.tab)->text(), out);  // a folder in the edit stays
  w.dropPdfs({odd, pdfs});
  kxt::runToEnd(*w.tab);
  EXPECT_EQ(w.states(), QStringList({"Finished", "Finished"}));
  EXPECT_EQ(filesIn(out + QStringLiteral("/-Ann's \"Bericht\" Größe")), QStringList({"001.png"}));
  // Every ".pdf" goes from the name, not only the last one: "x.pdfs.pdf" gives the folder "xs".
  EXPECT_EQ(filesIn(out + QStringLiteral("/xs")), QStringList({"001.png"}));
}

TEST(PdfRun, DropAndDestinationChangesDuringARun) {
  PdfWindow w;
  // Forty pages keep the first PDF running long enough for the probe to act mid-run.
  const QString first = w.pdf(QStringLiteral("First.pdf"), 40);
  const QString second = w.pdf(QStringLiteral("Second.pdf"), 1);
  const QString out = w.folder.root() + QStringLiteral("picked");
  // The folder the picker will hand back when the "+" button opens it.
  w.dialogs.folders << out;
  w.dropPdfs({first});
  bool done = false;
  QStringList statesSeen;
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    // The probe acts only once, as soon as the total label shows the first and only PDF running.
    if (done || !kxt::lblTotalProgress(w.tab)->text().startsWith(QStringLiteral("[ 1 / 1 ]"))) return;
    done = true;
    // While the first PDF renders: a drop, and a switch to "User Path" through the picker.
    w.dropPdfs({second});
    statesSeen = w.states();
    // The picker returns out and switches the tab to User Path while the run goes on.
    w.tab->btnPdfBrowse2Click();
  });
  probe.start(2);
  kxt::runToEnd(*w.tab);
  ASSERT_TRUE(done);
  // The newly dropped row waits behind the running one instead of being refused.
  EXPECT_EQ(statesSeen, QStringList({"Running...", "Waiting..."}));
  EXPECT_TRUE(kxt::raPdfUserPath(w.tab)->isChecked());
  // Both rows finish in the one run, so a PDF dropped mid-run is taken up before the run ends.
  EXPECT_EQ(w.states(), QStringList({"Finished", "Finished"}));
  // The run began with "Same Directory": the folder in the edit when a file finishes counts.
  EXPECT_EQ(filesIn(out + QStringLiteral("/First")).size(), 40);
  EXPECT_EQ(filesIn(out + QStringLiteral("/Second")), QStringList({"001.png"}));
}

TEST(PdfRun, ClosingMidRunEndsTheToolAndRemovesTheWorkingFolder) {
  PdfWindow w;
  const QString big = w.folder.path(QStringLiteral("docs/Big.pdf"));
  // 30 A4-sized pages (595 x 842 points) rendered at 600 dpi below, so the renderers are still
  // busy when the window closes.
  ASSERT_TRUE(kxt::makePdf(big, 30, 595, 842));
  kxt::raPdf600(w.tab)->setChecked(true);
  // Three page ranges render at once; closing ends every one of them.
  w.tab->session().renderProcesses = 3;
  w.dropPdfs({big});
  bool closed = false;
  bool toolGone = false;
  bool folderGone = false;
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    // Closes only once all three renderers are live children and the page label shows a page
    // count.
    if (closed || pdftocairoChildren() < 3 ||
        !kxt::lblPageProgress(w.tab)->text().startsWith(QStringLiteral("PageCount")))
      return;
    closed = true;
    w.form->close();
    // Checked straight after close returns, so the working folder must already be gone by then.
    folderGone = !QFileInfo::exists(w.workFolder());
    // The renderers may take a moment to end; up to 20 s is allowed.
    toolGone = kxt::waitUntil([] { return pdftocairoChildren() == 0; }, 20000);
  });
  probe.start(5);
  kxt::runToEnd(*w.tab);
  ASSERT_TRUE(closed);
  // Closing the form mid-run must end the program through the platform layer.
  EXPECT_TRUE(w.platform.exited);
  EXPECT_TRUE(folderGone);
  EXPECT_TRUE(toolGone);
  EXPECT_FALSE(QFileInfo::exists(w.workFolder()));
  EXPECT_FALSE(w.tab->running());
}

TEST(PdfRun, WorkingFolderLockedByAnotherCopy) {
  PdfWindow w;
  const QString work = w.workFolder();
  // Leftovers that look like another running copy's page and PDF copy.
  QDir().mkpath(work + QStringLiteral("/PDFToImageTmp"));
  kxt::writeFile(work + QStringLiteral("/PDFToImageTmp/PDFToImageTmp-1.png"), "the other copy's page");
  kxt::writeFile(work + QStringLiteral("/PDFToImageTmp.pdf"), "the other copy's PDF");
  QProcess holder;
  // KORVEX_LOCK_HOLDER holds a lock on the working folder and prints "locked" once it has it. The
  // test waits for that line before dropping, so the lock is surely in place first.
  holder.start(QStringLiteral(KORVEX_LOCK_HOLDER), {work});
  ASSERT_TRUE(holder.waitForReadyRead(30000));
  ASSERT_EQ(holder.readLine().trimmed(), QByteArray("locked"));

  w.dropPdfs({w.pdf(QStringLiteral("One.pdf"), 1), w.pdf(QStringLiteral("Two.pdf"), 1)});
  kxt::runToEnd(*w.tab);
  // A single dialog: the run stops at the first PDF instead of trying every row.
  EXPECT_EQ(w.dialogs.messages, QStringList({"PDFToImageTmp.pdf is InUsing!"}));
  // The first row is skipped and the second is never started.
  EXPECT_EQ(w.states(), QStringList({"Skip", "Waiting..."}));
  EXPECT_TRUE(w.buttonsEnabled());
  EXPECT_TRUE(pageLabelStaysStill(*w.tab));
  // The other copy's files are left untouched.
  EXPECT_EQ(kxt::readAll(work + QStringLiteral("/PDFToImageTmp/PDFToImageTmp-1.png")),
            QByteArray("the other copy's page"));
  EXPECT_EQ(kxt::readAll(work + QStringLiteral("/PDFToImageTmp.pdf")), QByteArray("the other copy's PDF"));

  // A holder killed outright leaves no lock: the next run goes through.
  ::kill(pid_t(holder.processId()), SIGKILL);
  ASSERT_TRUE(holder.waitForFinished(30000));
  kxt::runToEnd(*w.tab);
  // The skipped row is not tried again, and Two.pdf is rendered.
  EXPECT_EQ(w.states(), QStringList({"Skip", "Finished"}));
  EXPECT_EQ(filesIn(w.folder.root() + QStringLiteral("docs/Two")), QStringList({"001.png"}));
  // This time the run removes the whole working folder, the other copy's leftovers included.
  EXPECT_FALSE(QFileInfo::exists(work));
}

TEST(PdfRun, CopyHeldOpenByAnotherProgram) {
  PdfWindow w;
  const QString work = w.workFolder();
  kxt::writeFile(work + QStringLiteral("/PDFToImageTmp.pdf"), "held open elsewhere");
  QProcess reader;
  // sleep keeps the working copy open as its standard input for as long as it runs.
  reader.setStandardInputFile(work + QStringLiteral("/PDFToImageTmp.pdf"));
  reader.start(QStringLiteral("sleep"), {QStringLiteral("600")});
  ASSERT_TRUE(reader.waitForStarted());
  w.dropPdfs({w.pdf(QStringLiteral("One.pdf"), 1)});
  kxt::runToEnd(*w.tab);
  reader.kill();
  reader.waitForFinished();
  // An open file is reported with the same message as a locked folder.
  EXPECT_EQ(w.dialogs.messages, QStringList({"PDFToImageTmp.pdf is InUsing!"}));
  EXPECT_EQ(w.states(), QStringList({"Skip"}));
  EXPECT_TRUE(w.buttonsEnabled());
  // The file is neither overwritten nor removed while another program holds it.
  EXPECT_EQ(kxt::readAll(work + QStringLiteral("/PDFToImageTmp.pdf")), QByteArray("held open elsewhere"));
}

TEST(PdfRun, MessagesBeforeARun) {
  PdfWindow w;
  // An empty list gives a dialog and nothing starts.
  kxt::runToEnd(*w.tab);
  EXPECT_EQ(w.dialogs.messages, QStringList({"Please Add files (Drag & Drop Files Or Folder)"}));

  w.dropPdfs({w.pdf(QStringLiteral("One.pdf"), 1)});
  kxt::raPdfUserPath(w.tab)->setChecked(true);
  // Spaces alone count as blank.
  kxt::ediPdfToPngUserPath(w.tab)->setText(QStringLiteral("  "));
  kxt::runToEnd(*w.tab);
  // Still only the first dialog: a blank user folder moves the focus to the edit and shows no new
  // dialog.
  EXPECT_EQ(w.dialogs.messages.size(), 1);  // blank user folder: focus, no message
  EXPECT_TRUE(kxt::ediPdfToPngUserPath(w.tab)->hasFocus());
  EXPECT_EQ(w.states(), QStringList({"Waiting..."}));
  // The working folder is not created when the run is refused.
  EXPECT_FALSE(QFileInfo::exists(w.workFolder()));

  const QByteArray path = qgetenv("PATH");
  // The test folder has no pdftocairo, and none was put in ConvertConfig, so no renderer can be
  // found.
  qputenv("PATH", w.folder.root().toLocal8Bit());
  kxt::runToEnd(*w.tab);
  // PATH is put back at once so the rest of the process finds its tools.
  qputenv("PATH", path);
  EXPECT_EQ(w.dialogs.messages.last(), QStringLiteral("PDF Convert Component Is Not Found"));
  EXPECT_EQ(w.states(), QStringList({"Waiting..."}));
}

// Once no PDF of the list waits, Convert says so instead of doing nothing.
TEST(PdfRun, ConvertWithNothingWaitingSaysSo) {
  PdfWindow w;
  w.dropPdfs({w.pdf(QStringLiteral("One.pdf"), 1)});
  kxt::runToEnd(*w.tab);
  EXPECT_EQ(w.states(), QStringList({"Finished"}));
  EXPECT_TRUE(w.dialogs.messages.isEmpty());
  // Convert again with only a Finished row left.
  kxt::runToEnd(*w.tab);
  EXPECT_EQ(w.dialogs.messages,
            QStringList({"No file in the list is waiting to be converted. Add the files to convert."}));
  EXPECT_EQ(w.states(), QStringList({"Finished"}));
  EXPECT_TRUE(w.buttonsEnabled());
}

TEST(PdfRun, ListOperations) {
  PdfWindow w;
  const QString a = w.pdf(QStringLiteral("a.pdf"), 1);
  // Three drops of the same file give three rows, with IDs 1, 2 and 3.
  w.dropPdfs({a});
  w.dropPdfs({a});
  w.dropPdfs({a});
  // Row index 1 is the second row, ID "2".
  kxt::chooseRow(kxt::pdfListView(w.tab), 1);
  w.tab->btnPdfDeleteClick();
  EXPECT_EQ(w.ids(), QStringList({"1", "3"}));
  // The session's list follows the view, and the deleted row leaves both.
  EXPECT_EQ(w.form->TabSheet2->pdfList().size(), 2);
  w.dropPdfs({a});
  // The new row takes ID 3 again, the same as the last row's.
  EXPECT_EQ(w.ids(), QStringList({"1", "3", "3"}));  // IDs may repeat

  // A marker, to see whether Clear empties the label.
  kxt::lblTotalProgress(w.tab)->setText(QStringLiteral("kept"));
  w.tab->btnPdfClearClick();
  EXPECT_EQ(kxt::rowCount(kxt::pdfListView(w.tab)), 0);
  EXPECT_TRUE(w.form->TabSheet2->pdfList().isEmpty());
  EXPECT_TRUE(kxt::lblTotalProgress(w.tab)->text().isEmpty());
  kxt::lblTotalProgress(w.tab)->setText(QStringLiteral("kept"));
  w.tab->btnPdfClearClick();  // nothing to clear: the labels stay
  EXPECT_EQ(kxt::lblTotalProgress(w.tab)->text(), QStringLiteral("kept"));

  // "User Path" fills the default folder only into a blank edit; "Same Directory" empties it.
  kxt::raPdfUserPath(w.tab)->setChecked(true);
  // Chosen with a blank edit, User Path fills in MyContent under the drive root.
  EXPECT_EQ(kxt::ediPdfToPngUserPath(w.tab)->text(), w.folder.driveRoot() + QStringLiteral("MyContent"));
  kxt::raPdfSameDirectory(w.tab)->setChecked(true);
  EXPECT_TRUE(kxt::ediPdfToPngUserPath(w.tab)->text().isEmpty());
  // "+" through the picker: the picked folder, "User Path" selected, the folder kept.
  w.dialogs.folders << QStringLiteral("/picked/folder");
  w.tab->btnPdfBrowse2Click();
  EXPECT_TRUE(kxt::raPdfUserPath(w.tab)->isChecked());
  EXPECT_EQ(kxt::ediPdfToPngUserPath(w.tab)->text(), QStringLiteral("/picked/folder"));
  // A cancelled picker changes nothing.
  kxt::raPdfSameDirectory(w.tab)->setChecked(true);
  // No folder is picked this time, and Same Directory stays selected.
  w.tab->btnPdfBrowse2Click();
  EXPECT_TRUE(kxt::raPdfSameDirectory(w.tab)->isChecked());
}

TEST(PdfRun, OutputFolderWithoutWritePermission) {
  // The run happens in a child process as an unprivileged user (root may write anywhere).
  QTemporaryDir tmp;
  // Everything lives in a fresh temporary folder, so the permissions set below touch nothing else.
  const QString root = tmp.path();
  const QString prog = root + QStringLiteral("/prog/");
  const QString drive = root + QStringLiteral("/drive/");
  const QString closed = root + QStringLiteral("/closed");
  const QString pdf = root + QStringLiteral("/docs/Report.pdf");
  ASSERT_TRUE(kxt::makePdf(pdf, 2));
  QDir().mkpath(prog + QStringLiteral("ConvertConfig"));
  QDir().mkpath(drive);
  QDir().mkpath(closed);
  // Readable and traversable by everyone, but writable only by the owner.
  const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                    QFile::ReadOther | QFile::ExeOther;
  for (const QString& d : {root, prog, prog + QStringLiteral("ConvertConfig"), root + QStringLiteral("/docs")})
    QFile::setPermissions(d, open);
  // The drive root is writable by all, so a working folder could be made there.
  QFile::setPermissions(drive, open | QFile::WriteGroup | QFile::WriteOther);
  // Closed has no write bit for anyone, owner included, so nothing can be written into it.
  QFile::setPermissions(closed, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                    QFile::ReadOther | QFile::ExeOther);
  QFile::setPermissions(pdf, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

  // The child gets the program folder holding ConvertConfig, the drive root, the closed folder and
  // the PDF, in this order.
  QStringList command{QStringLiteral(KORVEX_PDF_RUN_CHILD), prog, drive, closed, pdf};
  QString program = command.takeFirst();
  // Root ignores write bits, so as root the child is started through setpriv as nobody, in
  // nogroup, with no supplementary groups.
  if (::geteuid() == 0) {
    command.prepend(program);
    command = QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"} + command;
    program = QStringLiteral("setpriv");
  }
  QProcess child;
  child.setProcessChannelMode(QProcess::SeparateChannels);
  child.start(program, command);
  ASSERT_TRUE(child.waitForFinished(120000));
  const QString out = QString::fromUtf8(child.readAllStandardOutput());
  EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
  // The child prints the row's final state; an unwritable output folder must end as "Skip".
  EXPECT_EQ(out, QStringLiteral("state Skip\n"));
  EXPECT_TRUE(QDir(closed).isEmpty());
  // Nothing was written into closed, and no working folder was left on the drive.
  EXPECT_FALSE(QFileInfo::exists(drive + QStringLiteral("ConvertPDFToImageTmpFolder132")));
}

TEST(PdfRun, PageRangesGiveTheSameFilesAsOneRenderer) {
  PdfWindow w;
  kxt::raPdf150(w.tab)->setChecked(true);
  const QString twelve = w.pdf(QStringLiteral("Twelve.pdf"), 12);
  const QString docs = w.folder.root() + QStringLiteral("docs/");
  // One renderer gives the reference output in Twelve.
  w.tab->session().renderProcesses = 1;
  w.dropPdfs({twelve});
  kxt::runToEnd(*w.tab);
  ASSERT_EQ(filesIn(docs + QStringLiteral("Twelve")), numbered(12, QString(), QStringLiteral(".png")));
  const QByteArray one = treeDigest(docs + QStringLiteral("Twelve"));
  // Two to forty processes, forty being more than the twelve pages. Each run goes to the next free
  // folder, Twelve_1 to Twelve_4.
  for (int processes : {2, 5, 12, 40}) {
    w.tab->session().renderProcesses = processes;
    w.dropPdfs({twelve});
    kxt::runToEnd(*w.tab);
  }
  EXPECT_EQ(w.states(), QStringList({"Finished", "Finished", "Finished", "Finished", "Finished"}));
  for (const char* copy : {"Twelve_1", "Twelve_2", "Twelve_3", "Twelve_4"})
    EXPECT_EQ(treeDigest(docs + QString::fromLatin1(copy)), one) << copy;
  EXPECT_FALSE(QFileInfo::exists(w.workFolder()));
}

TEST(PdfRun, EachRangeRendererGetsItsPagesAndTheSameSwitches) {
  PdfWindow w;
  // Notes each call's arguments in a file of its own, then renders for real.
  const QString calls = w.folder.root() + QStringLiteral("calls");
  QDir().mkpath(calls);
  // Each call writes its arguments to call-<its own pid>, so parallel calls do not overwrite each
  // other, then runs the real renderer.
  w.useTool("printf '%s\\n' \"$@\" > '" + calls.toUtf8() + "/call-'$$\nexec /usr/bin/pdftocairo \"$@\"\n");
  w.tab->session().renderProcesses = 3;
  kxt::raPdfJpg(w.tab)->setChecked(true);
  w.dropPdfs({w.pdf(QStringLiteral("Seven.pdf"), 7)});
  kxt::runToEnd(*w.tab);
  EXPECT_EQ(w.states(), QStringList({"Finished"}));
  QList<QStringList> lists;
  for (const QString& call : filesIn(calls))
    lists << QString::fromUtf8(kxt::readAll(calls + QLatin1Char('/') + call))
                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // Index 3 holds the -f value, so sorting by it puts the calls in page order.
  std::sort(lists.begin(), lists.end(),
            [](const QStringList& a, const QStringList& b) { return a.at(3).toInt() < b.at(3).toInt(); });
  const QString work = w.workFolder();
  const QStringList tail{"-jpeg", work + "/PDFToImageTmp.pdf", work + "/PDFToImageTmp/PDFToImageTmp"};
  // Seven pages over three renderers: 7 / 3 = 2, remainder 1, so the first range takes 3 pages (1
  // to 3) and the others 2 each (4 to 5, 6 to 7). Each call gets the same resolution, format and
  // paths.
  EXPECT_EQ(lists, QList<QStringList>({QStringList{"-r", "72", "-f", "1", "-l", "3"} + tail,
                                       QStringList{"-r", "72", "-f", "4", "-l", "5"} + tail,
                                       QStringList{"-r", "72", "-f", "6", "-l", "7"} + tail}));
  expectImages(w.folder.root() + QStringLiteral("docs/Seven"), numbered(7, QString(), QStringLiteral(".jpg")),
               QSize(200, 100));
}

// What a renderer leaves that is not every page whole: the row ends "Skip", says why, and not
// one page reaches the output place. The stand-in renders for real and then does what a full
// disk or a faulty renderer does, which a real disk does not do on demand (see the full-disk
// tests for the real thing).
TEST(PdfRun, OnlyEveryPageWholeIsFinished) {
  // With two processes and two pages, one renderer gets -f 1 and the other -f 2, which the range
  // cases below pick out.
  PdfWindow w;
  const QString page2 = w.workFolder() + QStringLiteral("/PDFToImageTmp/PDFToImageTmp-2.png");
  const struct {
    const char* what;
    int processes;
    QByteArray script;
    const char* state;
    QString tip;
  } cases[] = {
      {"a page cut off", 1, "head -c 300 \"$root-2.png\" > \"$root-x\"; mv \"$root-x\" \"$root-2.png\"", "Skip",
       page2 + "\nIncomplete image"},
      {"an empty page", 1, ": > \"$root-2.png\"", "Skip", page2 + "\nIncomplete image"},
      {"a missing page", 1, "rm \"$root-2.png\"", "Skip", page2 + "\nNo such file or directory"},
      {"a stray file in place of a page", 1, "rm \"$root-2.png\"; cp \"$root-1.png\" \"$root--2096091.png\"", "Skip",
       w.workFolder() + "/PDFToImageTmp/PDFToImageTmp--2096091.png\nNot a page of this PDF"},
      {"a write error, exit code 0", 1, "echo 'libpng error: Write Error' >&2", "Skip", "libpng error: Write Error"},
      {"a write error in one range", 2,
       "case \" $* \" in *' -f 2 '*) echo 'Internal Error: error during png row write' >&2;; esac", "Skip",
       "Internal Error: error during png row write"},
      {"a range that fails with a message", 2,
       "case \" $* \" in *' -f 2 '*) echo 'Syntax Error: no page 2' >&2; exit 3;; esac", "Skip",
       "Syntax Error: no page 2"},
      {"a range that fails silently", 2, "case \" $* \" in *' -f 1 '*) exit 4;; esac", "Skip", "exit code 4"},
      {"remarks only", 2, "echo 'Syntax Warning: odd but fine' >&2", "Finished", QString()},
  };
  const QString docs = w.folder.root() + QStringLiteral("docs/");
  const QString report = w.pdf(QStringLiteral("Report.pdf"), 2);
  for (const auto& c : cases) {
    // root is set to the last argument, the output prefix. The real renderer runs first, and the
    // script stops if it fails. Then comes the case's own action. The exit 0 at the end means only
    // the files or stderr show the damage, except where a case exits itself.
    w.useTool("eval root=\\${$#}\n/usr/bin/pdftocairo \"$@\" || exit\n" + c.script + "\nexit 0\n");
    w.tab->session().renderProcesses = c.processes;
    // Each case starts from an empty list and drops the same Report.pdf.
    w.tab->btnPdfClearClick();
    w.dropPdfs({report});
    kxt::runToEnd(*w.tab);
    EXPECT_EQ(w.states(), QStringList({QString::fromLatin1(c.state)})) << c.what;
    EXPECT_EQ(w.tips(), QStringList({c.tip})) << c.what;
    // A skipped row leaves nothing beside the PDF, neither an output nor a partial folder. The one
    // Finished case comes last because its Report folder would break this check for any case after
    // it.
    if (QString::fromLatin1(c.state) == QStringLiteral("Skip"))
      EXPECT_EQ(entriesIn(docs), QStringList({"Report.pdf"})) << c.what;
    else
      EXPECT_EQ(filesIn(docs + QStringLiteral("Report")), QStringList({"001.png", "002.png"})) << c.what;
    EXPECT_FALSE(QFileInfo::exists(w.workFolder())) << c.what;
    EXPECT_TRUE(w.buttonsEnabled()) << c.what;
  }
}

TEST(PdfRun, PageNamesTooLongLeaveNoFolderBehind) {
  PdfWindow w;
  // The folder's name fits, the page names with the PDF's name in front do not.
  const QString name = QString(250, QLatin1Char('n'));
  const QString pdf = w.pdf(name + QStringLiteral(".pdf"), 2);
  const QString good = w.pdf(QStringLiteral("Good.pdf"), 1);
  // The PDF's name in front of each page is what makes the page names too long.
  kxt::raFileName2(w.tab)->setChecked(true);
  w.dropPdfs({pdf});
  w.dropPdfs({good});
  kxt::runToEnd(*w.tab);
  EXPECT_EQ(w.states(), QStringList({"Skip", "Finished"}));
  const QString docs = w.folder.root() + QStringLiteral("docs/");
  // The partial folder's name is cut to fit.
  EXPECT_TRUE(w.tips().at(0).startsWith(docs + name.left(243) + QStringLiteral(".korvex-part/")))
      << w.tips().at(0).toStdString();
  EXPECT_TRUE(w.tips().at(0).endsWith(QStringLiteral("\nFile name too long"))) << w.tips().at(0).toStdString();
  // No partial folder remains, and the next PDF still finishes.
  EXPECT_EQ(entriesIn(docs), QStringList({"Good", "Good.pdf", name + QStringLiteral(".pdf")}));
  EXPECT_EQ(filesIn(docs + QStringLiteral("Good")), QStringList({"Good-001.png"}));
}

TEST(PdfRun, PdfsSideBySideGiveTheSamePageFilesAsOneAfterTheOther) {
  PdfWindow w;
  const QStringList names({"A.pdf", "B.pdf", "C.pdf", "D.pdf", "E.pdf"});
  const QList<int> pages({1, 5, 2, 7, 3});
  QStringList paths;
  for (int i = 0; i < names.size(); ++i) paths << w.pdf(names[i], pages[i]);
  // A renderer that notes how many renderers run while it starts.
  const QString running = w.folder.path(QStringLiteral("running"));
  const QString log = w.folder.path(QStringLiteral("renderers.log"));
  QDir().mkpath(running);
  // Each renderer leaves a file named by its pid, logs how many such files exist as it starts,
  // then runs the renderer and removes its file. Its own exit code is passed on.
  w.useTool("d='" + running.toUtf8() + "'; touch \"$d/$$\"; ls \"$d\" | wc -l >> '" + log.toUtf8() +
            "'; pdftocairo \"$@\"; rc=$?; rm -f \"$d/$$\"; exit $rc\n");
  // First one PDF at a time, then three side by side; the second pass writes to A_1 to E_1.
  for (const char* atOnce : {"1", "3"}) {
    w.form->st.GlobalInf->SetPDF_Files_At_Once(QString::fromLatin1(atOnce));
    w.tab->btnPdfClearClick();
    w.dropPdfs(paths);
    kxt::runToEnd(*w.tab);
    EXPECT_EQ(w.states(), QStringList({"Finished", "Finished", "Finished", "Finished", "Finished"})) << atOnce;
    EXPECT_TRUE(w.dialogs.messages.isEmpty());
    // The working folder may go a little after the run ends, so up to 20 s is allowed.
    EXPECT_TRUE(kxt::waitUntil([&] { return !QFileInfo::exists(w.workFolder()); }, 20000)) << atOnce;
  }
  for (int i = 0; i < names.size(); ++i) {
    const QString base = w.folder.root() + QStringLiteral("docs/") + names[i].left(1);
    EXPECT_EQ(filesIn(base), numbered(pages[i], QString(), QStringLiteral(".png")));
    // Side by side gives the same names and bytes as one after the other.
    EXPECT_EQ(treeDigest(base), treeDigest(base + QStringLiteral("_1"))) << names[i].toStdString();
  }
  // Together the PDFs never had more renderers at work than the machine has cores.
  int most = 0;
  for (const QByteArray& line : kxt::readAll(log).split('\n'))
    if (!line.trimmed().isEmpty()) most = qMax(most, line.trimmed().toInt());
  // Each logged count includes the renderer itself, so at least 1 is expected.
  EXPECT_GE(most, 1);
  EXPECT_LE(most, QThread::idealThreadCount());
}

// Stop while one PDF's pages are complete in their folder (on show, or waiting for the next)
// and another PDF's renderer works: the complete one stays finished, the other waits again with
// nothing of it left behind, and the working folder goes once the renderer has.
TEST(PdfRun, StopKeepsACompletePdfAndLeavesNothingOfAnIncompleteOne) {
  // Runs once with PDFs one after the other and once two at a time, each in a fresh window.
  for (const char* atOnce : {"1", "2"}) {
    PdfWindow w;
    w.form->st.GlobalInf->SetPDF_Files_At_Once(QString::fromLatin1(atOnce));
    // The PDF of a single page never gets rendered: its renderer waits until it is ended.
    w.useTool(
        "for a; do copy=$last; last=$a; done\n"
        "if pdfinfo \"$copy\" | grep -q '^Pages: *1$'; then sleep 600; fi\n"
        "exec pdftocairo \"$@\"\n");
    w.dropPdfs({w.pdf(QStringLiteral("One.pdf"), 3), w.pdf(QStringLiteral("Two.pdf"), 1)});
    // Starts the run without waiting for it to finish.
    w.tab->btnPdfChangeClick();
    const QString one = w.folder.root() + QStringLiteral("docs/One");
    // The folder takes its name once every page is in it.
    ASSERT_TRUE(kxt::waitUntil([&] { return filesIn(one).size() == 3; }, 60000)) << atOnce;
    // The same button now reads "Stop".
    kxt::btnPdfChange(w.tab)->click();
    // Running ends as soon as Stop is clicked, without waiting for the renderer.
    EXPECT_FALSE(w.tab->running());
    EXPECT_EQ(w.states(), QStringList({"Finished", "Waiting..."})) << atOnce;
    EXPECT_EQ(filesIn(one), numbered(3, QString(), QStringLiteral(".png")));
    // The waiting renderer must be ended, and the working folder removed after it.
    EXPECT_TRUE(kxt::waitUntil([&] { return pdftocairoChildren() == 0; }, 20000));
    EXPECT_TRUE(kxt::waitUntil([&] { return !QFileInfo::exists(w.workFolder()); }, 20000)) << atOnce;
    // Nothing of Two.pdf, no partial folder.
    EXPECT_EQ(entriesIn(w.folder.root() + QStringLiteral("docs")), QStringList({"One", "One.pdf", "Two.pdf"}));
  }
}
