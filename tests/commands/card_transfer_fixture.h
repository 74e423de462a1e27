// An app with a pinned clock, cards written straight to their files, and standard error captured.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "models/card_records.h"
#include "services/asset_fixture.h"
#include "services/card_files.h"
#include "support/app.h"
#include "support/pinned_clock.h"
#include "util/base64.h"

namespace velmora::testing {

// Everything written to fd 2 while it lives.
class StderrCapture {
 public:
  // dir_ is declared before file_, so it already exists when file_ is built from it. The dup keeps
  // the real stderr so that restore can put it back on fd 2.
  StderrCapture() : file_(dir_ / "stderr") {
    saved_ = ::dup(STDERR_FILENO);
    int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
  }
  // The destructor restores as well, so fd 2 comes back even when text() is never called.
  ~StderrCapture() { restore(); }
  std::string text() {
    // Restoring first stops further writes into the file before it is read. A second text() call
    // skips the restore, because saved_ is then -1, and just reads the file again.
    restore();
    return read_file(file_).value_or("");
  }

 private:
  void restore() {
    // saved_ == -1 marks fd 2 as already restored, so restore can run any number of times.
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
  }
  TempDir dir_;
  std::string file_;
  int saved_ = -1;
};

class CardTransferTest : public ::testing::Test {
 protected:
  // The card file is written directly rather than through an app command, and the write must
  // succeed.
  RpCard make_card(std::string name) {
    RpCard card = services::new_rp_card(std::move(name));
    EXPECT_TRUE(services::write_card_file(card).has_value());
    return card;
  }
  nlohmann::json upload(const std::string& card_id, std::string_view bytes, std::string mime,
                        nlohmann::json tags = nlohmann::json::array()) {
    auto r = app_.invoke("upload_asset", {{"cardId", card_id},
                                          {"fileData", util::base64::encode(bytes)},
                                          {"fileName", "f-" + mime},
                                          {"mimeType", mime},
                                          {"tags", std::move(tags)}});
    EXPECT_TRUE(r.ok) << r.body;
    // The reply body is a JSON string whose text is itself JSON, hence the double parse.
    return nlohmann::json::parse(nlohmann::json::parse(r.body).get<std::string>());
  }
  // The reply's text (a JSON string), or the error text.
  std::string call(std::string_view command, nlohmann::json args, bool expect_ok = true) {
    auto r = app_.invoke(command, std::move(args));
    EXPECT_EQ(r.ok, expect_ok) << command << ": " << r.body;
    // On success this returns the unwrapped string. On failure it returns the raw error body,
    // whichever way expect_ok pointed.
    return r.ok ? nlohmann::json::parse(r.body).get<std::string>() : r.body;
  }
  std::string export_card(const std::string& card_id, bool include_history = false) {
    return call("export_card", {{"cardId", card_id}, {"includeHistory", include_history}});
  }

  TestApp app_;
  // A fixed epoch second keeps every timestamp the app writes identical from run to run.
  PinnedClock clock_{1'700'000'000};
};

}  // namespace velmora::testing
