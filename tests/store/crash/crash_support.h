// What the crash and fault tests share: children that report through a pipe,
// copies of a table's files, and a table's whole contents as text lines.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "store/table.h"

namespace zentavo::test {

// One line of a child's report: a record number and the row written there.
struct Report {
  std::uint32_t recno;
  std::uint32_t seq;
};

inline void writeAll(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(fd, p, size);
    if (n <= 0) _exit(3);
    p += n;
    size -= static_cast<std::size_t>(n);
  }
}

// Every report until the writing end is closed (or its writer killed).
inline std::vector<Report> readReports(int fd) {
  std::vector<Report> out;
  std::string bytes;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<std::size_t>(n));
  for (std::size_t at = 0; at + sizeof(Report) <= bytes.size(); at += sizeof(Report)) {
    Report r;
    std::memcpy(&r, bytes.data() + at, sizeof r);
    out.push_back(r);
  }
  return out;
}

// Forks a child that runs `body` and exits (status 2 when it throws); the child
// never returns to the test.
template <typename Body>
pid_t spawn(Body&& body) {
  pid_t pid = fork();
  if (pid == 0) {
    int status = 0;
    try {
      body();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "child %d: %s\n", static_cast<int>(getpid()), e.what());
      status = 2;
    } catch (...) {
      status = 2;
    }
    _exit(status);
  }
  return pid;
}

// The exit status, or 128 + the signal that ended it.
inline int waitExit(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Copies a table with its memo and index files (whichever exist), over the
// target's, and drops the target's intent mark.
inline void copyTableFiles(const std::filesystem::path& from, const std::filesystem::path& to) {
  for (const char* ext : {".dbf", ".fpt", ".cdx"}) {
    std::filesystem::path a = from, b = to;
    a.replace_extension(ext);
    b.replace_extension(ext);
    if (std::filesystem::exists(a)) std::filesystem::copy_file(a, b, std::filesystem::copy_options::overwrite_existing);
  }
  std::filesystem::remove(to.string() + ".intent");
}

// Every row as text (deletion mark, fields, memos), then every tag's entries.
inline std::vector<std::string> tableContents(const std::filesystem::path& path) {
  auto t = store::Table::open(path, store::OpenMode::ReadOnly);
  std::vector<std::string> out;
  store::DbfTable::Scanner scan(t->dbf());
  store::RecordView row;
  while (scan.next(row)) {
    std::string line = store::DbfTable::deleted(row) ? "*" : " ";
    for (int f = 0; f < t->dbf().fieldCount(); ++f) line += "|" + t->dbf().valueText(row, f);
    out.push_back(line);
  }
  for (const auto& info : t->tags())
    for (const auto& e : t->tag(info.name).entries()) out.push_back(info.name + ":" + e.key + "#" + std::to_string(e.recno));
  return out;
}

}  // namespace zentavo::test
