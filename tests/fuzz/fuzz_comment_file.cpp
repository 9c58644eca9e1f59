// The comment file reader (Korvex_<language>.cfg) attaching its texts to listed entries.
#include "FuzzSupport.h"
#include "media/Catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<kx::ConversionEntry> rows(16);
  for (int i = 0; i < 16; ++i)
    rows[size_t(i)].Conv_ID = i % 4 == 3 ? QStringLiteral(" %1 ").arg(i) : QString::number(i);
  const kx::CommentRead r = kx::readCommentData(kxf::inputFile(data, size), rows);
  KXF_CHECK(r.exists && r.ok, QString(), r.error);
  return 0;
}
