#include "media/Catalogue.h"

#include <QFileInfo>

#include "config/KeyLineReader.h"
#include "util/TextRules.h"

namespace kx {

QString catalogueFilePath(const QString& programDir) {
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
bool readOptionalFile(const QString& path, Result& r, TextLines& file) {
  r.exists = QFileInfo::exists(path);
  if (!r.exists) return false;
  file = readTextLines(path);
  r.ok = file.ok;
  r.error = file.error;
  return file.ok;
}

}  // namespace

CatalogueRead readParameterData(const QString& path, const QString& contentType, const QString& lumatoFileType) {
  CatalogueRead r;
  TextLines file;
  if (!readOptionalFile(path, r, file)) return r;
  const QString wanted = trimText(contentType);
  r.allCategories = wanted.isEmpty() || wanted.toUpper() == QLatin1String("ALL");
  static const QStringList keys = {QStringLiteral("conv_type"),    QStringLiteral("conv_id"),
                                   QStringLiteral("list_menu"),    QStringLiteral("exe"),
                                   QStringLiteral("input_format"), QStringLiteral("parameter"),
                                   QStringLiteral("description"),  QStringLiteral("comment")};
  const QString fileType = lumatoFileType.toLower();

  auto close = [&](const ConversionEntry& e) {
    const QString type = trimText(e.Conv_Type);
    if (r.allCategories) {
      if (fileType.isEmpty() || ToDBC(e.Input_Format).toLower().contains(fileType)) r.rows.push_back(e);
      if (!type.isEmpty() && !containsNoCase(r.categories, type)) r.categories << type;
    } else if (type.compare(contentType, Qt::CaseInsensitive) == 0) {
      r.rows.push_back(e);
    }
  };

  ConversionEntry e;
  for (const QString& line : file.lines) {
    if (trimText(line).startsWith(QLatin1Char('['))) {
      if (!trimText(e.Title).isEmpty()) {
        close(e);
        e = ConversionEntry();
      }
      e.Title = line;
      continue;
    }
    QString value;
    const int key = matchKeyLine(line, keys, &value);
    if (key >= 0) *fieldOf(e, key) = value;
  }
  close(e);
  return r;
}

CommentRead readCommentData(const QString& path, std::vector<ConversionEntry>& rows) {
  CommentRead r;
  TextLines file;
  if (!readOptionalFile(path, r, file)) return r;
  QString id, description, comment;
  auto close = [&] {
    const QString wanted = trimText(id);
    for (ConversionEntry& row : rows) {
      if (trimText(row.Conv_ID) == wanted) {
        row.Description = ChangeEnter(description);
        row.Comment = ChangeEnter(comment);
        break;
      }
    }
    if (id == QLatin1String("0")) {
      r.hasInitTexts = true;
      r.InitDescription = description;
      r.InitComment = comment;
    }
  };
  auto add = [](QString& text, const QString& line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    const QString value = eq < 0 ? line : line.mid(eq + 1);
    if (trimText(value).isEmpty()) return;
    text = trimText(text).isEmpty() ? value : text + QLatin1Char('|') + value;
  };
  for (const QString& line : file.lines) {
    const QString probe = trimText(line).toLower();
    if (probe.startsWith(QLatin1String("conv_id"))) {
      if (!id.isEmpty()) {
        close();
        description.clear();
        comment.clear();
      }
      id = line.mid(8);
    } else if (probe.startsWith(QLatin1String("description"))) {
      add(description, line);
    } else if (probe.startsWith(QLatin1String("comment"))) {
      add(comment, line);
    }
  }
  close();
  return r;
}

QStringList suffixList(const QString& inputFormat) {
  QStringList out;
  for (const QString& piece : inputFormat.split(QLatin1Char('|'))) {
    const QString t = trimText(piece);
    if (!t.isEmpty()) out << t.toLower();
  }
  return out;
}

}  // namespace kx
