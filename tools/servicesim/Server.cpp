#include "Server.h"

#include "Prices.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

namespace servicesim {

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool Contains(const std::string& text, const std::string& part) {
    return Lower(text).find(Lower(part)) != std::string::npos;
}

Answer PlainTooManyRequests() {
    Answer answer = Text(429, "Too Many Requests");
    answer.headers.emplace_back("Retry-After", "1");
    return answer;
}

bool SplitsOn(const SimConfig& config, const std::string& symbol, Day day) {
    return config.splitDay != 0 && day == config.splitDay && Upper(symbol).rfind("SPLIT", 0) == 0;
}

double AdjustmentOf(const SimConfig& config, const std::string& symbol, Day day) {
    const bool before = config.splitDay != 0 && day < config.splitDay && Upper(symbol).rfind("SPLIT", 0) == 0;
    return before ? kAdjustment / 2 : kAdjustment;
}

Fault FaultOf(const std::string& symbol) {
    const std::string name = Upper(symbol.substr(0, symbol.find('.')));
    static const std::pair<const char*, Fault> kNamed[] = {
        {"FAULT-STALL", Fault::Stall},         {"FAULT-RESET", Fault::Reset},
        {"FAULT-TRUNC", Fault::Truncate},      {"FAULT-429-ALWAYS", Fault::TooManyAlways},
        {"FAULT-429", Fault::TooManyOnce},     {"FAULT-500", Fault::ServerError},
        {"FAULT-503", Fault::Unavailable},     {"FAULT-SLOW", Fault::Slow},
        {"FAULT-PLAN", Fault::Plan},           {"NODATA", Fault::NoData},
        {"NULLCLOSE", Fault::NullClose},       {"ALLNULLCLOSE", Fault::AllNullClose},
        {"FAULT-TRICKLE", Fault::Trickle},     {"FAULT-HTML", Fault::HtmlPage},
        {"FAULT-HUGEERROR", Fault::HugeError},
    };
    for (const auto& [text, fault] : kNamed)
        if (name == text) return fault;
    if (name.rfind("UNKNOWN", 0) == 0) return Fault::Unknown;
    return Fault::None;
}

struct Server::State {
    std::mutex mutex;
    std::map<std::string, long> requests;     // per service
    std::map<std::string, int> tooManyGiven;  // per symbol, for FAULT-429
    std::set<std::string> connections;        // client address and port seen so far
    std::ofstream log;
    std::atomic<bool> stopping{false};
    long answered = 0;        // answers sent, all services
    long long bytesSent = 0;  // their bodies as sent (compressed when asked)
};

namespace {

// Waits up to ms, waking early when the server stops.
void Wait(const std::atomic<bool>& stopping, long ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!stopping) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= end) return;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(end - now, std::chrono::milliseconds(20)));
    }
}

// An error text of 20 MB with line ends of every kind, control characters
// and NUL bytes, as a broken front end might send.
std::string HugeErrorText() {
    std::string text("Error: the request could not be handled.\nDetails follow:\r\tcode\x01\x1b[0m");
    text += std::string("\0", 1);
    text += "\r\n";
    text.append(std::size_t{20} << 20, 'z');
    text += "\nend of error\n";
    return text;
}

void Send(const Answer& answer, httplib::Response& response) {
    response.status = answer.status;
    for (const auto& [name, value] : answer.headers) response.set_header(name, value);
    response.set_content(answer.body, answer.contentType);
}

}  // namespace

Server::Server(SimConfig config, std::vector<Service> services, const std::string& logPath)
    : config_(std::move(config)), services_(std::move(services)), state_(std::make_unique<State>()) {
    if (!logPath.empty()) state_->log.open(logPath, std::ios::app);
    // Enough workers for a few keep-alive connections plus stalled answers.
    http_.new_task_queue = [] { return new httplib::ThreadPool(32); };
    // Like the services' own front ends, a connection serves many requests.
    http_.set_keep_alive_max_count(1000);
    http_.set_keep_alive_timeout(5);
    // Called once an answer is written, with its body as sent.
    http_.set_logger([state = state_.get()](const httplib::Request&, const httplib::Response& response) {
        std::lock_guard lock(state->mutex);
        ++state->answered;
        state->bytesSent += static_cast<long long>(response.body.size());
    });
    // Headers and body go out as separate writes; without this a kept-alive
    // connection waits for the client's delayed acknowledgement each time.
    http_.set_tcp_nodelay(true);
    for (const Service& service : services_)
        for (const Endpoint& endpoint : service.endpoints)
            http_.Get(endpoint.pathPattern,
                      [this, &service, &endpoint](const httplib::Request& request, httplib::Response& response) {
                          Handle(service, endpoint, request, response);
                      });
    http_.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (response.status == 404 && response.body.empty())
            response.set_content("{\"message\":\"Not found\"}", "application/json");
    });
}

Server::~Server() { Stop(); }

int Server::Bind(int port) {
    if (port == 0) return http_.bind_to_any_port("127.0.0.1");
    return http_.bind_to_port("127.0.0.1", port) ? port : -1;
}

void Server::Serve() { http_.listen_after_bind(); }

void Server::Stop() {
    state_->stopping = true;
    http_.stop();
}

void Server::WriteTally() {
    if (config_.tallyPath.empty()) return;
    std::ofstream tally(config_.tallyPath, std::ios::trunc);
    std::lock_guard lock(state_->mutex);
    tally << "requests " << state_->answered << "\nbytes " << state_->bytesSent << "\n";
}

