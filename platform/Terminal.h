#pragma once

namespace kx {

// What a program run from a terminal (korvex-cli) asks of it. The portable flavour knows no
// terminal: its output is taken for a pipe or a file.

// True when standard output goes to a terminal.
bool standardOutputIsTerminal();
// The terminal's width in columns; 0 when it is unknown.
int terminalColumns();
// A reader of the output that goes (`korvex-cli ... | head`) makes writes fail instead of ending
// the program on the spot, so a run still ends as it should and takes back what it wrote.
void keepRunningWhenOutputCloses();

}  // namespace kx
