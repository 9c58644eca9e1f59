#pragma once

#include <QString>

class QObject;

namespace kx {

// The Qt translation file name ("qtbase_ja") for a language name of the language choice
// ("JPN", "CHS", "KOR"); empty for English and every other name.
QString qtTranslationName(const QString& languageName);

// Loads Qt's own translations of its standard dialogs and buttons (file dialogs, message box
// buttons) for the language, from Qt's translations folder (lib/translations in the portable
// folder). The translator lives as long as `owner`. False when there is nothing to load or
// the file is missing; the dialogs then stay in English.
bool installQtTranslations(const QString& languageName, QObject* owner);

}  // namespace kx
