// Entry: chooses the command-line mode.
#include "app/run_app.h"

int main(int argc, char** argv) { return purrlin::app::run_app(argc, argv); }
