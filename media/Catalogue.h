#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace kx {

// One conversion type: the nine fields of a row of the type list, in column order.
struct ConversionEntry {
  QString Title, Conv_Type, Conv_ID, MENU, Input_Format, AppExe, Parameter, Description, Comment;
};

QString catalogueFilePath(const QString& programDir);

struct CatalogueRead {
  bool exists = false;
  bool ok = true;
  QString error;
  bool allCategories = false;
  std::vector<ConversionEntry> rows;  // the entries to list, in file order
  QStringList categories;             // all-categories mode: distinct trimmed names
};
// readParameterData's file work for one category ("" or "ALL" for all) and start-file type.
CatalogueRead readParameterData(const QString& path, const QString& contentType, const QString& lumatoFileType);

struct CommentRead {
  bool exists = false;
  bool ok = true;
  QString error;
  bool hasInitTexts = false;        // a block with the identifier "0" was met
  std::vector<size_t> updatedRows;  // the rows that took a block's texts, in the file's order
  QString InitDescription, InitComment;
};
// readCommentData: attaches the comment file's texts to the listed rows.
CommentRead readCommentData(const QString& path, std::vector<ConversionEntry>& rows);

// The accepted suffixes of an entry: trimmed, lower-cased, non-empty pieces, repeats kept.
QStringList suffixList(const QString& inputFormat);

// The types a name typed by the user means (korvex-cli --type): those whose id is the name,
// else those whose menu title is the name without letter case, both trimmed; indexes into
// `types`. More than one: the name is ambiguous.
std::vector<size_t> typesNamed(const std::vector<ConversionEntry>& types, const QString& name);

}  // namespace kx
