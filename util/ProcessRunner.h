#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace kx {

// Exit code reported for a tool that was ended by a signal.
constexpr int kSignalledExitCode = 255;

// Whether a tool ends with Korvex. FFmpeg and pdftocairo do: they get the death signal and
// closing the window ends them. The tools of the playback medium do not: a packaging tool
// that is writing a file on the stick finishes it when Korvex closes or dies.
enum class ToolLife { EndsWithKorvex, FinishesOnItsOwn };

// Starts a tool without a shell and without waiting, standard input and output on the null
// device, on its own: not tied to Korvex's life. True when it started; its process id goes
// to procId when one is given.
bool runHiddenDetached(const QString& program, const QStringList& arguments, uint32_t* procId = nullptr);

// True when at least two processes of this user run an executable of that name.
bool FindProcess(const QString& aFileName);
// True on a 64-bit operating system.
bool IsWin64();

}  // namespace kx
