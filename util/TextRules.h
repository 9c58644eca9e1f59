#pragma once

#include <QString>
#include <QStringList>

namespace kx {

// Removes the characters up to U+0020 at both ends; U+3000 stays.
QString trimText(const QString& s);
// The same as a view into the text, without a copy.
QStringView trimView(QStringView s);

// The extension of a file name: from the last "." of the name on, the dot included.
QString extractFileExt(const QString& path);
// The file name part of a path (after the last "/").
QString extractFileName(const QString& path);
// The folder part of a path with its final "/", or empty.
QString extractFilePath(const QString& path);

// Catalogue line breaks: "\n" pairs and bars become CR LF after every piece.
QString ChangeEnter(const QString& text);
// Full-width forms to their half-width forms, code unit by code unit.
QString ToDBC(const QString& input);

// Splits at "|" and keeps the pieces that are not empty after trimming.
QStringList splitBarList(const QString& value, bool trimPieces);
// True when the list holds s, compared without letter case.
bool containsNoCase(const QStringList& list, const QString& s);

}  // namespace kx
