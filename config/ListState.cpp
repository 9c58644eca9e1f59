/*
 * Turns a ListState into indented JSON under a version key and back, then derives from a decoded
 * state what a restart offers and restores. Decoding reads every field through Reader, which
 * remembers only the first value that does not fit while reading goes on; decodeListState checks
 * that problem once at the end and writes *state only when there is none. The two name tables
 * serve both directions, so a written name is the same string the reader matches. savedRows and
 * addRestoredRows carry rows between a WorkList or RunEngine and their saved form.
 */
#include "config/ListState.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QVariant>

#include "util/TextRules.h"

namespace kx {

namespace {

// The root key holding the layout number; decodeListState refuses any file whose number differs
// from kListStateVersion.
const QString kVersionKey = QStringLiteral("korvex-lists");

struct StateName {
  RowState state;
  const char* name;
};
// A RowState missing from this table is written as an empty "state", which the reader then refuses
// as unknown.
const StateName kStateNames[] = {{RowState::Waiting, "waiting"},
                                 {RowState::Running, "running"},
                                 {RowState::Finished, "finished"},
                                 {RowState::Skip, "skip"}};

struct KindName {
  LeftoverKind kind;
  const char* name;
};
// A kind missing from this table gets no "kind" key when written, so reading it back refuses the
// whole file.
const KindName kKindNames[] = {{LeftoverKind::PartialFile, "partial-file"},
                               {LeftoverKind::WorkFolder, "work-folder"},
                               {LeftoverKind::PartialFolder, "partial-folder"}};

QString stateName(RowState s) {
  for (const StateName& n : kStateNames)
    if (n.state == s) return QLatin1String(n.name);
  return {};
}

QJsonArray rowsToJson(const QList<SavedRow>& rows) {
  QJsonArray out;
  for (const SavedRow& r : rows) {
    QJsonObject o;
    o[QStringLiteral("number")] = r.number;
    o[QStringLiteral("path")] = r.path;
    o[QStringLiteral("state")] = stateName(r.state);
    if (!r.reason.isEmpty()) o[QStringLiteral("reason")] = r.reason;
    out.append(o);
  }
  return out;
}

// Reads with a reason for the first value that does not fit, so a file written by another
// build is never half taken.
class Reader {
 public:
  QString problem;

  // A missing key gives an empty object, so every later read from it takes its fallback; a
  // non-object is noted and toObject also yields an empty object.
  QJsonObject object(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) return {};
    if (!v.isObject()) fail(key);
    return v.toObject();
  }
  // A non-string value is noted and toString gives an empty string in place of the fallback.
  QString text(const QJsonObject& o, const char* key, const QString& fallback = QString()) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) return fallback;
    if (!v.isString()) fail(key);
    return v.toString();
  }
  bool flag(const QJsonObject& o, const char* key, bool fallback) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) return fallback;
    if (!v.isBool()) fail(key);
    // toBool returns the fallback for a value that is not a bool, after the problem is noted.
    return v.toBool(fallback);
  }
  int number(const QJsonObject& o, const char* key, int fallback) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) return fallback;
    // The -1 default makes a non-number fail the range test too. Example: 300 passes; 150.5 fails
    // because int(150.5) is 150; -1 and 2e9 fail the range.
    const double d = v.toDouble(-1);
    // Compared as a double first: a number beyond int is no int to cast to.
    if (!v.isDouble() || !(d >= 0 && d <= 1e9) || d != double(int(d))) {
      fail(key);
      return fallback;
    }
    return int(d);
  }
  // A missing "rows" gives no rows; a non-array is noted and toArray then gives an empty array, so
  // the loop does not run. The first item that is not an object stops the list there.
  QList<SavedRow> rows(const QJsonObject& list) {
    QList<SavedRow> out;
    const QJsonValue v = list.value(QStringLiteral("rows"));
    if (v.isUndefined()) return out;
    if (!v.isArray()) fail("rows");
    for (const QJsonValue& item : v.toArray()) {
      if (!item.isObject()) {
        fail("rows");
        break;
      }
      const QJsonObject o = item.toObject();
      SavedRow r;
      r.number = number(o, "number", 0);
      r.path = text(o, "path");
      r.reason = text(o, "reason");
      const QString state = text(o, "state");
      bool known = false;
      // The names are distinct, so at most one entry matches and sets the state.
      for (const StateName& n : kStateNames) {
        if (state == QLatin1String(n.name)) {
          r.state = n.state;
          known = true;
        }
      }
      if (!known) fail("state");
      // A row is a file, so a row without a path refuses the file.
      if (r.path.isEmpty()) fail("path");
      out << r;
    }
    return out;
  }

 private:
  // Only the first problem is kept, so the message names the earliest bad key in reading order.
  void fail(const char* key) {
    if (problem.isEmpty()) problem = QStringLiteral("unexpected value of \"%1\"").arg(QLatin1String(key));
  }
};

}  // namespace

