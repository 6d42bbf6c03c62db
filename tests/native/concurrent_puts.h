// Several stores on one settings file putting at the same moment, as several
// processes would: each writer its own store and its own keys. Every put must
// succeed and every key must be in the file afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tessel/settingsfile.h"

namespace tessel::testing {

// Runs `writers` threads, each opening a store with openStore() and putting
// `putsEach` keys of its own, then checks that no put failed and none was lost.
inline void expectConcurrentPutsKept(const std::filesystem::path& file, int writers, int putsEach,
                                     const std::function<std::unique_ptr<FileSettings>()>& openStore) {
  auto key = [](int w, int i) { return "w" + std::to_string(w) + "/" + std::to_string(i); };
  std::vector<std::string> failures(writers);
  {
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
      threads.emplace_back([&, w] {
        std::unique_ptr<FileSettings> settings = openStore();
        for (int i = 0; i < putsEach; ++i)
          if (auto put = settings->PutExpiring(key(w, i), "v"); !put) failures[w] += put.error().Message() + "\n";
      });
    for (std::thread& thread : threads) thread.join();
  }
  for (int w = 0; w < writers; ++w) EXPECT_EQ(failures[w], "") << "writer " << w;
  FileSettings reopened(file);
  ASSERT_FALSE(reopened.LoadError());
  int lost = 0;
  for (int w = 0; w < writers; ++w)
    for (int i = 0; i < putsEach; ++i)
      if (!reopened.Get(key(w, i))) ++lost;
  EXPECT_EQ(lost, 0) << "of " << writers * putsEach << " puts";
}

}  // namespace tessel::testing
