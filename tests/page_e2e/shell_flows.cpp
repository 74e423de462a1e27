// The shell's downloads and file chooser, as the page uses them.
#include <filesystem>
#include <fstream>

#include "page_steps.h"
#include "shell/gtk/downloads.h"

namespace velmora::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A 1×1 PNG.
constexpr unsigned char kPng[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
                                  0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
                                  0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
                                  0xda, 0x63, 0xfc, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x05, 0x02, 0x00, 0x5f, 0xc8,
                                  0xf1, 0xd2, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

}  // namespace

VELMORA_PAGE_FLOWS(shell) {
  s.flow("welcome", [&] { dismiss_welcome(s); });

  s.flow("download", [&] {
    const fs::path folder = shell::gtk::download_folder();
    // The harness's blob link, as the shell's own suite clicks it.
    const auto save = [&s](std::string name, const std::string& args) {
      s.h.expect_js(std::move(name), std::string(kClickBlobLink) + "clickBlobLink(" + args + "); return true;", true);
    };
    save("a blob link with download", "'对话.txt', 'first'");
    s.h.wait_until("saved into the download folder", [folder] { return file_text(folder / "对话.txt") == "first"; });
    save("the same name again", "'对话.txt', 'second'");
    s.h.wait_until("the second gets \" (1)\"", [folder] { return file_text(folder / "对话 (1).txt") == "second"; });
    s.do_page("where the page is", step("shell.noteLocation"));
    save("a blob link without download", "null, 'third'");
    s.expect_page("a blob link without download leaves the page where it was", step("shell.stayed"), json{true, true});
  });

  s.flow("file-input", [&] {
    const fs::path png = Suite::scratch() / "pixel.png";
    std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(kPng), sizeof kPng);
    choose_file(s, png);
    s.expect_page("an image input gets the chosen file", step("shell.chooseImage"),
                  json{"pixel.png", "image/png", sizeof kPng, 0x50});
    s.h.add([&s](Harness::Next next) {
      const auto& opens = s.chooser.opens();
      s.h.expect("the chooser saw the MIME filter",
                 opens.size() == 1 && describe_filters(opens[0].filters) == "image/png [] [image/png]",
                 opens.empty() ? "no request" : describe_filters(opens[0].filters));
      next();
    });
  });

  // The test's own real input reaches the page as a person's would: a click focuses what it hits,
  // keys (with Shift where the layout needs it) land in the focused field, Escape is a real key.
  s.flow("real-input", [&] {
    s.do_page("a field and a key log", step("shell.addKeyField"));
    real_click_at(s, "a real click on the field", step("shell.keyFieldCentre"));
    real_type(s.h, "typing into it", "Ab 1?", 10);
    real_key(s.h, "Escape", "Escape");
    s.expect_page("the field has the text and saw trusted keys", step("shell.keyFieldResult"),
                  json{"Ab 1?", true, "Shift,A,b, ,1,Shift,?,Escape", true});
  });
}

}  // namespace velmora::e2e