QByteArray encodeListState(const ListState& s) {
  QJsonObject media;
  media[QStringLiteral("typeId")] = s.media.typeId;
  media[QStringLiteral("typeTitle")] = s.media.typeTitle;
  media[QStringLiteral("sameAsSource")] = s.media.sameAsSource;
  media[QStringLiteral("userFolder")] = s.media.userFolder;
  media[QStringLiteral("rows")] = rowsToJson(s.media.rows);

  QJsonObject pdf;
  pdf[QStringLiteral("imageType")] = s.pdf.imageType;
  pdf[QStringLiteral("dpi")] = s.pdf.dpi;
  pdf[QStringLiteral("withPdfName")] = s.pdf.withPdfName;
  pdf[QStringLiteral("besidePdf")] = s.pdf.besidePdf;
  pdf[QStringLiteral("userFolder")] = s.pdf.userFolder;
  pdf[QStringLiteral("rows")] = rowsToJson(s.pdf.rows);

  QJsonObject packaging;
  packaging[QStringLiteral("rows")] = rowsToJson(s.packaging.rows);

  QJsonArray leftovers;
  for (const Leftover& l : s.leftovers) {
    QJsonObject o;
    for (const KindName& k : kKindNames)
      if (k.kind == l.kind) o[QStringLiteral("kind")] = QLatin1String(k.name);
    o[QStringLiteral("path")] = l.path;
    leftovers.append(o);
  }

  QJsonObject root;
  root[kVersionKey] = kListStateVersion;
  root[QStringLiteral("media")] = media;
  root[QStringLiteral("pdf")] = pdf;
  root[QStringLiteral("packaging")] = packaging;
  root[QStringLiteral("leftovers")] = leftovers;
  // The version goes in the same object as the lists, so a reader checks it before any field.
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool decodeListState(const QByteArray& bytes, ListState* state, QString* reason) {
  auto refuse = [&](const QString& why) {
    if (reason) *reason = why;
    return false;
  };
  // Whitespace-only bytes get their own reason before parsing.
  if (bytes.trimmed().isEmpty()) return refuse(QStringLiteral("the file is empty"));
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError)
    return refuse(QStringLiteral("not readable at byte %1: %2").arg(error.offset).arg(error.errorString()));
  if (!doc.isObject()) return refuse(QStringLiteral("not readable: no object"));
  const QJsonObject root = doc.object();
  const QJsonValue version = root.value(kVersionKey);
  // The version must be a JSON number equal to kListStateVersion; a string "1" is refused. A
  // missing key gives "version none, not 1".
  if (!version.isDouble() || version.toDouble() != kListStateVersion) {
    const QString found = version.isUndefined() ? QStringLiteral("none") : version.toVariant().toString();
    return refuse(QStringLiteral("version %1, not %2").arg(found).arg(kListStateVersion));
  }

  Reader r;
  // Fields are read into a local state, so a refused file leaves *state as it was.
  ListState s;
  const QJsonObject media = r.object(root, "media");
  s.media.typeId = r.text(media, "typeId");
  s.media.typeTitle = r.text(media, "typeTitle");
  // Missing keys take the layout's defaults: sameAsSource and besidePdf true, withPdfName false,
  // imageType "png" and dpi 300 from SavedPdfList.
  s.media.sameAsSource = r.flag(media, "sameAsSource", true);
  s.media.userFolder = r.text(media, "userFolder");
  s.media.rows = r.rows(media);

  const QJsonObject pdf = r.object(root, "pdf");
  s.pdf.imageType = r.text(pdf, "imageType", s.pdf.imageType);
  // Only "png" and "jpeg" are known image types; the check keeps an earlier problem in place.
  if (s.pdf.imageType != QLatin1String("png") && s.pdf.imageType != QLatin1String("jpeg") && r.problem.isEmpty())
    r.problem = QStringLiteral("unexpected value of \"imageType\"");
  s.pdf.dpi = r.number(pdf, "dpi", s.pdf.dpi);
  s.pdf.withPdfName = r.flag(pdf, "withPdfName", false);
  s.pdf.besidePdf = r.flag(pdf, "besidePdf", true);
  s.pdf.userFolder = r.text(pdf, "userFolder");
  s.pdf.rows = r.rows(pdf);

  // A missing "packaging" object yields an empty object, hence no packaging rows.
  s.packaging.rows = r.rows(r.object(root, "packaging"));

  const QJsonValue leftovers = root.value(QStringLiteral("leftovers"));
  if (!leftovers.isUndefined() && !leftovers.isArray() && r.problem.isEmpty())
    r.problem = QStringLiteral("unexpected value of \"leftovers\"");
  // A non-array "leftovers" gives an empty array here, so only the problem above is recorded; a
  // non-object item reads as an empty object, with empty kind and path.
  for (const QJsonValue& item : leftovers.toArray()) {
    const QJsonObject o = item.toObject();
    const QString kind = r.text(o, "kind");
    Leftover l;
    l.path = r.text(o, "path");
    bool known = false;
    for (const KindName& k : kKindNames) {
      if (kind == QLatin1String(k.name)) {
        l.kind = k.kind;
        known = true;
      }
    }
    if ((!known || l.path.isEmpty() || !item.isObject()) && r.problem.isEmpty())
      r.problem = QStringLiteral("unexpected value of \"leftovers\"");
    // Appended even when unfit, since any problem refuses the whole state below.
    s.leftovers << l;
  }
  if (!r.problem.isEmpty()) return refuse(r.problem);
  *state = s;
  return true;
}

