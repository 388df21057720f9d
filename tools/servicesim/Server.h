#pragma once
// The HTTP side of the imitation: routes every request to its service,
// checks the key, counts requests against the limits, applies the faults
// chosen by the symbol, adds latency and logs the request.

#include <httplib.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "Service.h"

namespace servicesim {

class Server {
public:
    Server(SimConfig config, std::vector<Service> services, const std::string& logPath);
    ~Server();

    // Binds 127.0.0.1 on port (0: any free port); returns the port, or -1.
    int Bind(int port);
    void Serve();  // until Stop
    void Stop();
    // With --tally: writes the answers sent and the bytes of their bodies.
    void WriteTally();

private:
    struct State;
    void Handle(const Service& service, const Endpoint& endpoint, const httplib::Request& request,
                httplib::Response& response);
    void Log(const httplib::Request& request);

    SimConfig config_;
    std::vector<Service> services_;
    httplib::Server http_;
    std::unique_ptr<State> state_;
};

}  // namespace servicesim
