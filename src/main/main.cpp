#include "main/program.hpp"

int main(int argc, char** argv) { return lumo::main::kjor(argc, argv); }
