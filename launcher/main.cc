/*
 * Launches the shipped program through tindral::run, ignoring any command-line arguments.
 */
#include "lib.h"

int main() { tindral::run(); }
