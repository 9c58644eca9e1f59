#include <gtest/gtest.h>

#include "config/HelpAddress.h"

using namespace kx;

TEST(HelpAddress, OnlyATextWithASchemeGoesToTheWeb) {
  const QString config = QStringLiteral("/opt/korvex/ConvertConfig/");
  const struct {
    const char* text;
    const char* address;
  } cases[] = {
      {"help/index_eng.html", "file:///opt/korvex/ConvertConfig/help/index_eng.html"},
      {"  help/index_eng.html \t", "file:///opt/korvex/ConvertConfig/help/index_eng.html"},
      {"index.html", "file:///opt/korvex/ConvertConfig/index.html"},
      {"www.example.org/help.html", "file:///opt/korvex/ConvertConfig/www.example.org/help.html"},
      {"../doc/page one.html", "file:///opt/korvex/doc/page%20one.html"},
      {"/usr/share/doc/korvex/index.html", "file:///usr/share/doc/korvex/index.html"},
      {"https://example.org/help", "https://example.org/help"},
      {"file:///tmp/help.html", "file:///tmp/help.html"},
      {"about:blank", "about:blank"},
      {"   ", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(helpAddress(QString::fromUtf8(c.text), config).toString(QUrl::FullyEncoded), QString::fromUtf8(c.address))
        << c.text;
}
