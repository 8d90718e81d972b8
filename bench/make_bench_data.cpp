// Makes the benchmarks' data set (bench/schedule_data.h) in a program
// directory, for measuring the real program over it:
//   zentavo-bench-data DIR [USER]
#include <cstdio>
#include <exception>

#include "schedule_data.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DIR [USER]\n", argv[0]);
    return 2;
  }
  try {
    zentavo::bench::makeScheduleData(argv[1], argc > 2 ? argv[2] : "bench");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
