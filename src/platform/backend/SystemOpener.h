#pragma once
// The desktop's link opener: processes are a desktop matter, so they live in the backend, which
// installs OpenWithSystem as the engine's opener (engine::Application::SetOpener).
#include <string>

namespace backend {

/// Spawns "xdg-open URL" with the link as its single argument; the child is reaped off the main
/// thread. False (with a console line) when it cannot be spawned.
bool OpenWithSystem(const std::string& url);
/// Spawns program with arg as its one argument, searched on PATH, no shell. Returns the child's
/// pid, or -1 with err set. The caller reaps it (or passes reap = true).
int Spawn(const std::string& program, const std::string& arg, bool reap, std::string& err);

} // namespace backend
