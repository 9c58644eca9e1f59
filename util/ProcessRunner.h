#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "util/ProgressParser.h"

namespace kx {

// Exit code reported for a tool that was ended by a signal.
constexpr int kSignalledExitCode = 255;

// Whether a tool ends with Korvex. FFmpeg and pdftocairo do: they get the death signal and
// closing the window ends them. The tools of the playback medium do not: a packaging tool
// that is writing a file on the stick finishes it when Korvex closes or dies.
enum class ToolLife { EndsWithKorvex, FinishesOnItsOwn };

// Runs a tool without a shell, standard input from the null device, output discarded.
// Returns its exit code, or -1 when it could not be started. With wait false, returns -1
// right after the start and stores the process id in procId; such a tool is always on its own.
int runHidden(const QString& program, const QStringList& arguments, bool wait, uint32_t* procId,
              ToolLife life = ToolLife::EndsWithKorvex);

// One tool of a group that runs at the same time.
struct ToolRun {
  QString program;
  QStringList arguments;
  int exitCode = -1;   // after the run: as runHidden returns it
  QString startError;  // after the run: why it could not be started (exit code -1)
};
// Called with the index of a tool and a piece of its error output.
using ErrorOutputHandler = std::function<void(int index, const QByteArray& bytes)>;

// Starts every tool at once, each as runHidden starts one to wait for (no shell, standard
// input and output on the null device, ended by KillTask and with Korvex), hands their error
// output to onErrorOutput as it arrives, and waits with the window live until all have ended.
void runHiddenTogether(std::vector<ToolRun>& runs, const ErrorOutputHandler& onErrorOutput);

// The command-line forms: the line is split with the Windows rules first.
int RunProcessFF(const QString& fileName, uint32_t showCmd, bool wait, uint32_t* procId);
int RunProcessScrambleNoDisplay(const QString& fileName, uint32_t showCmd, bool wait, uint32_t* procId);

// Called for every console chunk of at most 1024 bytes: the decoded chunk and the duration
// and position read so far.
using ConsoleChunkHandler = std::function<void(const QString& chunk, const DurationAndTime& state)>;

// Runs a tool with standard output and error captured, reading FFmpeg's duration and
// position into state while the window stays live.
int RunDosCommand1(const QString& program, const QStringList& arguments, DurationAndTime& state,
                   const ConsoleChunkHandler& onChunk);
int RunDosCommand1(const QString& command, DurationAndTime& state, const ConsoleChunkHandler& onChunk);

// Ends the processes of that executable name that Korvex started, with their children.
// Never touches another program's processes. True when the last attempt succeeded.
bool KillTask(const QString& exeFileName);
// True when at least two processes of this user run an executable of that name.
bool FindProcess(const QString& aFileName);
// Waits that long while the window keeps handling its events.
void NoBlockDelay(uint32_t milliseconds);
// Runs work on a thread of its own and waits for it while the window keeps handling its
// events: for file work whose length grows with the files (a copy onto a slow stick, a look
// at every page of a long PDF). work must not touch the window.
void runWhileLive(const std::function<void()>& work);
// True on a 64-bit operating system.
bool IsWin64();

}  // namespace kx
