// The settings store that persistable windows save their state in. The
// application holds at most one (Application::Settings); this program
// installs none, so state is neither saved nor restored.
#pragma once

#include <optional>
#include <string>

#include "tessel/result.h"

namespace tessel {

class Settings {
 public:
  virtual ~Settings() = default;
  // The stored text, or nothing when absent.
  virtual std::optional<std::string> Get(const std::string& key) const = 0;
  // Stores the text under the key (the store may let it expire).
  virtual Result<void> PutExpiring(const std::string& key, const std::string& value) = 0;
};

}  // namespace tessel
