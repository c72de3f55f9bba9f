/*
 * Starts a child process without a shell and, on request, collects its exit status on a detached
 * thread so that it leaves no zombie.
 */
#include "platform/backend/SystemOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/engine/Debug.h"

extern char** environ;

namespace backend {

int Spawn(const std::string& program, const std::string& arg, bool reap, std::string& err) {
    // Copies, because argv takes mutable char pointers.
    std::string prog = program, a = arg;
    char* argv[] = {prog.data(), a.data(), nullptr};
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv, environ);
    // posix_spawnp returns its error code, so the message uses rc and not errno.
    if (rc != 0) {
        err = engine::Concat("cannot start ", program, ": ", std::strerror(rc));
        return -1;
    }
    if (reap) {
        // The opener may stay around (a browser it starts); waiting must not hold the frame loop.
        std::thread([pid] {
            int status = 0;
            // A signal can interrupt waitpid before the child ends; only then is it retried.
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    return static_cast<int>(pid);
}

bool OpenWithSystem(const std::string& url) {
    std::string err;
    if (Spawn("xdg-open", url, true, err) < 0) {
        engine::Debug::LogError(engine::Concat("Application.OpenURL: ", err));
        return false;
    }
    return true;
}

} // namespace backend
