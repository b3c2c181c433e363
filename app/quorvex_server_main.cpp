// The stand-in game backend and relay, served on loopback.
#include <iostream>
#include <string>

namespace {
void PrintUsage() {
    std::cout << "usage: quorvex-server [--help]\n"
                 "Serves the stand-in game backend and the match relay on 127.0.0.1.\n";
}
}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            PrintUsage();
            return 0;
        }
        std::cerr << "unknown argument: " << a << "\n";
        PrintUsage();
        return 2;
    }
    PrintUsage();
    return 0;
}
