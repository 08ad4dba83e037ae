// intro_fixed: the show in a 1024 x 768 borderless window, without the setup dialog.
#include "host/intro.h"
#include "host/show_options.h"

int main(int argc, char** argv) { return showMain("intro_fixed", argc, argv, runIntroFixed); }