int unconvertedCount(const ListState& s) {
  // Every packaging row counts, as that list keeps only files still to go. Example: media rows
  // Waiting, Finished, Running, a PDF row Skip and two packaging rows give 4.
  int n = int(s.packaging.rows.size());
  for (const QList<SavedRow>* rows : {&s.media.rows, &s.pdf.rows})
    for (const SavedRow& r : *rows)
      if (r.state == RowState::Waiting || r.state == RowState::Running) ++n;
  return n;
}

QList<SavedRow> restoredRows(const QList<SavedRow>& rows, const std::function<bool(const QString&)>& fileExists,
                             const QString& goneText) {
  QList<SavedRow> out = rows;
  for (SavedRow& r : out) {
    // Running turns Waiting first, so the existence check that follows covers it too.
    if (r.state == RowState::Running) r.state = RowState::Waiting;
    if (r.state == RowState::Waiting && !fileExists(r.path)) {
      r.state = RowState::Skip;
      // An empty goneText takes the built-in text; path "/a.mp4" gives "The file no longer exists:
      // /a.mp4".
      r.reason = (goneText.isEmpty() ? defaultGoneText() : goneText).arg(r.path);
    }
  }
  return out;
}

QString defaultGoneText() { return QStringLiteral("The file no longer exists: %1"); }

ListState listsToRestore(const ListState& offered, const std::function<bool(const QString&)>& fileExists,
                         const QString& goneText) {
  ListState out = offered;
  out.media.rows = restoredRows(offered.media.rows, fileExists, goneText);
  out.pdf.rows = restoredRows(offered.pdf.rows, fileExists, goneText);
  // Packaging rows have no state to mark, so a gone file is dropped rather than turned into Skip.
  out.packaging.rows.clear();
  for (const SavedRow& row : offered.packaging.rows)
    if (fileExists(row.path)) out.packaging.rows << row;
  return out;
}

// " off " trims and upper-cases to "OFF", giving false; "", "no" or "Off1" give true.
bool offerListsBack(const QString& value) { return trimText(value).toUpper() != QLatin1String("OFF"); }

QList<SavedRow> savedRows(const WorkList& list) {
  QList<SavedRow> rows;
  rows.reserve(list.count());
  for (int i = 0; i < list.count(); ++i) {
    const RunItem& item = list.at(i);
    // Number, path, state and reason are taken as the list holds them, in list order.
    rows << SavedRow{item.number, item.path, item.state, item.reason};
  }
  return rows;
}

void addRestoredRows(RunEngine& engine, const QList<SavedRow>& rows) {
  // Rows go to the engine in their saved order, each with its saved number, state and reason.
  for (const SavedRow& row : rows) engine.addRestored(row.path, row.number, row.state, row.reason);
}

}  // namespace kx
