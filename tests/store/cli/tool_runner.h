// Runs the built zentavo-db as a separate process, feeding its standard input and
// collecting its standard output, standard error and exit status.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace zentavo::test {

// Runs the child with its three standard streams on pipes and serves them from one poll loop in
// the caller, which normally ends once both output pipes reach end of file. The child is reaped
// after that loop, and its wait status becomes the result's status. A status still at -1 means a
// pipe could not be made and nothing ran.
struct ToolResult {
  int status = -1;  // the exit status, or 128 + signal number when killed
  std::string out;
  std::string err;
};

inline std::string toolPath() { return std::string(ZENTAVO_PROGRAM_DIR) + "/zentavo-db"; }

inline ToolResult runTool(const std::vector<std::string>& args, const std::string& input = {}) {
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return {};
  std::vector<std::string> argv = {toolPath()};
  argv.insert(argv.end(), args.begin(), args.end());
  // These pointers reach into argv's strings, so argv must be complete by now.
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // If the child kept its copy of in[1], its standard input would never reach end of file.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    execv(cargv[0], cargv.data());
    _exit(127);
  }
  close(in[0]);
  // A write end left open here would keep the reads below from seeing end of file.
  close(out[1]);
  close(err[1]);
  // A child that exits without reading its input now makes write fail with EPIPE instead of
  // killing the caller.
  signal(SIGPIPE, SIG_IGN);
  ToolResult r;
  std::size_t written = 0;
  int inFd = in[1];
  if (input.empty()) {
    close(inFd);
    inFd = -1;
  }
  bool outOpen = true, errOpen = true;
  char buf[65536];
  while (outOpen || errOpen) {
    pollfd fds[3];
    int n = 0;
    int outAt = -1, errAt = -1, inAt = -1;
    if (outOpen) fds[outAt = n++] = {out[0], POLLIN, 0};
    if (errOpen) fds[errAt = n++] = {err[0], POLLIN, 0};
    if (inFd >= 0) fds[inAt = n++] = {inFd, POLLOUT, 0};
    if (poll(fds, static_cast<nfds_t>(n), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    auto drain = [&](int at, int fd, std::string& into, bool& open) {
      // POLLHUP counts too, since read must still collect buffered bytes and then the 0 that ends
      // the stream.
      if (at < 0 || !(fds[at].revents & (POLLIN | POLLHUP | POLLERR))) return;
      ssize_t got = read(fd, buf, sizeof buf);
      if (got <= 0)
        open = false;
      else
        into.append(buf, static_cast<std::size_t>(got));
    };
    drain(outAt, out[0], r.out, outOpen);
    drain(errAt, err[0], r.err, errOpen);
    if (inAt >= 0 && (fds[inAt].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t put = write(inFd, input.data() + written, input.size() - written);
      if (put > 0) written += static_cast<std::size_t>(put);
      if (put < 0 || written == input.size()) {
        close(inFd);
        inFd = -1;
      }
    }
  }
  if (inFd >= 0) close(inFd);
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by SIGKILL (9) gives 137.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

}  // namespace zentavo::test
