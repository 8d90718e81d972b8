// The program `zentavo` as the process tests start it: the same program, with
// every message box answered OK by pressing its button and printed to standard
// output as "title: text".
#include <cstdio>

#include "program.h"
#include "ui/message_answers.h"

int main(int argc, char** argv) {
  return zentavo::runProgram(argc, argv, [] {
    // Lives until the process ends.
    auto* answers = new zentavo::ui::testing::MessageAnswers;
    answers->fallback = true;
    answers->onMessage = [](const zentavo::ui::Message& m) {
      std::printf("%s: %s\n", qPrintable(m.title), qPrintable(m.text));
      std::fflush(stdout);
    };
  });
}
