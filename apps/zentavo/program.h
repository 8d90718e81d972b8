// The program `zentavo` as a function, so that a test build of it can start
// the same program (runProgram) with its own helpers in place.
#pragma once

#include <functional>

namespace zentavo {

// Runs the program; `started` is called once the application object exists,
// before anything else happens. Returns the exit code.
int runProgram(int argc, char** argv, const std::function<void()>& started = {});

}  // namespace zentavo
