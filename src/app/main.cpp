/*
 * Entry point: turns argc/argv into strings and returns run_process's exit status.
 */
#include "app/dispatch.h"
#include "platform/process.h"

int main(int argc, char** argv) { return talvorine::run_process(talvorine::command_line(argc, argv)); }
