/*
 * Loads the conversion catalogue from line-based configuration text. readParameterData splits the
 * parameter file into entries, each starting at a "[" line, and filters them by category and file
 * type while collecting the category names it finds. readCommentData then overwrites the
 * description and comment of rows that are already loaded, matching them by identifier. suffixList
 * and typesNamed are lookups over the loaded rows. The comment file needs the rows from
 * readParameterData, so the two are read in that order.
 */
#include "media/Catalogue.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <iterator>

#include "config/KeyLineReader.h"
#include "util/TextRules.h"

namespace kx {

QString catalogueFilePath(const QString& programDir) {
  // Joined with no separator, so programDir must already end with "/".
  return programDir + QStringLiteral("ConvertConfig/KorvexParameter.cfg");
}

namespace {

enum Field { kType, kId, kMenu, kExe, kInput, kParameter, kDescription, kComment };

QString* fieldOf(ConversionEntry& e, int key) {
  switch (key) {
    case kType:
      return &e.Conv_Type;
    case kId:
      return &e.Conv_ID;
    case kMenu:
      return &e.MENU;
    case kExe:
      return &e.AppExe;
    case kInput:
      return &e.Input_Format;
    case kParameter:
      return &e.Parameter;
    case kDescription:
      return &e.Description;
    default:
      return &e.Comment;
  }
}

// Reads a file that may be missing; false (with exists/ok/error set) when there is nothing to read.
template <typename Result>
bool readOptionalFile(const QString& path, Result& r, QByteArray& bytes) {
  // When the file is missing, only exists is set and the result is false; ok and error keep their
  // starting values.
  r.exists = QFileInfo::exists(path);
  if (!r.exists) return false;
  r.ok = readFileBytes(path, &bytes, &r.error);
  return r.ok;
}

// A category's name with every character folded as a comparison without letter case folds
// it, so that names which compare equal meet under one key.
QString foldedName(QStringView name) {
  QString out;
  out.reserve(name.size());
  for (qsizetype i = 0; i < name.size(); ++i) {
    const QChar c = name.at(i);
    // A surrogate pair is folded as one code point, so letters outside the basic plane fold
    // correctly; a lone surrogate is folded on its own.
    if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
      const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(c, name.at(i + 1)));
      out += QChar(QChar::highSurrogate(folded));
      out += QChar(QChar::lowSurrogate(folded));
      ++i;
    } else {
      out += QChar(char16_t(QChar::toCaseFolded(char32_t(c.unicode()))));
    }
  }
  return out;
}

}  // namespace

CatalogueRead readParameterData(const QString& path, const QString& contentType, const QString& lumatoFileType) {
  CatalogueRead r;
  QByteArray bytes;
  if (!readOptionalFile(path, r, bytes)) return r;
  const QString wanted = trimText(contentType);
  // An empty or blank content type counts the same as "ALL" in any letter case.
  r.allCategories = wanted.isEmpty() || wanted.toUpper() == QLatin1String("ALL");
  static const QLatin1String keys[] = {QLatin1String("conv_type"),    QLatin1String("conv_id"),
                                       QLatin1String("list_menu"),    QLatin1String("exe"),
                                       QLatin1String("input_format"), QLatin1String("parameter"),
                                       QLatin1String("description"),  QLatin1String("comment")};
  const QString fileType = lumatoFileType.toLower();
  QSet<QString> seenCategories;
  QSet<QString> seenTypes;  // the category values as written, each looked at once

  auto close = [&](ConversionEntry& e) {
    if (r.allCategories) {
      // Each distinct raw category value is looked at once; equal names that differ in spacing or
      // letter case still end up in categories only once, as first written.
      if (!seenTypes.contains(e.Conv_Type)) {
        seenTypes.insert(e.Conv_Type);
        const QString type = trimText(e.Conv_Type);
        if (!type.isEmpty()) {
          const qsizetype before = seenCategories.size();
          seenCategories.insert(foldedName(type));
          // The set grows only for a fold it has not seen before, and only then is the trimmed
          // name added.
          if (seenCategories.size() > before) r.categories << type;
        }
      }
      // Matches on containment: a file type of "jp" also keeps rows whose formats include "jpg".
      if (fileType.isEmpty() || ToDBC(e.Input_Format).toLower().contains(fileType)) r.rows.push_back(std::move(e));
    } else if (trimView(e.Conv_Type).compare(contentType, Qt::CaseInsensitive) == 0) {
      r.rows.push_back(std::move(e));
    }
  };

  // At most one entry per "[": the rows never move while the file is read.
  r.rows.reserve(size_t(bytes.count('[')));
  ConversionEntry e;
  // A value that repeats the entry before's (the same program, formats, texts) shares its text.
  ConversionEntry previous;
  forEachLine(bytes, [&](QStringView line) {
    if (trimView(line).startsWith(QLatin1Char('['))) {
      if (!trimView(e.Title).isEmpty()) {
        // The copy is made before close, because close may move e into the rows.
        previous = e;
        close(e);
        // An entry without a title is not closed or reset, so lines before the first "[" carry
        // into the first entry.
        e = ConversionEntry();
      }
      e.Title = line.toString();
      return;
    }
    const int key = matchAsciiKey(line, keys, int(std::size(keys)));
    if (key < 0) return;
    // The value starts one character after the key, which skips the separator that follows it.
    const QStringView value = line.mid(keys[key].size() + 1);
    const QString& before = *fieldOf(previous, key);
    *fieldOf(e, key) = value == before ? before : value.toString();
  });
  // The last entry is closed here, because no later "[" line closes it.
  close(e);
  return r;
}

