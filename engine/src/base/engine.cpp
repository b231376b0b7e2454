#include "stage/engine.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "stage/autorelease_pool.h"

namespace stage {
namespace {

struct Service {
  ResetStage stage;
  std::function<void()> reset;
};

std::vector<Service>& services() {
  static std::vector<Service> list;
  return list;
}

}  // namespace

void registerEngineService(ResetStage stage, std::function<void()> reset) {
  services().push_back(Service{stage, std::move(reset)});
}

void resetEngine() {
  // A copy: a reset may create (and so register) another service while the list is walked.
  std::vector<Service> order = services();
  std::stable_sort(order.begin(), order.end(),
                   [](const Service& a, const Service& b) { return a.stage < b.stage; });
  for (const Service& service : order) service.reset();
  AutoreleasePool::current().drain();
}

}  // namespace stage
