/*
 * Keeps a JSON record of converted sources and of files Korvex made, each keyed by path with a
 * size and modification stamp. load fills two hashes from the file, and taken checks a path and
 * stamp against both. remember reads the file again, lays what is in memory over it, and writes
 * the result back through writeFileSafely. readFile and writeList share the format: one object
 * with two arrays of {path, size, modified} entries.
 */
#include "run/ConvertedFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kx {

namespace {

const QString kSources = QStringLiteral("converted");
const QString kMade = QStringLiteral("made");

void readList(const QJsonArray& array, QHash<QString, FileStamp>* into) {
  for (const QJsonValue& v : array) {
    const QJsonObject o = v.toObject();
    const QString path = o.value(QStringLiteral("path")).toString();
    // An entry with no path is skipped, so one damaged entry does not spoil the rest.
    if (path.isEmpty()) continue;
    // JSON numbers are doubles, so the stamp goes through double. A missing size reads as -1 and a
    // missing modified time as 0.
    into->insert(path, {qint64(o.value(QStringLiteral("size")).toDouble(-1)),
                        qint64(o.value(QStringLiteral("modified")).toDouble())});
  }
}

// A file that is gone from a folder still there is forgotten; one on a folder that is away (a
// mount not there now) is kept for its return.
QJsonArray writeList(const QHash<QString, FileStamp>& list) {
  QJsonArray array;
  for (auto it = list.begin(); it != list.end(); ++it) {
    // Example: /media/stick/a.mp4 is missing and /media/stick is missing too, so the entry is
    // kept. /home/u/in/a.mp4 is missing but /home/u/in exists, so the entry is dropped.
    if (!QFileInfo::exists(it.key()) && QFileInfo(QFileInfo(it.key()).absolutePath()).isDir()) continue;
    array.append(QJsonObject{{QStringLiteral("path"), it.key()},
                             {QStringLiteral("size"), double(it.value().size)},
                             {QStringLiteral("modified"), double(it.value().modified)}});
  }
  return array;
}

bool readFile(const QString& path, QHash<QString, FileStamp>* sources, QHash<QString, FileStamp>* made,
              QString* reason) {
  // A missing file is not an error, and the hashes are left as they were.
  if (!QFileInfo::exists(path)) return true;
  QByteArray bytes;
  if (!readRegularFile(path, &bytes, reason)) return false;
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
  if (!doc.isObject()) {
    *reason = error.errorString();
    return false;
  }
  // insert replaces entries with the same path, so in load the file's stamps overwrite any already
  // held in memory.
  readList(doc.object().value(kSources).toArray(), sources);
  readList(doc.object().value(kMade).toArray(), made);
  return true;
}

}  // namespace

QString ConvertedFiles::pathIn(const QString& stateFolder) {
  QString folder = stateFolder;
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder + QStringLiteral("KorvexWatched.json");
}

ConvertedFiles::ConvertedFiles(QString filePath) : path_(std::move(filePath)) {}

QString ConvertedFiles::load() {
  QString reason;
  // An empty string means success; otherwise the message reads "path: reason".
  if (!readFile(path_, &sources_, &made_, &reason)) return path_ + QStringLiteral(": ") + reason;
  return {};
}

bool ConvertedFiles::taken(const QString& path, const FileStamp& stamp) const {
  const auto s = sources_.constFind(path);
  // Either list counts, but only with an exactly equal stamp; a changed size or time makes the
  // file new again.
  if (s != sources_.constEnd() && s.value() == stamp) return true;
  const auto m = made_.constFind(path);
  return m != made_.constEnd() && m.value() == stamp;
}

WriteResult ConvertedFiles::remember(const QString& source, const FileStamp& stamp, const QString& output) {
  // What other watches saved meanwhile stays; what this one knows is newer.
  QHash<QString, FileStamp> sources, made;
  QString reason;
  // The result is ignored: an unreadable file counts as empty here, and the write below replaces
  // it with what this watch knows.
  readFile(path_, &sources, &made, &reason);
  sources_.insert(source, stamp);
  // The output's stamp is read now, after it is finished, so its later appearance in a watched
  // folder matches.
  if (!output.isEmpty() && QFileInfo(output).isFile()) made_.insert(output, FolderWatch::stampOf(output));
  // Entries in memory are laid over those read from disk, and the merged hashes then become this
  // object's memory.
  for (auto it = sources_.begin(); it != sources_.end(); ++it) sources.insert(it.key(), it.value());
  for (auto it = made_.begin(); it != made_.end(); ++it) made.insert(it.key(), it.value());
  sources_ = sources;
  made_ = made;
  // A failure to create the state folder shows up as the failed write below.
  QDir().mkpath(QFileInfo(path_).absolutePath());
  const QJsonObject o{{kSources, writeList(sources_)}, {kMade, writeList(made_)}};
  return writeFileSafely(path_, QJsonDocument(o).toJson(QJsonDocument::Indented));
}

}  // namespace kx
