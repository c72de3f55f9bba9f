#pragma once
// The program: command line, start-up, and the choice between the window and the headless driver.

namespace app {
int Main(int argc, char** argv);
}
