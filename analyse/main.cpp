#include <csignal>
#include <iostream>
#include <string_view>
#include <vector>

#include "analyse/cli.h"

int main(int argc, char** argv) {
    // Output beyond a file-size limit (ulimit -f) fails as on a full disk, with its status and
    // line, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    return lattix::analyse::run(args, std::cout, std::cerr);
}
