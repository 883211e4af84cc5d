/*
 * Program entry: forwards argc and argv unchanged to the application's run routine.
 */
#include "app/run.h"

int main(int argc, char** argv) { zelvar::app::run(argc, argv); }
