#include <iostream>

#include "CommandLine.h"

int main(int argc, char** argv) {
    return zrctl::RunCommandLine(argc, argv, std::cout);
}
