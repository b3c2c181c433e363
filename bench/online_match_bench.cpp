// An online match of separate processes on loopback, as the README hosts one: quorvex-server and
// N headless `quorvex --search` games (idle players, bots filling to 20). Per client: the relay's
// bytes and datagrams per second on the wire (ENet's counts with its own headers, and with the
// IP and UDP headers added), the CPU cost of a frame and the peak memory; for the server: its
// CPU share over the match and its peak memory.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "tests/online/ServerProcess.h"
#include "tests/support/ChildProcess.h"

namespace {

using testsupport::ChildProcess;
using testsupport::OutputValue;

// IPv4 and UDP headers of one datagram.
constexpr double kIpUdpHeaderBytes = 28.0;

// Looks a figure up by its label in a game's printed output. A missing label, or text that does
// not begin with a number, gives 0, so a client that printed no figures still gets a row of zeros.
double Number(const std::string& output, const std::string& key) {
    const auto value = OutputValue(output, key);
    return value ? std::atof(value->c_str()) : 0.0;
}

void PrintUsage() {
    std::cout << "usage: bench_online_match_bench [--clients N] [--max-seconds S]\n"
                 "  N games (default 4) find one match on quorvex-server and play it to its end\n";
}

}  // namespace

int main(int argc, char** argv) {
    int clients = 4;
    double maxSeconds = 300.0;
    // An option given last without its value fails the i + 1 < argc test and ends in the usage
    // branch with code 2; --help takes the same branch but returns 0.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--clients" && i + 1 < argc) {
            // Text that is not a number becomes 0 here, which the check for two clients below
            // turns away.
            clients = std::atoi(argv[++i]);
        } else if (a == "--max-seconds" && i + 1 < argc) {
            maxSeconds = std::atof(argv[++i]);
        } else {
            PrintUsage();
            return a == "--help" ? 0 : 2;
        }
    }
    if (clients < 2) {
        std::cerr << "an online match needs two clients or more\n";
        return 2;
    }

    // mkdtemp writes the folder's real name over the six X characters, so this must be a writable
    // array and not a pointer to a literal.
    char pattern[] = "/tmp/quorvex-online-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 2;
    }
    const std::filesystem::path dir = pattern;
    // Declared before the server, so the folder goes after the server has stopped.
    struct Folder {
        std::filesystem::path Path;
        // True from the start, so an early return, such as a server that did not start, leaves the
        // folder on disk.
        bool Keep = true;
        ~Folder() {
            if (!Keep) std::filesystem::remove_all(Path);
        }
    } folder{dir};
    ServerProcess server(dir, {"--match-min", std::to_string(clients), "--match-max", std::to_string(clients)});
    if (server.port == 0) {
        std::cerr << "the server did not start:\n" << server.Process().Output();
        return 2;
    }
    const std::string backend = "127.0.0.1:" + std::to_string(server.port);
    const std::string pages = std::to_string(server.httpPort);

    const auto started = std::chrono::steady_clock::now();
    // Read before any game starts, so the server's own startup is not counted in its share.
    const double serverCpuBefore = server.Process().CpuSeconds();
    std::vector<std::unique_ptr<ChildProcess>> games;
    // All the games are started before the first wait: the match needs every one of them, so
    // waiting inside this loop would hold up the first game for players not yet launched. Each has
    // its own name, data folder and log.
    for (int n = 0; n < clients; ++n) {
        const std::string name = "bench" + std::to_string(n + 1);
        games.push_back(std::make_unique<ChildProcess>(
            std::vector<std::string>{QUORVEX_GAME_PATH, "--headless", "--search", "--login", name, "--data",
                                     (dir / name).string(), "--backend", backend, "--pages-port", pages,
                                     "--max-seconds", std::to_string(maxSeconds)},
            (dir / (name + ".log")).string()));
    }
    bool allEnded = true;
    for (auto& game : games) {
        // The 30 s on top let a game reach its own limit and exit by itself. The wait comes before
        // allEnded is tested, so one failed game does not stop the others from being waited for.
        const auto code = game->Wait(std::chrono::duration<double>(maxSeconds + 30.0));
        allEnded = allEnded && code && *code == 0;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const double serverCpu = server.Process().CpuSeconds() - serverCpuBefore;
    const long long serverPeak = server.Process().PeakKb();

    std::printf(
        "| client | match seconds | up B/s (ENet) | up B/s (+IP/UDP) | up datagrams/s | down B/s (ENet) | "
        "down B/s (+IP/UDP) | down datagrams/s | frame CPU | frame CPU p99 | peak memory |\n");
    std::printf("| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |\n");
    for (int n = 0; n < clients; ++n) {
        const std::string out = games[n]->Output();
        const bool owner = OutputValue(out, "owner at start").value_or("") == "yes";
        const double up = Number(out, "relay sent bytes per second");
        const double down = Number(out, "relay received bytes per second");
        const double upGrams = Number(out, "relay sent datagrams per second");
        const double downGrams = Number(out, "relay received datagrams per second");
        // The wire figure adds 28 bytes per datagram: 1000 B/s in 20 datagrams/s becomes 1000 + 28
        // * 20 = 1560 B/s.
        std::printf("| %d%s | %.0f | %.0f | %.0f | %.1f | %.0f | %.0f | %.1f | %.3f ms | %.3f ms | %.1f MB |\n", n + 1,
                    owner ? " (owner)" : "", Number(out, "relay seconds"), up, up + kIpUdpHeaderBytes * upGrams,
                    upGrams, down, down + kIpUdpHeaderBytes * downGrams, downGrams, Number(out, "frame cpu"),
                    Number(out, "frame cpu p99"), Number(out, "peak memory") / 1024.0);
        if (OutputValue(out, "outcome").value_or("") != "ended")
            std::printf("client %d: %s\n", n + 1, OutputValue(out, "outcome").value_or("no result").c_str());
    }
    // The share is CPU time over wall time, launch and match search included: 30 CPU s over 120 s
    // prints 25 %.
    std::printf("server: %.1f %% of one core over %.1f s (%.2f CPU s), peak memory %.1f MB\n", 100.0 * serverCpu / wall,
                wall, serverCpu, static_cast<double>(serverPeak) / 1024.0);
    if (!allEnded) std::printf("logs kept in %s\n", dir.c_str());
    // Must be set before the return, since the folder's destructor reads it on the way out.
    folder.Keep = !allEnded;
    return allEnded ? 0 : 1;
}
