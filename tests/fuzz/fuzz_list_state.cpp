// The kept-lists file and the leftovers it hands on. Input: the state file's bytes.
// Properties: what decodes encodes to bytes that decode to the same lists; and the leftovers
// it names, however they are written, remove nothing but what a run could have made. The
// records are confined to a folder of the target's own, where a user's files stand in place
// of what a run makes.
#include <QDir>
#include <QFileInfo>

#include "FuzzSupport.h"
#include "config/ListState.h"
#include "config/StateSlot.h"

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// The user's files that no record may take: inside a working folder, inside a page folder,
// under a partial name's look-alike, and plain.
const char* const kUserFiles[] = {"ConvertPDFToImageTmpFolder132/notes.txt", "pages.korvex-part/letter.odt",
                                  "user/clip.mp3", "user.korvex-part.d/doc.txt", "clip.mp3"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  kx::ListState state;
  QString reason;
  if (!kx::decodeListState(bytes, &state, &reason)) {
    KXF_CHECK(!reason.isEmpty(), QStringLiteral("a reason"), reason);
    return 0;
  }
  kx::ListState again;
  KXF_CHECK(kx::decodeListState(kx::encodeListState(state), &again, &reason), QString(), reason);
  KXF_CHECK(kx::encodeListState(again) == kx::encodeListState(state), QString::fromUtf8(kx::encodeListState(state)),
            QString::fromUtf8(kx::encodeListState(again)));
  kx::unconvertedCount(state);

  const QString sandbox = kxf::workFolder() + QStringLiteral("/leftovers");
  QDir(sandbox).removeRecursively();
  for (const char* file : kUserFiles) writeFile(sandbox + QLatin1Char('/') + QLatin1String(file), "the user's");
  QList<kx::Leftover> confined;
  for (kx::Leftover l : std::as_const(state.leftovers)) {
    // Inside the sandbox whatever the record says: no "..", no way out.
    QStringList parts = l.path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    parts.removeAll(QStringLiteral(".."));
    l.path = sandbox + QLatin1Char('/') + parts.join(QLatin1Char('/'));
    confined << l;
  }
  QStringList removed;
  QStringList log;
  kx::removeLeftovers(confined, {}, {sandbox + QStringLiteral("/ConvertPDFToImageTmpFolder132")}, &removed, &log);
  for (const char* file : kUserFiles) {
    const QString path = sandbox + QLatin1Char('/') + QLatin1String(file);
    KXF_CHECK(QFileInfo::exists(path), path, removed.join(QLatin1Char(' ')));
  }
  return 0;
}
