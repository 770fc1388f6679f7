/*
 * Hands the command-line arguments to ov::app::run and returns its result as the exit code.
 */
#include "app/startup.hpp"

int main(int argc, char** argv) { return ov::app::run(argc, argv); }
