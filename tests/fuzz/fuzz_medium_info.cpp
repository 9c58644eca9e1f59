// The medium information file and the table that masks it. Input: the table's text, a NUL,
// then the masked file.
#include "FuzzSupport.h"
#include "config/GlobalInfo.h"
#include "packaging/MediumInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QList<QByteArray> in = kxf::parts(data, size, 2);
  const kx::XorKeyResult table = kx::parseXorKeyText(QString::fromUtf8(in.at(0)));
  kx::XorKey key{};
  if (table.ok) key = table.key;
  const QByteArray masked = in.at(1);

  // Reading through the store, as a recognition does.
  TGlobalInfo store;
  store.SetUsbInfoPath(kxf::inputFile(reinterpret_cast<const uint8_t*>(masked.constData()), size_t(masked.size())));
  const kx::MediumReadResult r = kx::getUsbInfomationKey(store, key);
  KXF_CHECK(r.ok, QString(), r.error);

  const kx::MediumContent content = kx::parseMediumContent(kx::maskMediumBytes(masked, key));
  KXF_CHECK(content.hasIds == (masked.size() >= 4), QString::number(masked.size() >= 4),
            QString::number(content.hasIds));
  if (content.hasIds) {
    KXF_CHECK(content.vid.size() == 4 && content.pid.size() == 4, QStringLiteral("four digits"),
              content.vid + QLatin1Char('-') + content.pid);
  }
  // Only a complete file is taken; anything less leaves no id of it in the store.
  const bool complete = content.hasIds && content.fields.size() >= kx::kRequiredMediumFields;
  KXF_CHECK(r.complete == complete, QString::number(complete), QString::number(r.complete));
  const QString storedVid = complete ? content.vid : QString();
  KXF_CHECK(store.GetUsbInfo_Vid() == storedVid, storedVid, store.GetUsbInfo_Vid());
  KXF_CHECK(complete || kx::mediumIdentity(store) == QStringLiteral("--"), QStringLiteral("--"),
            kx::mediumIdentity(store));

  // What the medium tool writes reads back field for field.
  bool writable = !content.fields.isEmpty();
  for (const QString& f : content.fields) writable = writable && kx::isValidMediumField(f);
  if (writable) {
    const kx::MediumRecord record{0x1A2B, 0xFFFF, content.fields};
    const kx::MediumContent back = kx::parseMediumContent(kx::maskMediumBytes(kx::buildMediumFile(record, key), key));
    KXF_CHECK(back.fields == record.fields, record.fields.join(QLatin1Char('|')), back.fields.join(QLatin1Char('|')));
    KXF_CHECK(back.vid == QStringLiteral("1A2B") && back.pid == QStringLiteral("FFFF"), QStringLiteral("1A2B-FFFF"),
              back.vid + QLatin1Char('-') + back.pid);
  }
  return 0;
}
