// A settings store in memory for tests of saved window state; installed for
// the life of the object.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "tessel/application.h"
#include "tessel/settings.h"

namespace testing_support {

class MemorySettings : public tessel::Settings {
 public:
  MemorySettings() { tessel::Application::Instance().SetSettings(this); }
  ~MemorySettings() override { tessel::Application::Instance().SetSettings(nullptr); }
  MemorySettings(const MemorySettings&) = delete;
  MemorySettings& operator=(const MemorySettings&) = delete;

  std::optional<std::string> Get(const std::string& key) const override {
    auto found = values.find(key);
    if (found == values.end()) return std::nullopt;
    return found->second;
  }
  tessel::Result<void> PutExpiring(const std::string& key, const std::string& value) override {
    values[key] = value;
    return tessel::Ok();
  }

  std::map<std::string, std::string> values;
};

}  // namespace testing_support
