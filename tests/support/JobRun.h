/*
 * Test helpers that start a kx::RunJob and wait in the event loop for its finished signal, and
 * list a folder's plain files by name.
 */
#pragma once

#include <QDir>
#include <QObject>
#include <QStringList>

#include "run/RunJob.h"
#include "support/TestSupport.h"

namespace kxt {

// Starts a job and waits for its end.
inline kx::JobEnd runJob(kx::RunJob& job, int timeoutMs = 120000) {
  // Stays default-constructed when the wait times out.
  kx::JobEnd end;
  bool done = false;
  QObject::connect(&job, &kx::RunJob::finished, [&](const kx::JobEnd& e) {
    end = e;
    done = true;
  });
  job.start();
  EXPECT_TRUE(kxt::waitUntil([&] { return done; }, timeoutMs));
  return end;
}

inline QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

}  // namespace kxt
