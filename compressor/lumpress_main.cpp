#include "archive_writer.h"

#include <iostream>

int main(int argc, char** argv) {
    return RunLumpress(std::vector<std::string>(argv + 1, argv + argc), std::cout);
}
