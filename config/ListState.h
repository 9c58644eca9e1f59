#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

#include "run/RunEngine.h"

namespace kx {

// One row of a work list as it is kept across a close: its number in the list, the file, its
// state and, for a "Skip" row, why.
struct SavedRow {
  int number = 0;
  QString path;
  RowState state = RowState::Waiting;
  QString reason;
  bool operator==(const SavedRow& o) const {
    return number == o.number && path == o.path && state == o.state && reason == o.reason;
  }
};

// The media waiting list with the conversion type it was queued for and the output choice.
struct SavedMediaList {
  QString typeId;     // the catalogue's CONV_ID of the chosen type
  QString typeTitle;  // the catalogue's section name of that type, to find it again
  bool sameAsSource = true;
  QString userFolder;  // the typed output folder, as typed
  QList<SavedRow> rows;
};

// The PDF list with its image type, resolution and naming choice.
struct SavedPdfList {
  QString imageType = QStringLiteral("png");  // "png" or "jpeg"
  int dpi = 300;                              // 0: the tool's own default
  bool withPdfName = false;                   // page files carry the PDF's name
  bool besidePdf = true;                      // else under userFolder
  QString userFolder;
  QList<SavedRow> rows;
};

// The packaging tab's source files.
struct SavedPackagingList {
  QList<SavedRow> rows;
};

// What a running file writes and a kill would leave behind: recorded before the tool starts,
// forgotten when the file's work has ended.
enum class LeftoverKind {
  PartialFile,    // a media output under its partial name (NAME.korvex-part.EXT)
  WorkFolder,     // the PDF run's working folder under strCurrentPath
  PartialFolder,  // a PDF's page folder while the pages move in (NAME.korvex-part/)
};
struct Leftover {
  LeftoverKind kind = LeftoverKind::PartialFile;
  QString path;
  bool operator==(const Leftover& o) const { return kind == o.kind && path == o.path; }
};

// Everything one copy of Korvex keeps in its state file.
struct ListState {
  SavedMediaList media;
  SavedPdfList pdf;
  SavedPackagingList packaging;
  QList<Leftover> leftovers;
  bool listsEmpty() const { return media.rows.isEmpty() && pdf.rows.isEmpty() && packaging.rows.isEmpty(); }
};

// The version of the state file's layout this build reads and writes.
constexpr int kListStateVersion = 1;

// The bytes of the state file: JSON with its version.
QByteArray encodeListState(const ListState& state);

// The state read back; false with the reason when the bytes are empty, cut off, not the
// layout of this version, or hold a value this build does not know.
bool decodeListState(const QByteArray& bytes, ListState* state, QString* reason);

// The files from last time that were not converted: the waiting and running rows of the media
// and PDF lists, and every file of the packaging list (it keeps only the files still to go).
int unconvertedCount(const ListState& state);

// A list's rows as they come back: a row that was "Running..." is "Waiting..." again, and a
// waiting row whose file no longer exists is "Skip" with goneText ("%1" the path). Numbers,
// finished rows and skipped rows with their reasons stay as they were.
QList<SavedRow> restoredRows(const QList<SavedRow>& rows, const std::function<bool(const QString&)>& fileExists,
                             const QString& goneText);
// The built-in English text for a file that no longer exists ("%1" the path).
QString defaultGoneText();
// Last time's lists as they come back: the media and PDF rows as restoredRows gives them; the
// packaging list has no states, so a file of it that is gone is not listed again.
ListState listsToRestore(const ListState& offered, const std::function<bool(const QString&)>& fileExists,
                         const QString& goneText);

// A work list's rows as they are kept.
QList<SavedRow> savedRows(const WorkList& list);
// Rows of last time's list added after the engine's rows, with their numbers, states and
// reasons (see restoredRows).
void addRestoredRows(RunEngine& engine, const QList<SavedRow>& rows);

// Whether the lists are offered back at start, from the settings file's Restore_Lists_Flg:
// on unless the value, trimmed, is "OFF" (without letter case); blank or missing is on.
bool offerListsBack(const QString& value);

}  // namespace kx
