/*
 * Reads and rewrites INI-style profile files line by line, without keeping any parsed model. read
 * scans for the first section with a matching name and returns the first matching key inside it.
 * writeKeys holds the file twice, as raw byte lines and as decoded lines, in the same order: it
 * searches the decoded lines, edits both lists at the same index, and writes only the raw ones
 * back. Both lists must therefore have the same number of lines, and writeKeys refuses to write
 * when they differ.
 */
#include "launcher/ProfileFile.h"

#include <QFile>
#include <QStringList>

#include "config/KeyLineReader.h"
#include "platform/SafeFile.h"

namespace kx {

namespace {

QStringList readLines(const QString& path) {
  QFile f(path);
  // An unreadable or missing file gives no lines, so read returns an empty value.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return splitLines(f.readAll());
}

// The section name of a "[name]" line, or a null string for other lines.
QString sectionName(const QString& line) {
  const QString t = line.trimmed();
  if (!t.startsWith(QLatin1Char('['))) return {};
  const qsizetype close = t.indexOf(QLatin1Char(']'));
  // Text after "]" is ignored and a missing "]" takes the rest of the line: "[ Main ] x" and
  // "[Main" both give "Main".
  return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

bool isComment(const QString& line) { return line.trimmed().startsWith(QLatin1Char(';')); }

// The trimmed key of a "key=value" line, or a null string.
QString keyOf(const QString& line, QString* value) {
  const qsizetype eq = line.indexOf(QLatin1Char('='));
  // The key is what comes before the first "=", so a value may itself contain "="; ";" lines never
  // count even when they contain one.
  if (eq < 0 || isComment(line)) return {};
  if (value) *value = line.mid(eq + 1).trimmed();
  return line.left(eq).trimmed();
}

}  // namespace

QString ProfileFile::read(const QString& path, const QString& section, const QString& key, int bufferSize) {
  bool inSection = false;
  bool seenSection = false;
  for (const QString& line : readLines(path)) {
    const QString name = sectionName(line);
    if (!name.isNull()) {
      if (seenSection) break;  // only the first matching section counts
      // A section that does not match leaves seenSection false, so the search goes on to later
      // sections.
      inSection = name.compare(section, Qt::CaseInsensitive) == 0;
      seenSection = inSection;
      continue;
    }
    if (!inSection) continue;
    QString value;
    const QString k = keyOf(line, &value);
    if (k.isNull() || k.compare(key, Qt::CaseInsensitive) != 0) continue;
    // A lone quote is kept: one character is too short, so only a value like 'abc' or "abc" loses
    // its quotes.
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
      value = value.mid(1, value.size() - 2);
    // A bufferSize of 1024 keeps at most 1023 characters; 0 or 1 gives an empty value.
    return value.left(qMax(0, bufferSize - 1));
  }
  return {};
}

bool ProfileFile::write(const QString& path, const QString& section, const QString& key, const QString& value,
                        QString* error) {
  return writeKeys(path, section, {{key, value}}, error);
}

bool ProfileFile::writeKeys(const QString& path, const QString& section, const QList<QPair<QString, QString>>& entries,
                            QString* error) {
  // The lines as bytes: the ones not changed go back exactly as read.
  QFile in(path);
  bool bom = false;
  QList<QByteArray> raw;
  QStringList lines;
  // A file that is missing and also cannot be opened is treated as empty and gets created.
  if (in.open(QIODevice::ReadOnly)) {
    // The same lines decoded as the reader decodes them: the file in one piece.
    const QByteArray bytes = in.readAll();
    raw = splitRawLines(bytes, &bom);
    lines = splitLines(bytes);
  } else if (in.exists()) {
    // A file that exists but cannot be read is never replaced by one that lacks its lines.
    if (error) *error = path + QStringLiteral("\n") + in.errorString();
    return false;
  }
  if (lines.size() != raw.size()) {
    if (error) *error = path + QStringLiteral("\nThe file's lines cannot be told apart.");
    return false;
  }

  for (const auto& [key, value] : entries) {
    const QString entry = key + QLatin1Char('=') + value;
    qsizetype sectionAt = -1;
    // Searched again for each entry, because an earlier entry may have just added the section.
    for (qsizetype i = 0; i < lines.size(); ++i) {
      const QString name = sectionName(lines.at(i));
      if (!name.isNull() && name.compare(section, Qt::CaseInsensitive) == 0) {
        sectionAt = i;
        break;
      }
    }
    auto insertAt = [&](qsizetype i, const QString& line) {
      lines.insert(i, line);
      raw.insert(i, line.toUtf8());
    };
    if (sectionAt < 0) {
      insertAt(lines.size(), QLatin1Char('[') + section + QLatin1Char(']'));
      // The next entry will then find this header and be placed inside it.
      insertAt(lines.size(), entry);
      continue;
    }
    qsizetype lastContent = sectionAt;
    bool replaced = false;
    for (qsizetype i = sectionAt + 1; i < lines.size(); ++i) {
      if (!sectionName(lines.at(i)).isNull()) break;
      const QString k = keyOf(lines.at(i), nullptr);
      if (!k.isNull() && k.compare(key, Qt::CaseInsensitive) == 0) {
        // The rewritten line takes the caller's key spelling and no spacing around "=".
        lines[i] = entry;
        raw[i] = entry.toUtf8();
        replaced = true;
        break;
      }
      // Blank lines are skipped here, so a new key goes after the last non-blank line: with "[S]",
      // "a=1", "", "[T]" it is inserted at index 2, before the blank line.
      if (!lines.at(i).trimmed().isEmpty()) lastContent = i;
    }
    if (!replaced) insertAt(lastContent + 1, entry);
  }

  QByteArray bytes = bom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
  // Every line, the last one too, is written with CR LF, whatever endings the file had.
  for (const QByteArray& l : raw) bytes += l + "\r\n";
  const WriteResult w = writeFileSafely(path, bytes);
  if (!w.ok && error) *error = w.message();
  return w.ok;
}

}  // namespace kx
