/*
 * Runs a small HTTP server on the loopback address whose answers come from a test's own script.
 * One thread accepts connections and starts a further thread for each, which reads a request,
 * records it in the locked list, calls the script and sends the result. The script is called
 * without a lock, so one that changes data must allow for several connections at once. Destruction
 * shuts the listener down, which ends the other threads in turn.
 */
#include "tests/network/client/ScriptedServer.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include "platform/rtl/SystemError.h"
#include "platform/rtl/Text.h"

namespace corvane::test {

std::string TSeenRequest::Header(std::string_view name) const {
    std::vector<std::string> values;
    for (const std::string_view line : CvTokenize(Head, '\n'))
        if (const TCut header = Cut(line, ":"); CvSameText(header.Before, name))
            values.emplace_back(CvTrim(header.After));
    return Join(values, "|");
}

std::string Reply(std::string_view status, std::string_view body, std::string_view headers) {
    return Concat("HTTP/1.1 ", status, "\r\n", headers, "Content-Length: ", std::to_string(body.size()), "\r\n\r\n",
                  body);
}

TFileDescriptor Listen(std::uint16_t port) {
    TFileDescriptor listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int on = 1;
    setsockopt(listener.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
    if (bind(listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener.Get(), 64) != 0)
        RaiseLastOSError("Listening");
    return listener;
}

// FAcceptor is the last member declared, so its thread starts when all that it uses is ready.
TScriptedServer::TScriptedServer(TScript script)
    : FScript(std::move(script)), FListener(Listen(Port)), FAcceptor(&TScriptedServer::Accept, this) {}

TScriptedServer::TScriptedServer(std::string reply) : TScriptedServer([reply](const TSeenRequest&) { return reply; }) {}

TScriptedServer::~TScriptedServer() {
    // The shutdown makes a blocked accept4 fail, which ends the loop in Accept. The join must come
    // before the members go, since the threads use them.
    shutdown(FListener.Get(), SHUT_RDWR);
    FAcceptor.join();
}

std::string TScriptedServer::Url(std::string_view path, std::string_view host) const {
    return Concat("http://", host, ":", std::to_string(Port), path);
}

void TScriptedServer::Accept() {
    // Declared before the threads and so destroyed after them: each thread is joined while its
    // descriptor is still open.
    std::vector<TFileDescriptor> sockets;
    std::vector<std::jthread> threads;
    while (TFileDescriptor socket{accept4(FListener.Get(), nullptr, nullptr, SOCK_CLOEXEC)}) {
        threads.emplace_back(&TScriptedServer::Serve, this, socket.Get(), static_cast<int>(threads.size()) + 1);
        sockets.push_back(std::move(socket));
    }
    // Wakes the threads that wait in recv, as joining them could otherwise take forever.
    for (const TFileDescriptor& socket : sockets)
        shutdown(socket.Get(), SHUT_RDWR);
}

void TScriptedServer::Serve(int socket, int connection) {
    std::string received;
    const auto receive = [&] {
        char buffer[65536];
        const ssize_t count = recv(socket, buffer, sizeof buffer, 0);
        // recv gives -1 on failure, which append would take for a huge length.
        received.append(buffer, std::max<ssize_t>(count, 0));
        return count > 0;
    };
    for (;;) {
        while (!Contains(received, "\r\n\r\n"))
            if (!receive())
                return;
        TSeenRequest request{.Connection = connection, .Head = std::string(Cut(received, "\r\n\r\n").Before)};
        request.Line = Cut(request.Head, "\r\n").Before;
        request.Path = CvTokenize(request.Line, ' ').at(1);
        received.erase(0, request.Head.size() + 4);
        const size_t length = TryStrToInt(request.Header("Content-Length")).value_or(0);
        while (received.size() < length)
            if (!receive())
                return;
        request.Body = received.substr(0, length);
        // Bytes beyond the body stay in the buffer as the start of the next request.
        received.erase(0, length);
        // Recorded before the reply goes out, so a client that has its answer finds its request in
        // the list.
        FRequests.Lock()->push_back(request);

        const std::string reply = FScript(request);
        const TCut bytes = Cut(reply, cHangUp);
        send(socket, bytes.Before.data(), bytes.Before.size(), MSG_NOSIGNAL);
        if (bytes.Found)
            shutdown(socket, SHUT_RDWR);
    }
}

}  // namespace corvane::test
