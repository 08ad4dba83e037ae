// intro: the setup dialog, then the show in the window the viewer chose.
#include "host/intro.h"
#include "host/show_options.h"

int main(int argc, char** argv) { return showMain("intro", argc, argv, runIntro); }
