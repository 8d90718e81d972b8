// zentavo-db: a command-line tool for the tables of Zentavo, for the people who
// keep the data and for checking the engine from outside. Exit status 0 on
// success, 1 for bad usage or a refused operation, 2 for a damaged file; errors
// are one line on standard error, "zentavo-db: <table>: <reason>".
#include <csignal>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "command.h"
#include "store/change_set.h"
#include "store/error.h"

namespace {

using namespace zentavo::cli;

std::string usageText() {
  std::string text = "usage: zentavo-db <command> <table> [arguments]\n       zentavo-db --help | --version\n\ncommands:\n";
  for (const Command& c : commands()) {
    std::string line = "  " + std::string(c.name) + " " + std::string(c.usage);
    text += line + "\n      " + std::string(c.summary) + "\n";
  }
  text +=
      "\nValues in CSV and FIELD=VALUE: C as text, N/F/I/Y/B as numbers, L as T or F, D as YYYYMMDD,\n"
      "T as YYYY-MM-DDTHH:MM:SS, M as the memo text; an empty value leaves the field blank.\n"
      "Exit status: 0 success, 1 bad usage or refused operation, 2 damaged file.\n";
  return text;
}

void report(const std::string& table, std::string message) {
  if (!table.empty()) {
    // The store names the table itself; say it once.
    if (message.compare(0, table.size() + 2, table + ": ") == 0) message.erase(0, table.size() + 2);
    std::fprintf(stderr, "zentavo-db: %s: %s\n", table.c_str(), message.c_str());
  } else {
    std::fprintf(stderr, "zentavo-db: %s\n", message.c_str());
  }
}

int run(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::fputs(usageText().c_str(), stderr);
    return kExitRefused;
  }
  if (args[0] == "--version" || args[0] == "-v") {
    std::printf("zentavo-db %s\n", ZENTAVO_VERSION);
    return kExitOk;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    std::fputs(usageText().c_str(), stdout);
    return kExitOk;
  }
  const Command* command = nullptr;
  for (const Command& c : commands())
    if (c.name == args[0]) command = &c;
  if (!command) {
    report("", "unknown command \"" + args[0] + "\" (zentavo-db --help lists them)");
    return kExitRefused;
  }
  Output out;
  Invocation call{command->name, std::vector<std::string>(args.begin() + 1, args.end()), out, {}};
  for (const std::string& a : call.args) {
    if (a == "--help" || a == "-h") {
      std::printf("usage: zentavo-db %s %s\n", std::string(command->name).c_str(), std::string(command->usage).c_str());
      return kExitOk;
    }
  }
  try {
    Arguments parsed = parseArguments(call.args, command->options);
    int status = command->run(call, parsed);
    out.flush();
    return status;
  } catch (const UsageError& e) {
    out.flush();
    report("", std::string(e.what()) + " (usage: zentavo-db " + std::string(command->name) + " " +
                   std::string(command->usage) + ")");
    return kExitRefused;
  } catch (const zentavo::store::Error& e) {
    try {
      out.flush();
    } catch (...) {
    }
    report(call.table, e.what());
    return e.code() == zentavo::store::ErrorCode::Corrupt ? kExitDamaged : kExitRefused;
  } catch (const Refused& e) {
    try {
      out.flush();
    } catch (...) {
    }
    report(call.table, e.what());
    return kExitRefused;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A closed pipe is reported as a write error, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  // A change set a dead process left open, undone here, is said once.
  zentavo::store::setChangeSetRecoveryHandler([](const zentavo::store::RecoveredSet& set) {
    std::fprintf(stderr, "zentavo-db: undid \"%s\", left unfinished by process %u\n", set.operation.c_str(), set.pid);
  });
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("zentavo-db: out of memory\n", stderr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zentavo-db: %s\n", e.what());
  } catch (...) {
    std::fputs("zentavo-db: unexpected failure\n", stderr);
  }
  return kExitRefused;
}
