// The settings file reader and what the start makes of its values.
#include "FuzzSupport.h"
#include "config/SettingsFile.h"
#include "util/TextRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TGlobalInfo store;
  const kx::ReadResult r = kx::getConvSetInfo(kxf::inputFile(data, size), store);
  KXF_CHECK(r.ok, QString(), r.error);
  const kx::PackagingSettings s = kx::settingsFromStore(store);
  KXF_CHECK(s.savePathType >= 1 && s.savePathType <= 3, QStringLiteral("1..3"), QString::number(s.savePathType));
  // Blank pieces of an extension list are skipped.
  for (const QString& e : s.nameExtensions + s.bodyExtensions + s.streamExtensions)
    KXF_CHECK(!kx::trimText(e).isEmpty(), QStringLiteral("a non-blank piece"), e);
  return 0;
}
