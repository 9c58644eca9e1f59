#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kx {

// A name as it is shown in lists, labels and the log: control characters become their
// visible signs (a line feed "␊", a tab "␉", DEL "␡") and other breaking characters
// (C1 controls, line and paragraph separators) "<U+2028>", so one name is one line.
QString visibleName(const QString& name);

// True when the bytes of a file name come back unchanged from text: Korvex reaches the
// file by that text, so a name that does not round trip cannot be used.
bool nameRoundTrips(const QByteArray& bytes);

// The bytes of a name for showing: valid UTF-8 as text, every other byte as "\xFF",
// and control characters visible as in visibleName.
QString shownBytes(const QByteArray& bytes);

// The message for names that cannot be used: the language's words (built-in English when
// empty), then one name a line.
QString unusableNamesMessage(const QStringList& shownNames, const QString& words = QString());

}  // namespace kx
