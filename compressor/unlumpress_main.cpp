#include "unlumpress.h"

#include <iostream>

int main(int argc, char** argv) {
    return RunUnlumpress(std::vector<std::string>(argv + 1, argv + argc), std::cout);
}
