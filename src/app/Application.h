#pragma once

namespace tolvex::app {
// The whole program behind `tolvex`: parses the command line and runs the game, headless or
// in a window. Returns the process exit status.
int Main(int argc, char** argv);
}
