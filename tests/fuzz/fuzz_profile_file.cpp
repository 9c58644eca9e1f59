// The launcher's profile file (.cfg/setting.cfg). Input: the file, then optionally NUL, a
// section, NUL, a key, NUL, a value.
//
// The file is first read with the raw section and key. Then the property: a key written to
// the file reads back as written. It must hold for
//   - a section S without CR, LF and "]", with no blanks at either end, not empty;
//   - a key K without CR, LF and "=", with no blanks at either end, not empty, not beginning
//     with ";" (a comment) or "[" (a section line);
//   - a value V without CR and LF, with no blanks at either end ("blank" as QString::trimmed),
// whatever the file held before: after write(S, K, V) succeeds, read(S, K, n) is E cut to
// n - 1 characters (nothing for n < 1), where E is V, or V without its first and last
// character when V is at least two characters long and enclosed in a matching pair of '"' or
// "'" (the profile rules drop one pair of quotes). Keys other than K of section S, and keys
// of other sections, read as before.
// The fuzzer's section, key and value are made to fit those rules by dropping the characters
// they may not hold and trimming them.
#include <QFile>

#include "FuzzSupport.h"
#include "launcher/ProfileFile.h"

namespace {

QString without(QString s, const QString& chars) {
  for (QChar c : chars) s.remove(c);
  return s;
}

QString unquoted(const QString& v) {
  if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) && v.back() == v.front())
    return v.mid(1, v.size() - 2);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using kx::ProfileFile;
  const QList<QByteArray> in = kxf::parts(data, size, 4);
  const QString path = kxf::inputFile(reinterpret_cast<const uint8_t*>(in[0].constData()), size_t(in[0].size()));
  const QString rawSection = in[1].isNull() ? QStringLiteral("launcher") : QString::fromUtf8(in[1]);
  const QString rawKey = in[2].isNull() ? QStringLiteral("File") : QString::fromUtf8(in[2]);
  const QString rawValue = in[3].isNull() ? QStringLiteral("/media/usb/Play Me.exe") : QString::fromUtf8(in[3]);

  // Reading: any file, any names.
  ProfileFile::read(path, rawSection, rawKey, 1024);
  ProfileFile::read(path, rawSection, rawKey, 0);

  QString section = without(rawSection, QStringLiteral("\r\n]")).trimmed();
  if (section.isEmpty()) section = QStringLiteral("launcher");
  QString key = without(rawKey, QStringLiteral("\r\n=")).trimmed();
  if (key.isEmpty() || key.startsWith(QLatin1Char(';')) || key.startsWith(QLatin1Char('[')))
    key.prepend(QLatin1Char('k'));
  const QString value = without(rawValue, QStringLiteral("\r\n")).trimmed();

  // Keys that the write must leave alone.
  struct Probe {
    QString section, key, before;
  };
  std::vector<Probe> probes = {{section, QStringLiteral("File"), {}},
                               {section, QStringLiteral("Parameter"), {}},
                               {QStringLiteral("Set"), QStringLiteral("edit_permission"), {}},
                               {QStringLiteral("other"), key, {}}};
  for (Probe& p : probes) p.before = ProfileFile::read(path, p.section, p.key, 1024);

  QString error;
  KXF_CHECK(ProfileFile::write(path, section, key, value, &error), QStringLiteral("written"), error);

  const QString expected = unquoted(value);
  for (int n : {1024, int(expected.size()) + 1, int(expected.size()) / 2 + 1, 1, 0}) {
    const QString got = ProfileFile::read(path, section, key, n);
    KXF_CHECK(got == expected.left(qMax(0, n - 1)), expected.left(qMax(0, n - 1)), got);
  }
  for (const Probe& p : probes) {
    const bool same =
        p.section.compare(section, Qt::CaseInsensitive) == 0 && p.key.compare(key, Qt::CaseInsensitive) == 0;
    if (same) continue;
    const QString after = ProfileFile::read(path, p.section, p.key, 1024);
    KXF_CHECK(after == p.before, p.before, after);
  }
  return 0;
}
