#pragma once

#include <QString>
#include <QStringList>

#include "config/LanguageFile.h"

namespace kx {

QString settingsFilePath(const QString& programDir);

// Reads the settings file into the store's seven settings.
ReadResult getConvSetInfo(const QString& path, TGlobalInfo& store);

// What the settings step at start makes of the store's values.
struct PackagingSettings {
  QStringList nameExtensions;    // Encryption_name_extensionList
  QStringList bodyExtensions;    // Encryption_body_extensionList
  QStringList streamExtensions;  // Stream_extensionList
  bool autoDetection = true;
  bool tvStreamEnabled = true;
  bool tvStreamChecked = false;
  int savePathType = 1;  // 1 standard folder, 2 work folder, 3 user folder
  QString userFolder;    // only with type 3
};
PackagingSettings settingsFromStore(const TGlobalInfo& store);
// The files converted side by side, from FFM_Files_At_Once (media) or PDF_Files_At_Once: a
// number from 1, or "AUTO" (also blank or unreadable) for the usable cores, at most 4.
int filesAtOnce(const QString& value, int usableCores);

// The extension list of one setting: bar-separated pieces, the blank ones skipped, untrimmed.
QStringList extensionList(const QString& value);

// The packaging tab's controls as the writer sees them.
struct PackagingControls {
  bool autoDetection = true;
  bool tvStream = false;
  int savePathType = 1;  // 0 when no radio button is checked
  QString userFolder;
  // The folder each tab's add-files dialog last took files from (media, PDF, packaging); blank
  // when it never did.
  QString addFilesFolders[3];
};
// The keys of those folders, in the same order.
QStringList addFilesFolderKeys();
// The new bytes of the settings file (without the byte-order mark), from its old lines as
// read: every line the writer does not manage goes back byte for byte.
QByteArray buildSettingsBytes(const QList<QByteArray>& oldLines, const PackagingControls& c);

struct SaveResult {
  bool written = false;  // false when there was no file, or on failure
  bool ok = true;
  QString error;  // the path and the system's reason
};
// setSave's file work: nothing when the file is missing; otherwise the file is replaced
// through writeFileSafely, so a failure leaves the old bytes whole.
SaveResult saveSettingsFile(const QString& path, const PackagingControls& c);

}  // namespace kx
