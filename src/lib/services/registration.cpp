#include "services/registration.hpp"

namespace ov {

namespace {

// Stands in for a service whose commands are not offered yet.
class PendingService final : public Service {
public:
    explicit PendingService(std::string name) : name_(std::move(name)) {}
    std::string_view name() const override { return name_; }
    void handle(std::string_view, Request req, Respond respond) override {
        respond(Reply::error(not_found(req.cmd)));
    }

private:
    std::string name_;
};

}  // namespace

void register_services(ShellBuilder& builder, const ServiceDeps&) {
    builder.services.add(std::make_shared<PendingService>("dialog"));
    builder.services.add(std::make_shared<PendingService>("fs"));
    builder.services.add(std::make_shared<PendingService>("dialog"));
    builder.services.add(std::make_shared<PendingService>("sql"));
    builder.services.add(std::make_shared<PendingService>("shell"));
}

}  // namespace ov
