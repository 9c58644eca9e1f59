/*
 * Maps the language choice's names to Qt's own translation files and installs the matching
 * translator into the application. Upper-casing first makes the match case-insensitive, so "jpn"
 * also gives "qtbase_ja".
 */
#include "widgets/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace kx {

QString qtTranslationName(const QString& languageName) {
  const QString name = languageName.toUpper();
  if (name == QLatin1String("JPN")) return QStringLiteral("qtbase_ja");
  if (name == QLatin1String("CHS")) return QStringLiteral("qtbase_zh_CN");
  if (name == QLatin1String("KOR")) return QStringLiteral("qtbase_ko");
  return {};
}

bool installQtTranslations(const QString& languageName, QObject* owner) {
  const QString file = qtTranslationName(languageName);
  if (file.isEmpty()) return false;
  auto* translator = new QTranslator(owner);
  // A translator that failed to load is never installed, so it is deleted here rather than left
  // with owner until owner goes.
  if (!translator->load(file, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  // A translator removes itself from the application when it goes.
  QCoreApplication::installTranslator(translator);
  return true;
}

}  // namespace kx
