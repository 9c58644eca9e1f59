#pragma once

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QPixmap>
#include <QProgressBar>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <QUrl>
#include <memory>

#include "app/TForm4.h"
#include "media/MediaTab.h"
#include "support/RunWait.h"
#include "support/ScriptedDialogs.h"
#include "support/TabControls.h"
#include "support/TestSupport.h"

namespace kxt {

// A main window over a temporary program folder, with its dialogs answered in advance.
struct Window {
  explicit Window(bool shippedConfig = true, const QString& language = QStringLiteral("ENU"))
      : folder(shippedConfig), platform(folder, language) {}

  TForm4& start(const QStringList& arguments = {}, bool show = true) {
    QList<QByteArray> bytes;
    for (const QString& a : arguments) bytes << QFile::encodeName(a);
    return startWithBytes(bytes, show);
  }
  // Arguments as the system passes them, also names that are not valid text.
  TForm4& startWithBytes(const QList<QByteArray>& arguments, bool show = true) {
    form = std::make_unique<TForm4>(platform, dialogs, arguments);
    if (show && form->started()) {
      form->show();
      form->activateWindow();
      // Waiting lets the event loop turn, which builds the later tabs.
      EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    } else if (form->started()) {
      // A window never shown builds them as its first turn of the event loop would.
      form->finishTabs();
    }
    return *form;
  }

  // Chooses a row of the type list as the user does: the list has the focus.
  void chooseType(int row) {
    QTreeWidget* list = kxt::ListView1(form->TabSheet1);
    QApplication::setActiveWindow(form.get());
    list->setFocus(Qt::MouseFocusReason);
    list->clearSelection();
    list->setCurrentItem(list->topLevelItem(row));
  }
  int typeRow(const QString& convId) const {
    QTreeWidget* list = kxt::ListView1(form->TabSheet1);
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (list->topLevelItem(i)->text(3) == convId) return i;
    return -1;
  }

  // A drop of local paths on a widget of the window.
  void drop(QWidget* target, const QStringList& paths) {
    QList<QByteArray> bytes;
    for (const QString& p : paths) bytes << QFile::encodeName(p);
    dropBytes(target, bytes);
  }
  // A drop as a file manager sends it: addresses holding the paths' bytes.
  void dropBytes(QWidget* target, const QList<QByteArray>& paths) {
    QList<QUrl> urls;
    for (const QByteArray& p : paths) urls << QUrl::fromEncoded("file://" + p.toPercentEncoding("/"));
    dropUrls(target, urls);
  }
  void dropUrls(QWidget* target, const QList<QUrl>& urls) {
    QMimeData mime;
    mime.setUrls(urls);
    const QPointF at(10, 10);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent dropEvent(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropEvent);
  }

  // The waiting list's background as painted, read below its last row.
  QColor paintedWaitingListColour() const {
    QWidget* area = kxt::ListView2(form->TabSheet1)->viewport();
    const QImage image = area->grab().toImage();
    return image.pixelColor(image.width() - 4, image.height() - 4);
  }

  QStringList waitingRows(int column) const { return kxt::columnTexts(kxt::ListView2(form->TabSheet1), column); }

  ProgramFolder folder;
  TestPlatform platform;
  ScriptedDialogs dialogs;
  std::unique_ptr<TForm4> form;
};

}  // namespace kxt
