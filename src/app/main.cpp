/*
 * Hands the command line to the application and returns its result.
 */
#include "app/Application.h"

int main(int argc, char** argv) { return tolvex::app::Main(argc, argv); }
