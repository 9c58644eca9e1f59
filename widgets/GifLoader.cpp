#include "widgets/GifLoader.h"

#include <QFileInfo>
#include <QLabel>
#include <QMovie>

#include "widgets/Dialogs.h"
#include "widgets/Widgets.h"

namespace kx {

void loadGif(QLabel* target, const QString& path, Dialogs& dialogs) {
  if (!QFileInfo::exists(path)) return;
  auto* movie = new QMovie(path, QByteArray(), target);
  if (!movie->isValid()) {
    dialogs.message(target->window(), path + QStringLiteral("\n") + movie->lastErrorString());
    delete movie;
    return;
  }
  // Small pictures: every frame is decoded once, then the loop only shows them again.
  movie->setCacheMode(QMovie::CacheAll);
  QMovie* old = target->movie();
  target->setMovie(movie);
  movie->start();
  playWhileVisible(target, movie);
  if (old && old->parent() == target) old->deleteLater();
}

}  // namespace kx
