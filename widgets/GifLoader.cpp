#include "widgets/GifLoader.h"

#include <QFileInfo>
#include <QLabel>
#include <QMovie>

#include "widgets/Dialogs.h"

namespace kx {

void loadGif(QLabel* target, const QString& path, Dialogs& dialogs) {
  if (!QFileInfo::exists(path)) return;
  auto* movie = new QMovie(path, QByteArray(), target);
  if (!movie->isValid()) {
    dialogs.message(target->window(), path + QStringLiteral("\n") + movie->lastErrorString());
    delete movie;
    return;
  }
  QMovie* old = target->movie();
  target->setMovie(movie);
  movie->start();
  if (old && old->parent() == target) old->deleteLater();
}

}  // namespace kx
