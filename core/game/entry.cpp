// The program's entry point.
#include "core/game/main.h"

int main(int argc, char** argv) {
    programMain(argc, argv);
}
