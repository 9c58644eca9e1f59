/*
 * Tests reading and rewriting the settings file. Each case writes bytes into a fresh program
 * folder and parses them with getConvSetInfo into a TGlobalInfo store. It then checks what
 * settingsFromStore or filesAtOnce derive from that store. Save cases pass PackagingControls to
 * saveSettingsFile and compare the resulting file byte for byte, including its line endings and
 * the three prefix bytes each expected output starts with. The last cases cover a missing file, a
 * read-only file and a folder the saving user cannot write; in that last case the save runs in a
 * forked child.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "config/GlobalInfo.h"
#include "config/SettingsFile.h"
#include "support/TestSupport.h"

using namespace kx;

namespace {

// Writes the bytes to KorvexSet.cfg in a throwaway program folder, reads them into a store and
// converts the store to PackagingSettings. A failed read is only a non-fatal expectation, so the
// caller still gets the settings of an empty store.
PackagingSettings readSettings(const QByteArray& bytes) {
  kxt::ProgramFolder folder(false);
  const QString path = folder.path(QStringLiteral("KorvexSet.cfg"));
  kxt::writeFile(path, bytes);
  TGlobalInfo g;
  EXPECT_TRUE(getConvSetInfo(path, g).ok);
  return settingsFromStore(g);
}

}  // namespace

// Key case does not matter, and a colon also separates key and value. Spaces around "=" make the
// line count for nothing, so the second row stays all false. A trailing space after "on" is
// accepted. Stream protection only counts with Usb protection on: row four gives all false. Type 3
// keeps its folder with the trailing space, type 2 drops the folder, type 4 falls back to 1, and
// an empty file gives type 1.
TEST(SettingsFile, ValuesAtStart) {
  const struct {
    const char* file;
    bool auto_, enabled, stream;
    int type;
    const char* folder;
  } cases[] = {
      {"usb_key_protection_flg=on\n", true, true, false, 1, ""},
      {"Usb_Key_Protection_Flg = ON\n", false, false, false, 1, ""},
      {"Usb_Key_Protection_Flg:ON\nStream_Protection_Flg=on \n", true, true, true, 1, ""},
      {"Stream_Protection_Flg=ON\nUsb_Key_Protection_Flg=OFF\n", false, false, false, 1, ""},
      {"SavePath_Type=3\r\nSavePath_Value=/media/out \r\n", false, false, false, 3, "/media/out "},
      {"SavePath_Type=2\nSavePath_Value=/x\n", false, false, false, 2, ""},
      {"SavePath_Type=4\n", false, false, false, 1, ""},
      {"", false, false, false, 1, ""},
  };
  // Each check streams the file text, so a failing row names its input.
  for (const auto& c : cases) {
    const PackagingSettings s = readSettings(c.file);
    EXPECT_EQ(s.autoDetection, c.auto_) << c.file;
    EXPECT_EQ(s.tvStreamEnabled, c.enabled) << c.file;
    EXPECT_EQ(s.tvStreamChecked, c.stream) << c.file;
    EXPECT_EQ(s.savePathType, c.type) << c.file;
    EXPECT_EQ(s.userFolder, QString::fromUtf8(c.folder)) << c.file;
  }
}

// Splitting ".mp4| .MOV||.avi " on "|" gives ".mp4", " .MOV", "" and ".avi ". The empty piece is
// dropped and the spaces stay. In the stream list the tab after ".mp4" does not survive. A value
// of only spaces yields an empty list.
TEST(SettingsFile, ExtensionListsKeepPiecesUntrimmedAndSkipBlankOnes) {
  const PackagingSettings s = readSettings(
      "Encryption_name_extension=.mp4| .MOV||.avi \n"
      "Stream_extension=.mp4\t|.mov\n"
      "Encryption_body_extension=  \n");
  // Expected pieces keep the leading space of " .MOV" and the trailing space of ".avi ".
  EXPECT_EQ(s.nameExtensions, QStringList({".mp4", " .MOV", ".avi "}));
  EXPECT_EQ(s.streamExtensions, QStringList({".mp4", ".mov"}));
  // A value of only spaces yields no extension at all rather than one blank entry.
  EXPECT_TRUE(s.bodyExtensions.isEmpty());
}

// Every expected output uses CRLF endings and adds them to a last line that had none. In case one
// the unknown "a note" line stays, the Usb key is respelled with OFF, and Type is written before
// Value; the "ignored" folder becomes an empty value for type 1. Case two keeps a single copy of
// the prefix bytes. Case three turns bare CR endings into CRLF, returns the indented Usb line
// unchanged and adds no Type line, and the old Value line goes. Case four, type 0, leaves only the
// prefix.
TEST(SettingsFile, RewriteByteForByte) {
  const struct {
    const char* before;
    PackagingControls controls;
    const char* after;
  } cases[] = {
      {"a note\r\nusb_key_protection_flg=on\r\nSavePath_Value=x\r\nSavePath_Type=3",
       {false, false, 1, QStringLiteral("ignored")},
       "\xEF\xBB\xBF"
       "a note\r\nUsb_Key_Protection_Flg=OFF\r\nSavePath_Type=1\r\nSavePath_Value=\r\n"},
      {"\xEF\xBB\xBF"
       "SavePath_Type=1\nStream_Protection_Flg=OFF\n",
       {true, true, 3, QStringLiteral(" /media/Out ")},
       "\xEF\xBB\xBF"
       "SavePath_Type=3\r\nSavePath_Value= /media/Out \r\nStream_Protection_Flg=ON\r\n"},
      {"Encryption_name_extension=.mp4|.mov\r  Usb_Key_Protection_Flg=ON\rSavePath_Value=/old\r",
       {true, false, 2, QString()},
       "\xEF\xBB\xBF"
       "Encryption_name_extension=.mp4|.mov\r\n  Usb_Key_Protection_Flg=ON\r\n"},
      {"SavePath_Type=2\n", {true, false, 0, QString()}, "\xEF\xBB\xBF"},
  };
  for (const auto& c : cases) {
    kxt::ProgramFolder folder(false);
    const QString path = folder.path(QStringLiteral("KorvexSet.cfg"));
    kxt::writeFile(path, c.before);
    const SaveResult r = saveSettingsFile(path, c.controls);
    // A save that rewrote the file must report both ok and written.
    EXPECT_TRUE(r.ok && r.written) << c.before;
    EXPECT_EQ(kxt::readAll(path), QByteArray(c.after)) << c.before;
  }
}

// AUTO in any letter case, 0 and an empty value all give the core count capped at 4: 2 cores give
// 2, 16 give 4, 6 give 4. An explicit 1 or 3 is used as is, even above the core count, as with 3
// on 2 cores. The FFM key and an empty file leave the PDF value at auto.
TEST(SettingsFile, PdfFilesAtOnceReadDefaultedAndWrittenBackAsFound) {
  const struct {
    const char* file;
    int cores;
    int files;
  } cases[] = {
      {"PDF_Files_At_Once=AUTO\n", 2, 2},
      {"pdf_files_at_once=auto\n", 16, 4},
      {"PDF_Files_At_Once=1\n", 8, 1},
      {"PDF_Files_At_Once=3\n", 2, 3},
      {"PDF_Files_At_Once=0\n", 2, 2},
      {"PDF_Files_At_Once=\n", 6, 4},
      // The media key does not count for PDFs.
      {"FFM_Files_At_Once=1\n", 2, 2},
      {"", 3, 3},
  };
  for (const auto& c : cases) {
    kxt::ProgramFolder folder(false);
    const QString path = folder.path(QStringLiteral("KorvexSet.cfg"));
    kxt::writeFile(path, c.file);
    TGlobalInfo g;
    ASSERT_TRUE(getConvSetInfo(path, g).ok) << c.file;
    // The file's value reaches filesAtOnce through the store getter, together with the machine's
    // core count.
    EXPECT_EQ(filesAtOnce(g.GetPDF_Files_At_Once(), c.cores), c.files) << c.file << " on " << c.cores;
  }
  // Saving keeps the PDF line exactly as found, with its odd case and spaces around the value. It
  // comes back once, at the end, after the rewritten Type line.
  for (const QByteArray& line : {QByteArray("pdf_files_at_once= 1 \r\n"), QByteArray("PDF_Files_At_Once=AUTO\r\n")}) {
    kxt::ProgramFolder folder(false);
    const QString path = folder.path(QStringLiteral("KorvexSet.cfg"));
    kxt::writeFile(path, "SavePath_Type=1\r\n" + line);
    ASSERT_TRUE(saveSettingsFile(path, {true, false, 2, QString()}).ok);
    const QByteArray saved = kxt::readAll(path);
    EXPECT_TRUE(saved.endsWith("\r\n" + line)) << saved.toStdString();
    EXPECT_EQ(saved.count(line), 1);
  }
}

// These media rows follow the PDF rules and add more. A negative value or a non-number means auto:
// -2 on 1 core gives 1, "two" on 3 cores gives 3. Zero cores still give 1, and 1000 is capped at
// 64.
TEST(SettingsFile, MediaFilesAtOnceReadDefaultedAndWrittenBackAsFound) {
  const struct {
    const char* file;
    int cores;
    int files;
  } cases[] = {
      {"FFM_Files_At_Once=AUTO\n", 2, 2},  {"ffm_files_at_once=auto\n", 16, 4},
      {"FFM_Files_At_Once=3\n", 2, 3},     {"FFM_Files_At_Once= 1 \r\n", 8, 1},
      {"FFM_Files_At_Once=0\n", 2, 2},     {"FFM_Files_At_Once=-2\n", 1, 1},
      {"FFM_Files_At_Once=two\n", 3, 3},   {"FFM_Files_At_Once=\n", 6, 4},
      {"SavePath_Type=1\n", 2, 2},         {"", 0, 1},
      {"FFM_Files_At_Once=1000\n", 2, 64},
  };
  for (const auto& c : cases) {
    kxt::ProgramFolder folder(false);
    const QString path = folder.path(QStringLiteral("KorvexSet.cfg"));
    kxt::writeFile(path, c.file);
    TGlobalInfo g;
    ASSERT_TRUE(getConvSetInfo(path, g).ok) << c.file;
    EXPECT_EQ(filesAtOnce(g.GetFFM_Files_At_Once(), c.cores), c.files) << c.file << " on " << c.cores;
  }
  // A missing file counts as AUTO.
  EXPECT_EQ(filesAtOnce(TGlobalInfo().GetFFM_Files_At_Once(), 3), 3);

  // Saving the packaging tab's choices leaves the key as it was, or away.
  for (const QByteArray& line : {QByteArray("ffm_files_at_once= 3 \r\n"), QByteArray("FFM_Files_At_Once=AUTO\r\n")}) {
    // Each saved line runs in its own folder, so no earlier file is rewritten.
    kxt::ProgramFolder folder(false);
    const QString path = folder.path(QStringLiteral("KorvexSet.cfg"));
    kxt::writeFile(path, "SavePath_Type=1\r\n" + line);
    ASSERT_TRUE(saveSettingsFile(path, {true, false, 2, QString()}).ok);
    const QByteArray saved = kxt::readAll(path);
    // The changed type shows the save did rewrite the file while leaving the media line alone.
    EXPECT_TRUE(
        saved.startsWith("\xEF\xBB\xBF"
                         "SavePath_Type=2\r\n"))
        << saved.toStdString();
    EXPECT_TRUE(saved.endsWith("\r\n" + line)) << saved.toStdString();
    EXPECT_EQ(saved.count(line), 1);
  }
}

// The path is built by hand in the config folder, and the folder is given no settings file. The
// save answers ok but not written, and creates nothing.
TEST(SettingsFile, NoFileIsNeverCreated) {
  kxt::ProgramFolder folder(false);
  const QString path = folder.configDir() + QStringLiteral("KorvexSet.cfg");
  const SaveResult r = saveSettingsFile(path, {});
  EXPECT_TRUE(r.ok);
  EXPECT_FALSE(r.written);
  EXPECT_FALSE(QFileInfo::exists(path));
}

// Only the read bits are left on the file. The save must still replace its contents, and
// afterwards the owner can write it again.
TEST(SettingsFile, ReadOnlyFileIsRewrittenAndWritableAfterwards) {
  kxt::ProgramFolder folder(false);
  const QString path = folder.path(QStringLiteral("KorvexSet.cfg"));
  kxt::writeFile(path, "Usb_Key_Protection_Flg=ON\n");
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
  EXPECT_TRUE(saveSettingsFile(path, {false, false, 1, QString()}).written);
  EXPECT_EQ(kxt::readAll(path), QByteArray("\xEF\xBB\xBF"
                                           "Usb_Key_Protection_Flg=OFF\r\n"));
  EXPECT_TRUE(QFile::permissions(path) & QFileDevice::WriteOwner);
}

// The folder is 0555 and the file 0444, so neither the file nor a replacement can be written. The
// child exits 3 if it cannot drop privileges, 0 if the result reports failure with the path at the
// start of the error, and 1 otherwise. The parent then checks the old bytes are untouched. The
// final chmod gives the folder back its write bit, without which its entries cannot be deleted.
TEST(SettingsFile, FailedSaveKeepsTheOldBytesAndSaysWhy) {
  kxt::ProgramFolder folder(false);
  const QString dir = folder.root() + QStringLiteral("locked");
  const QString path = folder.path(QStringLiteral("locked/KorvexSet.cfg"));
  const QByteArray old = "Usb_Key_Protection_Flg=ON\nSavePath_Type=1\n";
  kxt::writeFile(path, old);
  ::chmod(QFile::encodeName(folder.root()).constData(), 0755);
  ::chmod(QFile::encodeName(dir).constData(), 0555);
  ::chmod(QFile::encodeName(path).constData(), 0444);
  // Root may write anywhere: the save runs in a child as an unprivileged user.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The group is set before the user, since after setuid the process could no longer change its
    // group.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    const SaveResult r = saveSettingsFile(path, {false, false, 1, QString()});
    ::_exit(!r.ok && !r.written && r.error.startsWith(path) ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child that died from a signal fails here rather than reading as exit code 0.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The old bytes must survive a refused save, not be cut short or replaced.
  EXPECT_EQ(kxt::readAll(path), old);
  ::chmod(QFile::encodeName(dir).constData(), 0755);
}

// The add-files dialogs' last folders: read into the store, replaced where the file has their
// lines, added at the end of a file from before them once there is a folder to keep.
TEST(SettingsFile, AddFilesFoldersReadAndWrittenBack) {
  kxt::ProgramFolder folder(false);
  const QString path = folder.path(QStringLiteral("KorvexSet.cfg"));
  // The file starts with a Pdf folder line, an unrelated line and no Media line.
  kxt::writeFile(path, "SavePath_Type=1\r\nAddFiles_Folder_Pdf=/old/pdf\r\nother=x\r\n");
  TGlobalInfo g;
  ASSERT_TRUE(getConvSetInfo(path, g).ok);
  EXPECT_EQ(g.GetAddFiles_Folder_Pdf(), QStringLiteral("/old/pdf"));
  EXPECT_EQ(g.GetAddFiles_Folder_Media(), QString());

  PackagingControls c;
  // Index 0 holds the media folder and index 1 the PDF folder, matching the expected output below.
  c.addFilesFolders[0] = QStringLiteral("/new/media");
  c.addFilesFolders[1] = QStringLiteral("/new/pdf");
  // The Pdf line is replaced in place and the Media line is appended after "other=x". A
  // SavePath_Value line appears after the Type line.
  ASSERT_TRUE(saveSettingsFile(path, c).written);
  EXPECT_EQ(kxt::readAll(path), QByteArray("\xEF\xBB\xBF"
                                           "SavePath_Type=1\r\nSavePath_Value=\r\nAddFiles_Folder_Pdf=/new/pdf\r\n"
                                           "other=x\r\nAddFiles_Folder_Media=/new/media\r\n"));
}
