#include "config/GlobalInfo.h"

const std::vector<TGlobalInfo::TextKey>& TGlobalInfo::languageKeys() {
  static const std::vector<TextKey> keys = {
#define KX_LANG(n) {QStringLiteral(#n), &TGlobalInfo::Get##n, &TGlobalInfo::Set##n},
#include "config/GlobalInfoProperties.h"
  };
  return keys;
}

const std::vector<TGlobalInfo::TextKey>& TGlobalInfo::settingsKeys() {
  static const std::vector<TextKey> keys = {
#define KX_SET(n) {QStringLiteral(#n), &TGlobalInfo::Get##n, &TGlobalInfo::Set##n},
#include "config/GlobalInfoProperties.h"
  };
  return keys;
}
