// A relay for the tests: listens on 127.0.0.1 at a port the system picks, prints that port on a
// line of its own, and copies the bytes of every connection to and from 127.0.0.1:TARGET. Stopped
// (SIGSTOP), it is a link that the kernel still acknowledges and nothing answers on.

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// Returns a connected socket that the caller must close, or -1 with nothing left open.
int ConnectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        return -1;
    }
    return fd;
}

// Both ends of one relayed connection: a is the accepted client, b the socket to the target. They
// are opened and closed together.
struct Pair {
    int a;
    int b;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s TARGET_PORT\n", argv[0]);
        return 2;
    }
    // Writing to a socket whose peer has gone would otherwise end the process. Ignored, the signal
    // becomes a failed write, which closes just that pair.
    std::signal(SIGPIPE, SIG_IGN);
    const int target = std::atoi(argv[1]);
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in address is still 0, which makes bind pick a free one; getsockname then writes
    // the real port back into address.
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener, 64) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("relay");
        return 1;
    }
    std::printf("%d\n", ntohs(address.sin_port));
    // Output to a pipe is buffered and the loop below does not end by itself, so without the flush
    // a reader could wait forever for the port.
    std::fflush(stdout);

    std::vector<Pair> pairs;
    char buffer[65536];
    for (;;) {
        // Built anew each round: the listener is at 0 and pair i at 1 + 2i and 2 + 2i, so pair 1
        // has places 3 and 4.
        std::vector<pollfd> watched{{listener, POLLIN, 0}};
        for (const Pair& p : pairs) {
            watched.push_back({p.a, POLLIN, 0});
            watched.push_back({p.b, POLLIN, 0});
        }
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return 1;
        }
        std::vector<Pair> kept;
        const std::size_t polled = pairs.size();
        for (std::size_t i = 0; i < polled; ++i) {
            bool open = true;
            for (int side = 0; side < 2 && open; ++side) {
                const pollfd& w = watched[1 + 2 * i + static_cast<std::size_t>(side)];
                // A hang-up or an error is handled like data: the read that follows returns 0 or
                // -1 and so closes the pair.
                if (!(w.revents & (POLLIN | POLLHUP | POLLERR))) {
                    continue;
                }
                const int from = side == 0 ? pairs[i].a : pairs[i].b;
                const int to = side == 0 ? pairs[i].b : pairs[i].a;
                const ssize_t n = ::read(from, buffer, sizeof buffer);
                // The end of either side, an error or a write that did not take all the bytes ends
                // the whole pair, and the inner loop then skips its other side.
                open = n > 0 && ::write(to, buffer, static_cast<std::size_t>(n)) == n;
            }
            if (open) {
                kept.push_back(pairs[i]);
            } else {
                ::close(pairs[i].a);
                ::close(pairs[i].b);
            }
        }
        pairs = kept;
        // Accepted after the pairs polled: a new pair has no place in this round's list.
        if (watched[0].revents & POLLIN) {
            const int client = ::accept(listener, nullptr, nullptr);
            if (client >= 0) {
                // When the target cannot be reached the client is closed at once and sees a
                // dropped link; the relay itself goes on.
                const int server = ConnectTo(target);
                if (server < 0) {
                    ::close(client);
                } else {
                    pairs.push_back({client, server});
                }
            }
        }
    }
}
