#pragma once
// The program: command line, settings, start-up, and the choice between the window and the
// headless driver.

namespace app {
/// Exit status: 0 when the run succeeded, 1 when a script check failed, 2 for bad options or files.
int Main(int argc, char** argv);
}
