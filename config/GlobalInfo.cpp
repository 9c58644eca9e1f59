/*
 * Builds the key tables that the file readers use to fill the store, and gives the texts that
 * callers need, falling back to English built-ins when a language text is blank or there is no
 * language file.
 */
#include "config/GlobalInfo.h"
#include "util/CommandLine.h"

// Only KX_LANG is defined here, and the properties header gives every other macro no expansion and
// undefines them all at its end. The table therefore holds just the language keys, in property
// order, each with its pasted getter and setter, and it is built once.
const std::vector<TGlobalInfo::TextKey>& TGlobalInfo::languageKeys() {
  static const std::vector<TextKey> keys = {
#define KX_LANG(n) {QStringLiteral(#n), &TGlobalInfo::Get##n, &TGlobalInfo::Set##n},
#include "config/GlobalInfoProperties.h"
  };
  return keys;
}

// Built the same way with KX_SET, so only the settings keys are in it.
const std::vector<TGlobalInfo::TextKey>& TGlobalInfo::settingsKeys() {
  static const std::vector<TextKey> keys = {
#define KX_SET(n) {QStringLiteral(#n), &TGlobalInfo::Get##n, &TGlobalInfo::Set##n},
#include "config/GlobalInfoProperties.h"
  };
  return keys;
}

namespace kx {

CauseTexts causeTexts(const TGlobalInfo& texts) {
  CauseTexts t;
  auto put = [&t](FailureCause cause, const QString& text) { t.sentences[size_t(cause)] = text; };
  put(FailureCause::NoSound, texts.GetCV_Why_NoSound());
  put(FailureCause::NoPicture, texts.GetCV_Why_NoPicture());
  put(FailureCause::DamagedInput, texts.GetCV_Why_Damaged());
  put(FailureCause::NotMedia, texts.GetCV_Why_NotMedia());
  put(FailureCause::DiskFull, texts.GetCV_Why_DiskFull());
  put(FailureCause::NoPermission, texts.GetCV_Why_NoPermission());
  put(FailureCause::NoFolder, texts.GetCV_Why_NoFolder());
  put(FailureCause::MissingEncoder, texts.GetCV_Why_NoEncoder());
  put(FailureCause::DamagedPdf, texts.GetCV_Why_PdfDamaged());
  put(FailureCause::ProtectedPdf, texts.GetCV_Why_PdfProtected());
  t.endedEarlyNote = texts.GetCV_Note_EndedEarly();
  return t;
}

QString stopCaption(const TGlobalInfo* texts) {
  const QString own = texts ? texts->GetCV_Btn_Stop() : QString();
  // Text that is only whitespace counts as no text.
  return own.trimmed().isEmpty() ? QStringLiteral("Stop") : own;
}

QString textOr(const TGlobalInfo* texts, QString (TGlobalInfo::*get)() const, const QString& builtIn) {
  // A null store, meaning there is no language file, falls back to the built-in text.
  const QString own = texts ? (texts->*get)() : QString();
  return own.trimmed().isEmpty() ? builtIn : own;
}

QString nothingWaitingMessage(const TGlobalInfo* texts) {
  const QString own = texts ? texts->GetCV_Msg_NothingWaiting() : QString();
  return own.trimmed().isEmpty() ? QStringLiteral(
                                       "No file in the list is waiting to be converted. Add the files to "
                                       "convert.")
                                 : own;
}

QString runSummary(const TGlobalInfo* texts, int finished, int failed) {
  const QString words = textOr(texts, &TGlobalInfo::GetCV_Lbl_Summary, QStringLiteral("%1 finished, %2 failed"));
  // %1 takes the finished count and %2 the failed one: 3 and 1 give "3 finished, 1 failed".
  return substitutePercentArgs(words, QString::number(finished), QString::number(failed));
}

QString totalsWords(const TGlobalInfo* texts, int files, QString (TGlobalInfo::*one)() const,
                    QString (TGlobalInfo::*several)() const, const QString& builtInOne, const QString& builtInSeveral) {
  // Any count but one, zero included, uses the words for several files.
  if (files != 1) return textOr(texts, several, builtInSeveral);
  // A language file of its own that has no words for one file keeps its language.
  return textOr(texts, one, textOr(texts, several, builtInOne));
}

}  // namespace kx
