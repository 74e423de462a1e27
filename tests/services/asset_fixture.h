// A private data root with a pinned clock, and helpers to seed and snapshot a card's asset store.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "core/logger.h"
#include "support/payload.h"
#include "support/pinned_clock.h"
#include "support/temp_dir.h"
#include "util/base64.h"

namespace velmora::testing {

inline std::string b64(std::string_view bytes) { return util::base64::encode(bytes); }

// Every file and folder under `dir` with the content of each file ("<dir>" for folders).
inline std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       it != std::filesystem::recursive_directory_iterator(); ++it) {
    std::string path = it->path().string();
    out[path] = it->is_directory() ? "<dir>" : read_file(path).value_or("<unreadable>");
  }
  return out;
}

// A record of the index file as the writer lays it out inside "assets": [...].
inline std::string index_record(std::string_view id, std::string_view card, std::string_view mime,
                                std::string_view type, std::uint64_t size) {
  return std::string("{\"assetId\":\"") + std::string(id) + "\",\"cardId\":\"" + std::string(card) +
         "\",\"fileName\":\"f\",\"mimeType\":\"" + std::string(mime) + "\",\"assetType\":\"" + std::string(type) +
         "\",\"fileSize\":" + std::to_string(size) + ",\"tags\":[],\"createdAt\":\"2020-01-01T00:00:00+00:00\"}";
}

class AssetStoreTest : public ::testing::Test {
 protected:
  std::string dir(std::string_view card) const { return root_ / ("assets/" + std::string(card)); }
  std::string index_path(std::string_view card) const { return dir(card) + "/metadata.json"; }
  // Replaces the card's index with `records` (JSON objects joined by commas).
  void seed_index(std::string_view card, const std::string& records) {
    std::filesystem::create_directories(dir(card));
    write_file(index_path(card), "{\"assets\":[" + records + "]}");
  }
  // The whole temporary home, data root and its parent included.
  std::map<std::string, std::string> tree() const { return snapshot(root_.home()); }

  TempDataRoot root_;
  PinnedClock clock_{1'700'000'000};
  // The store's log. Never initialised, so each line it is given lands in `log_lines_`.
  std::mutex log_mutex_;
  std::string log_lines_;  // guarded by log_mutex_ while store calls run on other threads
  Logger log_{[this](std::string_view text) {
    std::lock_guard lock(log_mutex_);
    log_lines_ += text;
  }};
};

}  // namespace velmora::testing
