// Runs the event loop until the program is idle: no posted event, no timer due
// and nothing left to paint, as a user waiting for the program to settle sees
// it. Work done in slices at idle moments (a 0 ms timer restarted) counts until
// it stops; `limitMs` ends a program that never settles.
#pragma once

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstdio>
#include <string>

namespace zentavo::bench {

// True when the program settled within the limit.
inline bool runToIdle(int limitMs = 120000) {
  QElapsedTimer clock;
  clock.start();
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  while (clock.elapsed() < limitMs) {
    QCoreApplication::sendPostedEvents();
    if (!dispatcher->processEvents(QEventLoop::AllEvents)) {
      // Nothing was waiting: make sure no posted event arrived meanwhile.
      QCoreApplication::sendPostedEvents();
      if (!dispatcher->processEvents(QEventLoop::AllEvents)) return true;
    }
  }
  return false;
}

// The resident set of this process, in megabytes.
inline double residentMegabytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

}  // namespace zentavo::bench
