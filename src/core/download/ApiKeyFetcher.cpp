#include "download/ApiKeyFetcher.h"

#include "download/UrlTemplates.h"

namespace tv {
namespace {

class ApiKeyFetcher final : public Fetcher {
public:
    ApiKeyFetcher(std::unique_ptr<Fetcher> next, std::string key) : next_(std::move(next)), key_(std::move(key)) {}

    FetchResult Get(const std::string& url) override { return next_->Get(WithApiKey(url, key_)); }

private:
    std::unique_ptr<Fetcher> next_;
    std::string key_;
};

}  // namespace

FetcherFactory WithApiKeyAtSend(FetcherFactory makeFetcher, std::string key) {
    return [makeFetcher = std::move(makeFetcher),
            key = std::move(key)](const std::atomic<bool>& stop) -> std::unique_ptr<Fetcher> {
        std::unique_ptr<Fetcher> next = makeFetcher(stop);
        if (!next) return next;
        return std::make_unique<ApiKeyFetcher>(std::move(next), key);
    };
}

}  // namespace tv
