/*
 * Tests how the data root is found and how its folder tree is created. data_root_dir takes an
 * absolute XDG_DATA_HOME, then an absolute HOME plus .local/share, then the passwd home, and
 * appends the app folder name; it reads the environment anew on every call, and a RootLookup can
 * replace both sources. ensure_data_dirs creates the root and six folders with mode 0700, leaves
 * existing folders alone and stops at the first failure.
 */
#include "core/data_root.h"

#include <sys/stat.h>

#include <map>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace velmora {
namespace {

using testing::exists;
using testing::file_mode;

// The lookup serves a fixed environment map and passwd home, so resolution is tested without
// touching the real environment; both lambdas capture by value and outlive the arguments.
RootLookup fake_lookup(std::map<std::string, std::string> env, std::optional<std::string> passwd) {
  return RootLookup{
      [env](const char* name) -> std::optional<std::string> {
        auto it = env.find(name);
        if (it == env.end()) return std::nullopt;
        return it->second;
      },
      [passwd] { return passwd; },
  };
}

TEST(DataRoot, Resolution) {
  struct Case {
    std::map<std::string, std::string> env;
    std::optional<std::string> passwd;
    std::string root;
  };
  // An empty or relative XDG_DATA_HOME falls through to HOME, which must be absolute as well; so
  // HOME "h" leads to the passwd home and gives "/p/.local/share/Velmora". Non-ASCII paths pass
  // through unchanged.
  const Case cases[] = {
      {{{"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/p", "/x/Velmora"},
      {{{"XDG_DATA_HOME", ""}, {"HOME", "/h"}}, "/p", "/h/.local/share/Velmora"},
      {{{"XDG_DATA_HOME", "rel/x"}, {"HOME", "/h"}}, "/p", "/h/.local/share/Velmora"},
      {{{"HOME", "/h"}}, "/p", "/h/.local/share/Velmora"},
      {{{"HOME", "h"}}, "/p", "/p/.local/share/Velmora"},
      {{}, "/p", "/p/.local/share/Velmora"},
      {{{"XDG_DATA_HOME", "/数据"}}, std::nullopt, "/数据/Velmora"},
  };
  for (const auto& c : cases) {
    auto root = data_root_dir(fake_lookup(c.env, c.passwd));
    ASSERT_TRUE(root.has_value()) << c.root;
    EXPECT_EQ(*root, c.root);
  }
}

TEST(DataRoot, NoAbsoluteBaseFails) {
  // Every source is relative or empty, and passwd is missing, empty or relative, so resolution
  // fails with the same message each time.
  for (auto passwd :
       {std::optional<std::string>{}, std::optional<std::string>{""}, std::optional<std::string>{"rel"}}) {
    auto root = data_root_dir(fake_lookup({{"XDG_DATA_HOME", "x"}, {"HOME", ""}}, passwd));
    ASSERT_FALSE(root.has_value());
    EXPECT_EQ(root.error(), "无法获取应用数据目录");
  }
}

TEST(DataRoot, EnvironmentIsReadAtEveryCall) {
  testing::TempDataRoot a;
  EXPECT_EQ(data_root_dir().value(), a.root());
  EXPECT_EQ(exports_dir().value(), a.root() + "/exports");
  EXPECT_EQ(i18n_cache_dir().value(), a.root() + "/i18n");
  EXPECT_EQ(assets_root_dir().value(), a.root() + "/assets");
  {
    // Setting XDG_DATA_HOME inside a scope changes the next result, and leaving the scope brings
    // the old root back, so nothing is cached.
    testing::ScopedEnv other("XDG_DATA_HOME", "/elsewhere");
    EXPECT_EQ(data_root_dir().value(), "/elsewhere/Velmora");
  }
  EXPECT_EQ(data_root_dir().value(), a.root());
}

const char* const kFolders[] = {"cards", "备份", "logs", "i18n", "exports", "assets"};

TEST(EnsureDataDirs, FreshRootGetsSevenPrivateFolders) {
  testing::TempDataRoot home;
  // Even under the common 022 umask, the root and each folder come out 0700, so only the owner can
  // open them.
  mode_t old = ::umask(022);
  ASSERT_TRUE(ensure_data_dirs().has_value());
  ::umask(old);
  EXPECT_EQ(file_mode(home.root()), 0700);
  for (const char* f : kFolders) EXPECT_EQ(file_mode(home / f), 0700) << f;
}

TEST(EnsureDataDirs, SecondRunAndPartialRoot) {
  testing::TempDataRoot home;
  ASSERT_TRUE(ensure_data_dirs().has_value());
  // A second run leaves existing folders as they are, so the changed mode survives, and only the
  // removed folder is created again.
  ASSERT_EQ(::chmod((home / "cards").c_str(), 0750), 0);  // marks an existing folder
  ASSERT_EQ(::rmdir((home / "logs").c_str()), 0);
  ASSERT_TRUE(ensure_data_dirs().has_value());
  EXPECT_EQ(file_mode(home / "cards"), 0750);  // untouched
  EXPECT_EQ(file_mode(home / "logs"), 0700);   // made again
}

TEST(EnsureDataDirs, StopsAtFileInTheWay) {
  testing::TempDataRoot home;
  // With a regular file where cards should go, creation stops there, because cards comes first;
  // the error names the path and the system error text.
  ASSERT_EQ(::mkdir(home.root().c_str(), 0700), 0);
  testing::write_file(home / "cards", "x");
  auto made = ensure_data_dirs();
  ASSERT_FALSE(made.has_value());
  EXPECT_EQ(made.error(), "创建目录失败 " + (home / "cards") + ": File exists");
  for (const char* f : {"备份", "logs", "i18n", "exports", "assets"}) EXPECT_FALSE(exists(home / f)) << f;
}

TEST(EnsureDataDirs, RootUnderAFileFails) {
  testing::TempDir tmp;
  testing::write_file(tmp / "file", "x");
  testing::ScopedEnv env("XDG_DATA_HOME", tmp / "file");
  auto made = ensure_data_dirs();
  ASSERT_FALSE(made.has_value());
  EXPECT_EQ(made.error(), "创建目录失败 " + (tmp / "file/Velmora") + ": Not a directory");
}

TEST(EnsureDataDirs, LookupFailureCreatesNothing) {
  testing::TempDataRoot home;
  int calls = 0;
  // Lookups one and two give the temp home and lookup three gives a relative path with no passwd
  // home, so resolution fails; the root's absence then shows that every lookup happens before any
  // folder is made.
  RootLookup third_fails{[&](const char* name) -> std::optional<std::string> {
                           if (std::string_view(name) != "XDG_DATA_HOME") return std::nullopt;
                           return ++calls == 3 ? std::string("rel") : home.home();
                         },
                         [] { return std::nullopt; }};
  auto made = ensure_data_dirs(third_fails);
  ASSERT_FALSE(made.has_value());
  EXPECT_EQ(made.error(), "无法获取应用数据目录");
  EXPECT_FALSE(exists(home.root()));
}

}  // namespace
}  // namespace velmora