CommentRead readCommentData(const QString& path, std::vector<ConversionEntry>& rows) {
  CommentRead r;
  QByteArray bytes;
  if (!readOptionalFile(path, r, bytes)) return r;
  // The first row of each trimmed identifier, found at once however long the list is.
  QHash<QString, size_t> firstRow;
  firstRow.reserve(qsizetype(rows.size()));
  // Walks backwards so that QHash::insert overwrites with earlier rows: an identifier at rows 3
  // and 0 ends up mapped to 0.
  for (size_t i = rows.size(); i-- > 0;) firstRow.insert(trimText(rows[i].Conv_ID), i);
  QString id, description, comment;
  auto close = [&] {
    const auto row = firstRow.constFind(trimText(id));
    if (row != firstRow.constEnd()) {
      rows[*row].Description = ChangeEnter(description);
      rows[*row].Comment = ChangeEnter(comment);
      r.updatedRows.push_back(*row);
    }
    // Identifier "0" also supplies the initial texts, which are stored as read, without
    // ChangeEnter; it is compared untrimmed.
    if (id == QLatin1String("0")) {
      r.hasInitTexts = true;
      r.InitDescription = description;
      r.InitComment = comment;
    }
  };
  auto add = [](QString& text, QStringView line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    const QStringView value = eq < 0 ? line : line.mid(eq + 1);
    if (trimView(value).isEmpty()) return;
    // Blank values are dropped, and the rest are joined with "|": "a", "", "b" gives "a|b".
    text = trimText(text).isEmpty() ? value.toString() : text + QLatin1Char('|') + value;
  };
  static const QLatin1String keys[] = {QLatin1String("conv_id"), QLatin1String("description"),
                                       QLatin1String("comment")};
  forEachLine(bytes, [&](QStringView line) {
    switch (matchAsciiKey(line, keys, int(std::size(keys)))) {
      case 0:
        if (!id.isEmpty()) {
          close();
          description.clear();
          comment.clear();
        }
        // Skips the 7 characters of "conv_id" and one separator.
        id = line.mid(8).toString();
        break;
      case 1:
        add(description, line);
        break;
      case 2:
        add(comment, line);
        break;
      default:
        break;
    }
  });
  // Applies the last identifier's texts, because no later "conv_id" line triggers it.
  close();
  return r;
}

QStringList suffixList(const QString& inputFormat) {
  QStringList out;
  for (const QString& piece : inputFormat.split(QLatin1Char('|'))) {
    const QString t = trimText(piece);
    // Pieces are trimmed and lowercased, and empty ones are dropped: "JPG| png ||" gives "jpg" and
    // "png".
    if (!t.isEmpty()) out << t.toLower();
  }
  return out;
}

std::vector<size_t> typesNamed(const std::vector<ConversionEntry>& types, const QString& name) {
  const QString wanted = trimText(name);
  std::vector<size_t> byId, byTitle;
  if (wanted.isEmpty()) return byId;
  for (size_t i = 0; i < types.size(); ++i) {
    if (trimText(types[i].Conv_ID) == wanted) byId.push_back(i);
    if (trimText(types[i].MENU).compare(wanted, Qt::CaseInsensitive) == 0) byTitle.push_back(i);
  }
  // An exact, letter-case-sensitive identifier match takes priority; menu titles are compared
  // without letter case and used only when no identifier matches.
  return byId.empty() ? byTitle : byId;
}

}  // namespace kx
