// pkunzip: the console engine over the zip library, for the program's DOS route.
#include "engines/commands/console_ui.h"

int main(int argc, char** argv) { return kxengine::RunConsoleEngine(argc, argv, false); }
