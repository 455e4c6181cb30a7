/*
 * Hands control to app::run, which is declared never to return.
 */
#include "lib/run.h"

int main() { app::run(); }
