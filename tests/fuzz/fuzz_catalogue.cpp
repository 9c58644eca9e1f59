// The catalogue reader (KorvexParameter.cfg). Input: the file, then optionally NUL, the
// category, NUL, the start file's type.
#include "FuzzSupport.h"
#include "media/Catalogue.h"
#include "util/TextRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QList<QByteArray> in = kxf::parts(data, size, 3);
  const QString path = kxf::inputFile(reinterpret_cast<const uint8_t*>(in[0].constData()), size_t(in[0].size()));
  const QString category = in[1].isNull() ? QStringLiteral("ALL") : QString::fromUtf8(in[1]);
  const QString fileType = QString::fromUtf8(in[2]);

  const kx::CatalogueRead all = kx::readParameterData(path, category, fileType);
  KXF_CHECK(all.exists && all.ok, QString(), all.error);
  for (const kx::ConversionEntry& e : all.rows) {
    for (const QString& s : kx::suffixList(e.Input_Format)) KXF_CHECK(!s.isEmpty(), QString(), e.Input_Format);
  }
  // Each category listed reads back at least one entry (the first three, to keep runs short).
  for (qsizetype i = 0; i < all.categories.size() && i < 3; ++i) {
    const QString& name = all.categories.at(i);
    KXF_CHECK(name == kx::trimText(name) && !name.isEmpty(), QStringLiteral("a trimmed name"), name);
    const kx::CatalogueRead one = kx::readParameterData(path, name, QString());
    KXF_CHECK(!one.allCategories || name.compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0, name, QString());
    KXF_CHECK(one.allCategories || !one.rows.empty(), name, QStringLiteral("no entries"));
  }
  return 0;
}
