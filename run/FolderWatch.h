#pragma once

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>

namespace kx {

// What tells one version of a file from another: a file rewritten under the same name is a new
// file to convert.
struct FileStamp {
  qint64 size = -1;
  qint64 modified = 0;  // milliseconds since the epoch
  bool operator==(const FileStamp& o) const { return size == o.size && modified == o.modified; }
  bool operator!=(const FileStamp& o) const { return !(*this == o); }
};

// Watches one folder (and, when asked, its subfolders) for files to convert, and offers each
// file once, when it is complete: its size and time of change stayed the same over two looks
// at least `settle` apart, and no other process holds it open (a writer that pauses between
// chunks). Looks follow the system's notices and, for mounts that send none (network, FUSE), a
// slow look every `slowLook`. Names Korvex writes under (".korvex-part"), hidden names and the
// folders in `skipFolders` are never looked into or offered. A folder that goes away is told
// once and looked for until it is back.
class FolderWatch : public QObject {
  Q_OBJECT
 public:
  struct Options {
    QString folder;  // absolute
    bool subfolders = false;
    // Files already there at the first look are offered too; else they are seen at start and
    // passed over until they change.
    bool offerExisting = false;
    std::chrono::milliseconds settle{1000};
    std::chrono::milliseconds slowLook{5000};
    // The names the chosen type takes; the others are never looked at twice.
    std::function<bool(const QString& path)> accepts;
    // True while another process writes the file; asked only of files that look complete.
    std::function<bool(const QString& path)> heldOpen;
    // Absolute folders never looked into: an output folder under the watched one, working folders.
    QStringList skipFolders;
  };

  explicit FolderWatch(Options options, QObject* parent = nullptr);

  // The first look: the files there now are seen at start (or become candidates with
  // offerExisting). Returns how many files the chosen type takes were there.
  int start();
  bool folderPresent() const { return present_; }
  // The file may be offered again once it is complete, also with the stamp it had (a file whose
  // conversion failed, or that changed while it was converted).
  void reconsider(const QString& path);
  // Looks now; the tests call it to step the watch without waiting for its timers.
  void look();

  // True when a name is one Korvex works under, or one a watch never offers (hidden).
  static bool ownOrHiddenName(const QString& fileName);
  static FileStamp stampOf(const QString& path);

 Q_SIGNALS:
  void fileReady(const QString& path, const kx::FileStamp& stamp);
  void folderGone(const QString& folder);
  void folderBack(const QString& folder);

 private:
  struct Candidate {
    FileStamp stamp;
    QElapsedTimer sameSince;  // the stamp has been the same since
  };
  // Every file the chosen type takes, with its stamp; the folders seen go to `folders`.
  QHash<QString, FileStamp> listFiles(QStringList* folders) const;
  void listInto(const QString& folder, int depth, QHash<QString, FileStamp>* files, QStringList* folders) const;
  bool skipped(const QString& folder) const;
  void watchFolders(const QStringList& folders);
  void lookSoon();

  Options o_;
  QFileSystemWatcher notices_;
  QTimer slow_;
  QTimer settleTimer_;  // looks again while candidates settle
  bool lookQueued_ = false;
  bool present_ = true;
  bool started_ = false;
  QHash<QString, FileStamp> passed_;  // offered, or seen at start: passed over while unchanged
  QHash<QString, Candidate> candidates_;
};

}  // namespace kx

Q_DECLARE_METATYPE(kx::FileStamp)
