/*
 * Hands the command line to runProgram and returns its exit code.
 */
#include "program.h"

int main(int argc, char** argv) { return zentavo::runProgram(argc, argv); }
