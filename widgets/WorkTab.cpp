/*
 * Joins a drop's paths into one byte list: text paths in QFile's file-name encoding, then the
 * unusable names.
 */
#include "widgets/WorkTab.h"

#include <QFile>

namespace kx {

QList<QByteArray> WorkTab::dropBytes(const QStringList& paths, const QList<QByteArray>& unusable) {
  QList<QByteArray> all;
  for (const QString& path : paths) all << QFile::encodeName(path);
  // The unusable names go after all the text paths, each group in its own order.
  return all << unusable;
}

}  // namespace kx
