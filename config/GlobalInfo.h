#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "run/FailureReason.h"

// The passive store of every text and setting read from the program's files.
class TGlobalInfo {
 public:
#define KX_INT(n)                            \
  int32_t Get##n() const { return cfg_##n; } \
  void Set##n(int32_t v) { cfg_##n = v; }
#define KX_TEXT(n)                           \
  QString Get##n() const { return cfg_##n; } \
  void Set##n(const QString& v) { cfg_##n = v; }
#define KX_LANG(n) KX_TEXT(n)
#define KX_USB(n) KX_TEXT(n)
#define KX_SET(n)                            \
  QString Get##n() const { return set_##n; } \
  void Set##n(const QString& v) { set_##n = v; }
#include "config/GlobalInfoProperties.h"

  // A text property reachable by its key, for the file readers.
  struct TextKey {
    QString key;
    QString (TGlobalInfo::*get)() const;
    void (TGlobalInfo::*set)(const QString&);
  };
  // The keys of the language file (window texts and messages), in the store's order.
  static const std::vector<TextKey>& languageKeys();
  // The keys of the settings file, in the order the reader tests them.
  static const std::vector<TextKey>& settingsKeys();

 private:
#define KX_INT(n) int32_t cfg_##n = 0;
#define KX_TEXT(n) QString cfg_##n;
#define KX_LANG(n) QString cfg_##n;
#define KX_USB(n) QString cfg_##n;
#define KX_SET(n) QString set_##n;
#include "config/GlobalInfoProperties.h"
};

namespace kx {
// The language file's sentences for the causes of a failed file.
CauseTexts causeTexts(const TGlobalInfo& texts);
// The caption of a Convert button while its run works: the language file's, else "Stop".
QString stopCaption(const TGlobalInfo* texts);
// The language file's text, or the built-in one when the file gives none or is missing.
QString textOr(const TGlobalInfo* texts, QString (TGlobalInfo::*get)() const, const QString& builtIn);
// The message when Convert is pressed and no file of the list waits: the language file's, else
// the English one.
QString nothingWaitingMessage(const TGlobalInfo* texts);
// How the files of a run that was not stopped went: "3 finished, 1 failed" in the language's words.
QString runSummary(const TGlobalInfo* texts, int finished, int failed);
// The words of a list's totals line for that many waiting files: the language file's words for
// one file, else its words for several (a file without the former), else the built-in ones.
QString totalsWords(const TGlobalInfo* texts, int files, QString (TGlobalInfo::*one)() const,
                    QString (TGlobalInfo::*several)() const, const QString& builtInOne, const QString& builtInSeveral);
}  // namespace kx
