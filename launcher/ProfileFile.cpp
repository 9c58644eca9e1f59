#include "launcher/ProfileFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include "config/KeyLineReader.h"

namespace kx {

namespace {

QStringList readLines(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return splitLines(f.readAll());
}

// The section name of a "[name]" line, or a null string for other lines.
QString sectionName(const QString& line) {
  const QString t = line.trimmed();
  if (!t.startsWith(QLatin1Char('['))) return {};
  const qsizetype close = t.indexOf(QLatin1Char(']'));
  return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

bool isComment(const QString& line) { return line.trimmed().startsWith(QLatin1Char(';')); }

// The trimmed key of a "key=value" line, or a null string.
QString keyOf(const QString& line, QString* value) {
  const qsizetype eq = line.indexOf(QLatin1Char('='));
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
      inSection = name.compare(section, Qt::CaseInsensitive) == 0;
      seenSection = inSection;
      continue;
    }
    if (!inSection) continue;
    QString value;
    const QString k = keyOf(line, &value);
    if (k.isNull() || k.compare(key, Qt::CaseInsensitive) != 0) continue;
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
      value = value.mid(1, value.size() - 2);
    return value.left(qMax(0, bufferSize - 1));
  }
  return {};
}

bool ProfileFile::write(const QString& path, const QString& section, const QString& key, const QString& value,
                        QString* error) {
  QStringList lines = readLines(path);
  const QString entry = key + QLatin1Char('=') + value;
  qsizetype sectionAt = -1;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (sectionName(lines.at(i)).compare(section, Qt::CaseInsensitive) == 0 && !sectionName(lines.at(i)).isNull()) {
      sectionAt = i;
      break;
    }
  }
  if (sectionAt < 0) {
    lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
  } else {
    qsizetype lastContent = sectionAt;
    bool replaced = false;
    for (qsizetype i = sectionAt + 1; i < lines.size(); ++i) {
      if (!sectionName(lines.at(i)).isNull()) break;
      if (keyOf(lines.at(i), nullptr).compare(key, Qt::CaseInsensitive) == 0 && !keyOf(lines.at(i), nullptr).isNull()) {
        lines[i] = entry;
        replaced = true;
        break;
      }
      if (!lines.at(i).trimmed().isEmpty()) lastContent = i;
    }
    if (!replaced) lines.insert(lastContent + 1, entry);
  }
  QString text;
  for (const QString& l : lines) text += l + QStringLiteral("\r\n");
  QSaveFile out(path);
  const QByteArray bytes = text.toUtf8();
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
    if (error) *error = out.errorString();
    return false;
  }
  return true;
}

}  // namespace kx
