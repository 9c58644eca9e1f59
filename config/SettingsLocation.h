#pragma once

#include <QString>

#include "config/SettingsFile.h"

namespace kx {

// KorvexSet.cfg in the per-user folder.
QString userSettingsFilePath(const QString& userConfigDir);

// The settings file the start reads: the per-user copy when it exists, else the one beside
// the program (which may be missing too; then nothing is read).
QString settingsFileToRead(const QString& programDir, const QString& userConfigDir);

// Where a save goes. An installed tree belongs to root, so a user who can write neither the
// file beside the program nor its folder gets a per-user copy made from it; a portable tree
// (build folder, USB stick) keeps its settings beside the program.
struct SettingsSaveTarget {
  QString path;      // the file the save rewrites; empty when there is no settings file at all
  QString copyFrom;  // when set, the per-user copy at `path` is first made from this file
};
SettingsSaveTarget settingsSaveTarget(const QString& programDir, const QString& userConfigDir);

// setSave's file work with the choice of file: makes the per-user copy when the target asks
// for it, then rewrites the chosen file. A failed first save leaves no per-user copy behind.
SaveResult saveSettings(const QString& programDir, const QString& userConfigDir, const PackagingControls& c);

// The folder of Korvex's own state (the lists kept across a close, what running files write),
// beside the settings: the per-user folder when the settings are kept per user, else
// ConvertConfig/ beside the program when it can be written, else the per-user folder.
QString stateFolder(const QString& programDir, const QString& userConfigDir);
// The folder beside the program that stateFolder() passed over because it exists but can no
// longer be written (a read-only mount, rights taken away): last time's lists are read from
// there and kept in stateFolder() from now on. Empty when there is no such folder.
QString unwritableStateFolder(const QString& programDir, const QString& userConfigDir);

}  // namespace kx
