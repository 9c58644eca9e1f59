#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "util/ProgressParser.h"

namespace kx {

// Exit code reported for a tool that was ended by a signal.
constexpr int kSignalledExitCode = 255;

// Runs a tool without a shell, standard input from the null device, output discarded.
// Returns its exit code, or -1 when it could not be started. With wait false, returns -1
// right after the start and stores the process id in procId.
int runHidden(const QString& program, const QStringList& arguments, bool wait, uint32_t* procId);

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
// True on a 64-bit operating system.
bool IsWin64();

}  // namespace kx
