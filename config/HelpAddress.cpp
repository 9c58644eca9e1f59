/*
 * Turns the help text into a URL: blank text gives an empty URL, text that starts with a scheme is
 * kept as written, and any other text becomes a cleaned local path.
 */
#include "config/HelpAddress.h"

#include <QDir>
#include <QRegularExpression>

#include "util/TextRules.h"

namespace kx {

QUrl helpAddress(const QString& text, const QString& configDir) {
  const QString address = trimText(text);
  if (address.isEmpty()) return {};
  static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
  if (scheme.match(address).hasMatch()) return QUrl(address);
  if (QDir::isAbsolutePath(address)) return QUrl::fromLocalFile(QDir::cleanPath(address));
  return QUrl::fromLocalFile(QDir::cleanPath(configDir + QLatin1Char('/') + address));
}

}  // namespace kx
