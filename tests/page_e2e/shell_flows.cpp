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
constexpr unsigned char kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49,
    0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xfc, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x05, 0x02, 0x00, 0x5f, 0xc8, 0xf1,
    0xd2, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

}  // namespace

VELMORA_PAGE_FLOWS(shell) {
  s.flow("welcome", [&] { dismiss_welcome(s); });

  s.flow("download", [&] {
    const fs::path folder = shell::gtk::download_folder();
    const auto save = [](const std::string& args) { return std::string(kClickBlobLink) + "clickBlobLink(" + args + ");"; };
    s.do_page("a blob link with download", save("'对话.txt', 'first'"));
    s.h.wait_until("saved into the download folder", [folder] { return file_text(folder / "对话.txt") == "first"; });
    s.do_page("the same name again", save("'对话.txt', 'second'"));
    s.h.wait_until("the second gets \" (1)\"", [folder] { return file_text(folder / "对话 (1).txt") == "second"; });
    s.expect_page("a blob link without download leaves the page where it was",
                  "const before = location.href;" + save("null, 'third'") +
                      "await sleep(500); return [location.href === before, !!$('card-list-view')];",
                  json{true, true});
  });

  s.flow("file-input", [&] {
    const fs::path png = Suite::scratch() / "pixel.png";
    std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(kPng), sizeof kPng);
    choose_file(s, png);
    s.expect_page("an image input gets the chosen file", R"JS(
      const input = document.createElement("input");
      input.type = "file";
      input.accept = "image/png";
      document.body.append(input);
      const changed = new Promise((r) => input.addEventListener("change", r, { once: true }));
      input.click();
      await changed;
      const file = input.files[0];
      const bytes = new Uint8Array(await file.arrayBuffer());
      input.remove();
      return [file.name, file.type, bytes.length, bytes[1]];
    )JS",
                  json{"pixel.png", "image/png", sizeof kPng, 0x50});
    s.h.add([&s](Harness::Next next) {
      const auto& opens = s.chooser.opens();
      s.h.expect("the chooser saw the MIME filter",
                 opens.size() == 1 && describe_filters(opens[0].filters) == "image/png [] [image/png]",
                 opens.empty() ? "no request" : describe_filters(opens[0].filters));
      next();
    });
  });
}

}  // namespace velmora::e2e