void Server::Log(const httplib::Request& request) {
    if (!state_->log.is_open()) return;
    std::string line = request.method + " " + request.target;
    for (const auto& [name, value] : request.headers)
        if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" && name != "LOCAL_PORT")
            line += " | " + name + ": " + value;
    std::lock_guard lock(state_->mutex);
    state_->log << line << '\n';
    state_->log.flush();
}

void Server::Handle(const Service& service, const Endpoint& endpoint, const httplib::Request& request,
                    httplib::Response& response) {
    Log(request);
    if (config_.connectLatencyMs > 0) {
        bool fresh = false;
        {
            std::lock_guard lock(state_->mutex);
            fresh = state_->connections.insert(request.remote_addr + ":" + std::to_string(request.remote_port)).second;
        }
        if (fresh) Wait(state_->stopping, config_.connectLatencyMs);
    }
    if (config_.latencyMs > 0) Wait(state_->stopping, config_.latencyMs);

    Call call{request, config_, {}, Fault::None};
    if (request.matches.size() > 1)
        call.symbol = request.matches[1].str();
    else if (!endpoint.symbolParam.empty())
        call.symbol = call.Param(endpoint.symbolParam);
    if (!endpoint.search) call.fault = FaultOf(call.symbol);

    const std::string key = service.keyOf(request);
    if (key != config_.key) return Send(service.badKey(key.empty()), response);

    long count = 0;
    {
        std::lock_guard lock(state_->mutex);
        count = ++state_->requests[service.name];
    }
    const auto limit = config_.limits.find(service.name);
    const long allowed = limit != config_.limits.end() ? limit->second : 10000;
    const auto withQuota = [&](Answer answer) {
        if (service.quotaHeaders) service.quotaHeaders(answer, allowed, std::max(0L, allowed - count));
        return answer;
    };
    if (count > allowed) return Send(withQuota(service.allowanceUsedUp()), response);

    switch (call.fault) {
        case Fault::TooManyOnce: {
            bool first = false;
            {
                std::lock_guard lock(state_->mutex);
                first = state_->tooManyGiven[Upper(call.symbol)]++ == 0;
            }
            if (first) return Send(withQuota(service.tooManyRequests()), response);
            break;
        }
        case Fault::TooManyAlways:
            return Send(withQuota(service.tooManyRequests()), response);
        case Fault::ServerError:
            return Send(Text(500, "Internal Server Error"), response);
        case Fault::Unavailable: {
            Answer answer = Text(503, "Service Unavailable");
            answer.headers.emplace_back("Retry-After", "1");
            return Send(answer, response);
        }
        case Fault::Slow:
            Wait(state_->stopping, config_.slowMs);
            break;
        case Fault::Plan:
            return Send(withQuota(service.planRestricted(call)), response);
        case Fault::NoData:
            return Send(withQuota(service.noData(call)), response);
        case Fault::Unknown:
            return Send(withQuota(service.unknownSymbol(call)), response);
        case Fault::HtmlPage:
            return Send({200,
                         "text/html",
                         "<!DOCTYPE html>\n<html><head><title>Scheduled maintenance</title></head>\n"
                         "<body><h1>We'll be back soon</h1><p>The service is down for maintenance.</p></body></html>\n",
                         {}},
                        response);
        case Fault::HugeError:
            return Send(Text(400, HugeErrorText()), response);
        default:
            break;
    }

    const Answer answer = withQuota(endpoint.answer(call));
    if (call.fault == Fault::Trickle) {
        // The whole answer, a few bytes every quarter second, fast enough
        // for any low-speed limit and slow enough to take trickleSeconds.
        response.status = answer.status;
        for (const auto& [name, value] : answer.headers) response.set_header(name, value);
        const auto body = std::make_shared<std::string>(answer.body);
        const std::size_t steps = std::max(1, config_.trickleSeconds * 4);
        const std::size_t piece = std::max<std::size_t>(1, (body->size() + steps - 1) / steps);
        const auto stopping = &state_->stopping;
        response.set_content_provider(
            body->size(), answer.contentType,
            [body, piece, stopping](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                Wait(*stopping, 250);
                if (*stopping) return false;
                return sink.write(body->data() + offset, std::min(piece, body->size() - offset));
            });
        return;
    }
    if (call.fault != Fault::Stall && call.fault != Fault::Reset && call.fault != Fault::Truncate)
        return Send(answer, response);

    // The broken transfers: the headers go out, the body does not arrive whole.
    response.status = answer.status;
    for (const auto& [name, value] : answer.headers) response.set_header(name, value);
    const auto body = std::make_shared<std::string>(answer.body);
    const auto stopping = &state_->stopping;
    const int stallMs = config_.stallSeconds * 1000;
    if (call.fault == Fault::Stall) {
        response.set_content_provider(body->size(), answer.contentType,
                                      [stopping, stallMs](std::size_t, std::size_t, httplib::DataSink&) {
                                          Wait(*stopping, stallMs);
                                          return false;
                                      });
    } else if (call.fault == Fault::Truncate) {
        response.set_content_provider(body->size(), answer.contentType,
                                      [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                          if (offset > 0) return false;
                                          sink.write(body->data(), body->size() / 2);
                                          return true;
                                      });
    } else {
        response.set_chunked_content_provider(answer.contentType, [body](std::size_t offset, httplib::DataSink& sink) {
            if (offset > 0) return false;
            sink.write(body->data(), body->size() / 2);
            return true;
        });
    }
}

}  // namespace servicesim
